// A program that shuts SDL, and with "ttf" SDL_ttf too, down itself before
// returning, as SDL's own examples end; with a font file the window draws in
// it first. What the layer cleans up at exit must not touch what those
// shutdowns freed (the display surface, the font's face), nor may a font
// changed after them.
//
// With "fonts" it shuts SDL_ttf down alone and goes on with fonts loaded
// before: one a canvas holds, one kept open after a canvas let go of it.
// Their faces are freed then: text in them draws nothing, measures 0 and
// keeps the metrics it had, copies and new loads get no font. Then it starts
// SDL_ttf again itself: new loads work, the old fonts stay as they were.
// Usage: quit_probe sdl|ttf [FONT.ttf] | quit_probe fonts FONT.ttf
// Exits 0, printing nothing; for "fonts", a broken expectation is printed
// and ends it with status 5.
#include <graphics>

#include <SDL_ttf.h>

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace pixo;

namespace {

void expect(bool ok, const char* what)
{
    if (ok) return;
    std::printf("%s\n", what);
    std::exit(5);
}

bool same_pixels(const canvas& a, const canvas& b)
{
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.get_pixel(x, y) != b.get_pixel(x, y)) return false;
    return a.width() == b.width() && a.height() == b.height();
}

int fonts_after_ttf_quit(const char* font)
{
    canvas held(200, 60), kept(200, 60);
    if (!held.load_font(font, 20) || !kept.load_font(font, 20) || !kept.load_font(font, 24)) return 3;
    kept.use_builtin_font(); // the font of size 24 stays open, unused
    held << move_to(2, 2) << text("Ag");
    const int ascent = held.cascent(), descent = held.cdescent();
    const canvas before(held);

    TTF_Quit();
    held << move_to(2, 30) << text("xyz");
    expect(held.x() == 2, "TrueType text after TTF_Quit moved the pen");
    expect(same_pixels(held, before), "TrueType text after TTF_Quit drew");
    expect(held.twidth("xyz") == 0, "twidth after TTF_Quit is not 0");
    expect(held.cascent() == ascent && held.cdescent() == descent, "the metrics changed after TTF_Quit");
    expect(held.has_font(), "the canvas lost its font at TTF_Quit");
    expect(!canvas(held).has_font(), "a copy made after TTF_Quit has a font");
    expect(!kept.load_font(font, 24), "load_font after TTF_Quit opened a font");

    if (TTF_Init() != 0) return 4;
    held << move_to(2, 30) << text("xyz");
    expect(same_pixels(held, before), "a font from before TTF_Quit drew after TTF_Init");
    expect(kept.load_font(font, 24), "load_font after TTF_Init failed");
    kept << move_to(2, 2) << text("xyz");
    expect(kept.x() > 2 && kept.twidth("xyz") > 0, "a font loaded after TTF_Init does not draw");
    // SDL_ttf runs on: at exit the window closes the new font and shuts it
    // down.
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || !gout.open(64, 48)) return 2;
    const std::string mode = argv[1];
    if (mode == "fonts") return argc > 2 ? fonts_after_ttf_quit(argv[2]) : 2;
    canvas other(8, 8);
    if (argc > 2 && (!gout.load_font(argv[2], 12) || !other.load_font(argv[2], 12))) return 3;
    gout << move_to(4, 30) << color(255, 255, 255) << text("Ag") << refresh;
    SDL_Quit();
    if (mode == "ttf") {
        TTF_Quit();
        // With SDL_ttf down there is no font to open; the old ones' faces
        // are gone and must not be closed again.
        if (argc > 2 && gout.load_font(argv[2], 12)) return 4;
        other.use_builtin_font();
    }
    return 0;
}
