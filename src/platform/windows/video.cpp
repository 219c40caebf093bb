// Starting video on Windows: SDL's own start-up, then the wait is readied
// (see events.cpp) before any other thread can post.
#include "platform/platform.h"
#include "win32.h"

#include <cstdio>

namespace pixo::platform {

bool start_video(bool headless)
{
    static char dummy[] = "SDL_VIDEODRIVER=dummy"; // putenv keeps the string
    if (headless) SDL_putenv(dummy);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "pixo: no window can open: video did not start (%s)\n", SDL_GetError());
        return false;
    }
    start_wait();
    return true;
}

} // namespace pixo::platform
