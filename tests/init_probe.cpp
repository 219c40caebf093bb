// Reaches main only if the layer's start-up succeeded; names nothing of the
// layer, which must start all the same.
#include "graphics"

#include <cstdio>

int main()
{
    std::puts("reached main");
    return 0;
}
