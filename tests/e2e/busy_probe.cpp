// A pixo program that is slow to take its input. Usage:
//   busy_probe first MS   stays busy MS milliseconds after its first event,
//                         then prints every key event ("K code", releases
//                         negated) and button event ("B button x y"), one a
//                         line, until an Escape press;
//   busy_probe spin       never waits for input: runs its own loop for ever
//                         once the window shows (a student's endless loop).
#include <graphics>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

using namespace pixo;

int main(int argc, char** argv)
{
    if (argc < 2 || !gout.open(200, 200)) return 2;
    gout << color(0, 0, 255) << move_to(0, 0) << box(200, 200) << refresh;
    if (std::strcmp(argv[1], "spin") == 0) {
        volatile unsigned long turns = 0;
        for (;;)
            turns = turns + 1;
    }
    if (std::strcmp(argv[1], "first") != 0 || argc < 3) return 2;
    const int first_ms = std::atoi(argv[2]);
    event ev{};
    bool first = true;
    while (gin >> ev) {
        if (first) std::this_thread::sleep_for(std::chrono::milliseconds(first_ms));
        first = false;
        if (ev.type == evt_key) std::printf("K %d\n", ev.keycode);
        if (ev.type == evt_mouse && ev.button != 0)
            std::printf("B %d %d %d\n", ev.button, ev.pos_x, ev.pos_y);
        if (ev.type == evt_key && ev.keycode == key_escape) break;
    }
    return 0;
}
