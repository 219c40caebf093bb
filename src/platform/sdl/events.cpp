// The portable wait: SDL's own, which looks at its queue every few
// milliseconds and so sees events from any thread within that time.
#include "platform/platform.h"

namespace pixo::platform {

void video_mode_set() {}

void presented() {}

int wait_event(SDL_Event* ev) { return SDL_WaitEvent(ev); }

bool post_event(const SDL_Event& ev)
{
    SDL_Event copy = ev;
    return SDL_PushEvent(&copy) == 0;
}

bool window_lost() { return false; }

} // namespace pixo::platform
