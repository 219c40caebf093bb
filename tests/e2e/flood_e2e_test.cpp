// Floods of real input: a million pointer motions, and SIGINT or SIGTERM in
// the middle of one. Run alone (the build gives them a machine of their
// own): whether the program keeps up with the server depends on the
// processor time it gets, and what it falls behind by lands in Xlib's queue.
#include "maps.h"
#include "x_harness.h"

#include <SDL.h>
#include <gtest/gtest.h>
// After GoogleTest, whose names Xlib's macros would replace.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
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
// them, then a click where they left the pointer, then Escape: motions that
// follow each other merge, so memory stays flat (the layer's queue used to
// hold every one, and Xlib's the part of the flood the program fell behind
// by), the click lands where the last motion went, and the program answers
// it and Escape at once.
TEST(Flood, AMillionMotionsThenAClickThenEscape)
{
    xserver x;
    const int w = 300, h = 200;
    const long motions = 1000000;
    depth_map m(w, h, -15);
    app prog(x, m.text());
    ASSERT_NE(prog.wait_window(), 0u) << prog.process().err();
    image shown;
    ASSERT_TRUE(prog.wait_for(render(m), 20, &shown)) << first_difference(shown, render(m));
    const long pid = prog.process().pid();
    const long idle_peak = status_kb(pid, "VmHWM:");
    ASSERT_EQ(flood_motion(x.display_name(), prog.window(), w, h, motions), motions);
    const auto flood_end = std::chrono::steady_clock::now();
    // The press has no position of its own: SDL reports it where the latest
    // motion it handed over left the pointer, so a motion lost from the end
    // of the flood would put the launch elsewhere.
    const int last_x = static_cast<int>((motions - 1) % w),
              last_y = static_cast<int>(((motions - 1) / w) % h);
    prog.button(1, true);
    prog.button(1, false);
    const image want = after_press(m, last_x, last_y);
    ASSERT_TRUE(prog.wait_for(want, 30 * slowdown, &shown))
        << "after the click at (" << last_x << ", " << last_y << "): " << first_difference(shown, want);
    const long peak = status_kb(pid, "VmHWM:");
    prog.tap("Escape");
    ASSERT_TRUE(prog.process().wait(30 * slowdown)) << "still running 30 s after the flood and Escape";
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - flood_end;
    // Over SDL2 the backlog's own working-off time and memory (measured: up
    // to 4 s and 27 to 78 MB) are SDL2's and Xlib's; the layer's share is
    // what classic SDL shows.
    if (!over_sdl2()) {
        // Measured 0.01 to 0.02 s from the flood's end to Escape honoured,
        // also with two busy processes beside the test on two cores; the
        // layer's old backlog took 4 to 11 s.
        EXPECT_LE(took.count(), 3 * slowdown) << "ended " << took.count() << " s after the flood";
        // Measured 0.3 to 1.8 MB of growth, busy cores included. The
        // layer's old queue of every motion cost 190 to 250 MB for this
        // flood, and before runs of motion were skipped in Xlib's queue,
        // what the program fell behind by sat there: 2 to 160 MB.
        if (plain_build) {
            EXPECT_LE(peak - idle_peak, 16 * 1024)
                << "peak resident memory grew from " << idle_peak << " kB to " << peak << " kB";
        }
    }
    ASSERT_TRUE(prog.process().result().exited);
    EXPECT_EQ(prog.process().result().status, 0);
}

// More presses and releases than the layer's ring and SDL's queue hold
// together (65,663 events) arrive as real input while the program is busy
// with its first event, key presses and releases or clicks (a motion, a
// press and a release at a new place each): every one is handled, in order,
// and the Escape at the end still ends the program (the tail past the ring
// used to be dropped, the Escape with it).
class BusyProgram : public ::testing::TestWithParam<bool> {};

TEST_P(BusyProgram, InputPastTheRingAllArrivesInOrder)
{
    const bool clicks = GetParam();
    // SDL2 itself drops most key events sent with no gap between them, with
    // the layer or without it; clicks it keeps.
    if (!clicks && over_sdl2()) GTEST_SKIP() << "SDL2 drops key events that come with no gap";
    xserver x;
    app prog(x, [](temp_dir&) {}, BUSY_PROBE, {"first", "5000"});
    ASSERT_NE(prog.wait_window(), 0u) << prog.process().err();
    Display* d = x.dpy();
    XSetInputFocus(d, prog.window(), RevertToParent, CurrentTime);
    int rx = 0, ry = 0;
    Window child_win;
    XTranslateCoordinates(d, prog.window(), DefaultRootWindow(d), 0, 0, &rx, &ry, &child_win);
    // The pointer in the window first: SDL2 drops a press that comes with
    // the pointer's entering.
    XTestFakeMotionEvent(d, DefaultScreen(d), rx + 100, ry + 100, CurrentTime);
    XSync(d, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    KeyCode letters[26];
    for (int k = 0; k < 26; ++k)
        letters[k] = XKeysymToKeycode(d, XK_a + k);
    const long pairs = 40000;
    std::ostringstream want;
    for (long i = 0; i < pairs; ++i) {
        if (clicks) {
            const int cx = static_cast<int>(i * 7 % 198) + 1, cy = static_cast<int>(i * 13 % 198) + 1;
            XTestFakeMotionEvent(d, DefaultScreen(d), rx + cx, ry + cy, CurrentTime);
            XTestFakeButtonEvent(d, 1, True, CurrentTime);
            XTestFakeButtonEvent(d, 1, False, CurrentTime);
            want << "B 1 " << cx << " " << cy << "\nB -1 " << cx << " " << cy << "\n";
        } else {
            const int k = static_cast<int>(i % 26);
            XTestFakeKeyEvent(d, letters[k], True, CurrentTime);
            XTestFakeKeyEvent(d, letters[k], False, CurrentTime);
            want << "K " << 'a' + k << "\nK " << -('a' + k) << "\n";
        }
        if (i % 256 == 0) XFlush(d);
        // The rest once the program is busy with the first, so that it
        // waits for the program all at once.
        if (i == 0) std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    XSync(d, False);
    const KeyCode escape = XKeysymToKeycode(d, XK_Escape);
    XTestFakeKeyEvent(d, escape, True, CurrentTime);
    XTestFakeKeyEvent(d, escape, False, CurrentTime);
    XSync(d, False);
    want << "K 27\n";
    const bool ended = prog.process().wait(60 * slowdown);
    const std::string got = prog.process().out();
    ASSERT_TRUE(ended) << "still running a minute after the Escape; it took "
                       << std::count(got.begin(), got.end(), '\n') << " of " << 2 * pairs + 1 << " events";
    ASSERT_TRUE(prog.process().result().exited);
    EXPECT_EQ(prog.process().result().status, 0);
    const std::string w = want.str();
    if (got != w) {
        std::size_t at = 0;
        while (at < got.size() && at < w.size() && got[at] == w[at])
            ++at;
        const auto line = std::count(w.begin(), w.begin() + static_cast<long>(at), '\n');
        ADD_FAILURE() << "the events differ from line " << line + 1 << " on: got \"" << got.substr(at, 40)
                      << "\", sent \"" << w.substr(at, 40) << "\"";
    }
}

INSTANTIATE_TEST_SUITE_P(Input, BusyProgram, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) {
                             return std::string(i.param ? "Clicks" : "Keys");
                         });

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
