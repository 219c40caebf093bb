// The programs a checker's test runs, one behaviour each (CHECK_PROBE):
// "good" draws a red box when clicked, "bad" a blue one, "crash" ends by a
// segmentation fault at the click, "hang" never reads its input.
#include <graphics>

#include <csignal>
#include <string>

using namespace pixo;

int main()
{
    const std::string kind = CHECK_PROBE;
    if (kind == "hang")
        for (volatile unsigned n = 0;; n = n + 1) {
        }
    if (!gout.open(40, 30)) return 1;
    gout << refresh;
    event ev{};
    while (gin >> ev && ev.keycode != key_escape) {
        if (ev.button != btn_left) continue;
        if (kind == "crash") std::raise(SIGSEGV);
        gout << move_to(5, 5) << (kind == "bad" ? color(0, 0, 255) : color(255, 0, 0)) << box(10, 10)
             << refresh;
    }
    return 0;
}
