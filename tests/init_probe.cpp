// Reaches main only if the layer's start-up succeeded.
#include "graphics"

#include <cstdio>

int main()
{
    pixo::gout.refresh(); // a real use, so the window object is linked in
    std::puts("reached main");
    return 0;
}
