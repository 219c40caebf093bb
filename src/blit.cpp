// Rectangle copies with 64-bit clipping (see blit.h).
#include "blit.h"

#include <algorithm>

namespace pixo {

SDL_Rect blit_clipped(SDL_Surface* src, long long sx, long long sy, long long w, long long h,
                      SDL_Surface* dst, long long dx, long long dy)
{
    SDL_Rect dr{0, 0, 0, 0};
    if (w <= 0 || h <= 0) return dr;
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
    if (w <= 0 || h <= 0) return dr;

    SDL_Rect sr;
    sr.x = static_cast<Sint16>(sx);
    sr.y = static_cast<Sint16>(sy);
    sr.w = static_cast<Uint16>(w);
    sr.h = static_cast<Uint16>(h);
    dr.x = static_cast<Sint16>(dx);
    dr.y = static_cast<Sint16>(dy);
    SDL_Rect written = dr;
    written.w = sr.w;
    written.h = sr.h;
    SDL_UpperBlit(src, &sr, dst, &dr);
    return written;
}

} // namespace pixo
