// Rectangle copies between surfaces with clipping done in 64 bits, so that
// positions and sizes beyond SDL's 16-bit rectangle fields are clipped rather
// than wrapped onto the surface.
#ifndef PIXO_BLIT_H
#define PIXO_BLIT_H

#include <SDL.h>

namespace pixo {

// Copies the w by h rectangle of src at (sx, sy) so that its top-left pixel
// lands at (dx, dy) of dst, clipping both rectangles the way SDL_UpperBlit
// does: a source corner left of or above src shifts the destination as far.
// Returns the rectangle of dst written to (0 by 0 when none).
SDL_Rect blit_clipped(SDL_Surface* src, long long sx, long long sy, long long w, long long h,
                      SDL_Surface* dst, long long dx, long long dy);

} // namespace pixo

#endif
