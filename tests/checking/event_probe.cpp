// Prints every event it reads, one line each (type keycode x y button), until
// the stream ends; for comparing the events of a script with those of real
// input.
#include <graphics>

#include <cstdio>

using namespace pixo;

int main()
{
    if (!gout.open(120, 90)) return 1;
    gout << refresh;
    event ev{};
    while (gin >> ev) {
        if (ev.type == evt_timer) continue;
        std::printf("%d %d %d %d %d\n", ev.type, ev.keycode, ev.pos_x, ev.pos_y, ev.button);
        std::fflush(stdout);
    }
    return 0;
}
