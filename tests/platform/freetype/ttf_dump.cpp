// Prints, as text, what the SDL_ttf functions that the layer calls give for
// one font at one point size and a list of strings: the font's metrics, and
// per string the size, the solid and the blended surface (format and every
// pixel). Built twice, over the real SDL_ttf and over the layer's own
// (src/platform/freetype/ttf_freetype.cpp), so that the two can be compared
// process by process; both define the same symbols. The font is opened
// from its file (TTF_OpenFont) and again from a stream of it
// (TTF_OpenFontRW, what the layer calls); a line after the metrics says
// whether the second gives the same metrics and surfaces.
// Usage: pixo-ttf-dump FONT SIZE HEX-TEXT...  (each text as hex bytes)
#include <SDL_ttf.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The text colour: three different components, so that a swapped channel or
// a palette entry in the wrong place shows.
const SDL_Color fg = {10, 200, 77, 0};

bool unhex(const char* hex, std::string& out)
{
    out.clear();
    for (const char* p = hex; *p; p += 2) {
        const char pair[3] = {p[0], p[1], 0};
        char* end = nullptr;
        const long v = std::strtol(pair, &end, 16);
        if (p[1] == 0 || *end != 0 || v == 0) return false;
        out += static_cast<char>(v);
    }
    return true;
}

// The surface's format and pixels, one line each for the format, the
// palette (when there is one) and every row; frees the surface.
std::string describe(SDL_Surface* s)
{
    if (!s) return std::string("none: ") + SDL_GetError() + "\n";
    char line[256];
    const SDL_PixelFormat* f = s->format;
    std::snprintf(line, sizeof line,
                  "%dx%d pitch %d bits %d flags %#x key %#x alpha %u masks %#x %#x %#x %#x\n", s->w, s->h,
                  s->pitch, f->BitsPerPixel, s->flags & (SDL_SRCCOLORKEY | SDL_SRCALPHA), f->colorkey,
                  f->alpha, f->Rmask, f->Gmask, f->Bmask, f->Amask);
    std::string out = line;
    if (f->palette && f->palette->ncolors >= 2) {
        const SDL_Color* c = f->palette->colors;
        std::snprintf(line, sizeof line, "palette %d %02x%02x%02x %02x%02x%02x\n", f->palette->ncolors,
                      c[0].r, c[0].g, c[0].b, c[1].r, c[1].g, c[1].b);
        out += line;
    }
    const auto* pixels = static_cast<const unsigned char*>(s->pixels);
    for (int y = 0; y < s->h; ++y) {
        const unsigned char* row = pixels + static_cast<std::size_t>(y) * s->pitch;
        for (int x = 0; x < s->w; ++x) {
            if (f->BytesPerPixel == 1)
                std::snprintf(line, sizeof line, "%02x", row[x]);
            else
                std::snprintf(line, sizeof line, "%08x",
                              static_cast<unsigned>(reinterpret_cast<const Uint32*>(row)[x]));
            out += line;
        }
        out += "\n";
    }
    SDL_FreeSurface(s);
    return out;
}

void dump(const char* what, SDL_Surface* s) { std::printf("%s %s", what, describe(s).c_str()); }

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: pixo-ttf-dump FONT SIZE HEX-TEXT...\n");
        return 2;
    }
    if (TTF_Init() != 0) {
        std::fprintf(stderr, "pixo-ttf-dump: TTF_Init: %s\n", SDL_GetError());
        return 1;
    }
    TTF_Font* font = TTF_OpenFont(argv[1], std::atoi(argv[2]));
    if (!font) {
        std::printf("open none: %s\n", SDL_GetError());
        TTF_Quit();
        return 0;
    }
    std::printf("ascent %d descent %d\n", TTF_FontAscent(font), TTF_FontDescent(font));
    std::string text;
    // The same font from a stream of the file.
    SDL_RWops* rw = SDL_RWFromFile(argv[1], "rb");
    TTF_Font* streamed = rw ? TTF_OpenFontRW(rw, 1, std::atoi(argv[2])) : nullptr;
    if (!streamed) {
        std::printf("stream none: %s\n", SDL_GetError());
    } else {
        bool same = TTF_FontAscent(streamed) == TTF_FontAscent(font) &&
                    TTF_FontDescent(streamed) == TTF_FontDescent(font);
        for (int i = 3; same && i < argc; ++i) {
            if (!unhex(argv[i], text)) break;
            same = describe(TTF_RenderUTF8_Solid(font, text.c_str(), fg)) ==
                       describe(TTF_RenderUTF8_Solid(streamed, text.c_str(), fg)) &&
                   describe(TTF_RenderUTF8_Blended(font, text.c_str(), fg)) ==
                       describe(TTF_RenderUTF8_Blended(streamed, text.c_str(), fg));
        }
        std::printf("stream %s\n", same ? "the same" : "differs");
        TTF_CloseFont(streamed);
    }
    for (int i = 3; i < argc; ++i) {
        if (!unhex(argv[i], text)) {
            std::fprintf(stderr, "pixo-ttf-dump: not hex bytes: %s\n", argv[i]);
            return 2;
        }
        std::printf("text %s\n", argv[i]);
        int w = -1, h = -1;
        const int rc = TTF_SizeUTF8(font, text.c_str(), &w, &h);
        std::printf("size %d %d %d\n", rc, w, h);
        dump("solid", TTF_RenderUTF8_Solid(font, text.c_str(), fg));
        dump("blended", TTF_RenderUTF8_Blended(font, text.c_str(), fg));
    }
    TTF_CloseFont(font);
    TTF_Quit();
    return 0;
}
