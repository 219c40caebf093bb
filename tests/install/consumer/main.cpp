// A program as a new user writes one: canvases and TrueType text, saved as a
// BMP, with no mention of the window. The layer must start all the same.
// Usage: consumer FONT.ttf OUT.bmp; exits 0 when everything worked.
#include <graphics>

#include <cstdio>

using namespace pixo;

int main(int argc, char** argv)
{
    if (argc != 3) return 2;
    canvas c(64, 32);
    c << move_to(2, 3) << color(1, 2, 3) << box(2, 2);
    if (c.get_pixel(3, 4) != 0x010203u) return 1;
    if (!c.load_font(argv[1], 20)) {
        std::puts("the font did not load");
        return 1;
    }
    c << move_to(10, 4) << color(255, 255, 255) << text("Ag");
    bool ink = false;
    for (int y = 0; y < c.height(); ++y)
        for (int x = 10; x < c.width(); ++x)
            ink = ink || c.get_pixel(x, y) != 0;
    if (!ink) {
        std::puts("the text left no ink");
        return 1;
    }
    return c.save(argv[2]) ? 0 : 1;
}
