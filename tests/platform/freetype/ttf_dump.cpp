// Prints, as text, what the SDL_ttf functions that the layer calls give for
// one font at one point size and a list of strings: the font's metrics, and
// per string the size, the solid and the blended surface (format and every
// pixel). Built twice, over the real SDL_ttf and over the layer's own
// (src/platform/freetype/ttf_freetype.cpp), so that the two can be compared
// process by process; both define the same symbols.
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

void dump(const char* what, SDL_Surface* s)
{
    if (!s) {
        std::printf("%s none: %s\n", what, SDL_GetError());
        return;
    }
    const SDL_PixelFormat* f = s->format;
    std::printf("%s %dx%d pitch %d bits %d flags %#x key %#x alpha %u masks %#x %#x %#x %#x\n", what, s->w,
                s->h, s->pitch, f->BitsPerPixel, s->flags & (SDL_SRCCOLORKEY | SDL_SRCALPHA), f->colorkey,
                f->alpha, f->Rmask, f->Gmask, f->Bmask, f->Amask);
    if (f->palette && f->palette->ncolors >= 2) {
        const SDL_Color* c = f->palette->colors;
        std::printf("palette %d %02x%02x%02x %02x%02x%02x\n", f->palette->ncolors, c[0].r, c[0].g, c[0].b,
                    c[1].r, c[1].g, c[1].b);
    }
    const auto* pixels = static_cast<const unsigned char*>(s->pixels);
    for (int y = 0; y < s->h; ++y) {
        const unsigned char* row = pixels + static_cast<std::size_t>(y) * s->pitch;
        for (int x = 0; x < s->w; ++x) {
            if (f->BytesPerPixel == 1)
                std::printf("%02x", row[x]);
            else
                std::printf("%08x", static_cast<unsigned>(reinterpret_cast<const Uint32*>(row)[x]));
        }
        std::printf("\n");
    }
    SDL_FreeSurface(s);
}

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
