// A program that shuts SDL, and with "ttf" SDL_ttf too, down itself before
// returning, as SDL's own examples end; with a font file the window draws in
// it first. What the layer cleans up at exit must not touch what those
// shutdowns freed (the display surface, the font's face), nor may a font
// changed after them.
// Usage: quit_probe sdl|ttf [FONT.ttf]; exits 0, printing nothing.
#include <graphics>

#include <SDL_ttf.h>

#include <string>

using namespace pixo;

int main(int argc, char** argv)
{
    if (argc < 2 || !gout.open(64, 48)) return 2;
    canvas other(8, 8);
    if (argc > 2 && (!gout.load_font(argv[2], 12) || !other.load_font(argv[2], 12))) return 3;
    gout << move_to(4, 30) << color(255, 255, 255) << text("Ag") << refresh;
    SDL_Quit();
    if (std::string(argv[1]) == "ttf") {
        TTF_Quit();
        // With SDL_ttf down there is no font to open; the old ones' faces
        // are gone and must not be closed again.
        if (argc > 2 && gout.load_font(argv[2], 12)) return 4;
        other.use_builtin_font();
    }
    return 0;
}
