# X11 desktops: the system's SDL 1.2 and SDL_ttf, video started with the
# guards a POSIX process needs, and the event wait that sleeps on the display
# connection.
pixo_use_system_sdl()
find_package(X11 REQUIRED)
set(PIXO_PLATFORM_SOURCES ${CMAKE_CURRENT_LIST_DIR}/x11.cpp ${CMAKE_CURRENT_LIST_DIR}/motion_runs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../event_core.cpp)
set(PIXO_PLATFORM_LIBS ${PIXO_PLATFORM_LIBS} X11::X11)
string(APPEND PIXO_PC_REQUIRES " x11")
