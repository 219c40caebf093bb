// Text on a canvas: the built-in 8 by 17 bitmap font, and TrueType fonts
// through SDL_ttf.
#include "blit.h"
#include "enough_memory.h"
#include "font_cache.h"
#include "font_table.h"
#include "graphics"
#include "surface_lock.h"
#include "warnings.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <climits>
#include <string>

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

// The length of the well-formed UTF-8 sequence at p (1 for a byte below
// 0x80), or 0 when none starts there; in `cut`, how many bytes after the
// lead continue it well (fewer than it needs when it is cut short). The
// second byte's ranges exclude overlong forms, surrogates and code points
// beyond U+10FFFF.
std::size_t utf8_sequence(const unsigned char* p, std::size_t& cut)
{
    const unsigned c = p[0];
    cut = 0;
    std::size_t n = 0;
    unsigned lo = 0x80, hi = 0xbf;
    if (c < 0x80) {
        return 1;
    } else if (c >= 0xc2 && c <= 0xdf) {
        n = 2;
    } else if (c >= 0xe0 && c <= 0xef) {
        n = 3;
        lo = c == 0xe0 ? 0xa0 : 0x80;
        hi = c == 0xed ? 0x9f : 0xbf;
    } else if (c >= 0xf0 && c <= 0xf4) {
        n = 4;
        lo = c == 0xf0 ? 0x90 : 0x80;
        hi = c == 0xf4 ? 0x8f : 0xbf;
    } else {
        return 0;
    }
    while (cut + 1 < n && p[cut + 1] >= lo && p[cut + 1] <= hi) {
        ++cut;
        lo = 0x80;
        hi = 0xbf;
    }
    return cut + 1 == n ? n : 0;
}

// The text as SDL_ttf may be given it. SDL_ttf 2.0 takes a lead byte's
// length on trust: in a string that ends inside a sequence it reads past
// the end (and measures with bytes it never set). So each maximal part that
// is not well-formed UTF-8 (a stray continuation, a lead cut short, an
// overlong form, a surrogate, beyond U+10FFFF) becomes one U+FFFD, as a
// browser decodes it. Only the text up to its first 0 byte counts, as for
// SDL_ttf. Well-formed text, the usual case, is used as it is, uncopied;
// null when there is no memory for the repaired copy.
class ttf_text {
public:
    explicit ttf_text(const std::string& s)
    {
        const auto* b = reinterpret_cast<const unsigned char*>(s.c_str());
        std::size_t i = 0, cut = 0;
        for (std::size_t n; b[i] != 0 && (n = utf8_sequence(b + i, cut)) != 0;)
            i += n;
        text = s.c_str();
        if (b[i] == 0) return;
        text = nullptr;
        if (!with_enough_memory([&] {
                repaired.assign(s.c_str(), i);
                while (b[i] != 0) {
                    const std::size_t n = utf8_sequence(b + i, cut);
                    if (n != 0) {
                        repaired.append(s.c_str() + i, n);
                        i += n;
                    } else {
                        repaired += "\xef\xbf\xbd";
                        i += 1 + cut;
                    }
                }
            }))
            return;
        text = repaired.c_str();
    }
    const char* c_str() const { return text; }

private:
    std::string repaired;
    const char* text;
};

int ttf_width(TTF_Font* ttf, const char* text)
{
    int w = 0;
    return text && TTF_SizeUTF8(ttf, text, &w, nullptr) == 0 ? w : 0;
}

SDL_Surface* render(TTF_Font* ttf, const char* text, SDL_Color c, bool smooth)
{
    return smooth ? TTF_RenderUTF8_Blended(ttf, text, c) : TTF_RenderUTF8_Solid(ttf, text, c);
}

// The first part of text (well-formed UTF-8 wider than max_side), ending at
// a character boundary, that is at least `wanted` pixels wide, or the
// longest one SDL can still render (at most max_side wide) when that is
// shorter. Widths only grow as the text does, so the part is found by
// halving.
std::string covering_part(TTF_Font* ttf, const std::string& text, long long wanted)
{
    auto boundary = [&](std::size_t p) { // the first character boundary from p on
        while (p < text.size() && (static_cast<unsigned char>(text[p]) & 0xc0) == 0x80)
            ++p;
        return p;
    };
    auto width = [&](std::size_t end) { return ttf_width(ttf, text.substr(0, end).c_str()); };
    const long long limit = std::min<long long>(wanted, max_side);
    std::size_t lo = 1, hi = text.size(); // the whole text is wider than limit
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (width(boundary(mid)) >= limit)
            hi = mid;
        else
            lo = mid + 1;
    }
    std::size_t end = boundary(lo);
    if (width(end) > static_cast<int>(max_side)) { // the last character took it past: one fewer
        std::size_t before = end - 1;
        while (before > 0 && (static_cast<unsigned char>(text[before]) & 0xc0) == 0x80)
            --before;
        end = before;
    }
    return text.substr(0, end);
}

// What PIXO_WARNINGS says of built-in text at (x, y) not drawn at all, or
// cut short after `at` of its bytes; out of the way of the drawing.
[[gnu::cold]] void text_not_drawn(const std::string& str, int x, int y, bool window, int w, int h,
                                  const char* why)
{
    if (!detail::warnings_on()) return;
    const detail::quoted q(str);
    const detail::canvas_name name(window, w, h);
    detail::warn(detail::mistake::text, "text(%s) at (%d, %d) on %s not drawn: %s", q.text, x, y, name.text,
                 why);
}

