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

void canvas::draw_text(const std::string& str)
{
    if (!surface) return;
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
        if (is_window) detail::window_drawn(written.x, written.y, written.w, written.h);
        SDL_FreeSurface(img);
        return;
    }

    if (!pen_on_surface() || str.empty()) return;
    const int w = surface->w;
    const int h = surface->h;
    if (pen_y < glyph_ascent || pen_y + glyph_descent >= h) return;

    surface_lock lock(surface);
    const int line_start = pen_x;
    for (const char ch : str) {
        const unsigned n = static_cast<unsigned char>(ch);
        if (n == '\n') {
            if (pen_y + glyph_height >= h) return;
            pen_x = line_start;
            pen_y += glyph_height;
            continue;
        }
        if (pen_y + glyph_descent >= h) return;
        const std::uint32_t* glyph = charfaces + glyph_height * n;
        if (is_window)
            detail::window_drawn(pen_x, pen_y - glyph_ascent, std::min(glyph_width, w - pen_x), glyph_height);
        std::uint8_t* top = reinterpret_cast<std::uint8_t*>(pixel(0, pen_y - glyph_ascent));
        // Column by column; a glyph that reaches the right edge ends the call
        // on the edge column.
        for (int k = 0; k < glyph_width; ++k) {
            for (int r = 0; r < glyph_height; ++r) {
                std::uint32_t* px =
                    reinterpret_cast<std::uint32_t*>(top + static_cast<std::size_t>(r) * surface->pitch) +
                    pen_x;
                *px = glyph_blend(*px, pen_color, (glyph[r] >> (4 * k)) & 0xfu);
            }
            if (pen_x == w - 1) return;
            ++pen_x;
        }
    }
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
