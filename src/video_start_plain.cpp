// Starting video where nothing needs guarding.
#include "video_start.h"

#include <SDL.h>

namespace pixo::detail {

bool start_video() { return SDL_Init(SDL_INIT_VIDEO) == 0; }

} // namespace pixo::detail
