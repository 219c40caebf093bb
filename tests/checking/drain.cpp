// Reads events until the stream ends and prints how many it read: a script
// of any length runs through it in bounded memory.
#include <graphics>

#include <cstdio>

using namespace pixo;

int main()
{
    if (!gout.open(64, 64)) return 1;
    gout << refresh;
    event ev{};
    long n = 0;
    while (gin >> ev)
        ++n;
    std::printf("%ld\n", n);
    return 0;
}
