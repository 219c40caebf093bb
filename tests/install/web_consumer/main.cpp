// A program as a new user writes one, built for the browser against an
// installed pixo: a blue square on black that the arrow keys move, each key
// press printed; the first line of greeting.txt printed when the page gave
// it one; S saves square.bmp; Escape ends it with status 0.
#include <graphics>

#include <fstream>
#include <iostream>
#include <string>

using namespace pixo;

int main()
{
    if (!gout.open(200, 120)) return 1;
    std::ifstream greeting("greeting.txt");
    std::string line;
    if (std::getline(greeting, line)) std::cout << "greeting: " << line << std::endl;

    int x = 20, y = 20;
    event ev{};
    do {
        if (ev.keycode == key_left) x -= 10;
        if (ev.keycode == key_right) x += 10;
        if (ev.keycode == key_up) y -= 10;
        if (ev.keycode == key_down) y += 10;
        if (ev.keycode == 's' && !gout.save("square.bmp")) std::cerr << "cannot save square.bmp" << std::endl;
        if (ev.keycode > 0) std::cout << "key " << ev.keycode << std::endl;
        gout << move_to(0, 0) << color(0, 0, 0) << box(200, 120);
        gout << move_to(x, y) << color(0, 0, 255) << box(20, 20) << refresh;
    } while (gin >> ev && ev.keycode != key_escape);
    return 0;
}
