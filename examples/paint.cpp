// Drawing with the mouse.
//
// Pressing the left button starts a stroke and releasing it ends the stroke;
// each motion in between draws a line from the last position. Motion events
// carry no button state, so the program remembers whether the button is
// down. The right button fills a 9 by 9 box centred on the pointer. Keys 1
// to 5 choose the colour, C clears, S saves the picture as paint.bmp (in the
// browser it is offered as a download). Escape quits.
#include <graphics>

using namespace pixo;

namespace {

constexpr int width = 400, height = 300;

struct rgb {
    int r, g, b;
};
const rgb colours[] = {{255, 255, 255}, {255, 60, 60}, {60, 220, 60}, {70, 130, 255}, {255, 210, 0}};

void palette(int chosen)
{
    for (int i = 0; i < 5; ++i) {
        gout << move_to(10 + 24 * i, 8)
             << color(chosen == i ? 255 : 0, chosen == i ? 255 : 0, chosen == i ? 255 : 0) << box(20, 20);
        gout << move_to(12 + 24 * i, 10) << color(colours[i].r, colours[i].g, colours[i].b) << box(16, 16);
    }
}

void clear(int chosen)
{
    gout << color(0, 0, 0) << move_to(0, 0) << box(width, height);
    gout << move_to(140, 22) << color(120, 120, 120) << text("1-5 colour, C clear, S save");
    palette(chosen);
}

} // namespace

int main()
{
    if (!gout.open(width, height)) return 1;
    int chosen = 0;
    bool drawing = false;
    int last_x = 0, last_y = 0;
    clear(chosen);
    gout << refresh;

    event ev{};
    while (gin >> ev && ev.keycode != key_escape) {
        const rgb& c = colours[chosen];
        if (ev.button == btn_left) {
            drawing = true;
            last_x = ev.pos_x;
            last_y = ev.pos_y;
            gout << move_to(last_x, last_y) << color(c.r, c.g, c.b) << dot;
        } else if (ev.button == -btn_left) {
            drawing = false;
        } else if (ev.type == evt_mouse && ev.button == 0 && drawing) {
            // The line starts at the pen, so the pen goes to the last position
            // first; it ends on the new one.
            gout << move_to(last_x, last_y) << color(c.r, c.g, c.b);
            gout.draw_line(ev.pos_x - last_x, ev.pos_y - last_y);
            last_x = ev.pos_x;
            last_y = ev.pos_y;
        } else if (ev.button == btn_right && ev.pos_x >= 4 && ev.pos_y >= 4) {
            gout << move_to(ev.pos_x - 4, ev.pos_y - 4) << color(c.r, c.g, c.b) << box(9, 9);
        } else if (ev.keycode >= '1' && ev.keycode <= '5') {
            chosen = ev.keycode - '1';
            palette(chosen);
        } else if (ev.keycode == 'c' || ev.keycode == 'C') {
            clear(chosen);
        } else if (ev.keycode == 's' || ev.keycode == 'S') {
            gout.save("paint.bmp");
        }
        gout << refresh;
    }
    return 0;
}
