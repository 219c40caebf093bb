// A timer animation.
//
// gin.timer(ms) makes a tick arrive every ms milliseconds, as an event of
// type evt_timer among the others. Each tick moves the ball one step: the
// ball is erased where it was, moved, drawn again, and the window refreshed.
// Space stops the timer (gin.timer(0)) and starts it again; ticks already on
// their way still arrive. Escape quits.
#include <graphics>

#include <string>

using namespace pixo;

namespace {

constexpr int width = 320, height = 240, ball = 12, tick_ms = 20;

struct ball_state {
    int x = 20, y = 30, dx = 3, dy = 2;

    void step()
    {
        if (x + dx < 0 || x + dx + ball > width) dx = -dx;
        if (y + dy < 24 || y + dy + ball > height) dy = -dy;
        x += dx;
        y += dy;
    }
    void draw(int r, int g, int b) const { gout << move_to(x, y) << color(r, g, b) << box(ball, ball); }
};

void caption(const std::string& s)
{
    gout << color(0, 0, 0) << move_to(0, 0) << box(width, 23);
    gout << color(170, 170, 170) << move_to(6, 16) << text(s);
}

} // namespace

int main()
{
    if (!gout.open(width, height)) return 1;
    ball_state b;
    int ticks = 0;
    bool running = true;
    b.draw(0, 200, 255);
    caption("Space stops the timer");
    gout << refresh;
    gin.timer(tick_ms);

    event ev{};
    while (gin >> ev && ev.keycode != key_escape) {
        if (ev.type == evt_timer) {
            b.draw(0, 0, 0); // erase
            b.step();
            b.draw(0, 200, 255);
            caption("tick " + std::to_string(++ticks) + " at " + std::to_string(ev.time) + " ms");
        } else if (ev.keycode == key_space) {
            running = !running;
            gin.timer(running ? tick_ms : 0);
            caption(running ? "started again" : "stopped: Space starts the timer again");
        }
        gout << refresh;
    }
    gin.timer(0);
    return 0;
}
