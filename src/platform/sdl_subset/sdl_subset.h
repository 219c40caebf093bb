// SDL 1.2's surfaces without SDL, for the platforms that bring their own
// SDL subset over wasm memory (web, wasi): surface.cpp implements the
// surface, fill, blit, colour key, error and BMP functions of the subset
// listed in platform/platform.h, and what the layer's SDL_ttf over FreeType
// needs beside them (8-bit surfaces with a palette, per-pixel alpha, the
// error string). Blits give SDL 1.2's pixels: the same clipping, the same
// colour-keyed copies, the same arithmetic for per-pixel alpha.
//
// The platform supplies SDL_GetVideoSurface (SDL_FreeSurface leaves the
// display surface alone, as SDL 1.2 does).
#ifndef PIXO_PLATFORM_SDL_SUBSET_H
#define PIXO_PLATFORM_SDL_SUBSET_H

#include <SDL.h>

namespace pixo::sdl_subset {

// A black w by h surface of 32-bit 0x00RRGGBB words, rows packed (pitch
// 4 * w), or null when a side is not positive or memory runs out.
SDL_Surface* new_surface(int w, int h);

} // namespace pixo::sdl_subset

#endif
