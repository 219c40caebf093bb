// What the playground's program worker (web/playground/program-worker.js)
// supplies to a pixo program built for wasm32-wasip1, beside WASI itself:
// the functions of the import module "pixo" below, and the calls it makes
// into the program (the exports in events.cpp).
//
// The program runs in a worker of the page, one at a time; the worker shows
// what the program presents in the page's canvas and turns the canvas's
// input into calls of the exports. Waiting for input suspends the program
// (JavaScript Promise Integration): host_sleep returns once the worker has
// called an input or timer export, so the worker, and the page, go on
// meanwhile.
#ifndef PIXO_PLATFORM_WASI_HOST_H
#define PIXO_PLATFORM_WASI_HOST_H

#include <cstdint>

#define PIXO_HOST_IMPORT(name) __attribute__((import_module("pixo"), import_name(name)))

extern "C" {

// The window is w by h pixels from now on (the page sizes its canvas).
PIXO_HOST_IMPORT("window") void pixo_host_window(int w, int h);
// w by h pixels of the window at (x, y), as rows of RGBA bytes (4 * w per
// row), for the next presentation.
PIXO_HOST_IMPORT("draw") void pixo_host_draw(const std::uint8_t* rgba, int x, int y, int w, int h);
// Shows what was drawn since the last presentation.
PIXO_HOST_IMPORT("present") void pixo_host_present();
PIXO_HOST_IMPORT("title") void pixo_host_title(const char* utf8, int bytes);
PIXO_HOST_IMPORT("cursor") void pixo_host_cursor(int shown);
// Calls pixo_timer(id) every ms milliseconds from now on; ms 0 stops it.
PIXO_HOST_IMPORT("timer") void pixo_host_timer(int id, int ms);
// Suspends the program until an input or timer export has been called.
PIXO_HOST_IMPORT("sleep") void pixo_host_sleep();
}

#endif
