// Starting video where nothing needs guarding.
#include "platform/platform.h"

namespace pixo::platform {

bool start_video(bool headless)
{
    static char dummy[] = "SDL_VIDEODRIVER=dummy"; // putenv keeps the string
    if (headless) SDL_putenv(dummy);
    return SDL_Init(SDL_INIT_VIDEO) == 0;
}

} // namespace pixo::platform
