// Runs a drone-reach binary on a map under a private Xvfb, waits for the map
// to be drawn, presses Escape and exits with the program's status (or 1 when
// no window or no map was shown). For the install test.
// Usage: drone-run-once DRONE_REACH MAP_FILE
#include "x_harness.h"

#include <cstdio>

using namespace pixo_test;

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: drone-run-once DRONE_REACH MAP_FILE\n");
        return 2;
    }
    xserver x;
    app prog(x, [](temp_dir&) {}, argv[1], {argv[2]});
    if (!prog.wait_window()) {
        std::fprintf(stderr, "drone-run-once: no window: %s\n", prog.process().err().c_str());
        return 1;
    }
    // Every map colour has some green or blue.
    if (!prog.wait_for(
            [](const image& img) {
                for (const std::uint32_t p : img.px)
                    if (p == 0) return false;
                return true;
            },
            20)) {
        std::fprintf(stderr, "drone-run-once: the map was not shown\n");
        return 1;
    }
    prog.tap("Escape");
    if (!prog.process().wait(20) || !prog.process().result().exited) return 1;
    return prog.process().result().status;
}
