# For platforms that bring their own SDL 1.2 subset over wasm memory (web,
# wasi): SDL 1.2's own headers with a configuration for a wasm32 C library,
# and the software surfaces. Sets PIXO_SDL_SUBSET_SOURCES and
# PIXO_SDL_SUBSET_INCLUDE.
set(PIXO_SDL_HEADERS /usr/include/SDL CACHE PATH "SDL 1.2's headers (Debian's libsdl1.2-dev and libsdl-ttf2.0-dev)")
if(NOT EXISTS ${PIXO_SDL_HEADERS}/SDL.h)
  message(FATAL_ERROR "SDL 1.2's headers not found in ${PIXO_SDL_HEADERS}"
    " (install libsdl1.2-dev, or set PIXO_SDL_HEADERS)")
endif()
# SDL's headers include SDL_config.h by a quoted name, which finds the file
# beside them first: they are copied, without the host's configuration, next
# to this folder's.
set(PIXO_SDL_SUBSET_INCLUDE ${CMAKE_BINARY_DIR}/sdl12/SDL)
file(COPY ${PIXO_SDL_HEADERS}/ DESTINATION ${PIXO_SDL_SUBSET_INCLUDE}
  FILES_MATCHING PATTERN "*.h" PATTERN "SDL_config.h" EXCLUDE)
file(COPY ${CMAKE_CURRENT_LIST_DIR}/include/SDL_config.h DESTINATION ${PIXO_SDL_SUBSET_INCLUDE})
set(PIXO_SDL_SUBSET_SOURCES ${CMAKE_CURRENT_LIST_DIR}/surface.cpp)
