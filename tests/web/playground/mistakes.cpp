// A move off the window, which the layer refuses: the playground has it say
// so on the output, unless its address has ?warnings=0. Escape ends it.
#include <graphics>

#include <cstdio>

using namespace pixo;

int main()
{
    gout.open(40, 30);
    gout << move_to(45, 5) << color(255, 0, 0) << box(4, 4) << refresh;
    std::printf("drawn\n");
    event ev{};
    while (gin >> ev && ev.keycode != key_escape) {
    }
}
