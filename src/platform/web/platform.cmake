# The browser (Emscripten): the layer brings the SDL 1.2 and SDL_ttf subset it
# calls, over wasm memory and the page, compiled against SDL 1.2's own
# headers with a configuration header for wasm (include/). Neither Emscripten's SDL ports nor its JavaScript SDL are linked,
# so a call outside the subset fails to link. The blocking event loop runs
# through Asyncify; exceptions are on so that running out of memory reaches
# the program's handler.
set(PIXO_SDL_HEADERS /usr/include/SDL CACHE PATH "SDL 1.2's headers (Debian's libsdl1.2-dev and libsdl-ttf2.0-dev)")
if(NOT EXISTS ${PIXO_SDL_HEADERS}/SDL.h OR NOT EXISTS ${PIXO_SDL_HEADERS}/SDL_ttf.h)
  message(FATAL_ERROR "SDL 1.2 and SDL_ttf headers not found in ${PIXO_SDL_HEADERS}"
    " (install libsdl1.2-dev and libsdl-ttf2.0-dev, or set PIXO_SDL_HEADERS)")
endif()
# SDL's headers include SDL_config.h by a quoted name, which finds the file
# beside them first: they are copied, without the host's configuration, next
# to this folder's.
set(PIXO_SDL_INCLUDE ${CMAKE_BINARY_DIR}/sdl12/SDL)
file(COPY ${PIXO_SDL_HEADERS}/ DESTINATION ${PIXO_SDL_INCLUDE}
  FILES_MATCHING PATTERN "*.h" PATTERN "SDL_config.h" EXCLUDE)
file(COPY ${CMAKE_CURRENT_LIST_DIR}/include/SDL_config.h DESTINATION ${PIXO_SDL_INCLUDE})
set(PIXO_PLATFORM_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/video.cpp
  ${CMAKE_CURRENT_LIST_DIR}/events.cpp
  ${CMAKE_CURRENT_LIST_DIR}/surface.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ttf.cpp)
set(PIXO_PLATFORM_INCLUDES ${PIXO_SDL_INCLUDE})
set(PIXO_PLATFORM_COMPILE_OPTIONS -fexceptions -sUSE_SDL=0)
# exit_status.js is installed with the library, and an installed pixo names
# its installed copy.
set(PIXO_PLATFORM_LINK_OPTIONS -fexceptions -sUSE_SDL=0 -sAUTO_JS_LIBRARIES=0 -sASYNCIFY
  -sALLOW_MEMORY_GROWTH=1 -sMAXIMUM_MEMORY=2gb -sEXIT_RUNTIME=1
  "$<BUILD_INTERFACE:--post-js=${CMAKE_CURRENT_LIST_DIR}/exit_status.js>"
  "$<INSTALL_INTERFACE:--post-js=$<INSTALL_PREFIX>/${CMAKE_INSTALL_DATADIR}/pixo/exit_status.js>")
install(FILES ${CMAKE_CURRENT_LIST_DIR}/exit_status.js DESTINATION ${CMAKE_INSTALL_DATADIR}/pixo)
