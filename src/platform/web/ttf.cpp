// TrueType text by the browser's font engine: a font file is read from the
// program's file system (or a stream) and registered with the page as a
// FontFace, once for every font open from the same bytes; text is
// drawn into a scratch canvas and comes back as a surface of 0xAARRGGBB
// words with per-pixel alpha, which the blit blends as SDL 1.2 blends
// SDL_ttf's blended text. Solid text is the same with alpha cut to 0 or 255.
// Glyph shapes, widths and metrics are the browser's, so pixels differ from
// SDL_ttf's.
#include "web.h"

#include <SDL_ttf.h>
#include <emscripten.h>

#include <cstdint>
#include <cstdio>
#include <new>
#include <vector>

struct _TTF_Font {
    int face; // the page's font family "pixo-font-<face>"
    int size; // in CSS pixels
    int ascent;
    int descent; // positive
};

namespace {

int faces = 0;

// The page's faces, one for each content of a font file that an open font
// uses, whatever the fonts' sizes: registering the bytes makes the browser
// load and parse the whole file. A content is known by its length and a
// 64-bit FNV-1a hash of its bytes.
struct page_face {
    int face;
    std::size_t length;
    std::uint64_t hash;
    int fonts; // open fonts drawn with it
};
// Made on first use and never destroyed: the window's destructor closes its
// font from the program's exit functions, after other files' static objects
// may be gone.
std::vector<page_face>& page_faces()
{
    static auto* faces = new std::vector<page_face>();
    return *faces;
}

std::uint64_t fnv1a(const std::vector<unsigned char>& bytes)
{
    std::uint64_t h = 0xcbf29ce484222325u;
    for (const unsigned char b : bytes)
        h = (h ^ b) * 0x100000001b3u;
    return h;
}

// clang-format off
// 1 when the bytes are a font the browser accepts.
EM_ASYNC_JS(int, add_face, (int face, const unsigned char* bytes, int n), {
    try {
        var f = new FontFace("pixo-font-" + face, HEAPU8.slice(bytes, bytes + n));
        await f.load();
        document.fonts.add(f);
        (Module["pixoFaces"] = Module["pixoFaces"] || {})[face] = f;
        return 1;
    } catch (e) {
        return 0;
    }
});

EM_JS(void, remove_face, (int face), {
    document.fonts.delete(Module["pixoFaces"][face]);
    delete Module["pixoFaces"][face];
});

EM_JS(void, font_metrics, (int face, int size, int* ascent, int* descent), {
    var ctx = document.createElement('canvas').getContext('2d');
    ctx.font = size + "px pixo-font-" + face;
    var m = ctx.measureText('Hg');
    HEAP32[ascent >> 2] = Math.ceil(m.fontBoundingBoxAscent);
    HEAP32[descent >> 2] = Math.ceil(m.fontBoundingBoxDescent);
});

EM_JS(int, text_width, (int face, int size, const char* text), {
    var ctx = Module['pixoTextContext'] || (Module['pixoTextContext'] = document.createElement('canvas').getContext('2d', {willReadFrequently: true}));
    ctx.font = size + "px pixo-font-" + face;
    return Math.ceil(ctx.measureText(UTF8ToString(text)).width);
});

// Draws text with its baseline at ascent into a w by h area and writes the
// pixels as 0xAARRGGBB words.
EM_JS(void, render_text, (int face, int size, const char* text, int rgb, int ascent, int w, int h, int solid, Uint32* out), {
    var c = document.createElement('canvas');
    c.width = w;
    c.height = h;
    var ctx = c.getContext('2d', {willReadFrequently: true});
    ctx.font = size + "px pixo-font-" + face;
    ctx.textBaseline = 'alphabetic';
    ctx.fillStyle = "#" + (rgb | 0x1000000).toString(16).slice(1);
    ctx.fillText(UTF8ToString(text), 0, ascent);
    var d = ctx.getImageData(0, 0, w, h).data;
    var px = out >> 2;
    for (var i = 0; i < w * h; i++) {
        var a = d[4 * i + 3];
        if (solid) a = a >= 128 ? 255 : 0;
        HEAPU32[px + i] = ((a << 24) | rgb) >>> 0;
    }
});
// clang-format on

SDL_Surface* render(TTF_Font* font, const char* text, SDL_Color c, bool solid)
{
    if (!font || !text) return nullptr;
    const int w = text_width(font->face, font->size, text);
    const int h = font->ascent + font->descent;
    if (w <= 0 || h <= 0) return nullptr;
    SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, 0xff0000, 0xff00, 0xff, 0xff000000);
    if (!s) return nullptr;
    const int rgb = (c.r << 16) | (c.g << 8) | c.b;
    render_text(font->face, font->size, text, rgb, font->ascent, w, h, solid,
                static_cast<Uint32*>(s->pixels));
    return s;
}

