// Draws on a canvas and checks one pixel; exits 0 when the library works.
#include <graphics>

using namespace pixo;

int main()
{
    canvas c(8, 8);
    c << move_to(2, 3) << color(1, 2, 3) << box(2, 2) << move_to(0, 0) << text("x");
    gout.refresh(); // the window object must be linked in and started
    return c.get_pixel(3, 4) == 0x010203u ? 0 : 1;
}
