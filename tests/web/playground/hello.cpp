// Draws a green window with "Hi" in the built-in font, says hello on
// standard output, and ends with status 3 at Escape.
#include <graphics>

#include <cstdio>

using namespace pixo;

int main()
{
    gout.open(64, 48);
    gout << move_to(0, 0) << color(10, 200, 30) << box(64, 48);
    gout << move_to(8, 30) << color(255, 255, 255) << text("Hi") << refresh;
    std::printf("hello from the playground\n");
    event ev{};
    while (gin >> ev && ev.keycode != key_escape) {
    }
    return 3;
}
