// Ends the way its first argument names, for the page's account of how a
// program ended: with the timer still running at return or exit, with
// statuses outside 0 to 255, by abort(), an uncaught exception (before and
// after waiting for input) and a wild memory access. The desktop gives the
// status each case's comment names.
#include <graphics>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

using namespace pixo;

namespace {

void wait_ticks(int n)
{
    event ev{};
    for (int i = 0; i < n; ++i)
        gin >> ev;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    std::printf("mode %s\n", mode.c_str());
    std::fflush(stdout);
    if (mode == "timer-escape") { // 0: a game's loop until Escape, its timer left running
        gout.open(40, 40);
        gout << refresh;
        gin.timer(100);
        event ev{};
        while (gin >> ev && ev.keycode != key_escape) {
        }
        return 0;
    }
    if (mode == "timer-exit") { // 9
        gout.open(40, 40);
        gin.timer(1);
        wait_ticks(5);
        std::exit(9);
    }
    if (mode == "timer-return") { // 9, and no window
        gin.timer(1);
        wait_ticks(5);
        return 9;
    }
    if (mode == "timer-at-once") { // 9: the timer started, never waited for
        gin.timer(1);
        return 9;
    }
    if (mode == "exit-256") std::exit(256);                                     // 0
    if (mode == "exit-minus-1") std::exit(-1);                                  // 255
    if (mode == "abort") std::abort();                                          // 134
    if (mode == "throw") throw std::runtime_error("the level file is missing"); // 134
    if (mode == "throw-after-wait") {                                           // 134
        gout.open(40, 40);
        gin.timer(1);
        wait_ticks(2);
        throw std::out_of_range("row 41 of 40");
    }
    if (mode == "wild-write") { // 139: far past the end of memory
        volatile int* p = reinterpret_cast<int*>(static_cast<std::uintptr_t>(0xfffffff0u));
        *p = 1;
        return 0;
    }
    std::printf("unknown mode\n");
    return 2;
}
