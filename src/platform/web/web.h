// The browser's own SDL 1.2: the subset of SDL and SDL_ttf the layer calls
// (listed in platform/platform.h), implemented over wasm memory and the page
// instead of Emscripten's JavaScript SDL, which keeps every surface in an
// HTML canvas (each lock copies the whole canvas, colour keys and BMP output
// are missing, a timer fires once) and is not linked at all.
//
// Files: ../sdl_subset/ (software surfaces, blits, BMP output; shared with
// the wasi platform), video.cpp (start-up, the window and its presentation
// in the page's canvas), events.cpp (DOM input, timers, the event queue,
// the wait), ttf.cpp (TrueType text by the browser's font engine).
#ifndef PIXO_PLATFORM_WEB_H
#define PIXO_PLATFORM_WEB_H

#include <SDL.h>

namespace pixo::web {

// The DOM listeners that feed the event queue: attached when video starts,
// detached when SDL shuts down, which also stops every timer and drops what
// is queued.
void start_input();
void stop_input();

} // namespace pixo::web

#endif
