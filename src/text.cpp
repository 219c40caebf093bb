// Text on a canvas: the built-in 8 by 17 bitmap font, and TrueType fonts
// through SDL_ttf.
#include "blit.h"
#include "font_cache.h"
#include "font_table.h"
#include "graphics"
#include "surface_lock.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <climits>

namespace pixo {

namespace {

// Blends a glyph's ink into the cell whose top-left pixel is at cell, rows
// pitch bytes apart, in its first columns columns (1 to 8): row by row, one
// address per row, visiting only the inked pixels of each. Every pixel is
// blended on its own, so this leaves exactly what a walk over every pixel
// of the cell would.
void draw_glyph_ink(const std::uint32_t* glyph, std::uint8_t* cell, std::size_t pitch, int columns,
                    std::uint32_t pen)
{
    const std::uint32_t kept = columns >= glyph_width ? ~0u : (1u << (4 * columns)) - 1u;
    for (int r = 0; r < glyph_height; ++r, cell += pitch) {
        std::uint32_t* row = reinterpret_cast<std::uint32_t*>(cell);
        for (std::uint32_t bits = glyph[r] & kept; bits != 0;) {
            const int nibble = __builtin_ctz(bits) / 4;
            std::uint32_t& px = row[nibble];
            px = glyph_blend(px, pen, (bits >> (4 * nibble)) & 0xfu);
            bits &= ~(0xfu << (4 * nibble));
        }
    }
}

} // namespace

void canvas::draw_text(const std::string& str)
{
    if (!has_pixels()) return;
    if (font) {
        TTF_Font* const ttf = detail::live_font(font);
        if (!ttf) return;
        SDL_Color c;
        c.r = static_cast<Uint8>(pen_color >> 16);
        c.g = static_cast<Uint8>(pen_color >> 8);
        c.b = static_cast<Uint8>(pen_color);
        c.unused = 0;
        SDL_Surface* img = font_smooth ? TTF_RenderUTF8_Blended(ttf, str.c_str(), c)
                                       : TTF_RenderUTF8_Solid(ttf, str.c_str(), c);
        if (!img) return;
        const long long old_x = pen_x;
        // The pen may run past the right edge, but never past int's range.
        pen_x = static_cast<int>(std::min<long long>(old_x + img->w, INT_MAX));
        const SDL_Rect written = blit_clipped(img, 0, 0, img->w, img->h, surface, old_x, pen_y);
        drawn(written.x, written.y, written.w, written.h);
        SDL_FreeSurface(img);
        return;
    }

    if (!pen_on_surface() || str.empty()) return;
    const int w = surface_w;
    const int h = surface_h;
    if (pen_y < glyph_ascent || pen_y + glyph_descent >= h) return;

    surface_lock lock(surface);
    const int line_start = pen_x;
    // The window records each line once, from its start to where it ended.
    auto record_line = [&](int end_x) {
        drawn(line_start, pen_y - glyph_ascent, end_x - line_start, glyph_height);
    };
    for (const char ch : str) {
        const unsigned n = static_cast<unsigned char>(ch);
        if (n == '\n') {
            record_line(pen_x);
            if (pen_y + glyph_height >= h) return;
            pen_x = line_start;
            pen_y += glyph_height;
            continue;
        }
        if (pen_y + glyph_descent >= h) return;
        std::uint8_t* cell = reinterpret_cast<std::uint8_t*>(pixel(pen_x, pen_y - glyph_ascent));
        // A glyph that reaches the right edge is cut after the edge column
        // and ends the call there.
        if (pen_x + glyph_width >= w) {
            draw_glyph_ink(charfaces + glyph_height * n, cell, surface->pitch, w - pen_x, pen_color);
            pen_x = w - 1;
            record_line(w);
            return;
        }
        draw_glyph_ink(charfaces + glyph_height * n, cell, surface->pitch, glyph_width, pen_color);
        pen_x += glyph_width;
    }
    record_line(pen_x);
}

bool canvas::load_font(const std::string& path, int size, bool smooth)
{
    if (size < 0) size = 16;
    close_font();
    font = detail::acquire_font(path, size);
    if (!font) return false;
    font_path = path;
    font_size = size;
    font_smooth = smooth;
    return true;
}

void canvas::use_builtin_font() { close_font(); }

int canvas::cascent() const { return font ? detail::font_ascent(font) : glyph_ascent; }

int canvas::cdescent() const { return font ? detail::font_descent(font) : glyph_descent; }

int canvas::twidth(const std::string& str) const
{
    if (font) {
        TTF_Font* const ttf = detail::live_font(font);
        int w = 0;
        return ttf && TTF_SizeUTF8(ttf, str.c_str(), &w, nullptr) == 0 ? w : 0;
    }
    std::size_t longest = 0;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = str.find('\n', start);
        const std::size_t len = (end == std::string::npos ? str.size() : end) - start;
        longest = std::max(longest, len);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return longest > static_cast<std::size_t>(INT_MAX / glyph_width)
               ? INT_MAX
               : static_cast<int>(longest) * glyph_width;
}

} // namespace pixo