[[gnu::cold]] void text_cut(const std::string& str, int x, int y, bool window, int w, int h, std::size_t at,
                            const char* where)
{
    if (!detail::warnings_on()) return;
    const detail::quoted q(str);
    const detail::canvas_name name(window, w, h);
    detail::warn(detail::mistake::text_cut,
                 "text(%s) at (%d, %d) on %s cut at %s: %zu of its %zu bytes drawn", q.text, x, y, name.text,
                 where, at, str.size());
}

} // namespace

void canvas::draw_ttf_text(const std::string& str)
{
    TTF_Font* const ttf = detail::live_font(font);
    const ttf_text text(str);
    if (!ttf || !text.c_str()) return;
    SDL_Color c;
    c.r = static_cast<Uint8>(pen_color >> 16);
    c.g = static_cast<Uint8>(pen_color >> 8);
    c.b = static_cast<Uint8>(pen_color);
    c.unused = 0;
    const long long old_x = pen_x;
    long long advance = 0;
    SDL_Surface* img = render(ttf, text.c_str(), c, font_smooth);
    if (img) {
        advance = img->w;
    } else {
        // SDL makes no surface 16384 or more pixels wide. Text wider than
        // that is drawn as far as it lands on the canvas, from its first
        // part that covers the rest of the pen's row (and a glyph's height
        // more, for ink that reaches back left), and the pen moves by the
        // whole text's width all the same.
        advance = ttf_width(ttf, text.c_str());
        if (advance <= max_side) return; // no image for another reason: nothing drawn
        const long long visible = static_cast<long long>(surface_w) - old_x;
        if (visible > 0)
            with_enough_memory([&] {
                const std::string part = covering_part(
                    ttf, text.c_str(), visible + detail::font_ascent(font) + detail::font_descent(font));
                if (!part.empty()) img = render(ttf, part.c_str(), c, font_smooth);
            });
    }
    // The pen may run past the right edge, but never past int's range.
    pen_x = static_cast<int>(std::min<long long>(old_x + advance, INT_MAX));
    SDL_Rect written{0, 0, 0, 0};
    int height = 0;
    if (img) {
        written = blit_clipped(img, 0, 0, img->w, img->h, surface, old_x, pen_y);
        drawn(written.x, written.y, written.w, written.h);
        height = img->h;
        SDL_FreeSurface(img);
    }
    if ((written.w < advance || written.h < height) && detail::warnings_on()) {
        const detail::quoted q(str);
        const detail::canvas_name name(is_window, surface_w, surface_h);
        if (written.w == 0)
            detail::warn(detail::mistake::text,
                         "TrueType text(%s) at (%lld, %d) on %s not drawn: it lies wholly off it", q.text,
                         old_x, pen_y, name.text);
        else
            detail::warn(
                detail::mistake::text_cut,
                "TrueType text(%s) at (%lld, %d) on %s cut at the edge: %d x %d of its %lld x %d pixels lie "
                "on it",
                q.text, old_x, pen_y, name.text, written.w, written.h, advance, height);
    }
}

void canvas::draw_text(const std::string& str)
{
    if (!has_pixels()) {
        refused_without_pixels("text");
        return;
    }
    if (font) {
        draw_ttf_text(str);
        return;
    }

    if (str.empty()) return;
    const int w = surface_w;
    const int h = surface_h;
    if (!pen_on_surface() || pen_y < glyph_ascent || pen_y + glyph_descent >= h) {
        text_not_drawn(str, pen_x, pen_y, is_window, w, h,
                       !pen_on_surface() ? "the pen is off it (TrueType text left it past the right edge)"
                       : pen_y < glyph_ascent
                           ? "the built-in font draws 13 rows above the pen row (its baseline), "
                             "so the pen row must be 13 or more"
                           : "the built-in font draws 4 rows on and below the pen row (its "
                             "baseline), so the pen row must be at most the height less 5");
        return;
    }

    surface_lock lock(surface);
    const int line_start = pen_x;
    const int start_y = pen_y;
    // The window records each line once, from its start to where it ended.
    auto record_line = [&](int end_x) {
        drawn(line_start, pen_y - glyph_ascent, end_x - line_start, glyph_height);
    };
    auto cut = [&](std::size_t at, const char* where) {
        text_cut(str, line_start, start_y, is_window, w, h, at, where);
    };
    for (std::size_t i = 0; i < str.size(); ++i) {
        const unsigned n = static_cast<unsigned char>(str[i]);
        if (n == '\n') {
            record_line(pen_x);
            if (pen_y + glyph_height >= h) {
                cut(i, "the bottom edge (the next line's pen row would be off it)");
                return;
            }
            pen_x = line_start;
            pen_y += glyph_height;
            continue;
        }
        if (pen_y + glyph_descent >= h) {
            cut(i, "the bottom edge (the built-in font draws 4 rows on and below a line's pen row)");
            return;
        }
        std::uint8_t* cell = reinterpret_cast<std::uint8_t*>(pixel(pen_x, pen_y - glyph_ascent));
        // A glyph that reaches the right edge is cut after the edge column
        // and ends the call there.
        if (pen_x + glyph_width >= w) {
            draw_glyph_ink(charfaces + glyph_height * n, cell, surface->pitch, w - pen_x, pen_color);
            if (pen_x + glyph_width > w || i + 1 < str.size()) cut(i + 1, "the right edge");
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
    std::string why;
    font = detail::acquire_font(path, size, &why);
    if (!font) {
        const detail::quoted q(path);
        detail::warn(detail::mistake::font,
                     "load_font(%s, %d) failed: %s; text is drawn in the built-in font", q.text, size,
                     why.c_str());
        return false;
    }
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
        return ttf ? ttf_width(ttf, ttf_text(str).c_str()) : 0;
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
