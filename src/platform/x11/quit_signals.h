// Between the X11 folder's start-up and its wait: SIGINT and SIGTERM end the
// input stream (events.cpp), which needs its handler in place as soon as
// SDL has installed its own (video.cpp).
#ifndef PIXO_PLATFORM_X11_QUIT_SIGNALS_H
#define PIXO_PLATFORM_X11_QUIT_SIGNALS_H

namespace pixo::platform {

// Puts the layer's handler for SIGINT and SIGTERM in front of SDL's, where
// SDL installed one; a signal then ends the stream after the events already
// queued. Call once, after SDL_Init.
void watch_quit_signals();

} // namespace pixo::platform

#endif
