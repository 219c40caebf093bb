// The pictures computed from the rules, for tests written in other languages
// (the browser pages' tests): reads a map file as the program must read it
// and writes the picture of the map, then the picture after each left press,
// each as width times height little-endian words 0x00RRGGBB, row by row.
// Prints "WIDTH HEIGHT" on standard output.
// Usage: drone-oracle MAP-FILE OUT-FILE [X Y]...
#include "maps.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>

using namespace pixo_test;

namespace {

bool write_picture(std::ofstream& out, const image& img)
{
    for (const std::uint32_t p : img.px) {
        const char bytes[4] = {static_cast<char>(p), static_cast<char>(p >> 8), static_cast<char>(p >> 16),
                               0};
        out.write(bytes, 4);
    }
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3 || argc % 2 == 0) {
        std::cerr << "usage: drone-oracle MAP-FILE OUT-FILE [X Y]...\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << "drone-oracle: cannot read " << argv[1] << "\n";
        return 1;
    }
    const depth_map m = read_map_with_stream(in);
    if (m.d.empty()) {
        std::cerr << "drone-oracle: " << argv[1] << " has no usable size\n";
        return 1;
    }
    std::ofstream out(argv[2], std::ios::binary);
    bool ok = write_picture(out, render(m));
    for (int i = 3; ok && i + 1 < argc; i += 2)
        ok = write_picture(out, after_press(m, std::atoi(argv[i]), std::atoi(argv[i + 1])));
    if (!ok) {
        std::cerr << "drone-oracle: cannot write " << argv[2] << "\n";
        return 1;
    }
    std::cout << m.w << " " << m.h << "\n";
    return 0;
}
