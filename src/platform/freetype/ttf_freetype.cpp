// The SDL_ttf 2.0 functions that the layer calls, written over FreeType for
// platforms that have no SDL_ttf. Results are SDL_ttf 2.0.11's to the pixel:
// the same rounding of metrics, the same surface sizes (glyph advances and
// kerning), the same surface formats, and glyphs that overlap combine as
// there, their coverage bits or-ed together; text is read as SDL_ttf reads
// UTF-8, malformed bytes included. tests/platform/freetype/ttf_freetype_test
// checks this against the real library over a table of fonts, sizes and
// strings.
//
// Deliberate differences, all where SDL_ttf's behaviour is undefined or
// unusable: bitmap-only (not scalable) fonts are refused; point sizes whose
// 26.6 value does not fit an int are refused; glyph pixels that would land
// before the surface's first byte are dropped; fonts may be closed after
// TTF_Quit; TTF_OpenFontRW reads its stream whole and closes it at once.
// No glyphs are cached: every call loads and renders afresh. A font file is
// read whole when the font is opened and no file stays open (on Windows an
// open file can be neither removed nor replaced).
#include "SDL_ttf.h"
#include "enough_memory.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <climits>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <new>
#include <vector>

struct _TTF_Font {
    std::vector<FT_Byte> file; // what face reads from
    FT_Face face;
    int ascent;  // pixels above the baseline
    int descent; // pixels below it, negative
    int height;  // ascent - descent + 1: the least height of a surface
    bool kerning;
};

