// Starting video where nothing needs guarding.
#include "platform/platform.h"

#include <cstdio>

namespace pixo::platform {

bool start_video(bool headless)
{
    static char dummy[] = "SDL_VIDEODRIVER=dummy"; // putenv keeps the string
    if (headless) SDL_putenv(dummy);
    // No parachute: SIGQUIT and the signals of a fault keep their default
    // actions rather than SDL_Quit run from a signal handler.
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_NOPARACHUTE) == 0) return true;
    std::fprintf(stderr, "pixo: no window can open: video did not start (%s)\n", SDL_GetError());
    return false;
}

} // namespace pixo::platform