// Started or not, as SDL_ttf tells it; the page's font engine needs no
// start-up.
int ttf_started = 0;

// The page's face for these bytes, registered now when no open font uses
// them yet; 0 when the browser does not take them.
int face_for(const std::vector<unsigned char>& bytes)
{
    const std::uint64_t hash = fnv1a(bytes);
    for (page_face& p : page_faces())
        if (p.length == bytes.size() && p.hash == hash) {
            ++p.fonts;
            return p.face;
        }
    const int face = ++faces;
    if (!add_face(face, bytes.data(), static_cast<int>(bytes.size()))) return 0;
    page_faces().push_back({face, bytes.size(), hash, 1});
    return face;
}

// One font fewer uses the face; the last one removes it from the page.
void release_face(int face)
{
    std::vector<page_face>& all = page_faces();
    for (auto p = all.begin(); p != all.end(); ++p)
        if (p->face == face) {
            if (--p->fonts == 0) {
                remove_face(face);
                all.erase(p);
            }
            return;
        }
}

TTF_Font* open_bytes(const std::vector<unsigned char>& bytes, int size)
{
    if (size <= 0 || bytes.empty()) return nullptr;
    const int face = face_for(bytes);
    if (!face) return nullptr;
    auto* font = new (std::nothrow) TTF_Font{face, size, 0, 0};
    if (!font) {
        release_face(face);
        return nullptr;
    }
    font_metrics(face, size, &font->ascent, &font->descent);
    return font;
}

} // namespace

extern "C" {

int TTF_Init()
{
    ttf_started = 1;
    return 0;
}
void TTF_Quit() { ttf_started = 0; }
int TTF_WasInit() { return ttf_started; }

TTF_Font* TTF_OpenFont(const char* file, int size)
{
    if (size <= 0) return nullptr;
    std::FILE* f = std::fopen(file, "rb");
    if (!f) return nullptr;
    std::vector<unsigned char> bytes;
    unsigned char buf[65536];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
        bytes.insert(bytes.end(), buf, buf + n);
    std::fclose(f);
    return open_bytes(bytes, size);
}

// The rest of src, from its current position; src is closed by the call
// when freesrc is non-zero.
TTF_Font* TTF_OpenFontRW(SDL_RWops* src, int freesrc, int size)
{
    if (!src) return nullptr;
    std::vector<unsigned char> bytes;
    unsigned char buf[65536];
    for (int n; (n = SDL_RWread(src, buf, 1, sizeof buf)) > 0;)
        bytes.insert(bytes.end(), buf, buf + n);
    if (freesrc) SDL_RWclose(src);
    return open_bytes(bytes, size);
}

// The face goes with the last font open from its bytes.
void TTF_CloseFont(TTF_Font* font)
{
    if (!font) return;
    release_face(font->face);
    delete font;
}

int TTF_FontAscent(const TTF_Font* font) { return font->ascent; }

int TTF_FontDescent(const TTF_Font* font) { return -font->descent; }

int TTF_SizeUTF8(TTF_Font* font, const char* text, int* w, int* h)
{
    if (w) *w = text_width(font->face, font->size, text);
    if (h) *h = font->ascent + font->descent;
    return 0;
}

SDL_Surface* TTF_RenderUTF8_Blended(TTF_Font* font, const char* text, SDL_Color fg)
{
    return render(font, text, fg, false);
}

SDL_Surface* TTF_RenderUTF8_Solid(TTF_Font* font, const char* text, SDL_Color fg)
{
    return render(font, text, fg, true);
}

} // extern "C"
