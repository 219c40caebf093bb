// Rectangle copies with 64-bit clipping (see blit.h).
#include "blit.h"

#include <algorithm>

namespace pixo {

namespace {

// One axis of a copy: len pixels from s in the source to d in the
// destination (of sizes src_len and dst_len), cut to both. A start before
// either surface moves both starts on by as much.
void clip_axis(long long& s, long long& d, long long& len, long long src_len, long long dst_len)
{
    if (s < 0) {
        len += s;
        d -= s;
        s = 0;
    }
    len = std::min(len, src_len - s);
    if (d < 0) {
        len += d;
        s -= d;
        d = 0;
    }
    len = std::min(len, dst_len - d);
}

} // namespace

SDL_Rect blit_clipped(SDL_Surface* src, long long sx, long long sy, long long w, long long h,
                      SDL_Surface* dst, long long dx, long long dy)
{
    SDL_Rect dr{0, 0, 0, 0};
    if (w <= 0 || h <= 0) return dr;
    clip_axis(sx, dx, w, src->w, dst->w);
    clip_axis(sy, dy, h, src->h, dst->h);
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
