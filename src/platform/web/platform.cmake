# The browser (Emscripten): the layer brings the SDL 1.2 and SDL_ttf subset it
# calls, over wasm memory and the page, compiled against SDL 1.2's own headers
# (../sdl_subset). Neither Emscripten's SDL ports nor its JavaScript SDL are
# linked, so a call outside the subset fails to link. The blocking event
# loop runs through Asyncify; exceptions are on so that running out of
# memory reaches the program's handler.
include(${CMAKE_CURRENT_LIST_DIR}/../sdl_subset/sdl_subset.cmake)
if(NOT EXISTS ${PIXO_SDL_HEADERS}/SDL_ttf.h)
  message(FATAL_ERROR "SDL_ttf's header not found in ${PIXO_SDL_HEADERS} (install libsdl-ttf2.0-dev)")
endif()
set(PIXO_PLATFORM_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/video.cpp
  ${CMAKE_CURRENT_LIST_DIR}/events.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../event_core.cpp
  ${PIXO_SDL_SUBSET_SOURCES}
  ${CMAKE_CURRENT_LIST_DIR}/ttf.cpp)
set(PIXO_PLATFORM_INCLUDES ${PIXO_SDL_SUBSET_INCLUDE})
set(PIXO_PLATFORM_COMPILE_OPTIONS -fexceptions -sUSE_SDL=0)
# exit_status.js is installed with the library, and an installed pixo names
# its installed copy.
set(PIXO_PLATFORM_LINK_OPTIONS -fexceptions -sUSE_SDL=0 -sAUTO_JS_LIBRARIES=0 -sASYNCIFY
  -sALLOW_MEMORY_GROWTH=1 -sMAXIMUM_MEMORY=2gb -sEXIT_RUNTIME=1
  "$<BUILD_INTERFACE:--post-js=${CMAKE_CURRENT_LIST_DIR}/exit_status.js>"
  "$<INSTALL_INTERFACE:--post-js=$<INSTALL_PREFIX>/${CMAKE_INSTALL_DATADIR}/pixo/exit_status.js>")
install(FILES ${CMAKE_CURRENT_LIST_DIR}/exit_status.js DESTINATION ${CMAKE_INSTALL_DATADIR}/pixo)
