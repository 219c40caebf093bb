// The portable wait: SDL's own, which looks at its queue every few
// milliseconds and so sees events from any thread within that time.
#include "event_wait.h"

namespace pixo::detail {

int wait_sdl_event(SDL_Event* ev) { return SDL_WaitEvent(ev); }

bool window_lost() { return false; }

} // namespace pixo::detail