namespace {

FT_Library library = nullptr;
int init_count = 0; // TTF_Init calls not yet matched by TTF_Quit
int open_fonts = 0; // FreeType stays until the last font is closed

void release_library()
{
    if (init_count == 0 && open_fonts == 0 && library) {
        FT_Done_FreeType(library);
        library = nullptr;
    }
}

// 26.6 fixed point to whole pixels.
int ft_floor(FT_Pos v) { return static_cast<int>((v & -64) / 64); }
int ft_ceil(FT_Pos v) { return static_cast<int>(((v + 63) & -64) / 64); }

// A glyph's box in pixels, relative to the pen on the baseline, with y up.
struct glyph_metrics {
    FT_UInt index;
    int minx, maxx, miny, maxy;
    int yoffset; // rows from the surface's top to the glyph's top row
    int advance;
};

// Loads the glyph of ch into the face's slot and measures it.
bool load_glyph(const TTF_Font* font, Uint16 ch, glyph_metrics& g)
{
    g.index = FT_Get_Char_Index(font->face, ch);
    if (FT_Load_Glyph(font->face, g.index, FT_LOAD_DEFAULT) != 0) {
        SDL_SetError("Couldn't find glyph");
        return false;
    }
    const FT_Glyph_Metrics& m = font->face->glyph->metrics;
    g.minx = ft_floor(m.horiBearingX);
    g.maxx = g.minx + ft_ceil(m.width);
    g.maxy = ft_floor(m.horiBearingY);
    g.miny = g.maxy - ft_ceil(m.height);
    g.yoffset = font->ascent - g.maxy;
    g.advance = ft_ceil(m.horiAdvance);
    return true;
}

// Calls f(ch) for each character of the text in order, as SDL_ttf reads
// UTF-8, and stops with false as soon as f returns false. SDL_ttf checks
// nothing: a lead byte from 0xF0 takes the next three bytes, from 0xE0 the
// next two, from 0xC0 the next one, whatever they are (the terminating zero
// included), their low six bits each, the result cut to 16 bits; every other
// byte is the character of its value. The characters then end at the first
// 0; U+FEFF is skipped, and U+FFFE is skipped and turns on byte swapping of
// the characters after it, until the next U+FEFF.
template <typename F> bool for_each_char(const char* text, F f)
{
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    const std::size_t len = SDL_strlen(text);
    // SDL_ttf reads on past the terminating zero; those bytes count as 0.
    const auto at = [&](std::size_t i) -> unsigned { return i < len ? s[i] : 0; };
    bool swapped = false;
    for (std::size_t i = 0; i < len; ++i) {
        unsigned ch = s[i];
        if (ch >= 0xF0) {
            ch = (at(i + 1) & 0x3Fu) << 12 | (at(i + 2) & 0x3Fu) << 6 | (at(i + 3) & 0x3Fu);
            i += 3;
        } else if (ch >= 0xE0) {
            ch = (ch & 0x0Fu) << 12 | (at(i + 1) & 0x3Fu) << 6 | (at(i + 2) & 0x3Fu);
            i += 2;
        } else if (ch >= 0xC0) {
            ch = (ch & 0x1Fu) << 6 | (at(i + 1) & 0x3Fu);
            i += 1;
        }
        auto c = static_cast<Uint16>(ch);
        if (c == 0) break;
        if (c == 0xFEFF || c == 0xFFFE) {
            swapped = c == 0xFFFE;
            continue;
        }
        if (swapped) c = static_cast<Uint16>(c << 8 | c >> 8);
        if (!f(c)) return false;
    }
    return true;
}

// Pixels between the pens of two glyphs in a row, by the font's kerning.
int kerning(const TTF_Font* font, FT_UInt prev, FT_UInt index)
{
    if (!font->kerning || prev == 0 || index == 0) return 0;
    FT_Vector delta;
    if (FT_Get_Kerning(font->face, prev, index, FT_KERNING_DEFAULT, &delta) != 0) return 0;
    return static_cast<int>(delta.x >> 6);
}

// The rendered glyph in the slot, one byte a pixel: 0 or 1 for solid text,
// coverage 0 to 255 for blended.
struct glyph_pixels {
    std::vector<Uint8> bytes;
    int width = 0, rows = 0;
};

bool render_glyph(FT_GlyphSlot slot, bool mono, glyph_pixels& out)
{
    if (FT_Render_Glyph(slot, mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) != 0) {
        SDL_SetError("Couldn't render glyph");
        return false;
    }
    const FT_Bitmap& b = slot->bitmap;
    out.width = static_cast<int>(b.width);
    out.rows = static_cast<int>(b.rows);
    out.bytes.assign(static_cast<std::size_t>(out.width) * out.rows, 0);
    for (int r = 0; r < out.rows; ++r) {
        const unsigned char* src = b.buffer + static_cast<std::ptrdiff_t>(r) * b.pitch;
        Uint8* dst = out.bytes.data() + static_cast<std::size_t>(r) * out.width;
        for (int c = 0; c < out.width; ++c) {
            // An embedded bitmap keeps its own depth whatever was asked for.
            unsigned v; // coverage 0 to 255
            switch (b.pixel_mode) {
            case FT_PIXEL_MODE_MONO:
                v = (src[c >> 3] >> (7 - (c & 7))) & 1u ? 255 : 0;
                break;
            case FT_PIXEL_MODE_GRAY2:
                v = ((src[c >> 2] >> (2 * (3 - (c & 3)))) & 3u) * 85;
                break;
            case FT_PIXEL_MODE_GRAY4:
                v = ((src[c >> 1] >> (4 * (1 - (c & 1)))) & 15u) * 17;
                break;
            default:
                v = src[c];
                break;
            }
            dst[c] = static_cast<Uint8>(mono ? (v >= 0x80 ? 1 : 0) : v);
        }
    }
    return true;
}

// Measures as TTF_SizeUTF8 does: from the leftmost ink or pen position to
// the rightmost ink or advance, with kerning; from the font's top to its
// bottom row or the lowest ink, whichever is lower.
bool measure(const TTF_Font* font, const char* text, int& w, int& h)
{
    int x = 0, minx = 0, maxx = 0, miny = 0;
    FT_UInt prev = 0;
    const bool ok = for_each_char(text, [&](Uint16 ch) {
        glyph_metrics g;
        if (!load_glyph(font, ch, g)) return false;
        x += kerning(font, prev, g.index);
        if (x + g.minx < minx) minx = x + g.minx;
        const int right = x + (g.advance > g.maxx ? g.advance : g.maxx);
        if (right > maxx) maxx = right;
        if (g.miny < miny) miny = g.miny;
        x += g.advance;
        prev = g.index;
        return true;
    });
    if (!ok) return false;
    w = maxx - minx;
    h = font->ascent - miny > font->height ? font->ascent - miny : font->height;
    return true;
}

using surface_ptr = std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)>;

