// Plain code for the floors the layer's drawing steps are measured against:
// what one writes for a surface of 32-bit 0x00RRGGBB pixels knowing that
// everything drawn lies on it, with no layer between. The pixels are the
// layer's: a line's error term starts at 0, and built-in text is the
// layer's font table walked row by row over its inked pixels.
#ifndef PIXO_BENCH_PLAIN_H
#define PIXO_BENCH_PLAIN_H

#include "font_table.h"

#include <SDL.h>

#include <cstdint>

namespace plain {

inline std::uint32_t* row(SDL_Surface* s, int y)
{
    return reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(s->pixels) +
                                            static_cast<std::size_t>(y) * s->pitch);
}

inline void line(SDL_Surface* s, int x, int y, int dx, int dy, std::uint32_t rgb)
{
    const int ax = dx < 0 ? -dx : dx, ay = dy < 0 ? -dy : dy;
    const int sx = dx > 0 ? 1 : -1, sy = dy > 0 ? 1 : -1;
    const int major = ax >= ay ? ax : ay, minor = ax >= ay ? ay : ax;
    row(s, y)[x] = rgb;
    for (int k = 0, e = 0; k < major; ++k) {
        e += minor;
        if (e >= major) {
            e -= major;
            x += sx;
            y += sy;
        } else if (ax >= ay) {
            x += sx;
        } else {
            y += sy;
        }
        row(s, y)[x] = rgb;
    }
}

// Text in the built-in font with its baseline on row y.
inline void builtin_text(SDL_Surface* s, int x, int y, const char* text, std::uint32_t rgb)
{
    for (; *text; ++text, x += pixo::glyph_width) {
        const std::uint32_t* glyph = pixo::charfaces + pixo::glyph_height * static_cast<unsigned char>(*text);
        for (int r = 0; r < pixo::glyph_height; ++r) {
            std::uint32_t* px = row(s, y - pixo::glyph_ascent + r) + x;
            for (std::uint32_t bits = glyph[r], k = 0; bits; bits >>= 4, ++k)
                if (bits & 0xfu) px[k] = rgb;
        }
    }
}

} // namespace plain

#endif
