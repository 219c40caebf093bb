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
//
// With "draw" it shuts SDL down and goes on drawing: SDL freed the display
// surface, so the window has no pixels from then on (every step on it draws
// nothing, refresh presents nothing, it reads as 0 by 0), while off-screen
// canvases keep theirs.
// Usage: quit_probe sdl|ttf [FONT.ttf] | quit_probe fonts FONT.ttf |
// quit_probe draw
// Exits 0, printing nothing; for "fonts" and "draw", a broken expectation is
// printed and ends it with status 5.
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

int draw_after_sdl_quit()
{
    canvas sprite(8, 8);
    sprite << move_to(0, 0) << color(0, 255, 0) << box(8, 8);
    gout << move_to(4, 4) << color(255, 0, 0) << box(10, 10) << refresh;
    SDL_Quit();

    gout << move_to(20, 20) << dot << color(0, 0, 255) << box(5, 5) << text("after quit")
         << stamp(sprite, 1, 1) << stamp(gout, 2, 2) << refresh;
    gout.draw_line(10, 3);
    gout << dot << refresh;
    expect(gout.width() == 0 && gout.height() == 0, "the window still has a size after SDL_Quit");
    expect(gout.get_pixel(5, 5) == 0, "the window's pixels are read after SDL_Quit");
    expect(!gout.save("never-written.bmp"), "the window was saved after SDL_Quit");
    expect(canvas(gout).width() == 0, "a copy of the window has pixels after SDL_Quit");

    // Off-screen canvases keep their surfaces; the window is no source.
    canvas other(16, 16);
    other << stamp(gout, 0, 0) << move_to(3, 3) << color(1, 2, 3) << box(2, 2);
    expect(other.get_pixel(0, 0) == 0, "the window was stamped after SDL_Quit");
    expect(other.get_pixel(4, 4) == 0x010203u, "an off-screen canvas stopped drawing at SDL_Quit");
    other << stamp(sprite, 8, 8);
    expect(other.get_pixel(9, 9) == 0x00ff00u, "an off-screen canvas cannot be stamped after SDL_Quit");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || !gout.open(64, 48)) return 2;
    const std::string mode = argv[1];
    if (mode == "fonts") return argc > 2 ? fonts_after_ttf_quit(argv[2]) : 2;
    if (mode == "draw") return draw_after_sdl_quit();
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
