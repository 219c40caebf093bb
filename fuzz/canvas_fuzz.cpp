// libFuzzer target: a byte stream decoded into canvases of random sizes and a
// sequence of operations with arbitrary arguments. AddressSanitizer catches
// any write outside a surface; the pen must stay on its surface except after
// TrueType text.
#include "fuzz_input.h"

#include <graphics>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unistd.h>

using namespace pixo;

namespace {

const char* const font_file = PIXO_TEST_FONT;

struct tracked {
    std::unique_ptr<canvas> c;
    bool pen_may_be_off = false; // after TrueType text, until the pen moves onto the surface
};

// Once the pen is back on the surface it must stay there until the next
// TrueType text.
void check(tracked& t)
{
    const canvas& c = *t.c;
    if (c.width() == 0) return;
    const bool on = c.x() >= 0 && c.y() >= 0 && c.x() < c.width() && c.y() < c.height();
    if (!on && !t.pen_may_be_off) std::abort();
    if (on) t.pen_may_be_off = false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz_input in(data, size);
    tracked canvases[3];
    for (tracked& t : canvases)
        t.c = std::make_unique<canvas>(1 + in.byte() % 48, 1 + in.byte() % 48);

    for (int step = 0; step < 64 && !in.empty(); ++step) {
        tracked& t = canvases[in.byte() % 3];
        canvas& c = *t.c;
        canvas& other = *canvases[in.byte() % 3].c;
        switch (in.byte() % 16) {
        case 0:
            c.move_point(in.coord(), in.coord());
            break;
        case 1:
            c << move_to(static_cast<unsigned>(in.coord()), static_cast<unsigned>(in.coord()));
            break;
        case 2:
            c << dot;
            break;
        case 3:
            c.draw_line(in.coord(), in.coord());
            break;
        case 4:
            c.draw_box(in.coord(), in.coord());
            break;
        case 5:
            c << box(in.coord(), in.coord());
            break;
        case 6:
            c.blitfrom(other, in.coord(), in.coord(), in.coord(), in.coord(), in.coord(), in.coord());
            break;
        case 7:
            c << stamp(other, in.coord(), in.coord());
            break;
        case 8:
            c.set_black_transparent(in.byte() & 1);
            break;
        case 9:
            c << color(in.coord(), in.coord(), in.coord());
            break;
        case 10:
            if (c.has_font()) t.pen_may_be_off = true; // TrueType text
            c << text(in.text(40));
            break;
        case 11: {
            auto copy = std::make_unique<canvas>(other);
            t.pen_may_be_off =
                canvases[0].pen_may_be_off || canvases[1].pen_may_be_off || canvases[2].pen_may_be_off;
            t.c = std::move(copy);
            break;
        }
        case 12:
            c = other;
            t.pen_may_be_off = true;
            break; // takes other's pen, wherever it is
        case 13:
            c.open(in.byte() % 50, in.byte() % 50);
            break;
        case 14:
            if (in.byte() < 16) c.load_font(font_file, in.byte() % 40, in.byte() & 1);
            break;
        case 15:
            if (c.has_font()) {
                c << text(in.text(8));
                t.pen_may_be_off = true;
            }
            break;
        }
        if (std::getenv("PIXO_FUZZ_TRACE"))
            for (const tracked& each : canvases)
                std::fprintf(stderr, "step %d: %dx%d pen (%d, %d)%s%s\n", step, each.c->width(),
                             each.c->height(), each.c->x(), each.c->y(), each.c->has_font() ? " font" : "",
                             each.pen_may_be_off ? " may be off" : "");
        for (tracked& each : canvases)
            check(each);
        // Reading every pixel touches all of every surface.
        for (const tracked& each : canvases)
            for (int y = 0; y < each.c->height(); ++y)
                for (int x = 0; x < each.c->width(); ++x)
                    (void)each.c->get_pixel(x, y);
    }
    return 0;
}
