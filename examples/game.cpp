// Catch: a small game.
//
// A dot falls from the top, a few pixels per timer tick; the paddle at the
// bottom moves while Left or Right is held (known from their presses and
// releases). A caught dot scores a point and the next one falls a little
// faster; three missed end the game. Enter plays again; Escape quits.
#include <graphics>

#include <string>

using namespace pixo;

namespace {

constexpr int width = 320, height = 240, paddle_w = 48, paddle_y = 224, dot_size = 8;

struct game {
    int paddle_x = (width - paddle_w) / 2;
    int dot_x = 0, dot_y = 0, speed = 2;
    int score = 0, missed = 0;
    unsigned seed = 12345;
    bool left = false, right = false;

    bool over() const { return missed >= 3; }

    void new_dot()
    {
        seed = seed * 1103515245u + 12345u; // a small pseudo-random sequence
        dot_x = static_cast<int>((seed >> 16) % (width - dot_size));
        dot_y = 24;
    }

    void tick()
    {
        if (over()) return;
        if (left && paddle_x >= 5) paddle_x -= 5;
        if (right && paddle_x + paddle_w <= width - 5) paddle_x += 5;
        dot_y += speed;
        const bool on_paddle = dot_x + dot_size > paddle_x && dot_x < paddle_x + paddle_w;
        if (dot_y + dot_size >= paddle_y && on_paddle) {
            ++score;
            if (score % 3 == 0) ++speed;
            new_dot();
        } else if (dot_y + dot_size >= height) {
            ++missed;
            new_dot();
        }
    }

    void draw() const
    {
        gout << color(0, 0, 0) << move_to(0, 0) << box(width, height);
        gout << color(255, 255, 255) << move_to(6, 16)
             << text("score " + std::to_string(score) + "   missed " + std::to_string(missed) + " of 3");
        gout << color(255, 80, 80) << move_to(dot_x, dot_y) << box(dot_size, dot_size);
        gout << color(0, 200, 255) << move_to(paddle_x, paddle_y) << box(paddle_w, 8);
        if (over()) gout << color(255, 220, 0) << move_to(80, 120) << text("game over: Enter plays again");
        gout << refresh;
    }
};

} // namespace

int main()
{
    if (!gout.open(width, height)) return 1;
    game g;
    g.new_dot();
    g.draw();
    gin.timer(30);

    event ev{};
    while (gin >> ev && ev.keycode != key_escape) {
        // A key is held from its press (its code) to its release (the code
        // negated).
        if (ev.keycode == key_left || ev.keycode == -key_left) g.left = ev.keycode > 0;
        if (ev.keycode == key_right || ev.keycode == -key_right) g.right = ev.keycode > 0;
        if (ev.keycode == key_enter && g.over()) {
            game next;
            next.left = g.left; // keys still held stay held
            next.right = g.right;
            g = next;
            g.new_dot();
        }
        if (ev.type == evt_timer) g.tick();
        g.draw();
    }
    gin.timer(0);
    return 0;
}
