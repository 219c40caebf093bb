// Rectangle copies with 64-bit clipping (see blit.h).
#include "blit.h"

#include <algorithm>

namespace pixo {

void blit_clipped(SDL_Surface* src, long long sx, long long sy, long long w, long long h, SDL_Surface* dst,
                  long long dx, long long dy)
{
    if (w <= 0 || h <= 0) return;
    if (sx < 0) {
        w += sx;
        dx -= sx;
        sx = 0;
    }
    if (sy < 0) {
        h += sy;
        dy -= sy;
        sy = 0;
    }
    w = std::min(w, src->w - sx);
    h = std::min(h, src->h - sy);
    if (dx < 0) {
        w += dx;
        sx -= dx;
        dx = 0;
    }
    if (dy < 0) {
        h += dy;
        sy -= dy;
        dy = 0;
    }
    w = std::min(w, dst->w - dx);
    h = std::min(h, dst->h - dy);
    if (w <= 0 || h <= 0) return;

    SDL_Rect sr;
    sr.x = static_cast<Sint16>(sx);
    sr.y = static_cast<Sint16>(sy);
    sr.w = static_cast<Uint16>(w);
    sr.h = static_cast<Uint16>(h);
    SDL_Rect dr;
    dr.x = static_cast<Sint16>(dx);
    dr.y = static_cast<Sint16>(dy);
    dr.w = 0;
    dr.h = 0;
    SDL_UpperBlit(src, &sr, dst, &dr);
}

} // namespace pixo
