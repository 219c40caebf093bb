// How the input source waits for SDL events: the one platform-specific part
// of input, chosen by the build (event_wait_x11.cpp under X11,
// event_wait_sdl.cpp elsewhere).
#ifndef PIXO_EVENT_WAIT_H
#define PIXO_EVENT_WAIT_H

#include <SDL.h>

namespace pixo::detail {

// Blocks until SDL's queue yields one event and takes it into ev. Returns 1,
// or 0 when waiting fails, as SDL_WaitEvent does.
int wait_sdl_event(SDL_Event* ev);

// True once another program destroyed the window (the stream has then
// ended); SDL must not be shut down then, since SDL over SDL2 would take the
// X errors of destroying it again for fatal ones.
bool window_lost();

} // namespace pixo::detail

#endif
