// Robustness of the real program: bad map files, no display, the display
// lost, signals, a long soak of random real input, and a run under
// valgrind's memcheck.
#include "maps.h"
#include "x_harness.h"

#include <gtest/gtest.h>
// After GoogleTest, whose names Xlib's macros would replace.
#include <X11/Xlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace pixo_test;

namespace {

// What a run may end as: its message and a non-zero status, or a window
// (which Escape then closes with status 0).
struct bad_map_case {
    const char* name;
    std::function<void(temp_dir&)> make; // writes terkep.txt (or something by that name)
    std::string out, err;                // the message, when the run must end without a window
    bool window_or_message = false;      // either outcome is sound (a map too large for this machine)
};
void PrintTo(const bad_map_case& c, std::ostream* os) { *os << c.name; }

auto text(const std::string& s)
{
    return [s](temp_dir& d) { d.write("terkep.txt", s); };
}

std::string size_error(const std::string& w, const std::string& h)
{
    return "terkep.txt: unsupported map size " + w + " x " + h + " (width and height must be 1 to 16383)\n";
}

long resident_kb(long pid) { return status_kb(pid, "VmRSS:"); }

} // namespace

class BadMapFile : public ::testing::TestWithParam<bad_map_case> {};

TEST_P(BadMapFile, EndsWithItsMessageOrShowsAWindow)
{
    const bad_map_case& t = GetParam();
    xserver x;
    app run(x, t.make);
    const unsigned long win = run.wait_window(120);
    if (win) {
        ASSERT_TRUE((t.out.empty() && t.err.empty()) || t.window_or_message)
            << "a window, where a message was due";
        // Every map colour has some green or blue: wait for the map.
        ASSERT_TRUE(run.wait_for(
            [](const image& img) {
                for (const std::uint32_t p : img.px)
                    if (p != 0) return true;
                return false;
            },
            60));
        run.tap("Escape");
        ASSERT_TRUE(run.process().wait(60)) << "still running after Escape";
        ASSERT_TRUE(run.process().result().exited) << "signal " << run.process().result().signal;
        EXPECT_EQ(run.process().result().status, 0);
        return;
    }
    ASSERT_TRUE(run.process().wait(120)) << "neither a window nor an end";
    const run_result& r = run.process().result();
    ASSERT_TRUE(r.exited) << "killed by signal " << r.signal;
    EXPECT_NE(r.status, 0);
    if (!t.window_or_message) {
        EXPECT_EQ(r.out, t.out);
        EXPECT_EQ(r.err, t.err);
    } else {
        EXPECT_FALSE(r.out.empty() && r.err.empty()) << "ended without a message";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadMapFile,
    ::testing::Values(
        bad_map_case{"missing", [](temp_dir&) {}, "The file cannot be read\n", ""},
        bad_map_case{"zero_width", text("0 400"), "", size_error("0", "400")},
        bad_map_case{"not_a_number", text("abc"), "", size_error("0", "400")},
        bad_map_case{"binary_junk", text(std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe", 18)), "",
                     size_error("0", "400")},
        bad_map_case{"nul_byte", text(std::string("\0", 1)), "", size_error("0", "400")},
        bad_map_case{"nul_inside", text(std::string("4 4 1 2\0 3", 10)), "", ""},
        bad_map_case{"huge_sizes", text("99999999999 99999999999"), "", size_error("2147483647", "400")},
        bad_map_case{"negative_sizes", text("-400 -400"), "", size_error("-400", "-400")},
        bad_map_case{"zero_sizes", text("0 0"), "", size_error("0", "0")},
        bad_map_case{"width_16384", text("16384 100"), "", size_error("16384", "100")},
        bad_map_case{"product_beyond_32_bits", text("65536 65537"), "", size_error("65536", "65537")},
        bad_map_case{"widest_allowed", text("16383 2"), "", ""},
        bad_map_case{"truncated", text("400 400 -20 5 21 3"), "", ""},
        bad_map_case{"directory", [](temp_dir& d) { mkdir(d.file("terkep.txt").c_str(), 0755); },
                     "The file cannot be read\n", ""},
        bad_map_case{"fifo", [](temp_dir& d) { mkfifo(d.file("terkep.txt").c_str(), 0644); },
                     "The file cannot be read\n", ""},
        bad_map_case{"long_line_200mb",
                     [](temp_dir& d) {
                         std::ofstream out(d.file("terkep.txt"), std::ios::binary);
                         out << "400 400 ";
                         const std::string chunk = [] {
                             std::string s;
                             for (int i = 0; i < 1 << 19; ++i)
                                 s += "-7 ";
                             return s;
                         }();
                         for (std::size_t written = 0; written < 200u << 20; written += chunk.size())
                             out << chunk;
                     },
                     "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NoDisplay, EndsWithStatusOneAtOnce)
{
    temp_dir dir;
    dir.write("terkep.txt", "3 2 1 2 3 4 5 6");
    for (const std::string display : {"", ":253"}) {
        const run_result r =
            run({DRONE_REACH}, dir.path(), {{"SDL_VIDEODRIVER", "x11"}, {"DISPLAY", display}}, 20);
        ASSERT_TRUE(r.exited) << "DISPLAY='" << display << "': signal " << r.signal
                              << (r.timed_out ? ", timed out" : "");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
    }
}

// The connection to the display lost while the program waits, the server
// ended (a crash, a logout) or the program's client killed (xkill): it ends
// at once with status 1, as Xlib ends a program whose connection broke.
// (Over SDL2, SDL's shutdown at exit waited for its window's replies on the
// dead connection for ever, deaf to SIGTERM.)
TEST(DisplayLost, EndsTheProgramWithStatusOneAtOnce)
{
    depth_map m(60, 40, -15);
    for (const bool server_ends : {true, false}) {
        SCOPED_TRACE(server_ends ? "the server ends" : "xkill");
        xserver x;
        app prog(x, m.text());
        ASSERT_NE(prog.wait_window(), 0u) << prog.process().err();
        ASSERT_TRUE(prog.wait_for(render(m), 20));
        if (server_ends) {
            x.end();
        } else {
            XKillClient(x.dpy(), prog.window());
            XSync(x.dpy(), False);
        }
        ASSERT_TRUE(prog.process().wait(10)) << "still running 10 s after losing its display";
        ASSERT_TRUE(prog.process().result().exited) << "signal " << prog.process().result().signal;
        EXPECT_EQ(prog.process().result().status, 1);
    }
}

// Two quit signals 1 ms apart (Ctrl+C pressed twice, a service manager's
// TERM then INT) while the program waits end it with status 0, every time.
// (SDL's own handler used to put itself back over the layer's, and SDL's
// shutdown then gave the second signal its default action.)
struct signal_pair {
    const char* name;
    int first, second;
};
void PrintTo(const signal_pair& p, std::ostream* os) { *os << p.name; }
class TwoSignals : public ::testing::TestWithParam<signal_pair> {};

TEST_P(TwoSignals, EndAWaitingProgramWithStatusZero)
{
    xserver x;
    // Large enough that the second signal finds the program still ending.
    depth_map m(400, 400, -15);
    for (int run = 0; run < 5; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        app prog(x, m.text());
        ASSERT_NE(prog.wait_window(), 0u) << prog.process().err();
        ASSERT_TRUE(prog.wait_for(render(m), 20));
        ::kill(prog.process().pid(), GetParam().first);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ::kill(prog.process().pid(), GetParam().second);
        ASSERT_TRUE(prog.process().wait(20)) << "still running 20 s after the signals";
        ASSERT_TRUE(prog.process().result().exited) << "killed by signal " << prog.process().result().signal;
        EXPECT_EQ(prog.process().result().status, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Pairs, TwoSignals,
                         ::testing::Values(signal_pair{"INT_INT", SIGINT, SIGINT},
                                           signal_pair{"TERM_TERM", SIGTERM, SIGTERM},
                                           signal_pair{"INT_TERM", SIGINT, SIGTERM},
                                           signal_pair{"TERM_INT", SIGTERM, SIGINT}),
                         [](const auto& info) { return std::string(info.param.name); });

// A program that never waits for input (a loop of its own) can still be
// stopped from the terminal: the first signal ends its input stream, which it
// never reads; a second one, a moment later, ends it as the signal does any
// program. (It used to run on for ever, whatever was sent.)
class SignalToABusyProgram : public ::testing::TestWithParam<int> {};

TEST_P(SignalToABusyProgram, TheSecondEndsIt)
{
    xserver x;
    app prog(x, [](temp_dir&) {}, BUSY_PROBE, {"spin"});
    ASSERT_NE(prog.wait_window(), 0u) << prog.process().err();
    ::kill(prog.process().pid(), GetParam());
    std::this_thread::sleep_for(std::chrono::seconds(2));
    ::kill(prog.process().pid(), GetParam());
    ASSERT_TRUE(prog.process().wait(10)) << "still running 10 s after the second signal";
    EXPECT_FALSE(prog.process().result().exited) << "status " << prog.process().result().status;
    EXPECT_EQ(prog.process().result().signal, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalToABusyProgram, ::testing::Values(SIGINT, SIGTERM),
                         [](const ::testing::TestParamInfo<int>& i) {
                             return std::string(i.param == SIGTERM ? "SIGTERM" : "SIGINT");
                         });

// With no display and no driver asked for, SDL would fall back to drawing on
// the terminal and wait there for ever; the layer treats that as failing to
// start.
TEST(NoDisplay, NoTerminalFallbackWithoutADriverAsked)
{
    temp_dir dir;
    dir.write("terkep.txt", "3 2 1 2 3 4 5 6");
    const run_result r = run({DRONE_REACH}, dir.path(),
                             {{"SDL_VIDEODRIVER", ""}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}, 10);
    ASSERT_TRUE(r.exited) << "signal " << r.signal << (r.timed_out ? ", timed out" : "");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    // The last line (a library may say something of its own before it).
    const std::string said =
        "pixo: no window can open: no video driver started (DISPLAY unset, WAYLAND_DISPLAY unset)\n";
    EXPECT_EQ(r.err.substr(r.err.size() - std::min(r.err.size(), said.size())), said) << r.err;
}

// Started with standard output or error closed, as launchers and services
// do: the message is lost harmlessly and the program ends with status 1.
TEST(ClosedStreams, MessagesGoNowhereAndTheStatusIsOne)
{
    xserver x;
    struct row {
        const char* redirect;
        const char* map; // nullptr: no terkep.txt
    };
    for (const row& r : {row{">&-", nullptr}, row{"2>&-", "0 5"}, row{">&- 2>&-", "0 5"}}) {
        temp_dir dir;
        if (r.map) dir.write("terkep.txt", r.map);
        const run_result res = run({"/bin/sh", "-c", std::string("exec \"$0\" ") + r.redirect, DRONE_REACH},
                                   dir.path(), {{"DISPLAY", x.display_name()}, {"SDL_VIDEODRIVER", ""}}, 20);
        ASSERT_TRUE(res.exited) << r.redirect << ": signal " << res.signal
                                << (res.timed_out ? ", timed out" : "");
        EXPECT_EQ(res.status, 1) << r.redirect;
    }
}

// terkep.txt swapped between a regular file and a FIFO as fast as a loop
// can rename links over it, while the program starts again and again: every
// run ends at once, with the file's message or "cannot be read", and never
// waits in open() for a writer to the FIFO.
TEST(MapFileSwap, AFifoSwappedInNeverKeepsTheProgramWaiting)
{
    temp_dir dir;
    dir.write("regular.txt", "0 5");
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0644), 0);
    std::atomic<bool> stop{false};
    std::thread swapper([&] {
        const std::string target = dir.file("terkep.txt"), link = dir.file("next");
        for (int i = 0; !stop; ++i) {
            unlink(link.c_str());
            if (symlink(i % 2 ? "fifo" : "regular.txt", link.c_str()) == 0)
                std::rename(link.c_str(), target.c_str());
        }
    });
    const std::string unreadable = "The file cannot be read\n";
    const std::string bad_size = size_error("0", "5");
    int fifo_seen = 0, file_seen = 0;
    for (int i = 0; i < 300; ++i) {
        const run_result r = run({DRONE_REACH}, dir.path(), {{"SDL_VIDEODRIVER", "dummy"}}, 10);
        if (r.timed_out || !r.exited || r.status != 1) {
            stop = true;
            swapper.join();
            FAIL() << "run " << i << (r.timed_out ? ": waited for a writer" : ": ended by signal or status")
                   << " (status " << r.status << ", signal " << r.signal << ")";
        }
        if (r.out == unreadable && r.err.empty())
            ++fifo_seen;
        else if (r.out.empty() && r.err == bad_size)
            ++file_seen;
        else
            ADD_FAILURE() << "run " << i << ": out '" << r.out << "', err '" << r.err << "'";
    }
    stop = true;
    swapper.join();
    // Both kinds were met, so the swap raced the program's start-up.
    EXPECT_GT(fifo_seen, 0);
    EXPECT_GT(file_seen, 0);
}

// Standard output or error a pipe whose reader has ended, as in
// `drone-reach /nonexistent | true`: the message is lost and the status is
// the documented one, not death by SIGPIPE.
TEST(ClosedPipe, EndsWithTheDocumentedStatus)
{
    struct row {
        const char* what;
        std::vector<std::string> argv;
        int stream; // the closed one: 1 output, 2 error
        int status;
        std::string err; // checked when the closed stream is standard output
    };
    temp_dir dir;
    dir.write("bad.txt", "0 5");
    for (const row& t : {
             row{"a missing map", {DRONE_REACH, "/nonexistent"}, 1, 1, ""},
             row{"--help", {DRONE_REACH, "--help"}, 1, 0, ""},
             row{"--version", {DRONE_REACH, "--version"}, 1, 0, ""},
             row{"a bad map size", {DRONE_REACH, "bad.txt"}, 2, 1, ""},
             row{"an unknown option", {DRONE_REACH, "-x"}, 2, 2, ""},
             row{"drone-mapgen's map",
                 {DRONE_MAPGEN},
                 1,
                 1,
                 "drone-mapgen: cannot write standard output: Broken pipe\n"},
             row{"drone-mapgen --help", {DRONE_MAPGEN, "--help"}, 1, 0, ""},
             row{"drone-mapgen's bad value", {DRONE_MAPGEN, "--width", "0"}, 2, 2, ""},
         }) {
        const run_result r = run(t.argv, dir.path(), {{"SDL_VIDEODRIVER", "dummy"}}, 20, t.stream);
        ASSERT_TRUE(r.exited) << t.what << ": signal " << r.signal << (r.timed_out ? ", timed out" : "");
        EXPECT_EQ(r.status, t.status) << t.what;
        if (t.stream == 1) {
            EXPECT_EQ(r.err, t.err) << t.what;
        }
    }
}

// File names with control characters, bytes that are not UTF-8 and
// characters that break or reorder a line: the window title and the
// messages show them escaped, one line that names the file given; other
// UTF-8 is kept.
struct name_case {
    const char* what;
    std::string name;
    std::string shown;
};
void PrintTo(const name_case& c, std::ostream* os) { *os << c.what; }

class FileNames : public ::testing::TestWithParam<name_case> {};

TEST_P(FileNames, AreShownEscapedInMessagesAndTheTitle)
{
    const name_case& t = GetParam();
    {
        temp_dir dir;
        dir.write(t.name, "0 5");
        const run_result r = run({DRONE_REACH, t.name}, dir.path(), {{"SDL_VIDEODRIVER", "dummy"}}, 20);
        ASSERT_TRUE(r.exited);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, t.shown + ": unsupported map size 0 x 5 (width and height must be 1 to 16383)\n");
    }
    xserver x;
    app prog(x, [&](temp_dir& d) { d.write(t.name, "3 2 1 2 3 4 5 6"); }, DRONE_REACH, {t.name});
    ASSERT_NE(prog.wait_window(), 0u) << prog.process().err();
    const std::string want = "drone-reach - " + t.shown;
    EXPECT_TRUE(prog.wait_for([&](const image&) { return prog.title() == want; }, 20)) << prog.title();
    prog.tap("Escape");
    ASSERT_TRUE(prog.process().wait(20));
    EXPECT_EQ(prog.process().result().status, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FileNames,
    ::testing::Values(
        name_case{"newline", "new\nline.txt", "new\\nline.txt"},
        name_case{"tab_and_return", "a\tb\rc.txt", "a\\tb\\rc.txt"},
        name_case{"terminal_escape", "\x1b[31mred\x1b]0;x\x07.txt", "\\x1b[31mred\\x1b]0;x\\x07.txt"},
        name_case{"del", "del\x7f.txt", "del\\x7f.txt"},
        name_case{"backslash", "back\\slash.txt", "back\\\\slash.txt"},
        name_case{"latin1_byte", "caf\xe9.txt", "caf\\xe9.txt"},
        name_case{"stray_bytes", "\xff\xfe\x80.txt", "\\xff\\xfe\\x80.txt"},
        name_case{"overlong_slash", "\xc0\xaf.txt", "\\xc0\\xaf.txt"},
        name_case{"surrogate", "\xed\xa0\x80.txt", "\\xed\\xa0\\x80.txt"},
        name_case{"beyond_unicode", "\xf4\x90\x80\x80.txt", "\\xf4\\x90\\x80\\x80.txt"},
        name_case{"truncated_at_end", "end\xe2\x82", "end\\xe2\\x82"},
        name_case{"c1_csi",
                  "\xc2\x9b"
                  "31m.txt",
                  "\\xc2\\x9b31m.txt"},
        name_case{"line_separator",
                  "a\xe2\x80\xa8"
                  "b.txt",
                  "a\\xe2\\x80\\xa8b.txt"},
        name_case{"right_to_left_override", "\xe2\x80\xaetxt.exe", "\\xe2\\x80\\xaetxt.exe"},
        name_case{"utf8_kept", "t\xc3\xa9rk\xc3\xa9p \xc5\x91 \xe2\x82\xac.txt",
                  "t\xc3\xa9rk\xc3\xa9p \xc5\x91 \xe2\x82\xac.txt"},
        name_case{"four_byte_utf8_kept", "map \xf0\x9f\x97\xba.txt", "map \xf0\x9f\x97\xba.txt"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(UnknownOption, IsShownEscaped)
{
    const run_result r = run({DRONE_REACH, "-\x1b[2J\n"}, "", {{"SDL_VIDEODRIVER", "dummy"}}, 20);
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err,
              "drone-reach: unknown option '-\\x1b[2J\\n'\nTry 'drone-reach --help' for more information.\n");
}

// Everything a click needs is allocated while the map loads: with the
// address space limited to 4 MB above the start-up peak (measured first, on
// a run without the limit), a launch on a large map still works.
TEST(MemoryLimit, ALaunchAllocatesNothingInProportionToTheMap)
{
#ifdef PIXO_SANITIZED_BUILD
    GTEST_SKIP() << "AddressSanitizer reserves far more address space than any such limit";
#endif
    const int w = 8000, h = 6000, cx = 4000, cy = 3000;
    xserver x(w, h);
    auto prepare = [&](temp_dir& d) {
        // Depth 5 everywhere but the launch cell.
        std::string column;
        for (int y = 0; y < h; ++y)
            column += "5 ";
        column.back() = '\n';
        std::ofstream out(d.file("terkep.txt"), std::ios::binary);
        out << w << " " << h << "\n";
        for (int xx = 0; xx < w; ++xx) {
            if (xx != cx) {
                out << column;
                continue;
            }
            std::string launch = column;
            launch.replace(2 * cy, 1, "-20 ").erase(2 * cy + 3, 1);
            out << launch;
        }
    };
    // Probes of a few pixels; the window may be gone (an empty picture).
    auto sized = [&](const image& img) { return img.w == w && img.h == h; };
    auto map_shown = [&](const image& img) {
        return sized(img) && img.at(0, 0) == 0x008200u && img.at(w - 1, h - 1) == 0x008200u;
    };
    auto launch_shown = [&](const image& img) {
        return sized(img) && img.at(cx, cy) == 0xff0000u && img.at(cx + 10, cy) == 0 &&
               img.at(cx + 60, cy) == 0x008200u;
    };

    long peak_kb = -1;
    {
        app prog(x, prepare);
        ASSERT_NE(prog.wait_window(120), 0u) << prog.process().err();
        ASSERT_TRUE(prog.wait_for(map_shown, 120));
        peak_kb = status_kb(prog.window_pid(), "VmPeak:");
        prog.tap("Escape");
        ASSERT_TRUE(prog.process().wait(60));
    }
    ASSERT_GT(peak_kb, 0);
    app prog(x, prepare, "/bin/sh",
             {"-c", "ulimit -v " + std::to_string(peak_kb + 4096) + " && exec \"$0\"", DRONE_REACH});
    ASSERT_NE(prog.wait_window(120), 0u) << prog.process().err();
    ASSERT_TRUE(prog.wait_for(map_shown, 120));
    prog.click(cx, cy);
    EXPECT_TRUE(prog.wait_for(launch_shown, 120)) << prog.process().err();
    prog.tap("Escape");
    ASSERT_TRUE(prog.process().wait(60));
    ASSERT_TRUE(prog.process().result().exited)
        << "signal " << prog.process().result().signal << ": " << prog.process().result().err;
    EXPECT_EQ(prog.process().result().status, 0);
}

TEST(Soak, ThousandsOfRandomRealEvents)
{
    xserver x(1920, 1080);
    depth_map m(1920, 1080, 0);
    std::mt19937 rng(4242);
    // Broad bands of every kind of cell, so that clicks launch, refuse and
    // paint a varied amount.
    const int depths[] = {-40, -12, -9, 0, 4, 12, 20, 25, 60};
    for (int x0 = 0; x0 < 1920; x0 += 40)
        for (int y0 = 0; y0 < 1080; y0 += 30) {
            const int d = depths[rng() % std::size(depths)];
            for (int xx = x0; xx < x0 + 40; ++xx)
                for (int yy = y0; yy < y0 + 30; ++yy)
                    m.at(xx, yy) = d;
        }
    app prog(x, m.text());
    ASSERT_NE(prog.wait_window(60), 0u) << prog.process().err();
    image shown;
    ASSERT_TRUE(prog.wait_for(render(m), 60, &shown)) << first_difference(shown, render(m));

    // A launch at a deep cell that no random click hits exactly: its picture
    // differs from any other press's, so seeing it means that every event
    // before it has been handled.
    int deep_x = -1, deep_y = -1;
    for (int xx = 5; xx < 1920 && deep_x < 0; xx += 40)
        for (int yy = 7; yy < 1080 && deep_x < 0; yy += 30)
            if (m.at(xx, yy) < -9) deep_x = xx, deep_y = yy;
    ASSERT_GE(deep_x, 0);
    const char* keys[] = {"a",  "z",     "Shift_L", "Control_R", "F5",
                          "Up", "space", "Return",  "BackSpace", "Tab"};
    int last_x = -1, last_y = -1;
    auto random_events = [&](int count) {
        for (int i = 0; i < count; ++i) {
            const int cx = static_cast<int>(rng() % 1920), cy = static_cast<int>(rng() % 1080);
            switch (rng() % 6) {
            case 0:
                if (cx == deep_x && cy == deep_y) break;
                prog.click(cx, cy);
                last_x = cx;
                last_y = cy;
                break;
            case 1:
                prog.move(cx, cy);
                break;
            case 2:
                prog.tap(keys[rng() % std::size(keys)]);
                break;
            case 3:
                prog.click(cx, cy, 4 + static_cast<int>(rng() % 2));
                break; // the wheel
            case 4:
                prog.click(cx, cy, 2 + static_cast<int>(rng() % 2));
                break; // middle, right
            default:
                prog.move(cx, cy);
                break;
            }
        }
    };
    auto settle_on_last_click = [&] {
        prog.click(deep_x, deep_y);
        const image want = after_launch(m, deep_x, deep_y);
        ASSERT_TRUE(prog.wait_for(want, 120, &shown)) << first_difference(shown, want);
    };

    // SDL 1.2 queues at most 127 events and drops the rest, and the harness
    // sends far faster than anyone types: the events go in batches, each
    // ended by the known launch, whose picture shows the batch was handled.
    auto batches = [&](int count) {
        for (int done = 0; done < count; done += 30) {
            random_events(30);
            ASSERT_NO_FATAL_FAILURE(settle_on_last_click());
        }
    };
    ASSERT_NO_FATAL_FAILURE(batches(1000));
    const long pid = prog.window_pid();
    const long early = resident_kb(pid);
    ASSERT_NO_FATAL_FAILURE(batches(2490));
    last_x = -1;
    while (last_x < 0)
        random_events(1); // ends on a click
    const image want = after_press(m, last_x, last_y);
    ASSERT_TRUE(prog.wait_for(want, 120, &shown))
        << "after the last click at (" << last_x << ", " << last_y << "): " << first_difference(shown, want);
    ASSERT_NO_FATAL_FAILURE(settle_on_last_click());
    const long late = resident_kb(pid);
    EXPECT_LE(late - early, 4096) << "resident memory grew from " << early << " kB to " << late << " kB";

    prog.tap("Escape");
    ASSERT_TRUE(prog.process().wait(60));
    ASSERT_TRUE(prog.process().result().exited);
    EXPECT_EQ(prog.process().result().status, 0);
}

// The program under valgrind's memcheck, with a few presses: no invalid read
// or write and no definitely lost block, besides what the committed
// suppressions attribute to the system's libraries.
TEST(Memcheck, NoInvalidAccessAndNothingLost)
{
#ifdef PIXO_SANITIZED_BUILD
    GTEST_SKIP() << "valgrind cannot run a program built with AddressSanitizer";
#endif
    if (access("/usr/bin/valgrind", X_OK) != 0) GTEST_SKIP() << "valgrind is not installed";
    xserver x;
    depth_map m(120, 90, 8);
    for (int xx = 0; xx < 120; ++xx)
        for (int yy = 0; yy < 90; ++yy)
            m.at(xx, yy) = (xx / 10 + yy / 10) % 3 == 0 ? -15 : ((xx * 7 + yy) % 5 == 0 ? 30 : 8);
    app prog(x, m.text(), "/usr/bin/valgrind",
             {"--error-exitcode=99", "--keep-debuginfo=yes", "--leak-check=full",
              "--show-leak-kinds=definite", "--errors-for-leak-kinds=definite",
              "--suppressions=" PIXO_VALGRIND_SUPP, "--log-file=valgrind.log", DRONE_REACH});
    ASSERT_NE(prog.wait_window(120), 0u) << prog.process().err();
    image shown;
    ASSERT_TRUE(prog.wait_for(render(m), 120, &shown)) << first_difference(shown, render(m));
    for (const auto& [cx, cy] : {std::pair{5, 5}, std::pair{15, 5}, std::pair{119, 89}, std::pair{0, 0}}) {
        const image want = after_press(m, cx, cy);
        prog.click(cx, cy);
        ASSERT_TRUE(prog.wait_for(want, 120, &shown))
            << "(" << cx << ", " << cy << "): " << first_difference(shown, want);
    }
    prog.tap("Escape");
    ASSERT_TRUE(prog.process().wait(120));
    const std::string log = read_file(prog.dir().file("valgrind.log"));
    EXPECT_TRUE(prog.process().result().exited);
    EXPECT_EQ(prog.process().result().status, 0) << log;
    EXPECT_NE(log.find("Memcheck"), std::string::npos) << "no valgrind report: " << log;
    EXPECT_NE(log.find("ERROR SUMMARY: 0 errors"), std::string::npos) << log;
    if (std::getenv("PIXO_SHOW_VALGRIND")) std::fprintf(stderr, "%s", log.c_str());
}

// TrueType text that is not well-formed UTF-8 (a lead byte cut short at the
// end of the text among it), drawn and measured under valgrind: SDL_ttf is
// handed only whole sequences, so nothing beyond the text is read.
TEST(Memcheck, TrueTypeTextReadsNothingBeyondItsText)
{
#ifdef PIXO_SANITIZED_BUILD
    GTEST_SKIP() << "valgrind cannot run a program built with AddressSanitizer";
#endif
    if (access("/usr/bin/valgrind", X_OK) != 0) GTEST_SKIP() << "valgrind is not installed";
    temp_dir dir;
    const run_result r =
        run({"/usr/bin/valgrind", "--error-exitcode=99", "--suppressions=" PIXO_VALGRIND_SUPP,
             "--log-file=" + dir.file("valgrind.log"), PIXO_TTF_TEXT_PROBE, PIXO_TEST_FONT},
            dir.path(), {{"SDL_VIDEODRIVER", "dummy"}}, 300);
    const std::string log = read_file(dir.file("valgrind.log"));
    ASSERT_TRUE(r.exited) << log;
    EXPECT_EQ(r.status, 0) << log;
    EXPECT_NE(log.find("ERROR SUMMARY: 0 errors"), std::string::npos) << log;
}
