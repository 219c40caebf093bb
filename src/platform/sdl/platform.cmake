# Any system with SDL 1.2 and SDL_ttf: SDL's own start-up and wait.
pixo_use_system_sdl()
set(PIXO_PLATFORM_SOURCES ${CMAKE_CURRENT_LIST_DIR}/video.cpp ${CMAKE_CURRENT_LIST_DIR}/events.cpp)
