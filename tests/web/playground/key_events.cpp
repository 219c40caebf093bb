// Prints the key code of every key event it gets, presses and releases, one
// per line, until Escape is pressed.
#include <graphics>

#include <cstdio>

using namespace pixo;

int main()
{
    if (!gout.open(60, 40)) return 1;
    gout << refresh;
    event ev{};
    while (gin >> ev) {
        if (ev.type != evt_key) continue;
        std::printf("%d\n", ev.keycode);
        std::fflush(stdout);
        if (ev.keycode == key_escape) break;
    }
    return 0;
}