// Renders the text onto a new surface: 8-bit for solid (mono), 32-bit for
// blended. Each glyph's pixels are or-ed into the surface at the pen; the
// first glyph is moved right when it would start left of the surface. Rows
// above or below the surface are skipped; within a row the pixels run on
// linearly through the surface memory, stopping at its end.
SDL_Surface* render(TTF_Font* font, const char* text, SDL_Color fg, bool mono)
{
    if (!font || !text) {
        SDL_SetError("Passed a NULL pointer");
        return nullptr;
    }
    int w = 0, h = 0;
    if (!measure(font, text, w, h)) return nullptr;
    if (w == 0) {
        SDL_SetError("Text has zero width");
        return nullptr;
    }
    const int bytes_per_pixel = mono ? 1 : 4;
    surface_ptr out(
        mono ? SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 8, 0, 0, 0, 0)
             : SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000),
        SDL_FreeSurface);
    if (!out) return nullptr;
    const Uint32 rgb = (Uint32{fg.r} << 16) | (Uint32{fg.g} << 8) | fg.b;
    if (mono) {
        SDL_Color* colors = out->format->palette->colors;
        colors[0].r = static_cast<Uint8>(255 - fg.r);
        colors[0].g = static_cast<Uint8>(255 - fg.g);
        colors[0].b = static_cast<Uint8>(255 - fg.b);
        colors[1].r = fg.r;
        colors[1].g = fg.g;
        colors[1].b = fg.b;
        SDL_SetColorKey(out.get(), SDL_SRCCOLORKEY, 0);
    } else {
        SDL_FillRect(out.get(), nullptr, rgb);
    }

    const std::ptrdiff_t row_units = out->pitch / bytes_per_pixel;
    const std::ptrdiff_t end = row_units * out->h;
    auto* pixels8 = static_cast<Uint8*>(out->pixels);
    auto* pixels32 = static_cast<Uint32*>(out->pixels);
    int xstart = 0;
    bool first = true;
    FT_UInt prev = 0;
    glyph_pixels gp;
    const bool ok = for_each_char(text, [&](Uint16 ch) {
        glyph_metrics g;
        if (!load_glyph(font, ch, g) || !render_glyph(font->face->glyph, mono, gp)) return false;
        const int width = gp.width < g.maxx - g.minx ? gp.width : g.maxx - g.minx;
        xstart += kerning(font, prev, g.index);
        if (first && g.minx < 0) xstart -= g.minx;
        first = false;
        for (int row = 0; row < gp.rows; ++row) {
            const int y = row + g.yoffset;
            if (y < 0 || y >= out->h) continue;
            std::ptrdiff_t at = y * row_units + xstart + g.minx;
            const Uint8* src = gp.bytes.data() + static_cast<std::size_t>(row) * gp.width;
            for (int col = 0; col < width && at < end; ++col, ++at) {
                if (at < 0) continue;
                if (mono)
                    pixels8[at] |= src[col];
                else
                    pixels32[at] |= rgb | (Uint32{src[col]} << 24);
            }
        }
        xstart += g.advance;
        prev = g.index;
        return true;
    });
    return ok ? out.release() : nullptr;
}

// A file that opens but cannot be read (a folder, say) is one FreeType
// cannot load, as for SDL_ttf.
enum class read_result { ok, cannot_open, unreadable, out_of_memory };

// The rest of a stream, from its current position.
read_result read_whole(SDL_RWops* src, std::vector<FT_Byte>& out)
{
    const int start = SDL_RWtell(src);
    const int end = start < 0 ? -1 : SDL_RWseek(src, 0, RW_SEEK_END);
    if (end < start || SDL_RWseek(src, start, RW_SEEK_SET) != start) return read_result::unreadable;
    if (!pixo::with_enough_memory([&] { out.resize(static_cast<std::size_t>(end - start)); }))
        return read_result::out_of_memory;
    std::size_t got = 0;
    for (int n; got < out.size() &&
                (n = SDL_RWread(src, out.data() + got, 1, static_cast<int>(out.size() - got))) > 0;)
        got += static_cast<std::size_t>(n);
    return got == out.size() ? read_result::ok : read_result::unreadable;
}

read_result read_whole(const char* path, std::vector<FT_Byte>& out)
{
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return read_result::cannot_open;
    read_result result = read_result::ok;
    const bool enough_memory = pixo::with_enough_memory([&] {
        FT_Byte chunk[65536];
        std::size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
            out.insert(out.end(), chunk, chunk + n);
        if (std::ferror(f)) result = read_result::unreadable;
    });
    std::fclose(f);
    return enough_memory ? result : read_result::out_of_memory;
}

