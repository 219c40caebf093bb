// Prints the key code of every key press it gets, one per line, until
// Escape; for checking typed characters end to end.
#include <graphics>

#include <cstdio>

using namespace pixo;

int main()
{
    if (!gout.open(60, 40)) return 1;
    gout << refresh;
    event ev{};
    while (gin >> ev) {
        if (ev.type != evt_key || ev.keycode <= 0) continue;
        std::printf("%d\n", ev.keycode);
        std::fflush(stdout);
        if (ev.keycode == key_escape) break;
    }
    return 0;
}
