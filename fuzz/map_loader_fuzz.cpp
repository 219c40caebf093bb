// libFuzzer target: arbitrary bytes read as a depth map file must give the
// values `std::istringstream >> int` gives, and never crash.
#define main drone_reach_main
#include "../main.cpp"
#undef main

#include <cstdlib>
#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const char* begin = reinterpret_cast<const char*>(data);
    const std::string text(begin, size);
    depth_reader fast(begin, begin + size);
    std::istringstream slow(text);
    // Far more reads than the input can hold values, so the tail of every
    // input (stopped reads leave their targets alone) is covered too.
    const std::size_t reads = size / 2 + 4;
    for (std::size_t i = 0; i < reads; ++i) {
        int a = 12345, b = 12345;
        fast.read(a);
        slow >> b;
        if (a != b) std::abort();
    }
    return 0;
}
