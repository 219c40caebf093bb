// The built-in 8 by 17 bitmap font.
#ifndef PIXO_FONT_TABLE_H
#define PIXO_FONT_TABLE_H

#include <cstdint>

namespace pixo {

// Glyph n, row r (0 = top) is word 17 * n + r. Column k (0 = leftmost) is the
// coverage nibble at bits 4k to 4k + 3, 0 (none) or 15 (full). The pen row is
// cell row 13: letters stand on row 12, descenders reach row 14, row 16 is
// empty. Printable ASCII in 0x21 to 0x7e, ISO 8859-2 in 0xa1 to 0xff, every
// other code blank.
extern const std::uint32_t charfaces[256 * 17];

constexpr int glyph_width = 8;
constexpr int glyph_height = 17;
constexpr int glyph_ascent = 13;
constexpr int glyph_descent = 4;

// One pixel under a glyph nibble of coverage h (0 to 15): each colour byte
// becomes (h * pen + (15 - h) * old) / 15, dropping the remainder; bits 24
// to 31 keep their old value.
inline std::uint32_t glyph_blend(std::uint32_t old, std::uint32_t pen, std::uint32_t h)
{
    if (h == 0) return old;
    if (h == 15) return (old & 0xff000000u) | (pen & 0x00ffffffu);
    std::uint32_t out = old & 0xff000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const std::uint32_t p = (pen >> shift) & 0xffu;
        const std::uint32_t o = (old >> shift) & 0xffu;
        out |= ((h * p + (15 - h) * o) / 15) << shift;
    }
    return out;
}

} // namespace pixo

#endif
