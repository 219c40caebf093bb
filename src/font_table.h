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

} // namespace pixo

#endif
