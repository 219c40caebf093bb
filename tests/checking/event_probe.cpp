// Prints every event it reads, one line each (type keycode x y button), until
// the stream ends; for comparing the events of a script with those of real
// input. With --no-window it reads without opening the window, as a program
// that forgot to does; with --move-on-m it moves the pointer to (50, 40)
// when the M key is pressed.
#include <graphics>

#include <cstdio>
#include <string>

using namespace pixo;

int main(int argc, char** argv)
{
    const std::string option = argc > 1 ? argv[1] : "";
    if (option != "--no-window") {
        if (!gout.open(120, 90)) return 1;
        gout << refresh;
    }
    event ev{};
    while (gin >> ev) {
        if (ev.type == evt_timer) continue;
        std::printf("%d %d %d %d %d\n", ev.type, ev.keycode, ev.pos_x, ev.pos_y, ev.button);
        std::fflush(stdout);
        if (option == "--move-on-m" && ev.keycode == 'm') gout.movemouse(50, 40);
    }
    return 0;
}
