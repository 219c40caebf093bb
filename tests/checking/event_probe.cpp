// Prints every event it reads, one line each (type keycode x y button), until
// the stream ends; for comparing the events of a script with those of real
// input. With --no-window it reads without opening the window, as a program
// that forgot to does.
#include <graphics>

#include <cstdio>
#include <string>

using namespace pixo;

int main(int argc, char** argv)
{
    if (argc < 2 || std::string(argv[1]) != "--no-window") {
        if (!gout.open(120, 90)) return 1;
        gout << refresh;
    }
    event ev{};
    while (gin >> ev) {
        if (ev.type == evt_timer) continue;
        std::printf("%d %d %d %d %d\n", ev.type, ev.keycode, ev.pos_x, ev.pos_y, ev.button);
        std::fflush(stdout);
    }
    return 0;
}
