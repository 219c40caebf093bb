// The pen and the drawing steps.
//
// A canvas has a pen (one pixel position) and a pen colour. Every drawing
// step works at the pen and leaves it where its contract says, and a chain
// `c << a << b` runs from left to right. Space performs the next step of the
// list below on the picture and shows where the pen is afterwards (the red
// corners); after the last step the picture starts again. Escape quits.
#include <graphics>

#include <iterator>
#include <string>

using namespace pixo;

namespace {

constexpr int width = 480, height = 200; // the picture; three lines of captions go below
constexpr int strip = 60;

// A step as a program writes it, what it does, and the step itself.
struct step {
    const char* code;
    const char* does;
    void (*run)(canvas& picture, canvas& sprite);
};

const step steps[] = {
    {"move_to(40, 40)", "the pen moves; nothing is drawn", [](canvas& c, canvas&) { c << move_to(40, 40); }},
    {"color(255, 200, 0)", "the pen colour; nothing is drawn",
     [](canvas& c, canvas&) { c << color(255, 200, 0); }},
    {"dot", "the pen's pixel takes the pen colour", [](canvas& c, canvas&) { c << dot; }},
    {"draw_line(60, 20)", "from the pen; the pen ends on its last pixel",
     [](canvas& c, canvas&) { c.draw_line(60, 20); }},
    {"box(30, 20)", "30 by 20 from the pen, which ends on the far corner",
     [](canvas& c, canvas&) { c << box(30, 20); }},
    {"color(0, 160, 255) << box(-30, 10)", "a negative size goes left (or up)",
     [](canvas& c, canvas&) { c << color(0, 160, 255) << box(-30, 10); }},
    {"move_to(400, 10)", "off the canvas: refused, the pen stays",
     [](canvas& c, canvas&) { c << move_to(400, 10); }},
    {"stamp(sprite, 200, 30)", "a copy of another canvas; the pen stays",
     [](canvas& c, canvas& sprite) { c << stamp(sprite, 200, 30); }},
    {"move_to(40, 150) << text(\"baseline\")", "the pen row is the built-in font's baseline",
     [](canvas& c, canvas&) { c << move_to(40, 150) << text("baseline"); }},
};

// Red corners around (x, y). A stamp may lie partly off the window, where a
// move_to would be refused and the next dot drawn at the old pen.
canvas pen_marker()
{
    canvas m(7, 7);
    m << color(255, 0, 0);
    for (unsigned x : {0u, 5u})
        for (unsigned y : {0u, 5u})
            m << move_to(x, y) << box(2, 2);
    m.set_black_transparent(true);
    return m;
}

void show(canvas& picture, canvas& marker, const std::string& code, const std::string& does,
          const std::string& where)
{
    gout << stamp(picture, 0, 0) << stamp(marker, picture.x() - 3, picture.y() - 3);
    gout << color(0, 0, 0) << move_to(0, height) << box(width, strip);
    gout << color(255, 255, 255) << move_to(4, height + 16) << text(code);
    gout << color(170, 170, 170) << move_to(4, height + 34) << text(does);
    gout << move_to(4, height + 52)
         << text(where + "pen (" + std::to_string(picture.x()) + ", " + std::to_string(picture.y()) +
                 ")   Space: the next step")
         << refresh;
}

} // namespace

int main()
{
    if (!gout.open(width, height + strip)) return 1;
    canvas picture(width, height);
    canvas sprite(16, 16);
    sprite << move_to(0, 0) << color(0, 200, 120) << box(16, 16) << move_to(4, 4) << color(0, 0, 0)
           << box(8, 8);
    sprite.set_black_transparent(true); // its black middle is not copied
    canvas marker = pen_marker();

    constexpr std::size_t count = std::size(steps);
    std::size_t next = 0;
    show(picture, marker, "canvas picture(480, 200)", "a new canvas: black, the pen in the middle", "");
    event ev{};
    while (gin >> ev && ev.keycode != key_escape) {
        if (ev.keycode != key_space) continue;
        if (next == count) {
            picture = canvas(width, height);
            next = 0;
        }
        const step& s = steps[next++];
        s.run(picture, sprite);
        show(picture, marker, s.code, s.does, std::to_string(next) + "/" + std::to_string(count) + "   ");
    }
    return 0;
}