// A font whose bytes read fills, at ptsize; name is what a failure to open
// names. SDL_ttf must be running.
template <typename Read> TTF_Font* open_font(Read read, const char* name, int ptsize)
{
    std::unique_ptr<TTF_Font> font(new (std::nothrow) TTF_Font);
    if (!font) {
        SDL_SetError("Out of memory");
        return nullptr;
    }
    switch (read(font->file)) {
    case read_result::ok:
        break;
    case read_result::cannot_open:
        SDL_SetError("Couldn't open %s", name);
        return nullptr;
    case read_result::unreadable:
        SDL_SetError("Couldn't load font file");
        return nullptr;
    case read_result::out_of_memory:
        SDL_SetError("Out of memory");
        return nullptr;
    }
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(library, font->file.data(), static_cast<FT_Long>(font->file.size()), 0, &face) !=
        0) {
        SDL_SetError("Couldn't load font file");
        return nullptr;
    }
    const char* problem = nullptr;
    if (!FT_IS_SCALABLE(face))
        problem = "Font is not scalable";
    else if (ptsize > INT_MAX / 64 || ptsize < INT_MIN / 64 ||
             FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(ptsize) * 64, 0, 0) != 0)
        problem = "Couldn't set font size";
    if (problem) {
        FT_Done_Face(face);
        SDL_SetError("%s", problem);
        return nullptr;
    }
    const FT_Fixed scale = face->size->metrics.y_scale;
    font->face = face;
    font->ascent = ft_ceil(FT_MulFix(face->ascender, scale));
    font->descent = ft_ceil(FT_MulFix(face->descender, scale));
    font->height = font->ascent - font->descent + 1;
    font->kerning = FT_HAS_KERNING(face);
    ++open_fonts;
    return font.release();
}

} // namespace

extern "C" {

int TTF_Init(void)
{
    if (!library && FT_Init_FreeType(&library) != 0) {
        library = nullptr;
        SDL_SetError("Couldn't init FreeType engine");
        return -1;
    }
    ++init_count;
    return 0;
}

void TTF_Quit(void)
{
    if (init_count == 0) return;
    --init_count;
    release_library();
}

int TTF_WasInit(void) { return init_count; }

TTF_Font* TTF_OpenFont(const char* file, int ptsize)
{
    if (init_count == 0) {
        SDL_SetError("Library not initialized");
        return nullptr;
    }
    if (!file) {
        SDL_SetError("Passed a NULL pointer");
        return nullptr;
    }
    return open_font([file](std::vector<FT_Byte>& bytes) { return read_whole(file, bytes); }, file, ptsize);
}

TTF_Font* TTF_OpenFontRW(SDL_RWops* src, int freesrc, int ptsize)
{
    TTF_Font* font = nullptr;
    if (init_count == 0)
        SDL_SetError("Library not initialized");
    else if (!src)
        SDL_SetError("Passed a NULL pointer");
    else
        font = open_font([src](std::vector<FT_Byte>& bytes) { return read_whole(src, bytes); }, "the stream",
                         ptsize);
    if (src && freesrc) SDL_RWclose(src);
    return font;
}

void TTF_CloseFont(TTF_Font* font)
{
    if (!font) return;
    FT_Done_Face(font->face);
    delete font;
    --open_fonts;
    release_library();
}

int TTF_FontAscent(const TTF_Font* font) { return font->ascent; }

int TTF_FontDescent(const TTF_Font* font) { return font->descent; }

int TTF_SizeUTF8(TTF_Font* font, const char* text, int* w, int* h)
{
    if (!font || !text) {
        SDL_SetError("Passed a NULL pointer");
        return -1;
    }
    int tw = 0, th = 0;
    if (!measure(font, text, tw, th)) return -1;
    if (w) *w = tw;
    if (h) *h = th;
    return 0;
}

// Nothing may throw through the C interface: a glyph too large for memory is
// a rendering failure.
SDL_Surface* TTF_RenderUTF8_Solid(TTF_Font* font, const char* text, SDL_Color fg)
{
    SDL_Surface* out = nullptr;
    if (!pixo::with_enough_memory([&] { out = render(font, text, fg, true); })) SDL_OutOfMemory();
    return out;
}

SDL_Surface* TTF_RenderUTF8_Blended(TTF_Font* font, const char* text, SDL_Color fg)
{
    SDL_Surface* out = nullptr;
    if (!pixo::with_enough_memory([&] { out = render(font, text, fg, false); })) SDL_OutOfMemory();
    return out;
}

} // extern "C"
