// libFuzzer target: arbitrary bytes read as a depth map file, in chunks of
// a size the input picks, must give the values `std::istringstream >> int`
// gives, and never crash.
#define main drone_reach_main
#include "../main.cpp"
#undef main

#include <cstdlib>
#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    // The first byte picks the chunk size, so that values and whitespace
    // runs are split across refills at every place.
    const std::size_t chunk = data[0] < 128 ? 1 + data[0] % 16 : 1 << 16;
    const char* begin = reinterpret_cast<const char*>(data + 1);
    const std::string text(begin, size - 1);
    const int fd = memfd_create("depths", MFD_CLOEXEC);
    if (fd < 0 || ::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()) ||
        lseek(fd, 0, SEEK_SET) != 0)
        std::abort();
    depth_reader fast(fd, chunk);
    std::istringstream slow(text);
    // Far more reads than the input can hold values, so the tail of every
    // input (stopped reads leave their targets alone) is covered too.
    const std::size_t reads = text.size() / 2 + 4;
    for (std::size_t i = 0; i < reads; ++i) {
        int a = 12345, b = 12345;
        fast.read(a);
        slow >> b;
        if (a != b) std::abort();
    }
    if (fast.failed()) std::abort();
    ::close(fd);
    return 0;
}
