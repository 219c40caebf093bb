// Starting video where nothing needs guarding.
#include "platform/platform.h"

namespace pixo::platform {

bool start_video() { return SDL_Init(SDL_INIT_VIDEO) == 0; }

} // namespace pixo::platform
