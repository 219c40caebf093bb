// Floods of real input: a million pointer motions, and SIGINT or SIGTERM in
// the middle of one. Run alone (the build gives them a machine of their
// own): whether the program keeps up with the server depends on the
// processor time it gets, and what it falls behind by lands in Xlib's queue.
#include "maps.h"
#include "x_harness.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <thread>

using namespace pixo_test;

namespace {

#ifdef PIXO_SANITIZED_BUILD
// The sanitizers' own cost: the program falls behind the server, and what it
// falls behind by lands in Xlib's queue, whose freed blocks AddressSanitizer
// then holds in quarantine; memory is measured in plain builds only.
constexpr double slowdown = 10;
constexpr bool plain_build = false;
#else
constexpr double slowdown = 1;
constexpr bool plain_build = true;
#endif

// The SDL 1.2 compatibility library over SDL2 (versions 1.2.50 and up) takes
// several times classic SDL's time per X event, so a flood of real input
// outruns it: the server then holds a backlog, and SDL2 and Xlib queue what
// they read of it, below the layer.
bool over_sdl2() { return SDL_Linked_Version()->patch >= 50; }

} // namespace

// A million pointer motions of real X input, as fast as the server takes
// them, then Escape: motions that follow each other merge, so memory stays
// flat (the layer's queue used to hold every one), and Escape ends the
// program at once.
TEST(Flood, AMillionMotionsThenEscape)
{
    xserver x;
    depth_map m(300, 200, -15);
    app prog(x, m.text());
    ASSERT_NE(prog.wait_window(), 0u) << prog.process().err();
    image shown;
    ASSERT_TRUE(prog.wait_for(render(m), 20, &shown)) << first_difference(shown, render(m));
    const long pid = prog.process().pid();
    const long idle_peak = status_kb(pid, "VmHWM:");
    ASSERT_EQ(flood_motion(x.display_name(), prog.window(), 300, 200, 1000000), 1000000);
    prog.tap("Escape");
    const auto flood_end = std::chrono::steady_clock::now();
    long peak = idle_peak;
    while (prog.process().running() &&
           std::chrono::steady_clock::now() - flood_end < std::chrono::duration<double>(30 * slowdown)) {
        peak = std::max(peak, status_kb(pid, "VmHWM:"));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - flood_end;
    ASSERT_FALSE(prog.process().running()) << "still running 30 s after the flood and Escape";
    // Over SDL2 the backlog's own working-off time and memory (measured: up
    // to 4 s and 27 to 78 MB) are SDL2's and Xlib's; the layer's share is
    // what classic SDL shows.
    if (!over_sdl2()) {
        // What the program still has to read when the flood's last request
        // is through depends on how far it fell behind: 0.15 to 2.3 s
        // measured on two cores; the layer's old backlog took 11 s.
        EXPECT_LE(took.count(), 6 * slowdown) << "ended " << took.count() << " s after the flood";
        // What the program falls behind by sits in Xlib's queue: on a quiet
        // machine about 3 MB, on two busy cores up to 63 MB (measured). The
        // layer's queue once kept a record of every motion on top of it, 190
        // to 250 MB for this flood; half of that is the line.
        if (plain_build) {
            EXPECT_LE(peak - idle_peak, 128 * 1024)
                << "peak resident memory grew from " << idle_peak << " kB to " << peak << " kB";
        }
    }
    ASSERT_TRUE(prog.process().result().exited);
    EXPECT_EQ(prog.process().result().status, 0);
}

// SIGTERM or SIGINT in the middle of a flood of motion ends the program as
// closing the window does: status 0, every time. (Classic SDL calls the layer
// from its signal handler, on whatever the signal interrupted.) SDL hands the
// layer nothing while its pump reads a flood that outpaces it, so the end is
// timed from the signal or the flood's end, whichever comes later.
class SignalDuringFlood : public ::testing::TestWithParam<int> {};

TEST_P(SignalDuringFlood, EndsWithStatusZero)
{
    using clock = std::chrono::steady_clock;
    // Over SDL2 the server's backlog is worked off after the flood first.
    const double limit = (over_sdl2() ? 30 : 5) * slowdown;
    xserver x;
    depth_map m(300, 200, -15);
    std::mt19937 rng(static_cast<unsigned>(GetParam()));
    for (int run = 0; run < 5; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        app prog(x, m.text());
        ASSERT_NE(prog.wait_window(), 0u) << prog.process().err();
        std::atomic<bool> stop{false}, flooded{false};
        std::thread flood([&] {
            flood_motion(x.display_name(), prog.window(), 300, 200, 1000000, &stop);
            flooded = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(100 + rng() % 900));
        ::kill(prog.process().pid(), GetParam());
        const auto signalled = clock::now();
        clock::time_point since = signalled; // the later of the signal and the flood's end
        bool seen_flood_end = false;
        while (prog.process().running()) {
            const auto now = clock::now();
            if (flooded && !seen_flood_end) {
                seen_flood_end = true;
                since = now;
            }
            if (seen_flood_end && now - since > std::chrono::duration<double>(limit)) break;
            if (now - signalled > std::chrono::seconds(300)) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        const bool ended = !prog.process().running();
        stop = true;
        flood.join();
        ASSERT_TRUE(ended) << "still running " << limit
                           << " s after the signal and the flood; its standard error: "
                           << prog.process().err();
        ASSERT_TRUE(prog.process().result().exited) << "killed by signal " << prog.process().result().signal;
        EXPECT_EQ(prog.process().result().status, 0) << prog.process().err();
    }
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalDuringFlood, ::testing::Values(SIGTERM, SIGINT),
                         [](const ::testing::TestParamInfo<int>& i) {
                             return std::string(i.param == SIGTERM ? "SIGTERM" : "SIGINT");
                         });
