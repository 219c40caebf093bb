// The Windows programs end to end under wine on a private Xvfb, with the X
// harness of the desktop's end-to-end tests (wine's windows are X windows):
// real clicks and keys, the window's pixels compared with the pictures
// computed from the rules and with the Linux build's program, side by side.
// Wine takes a key only once its window is active, which a real click makes
// it; its programs' output ends lines with CR LF.
#include "maps.h"
#include "x_harness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace pixo_test;

namespace {

depth_map example(const std::string& name)
{
    std::ifstream in(std::string(EXAMPLE_MAPS) + "/" + name + "/terkep.txt");
    return read_map_with_stream(in);
}

// The Windows program on m, its window showing the clean map.
struct WineE2E : ::testing::Test {
    xserver x;
    std::unique_ptr<app> prog;
    image shown;

    void start(const depth_map& m, const std::string& exe = DRONE_REACH_EXE)
    {
        prog = std::make_unique<app>(x, m.text(), WINE_RUN, std::vector<std::string>{exe});
        ASSERT_NE(prog->wait_window(60), 0u) << "no window; stderr: " << prog->process().err();
        ASSERT_TRUE(prog->wait_for(render(m), 20, &shown)) << first_difference(shown, render(m));
    }
    void expect_exit_status(int status)
    {
        ASSERT_TRUE(prog->process().wait(30)) << "still running";
        ASSERT_TRUE(prog->process().result().exited) << "signal " << prog->process().result().signal;
        EXPECT_EQ(prog->process().result().status, status) << prog->process().result().err;
    }
};

} // namespace

class ExampleMap : public WineE2E, public ::testing::WithParamInterface<const char*> {};

TEST_P(ExampleMap, ShownAsTheRulesSayThenEscapeEndsWithZero)
{
    const depth_map m = example(GetParam());
    ASSERT_FALSE(m.d.empty());
    ASSERT_NO_FATAL_FAILURE(start(m));
    EXPECT_EQ(prog->width(), m.w);
    EXPECT_EQ(prog->height(), m.h);
    prog->click(0, 0); // makes the window wine's active one
    prog->tap("Escape");
    expect_exit_status(0);
}

INSTANTIATE_TEST_SUITE_P(Maps, ExampleMap, ::testing::Values("lake", "coast", "worked-example"),
                         [](const auto& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

// The lake map, a launch at (345, 260) and a refusal at (200, 200): the
// pictures of the rules, and those of the Linux build's program given the
// same clicks beside it, to the pixel.
TEST_F(WineE2E, LaunchAndRefusalMatchTheRulesAndTheLinuxProgram)
{
    const depth_map m = example("lake");
    ASSERT_NO_FATAL_FAILURE(start(m));
    xserver linux_x; // a screen of its own: windows that overlap hide each other's pixels
    app linux_prog(linux_x, m.text());
    ASSERT_NE(linux_prog.wait_window(), 0u) << linux_prog.process().err();
    image linux_shown;
    ASSERT_TRUE(linux_prog.wait_for(render(m), 20, &linux_shown));
    EXPECT_TRUE(shown == linux_shown) << first_difference(shown, linux_shown);

    struct press {
        int x, y;
        long black; // cells painted black (a refusal paints none)
    };
    for (const press& p : {press{345, 260, 3420}, press{200, 200, 0}}) {
        const image want = after_press(m, p.x, p.y);
        prog->click(p.x, p.y);
        ASSERT_TRUE(prog->wait_for(want, 20, &shown))
            << "after a press at (" << p.x << ", " << p.y << "): " << first_difference(shown, want);
        linux_prog.click(p.x, p.y);
        ASSERT_TRUE(linux_prog.wait_for(want, 20, &linux_shown)) << first_difference(linux_shown, want);
        EXPECT_TRUE(shown == linux_shown) << first_difference(shown, linux_shown);
        if (p.black > 0) {
            EXPECT_EQ(static_cast<long>(reach(m, p.x, p.y).size()), p.black);
        }
    }
    EXPECT_TRUE(after_refusal(m) == shown);
    linux_prog.tap("Escape");
    prog->tap("Escape");
    expect_exit_status(0);
}

TEST_F(WineE2E, ClosingTheWindowEndsWithZero)
{
    depth_map m(64, 48, 10);
    ASSERT_NO_FATAL_FAILURE(start(m));
    prog->close();
    expect_exit_status(0);
}

TEST_F(WineE2E, MissingMapPrintsItsMessageAndEndsWithOne)
{
    app missing(x, "", WINE_RUN, {DRONE_REACH_EXE}, false);
    ASSERT_TRUE(missing.process().wait(60)) << "still running";
    const run_result& r = missing.process().result();
    ASSERT_TRUE(r.exited) << "signal " << r.signal;
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "The file cannot be read\r\n");
    EXPECT_EQ(r.err, "");
}

// Typed characters beyond ASCII, on keys of a national layout: key codes are
// Windows-1250 bytes where the code page has the character.
TEST_F(WineE2E, CentralEuropeanLettersAndTheEuroSignArriveAsTyped)
{
    for (const char* k : {"odoubleacute", "adiaeresis", "EuroSign"})
        ASSERT_NE(x.map_key(k), 0) << k;
    app probe(x, "", WINE_RUN, {KEY_PROBE_EXE});
    ASSERT_NE(probe.wait_window(60), 0u) << probe.process().err();
    // A click, then 'a' until the window takes keys.
    ASSERT_TRUE(probe.wait_for(
        [&](const image&) {
            if (probe.process().out().empty()) {
                probe.click(5, 5);
                probe.tap("a");
            }
            return !probe.process().out().empty();
        },
        30));
    for (const char* k : {"odoubleacute", "adiaeresis", "EuroSign", "Escape"})
        probe.tap(k);
    ASSERT_TRUE(probe.process().wait(30)) << "Escape did not arrive";
    std::string out = probe.process().result().out;
    ASSERT_EQ(out.substr(0, 4), "97\r\n");
    while (out.compare(0, 4, "97\r\n") == 0)
        out.erase(0, 4);
    EXPECT_EQ(out, "245\r\n228\r\n128\r\n27\r\n");
}

// The timer's tick, posted on SDL's timer thread while the main thread
// sleeps in its wait, wakes it at once.
TEST_F(WineE2E, TimerTickWakesTheSleepingWait)
{
    app probe(x, "", WINE_RUN, {TICK_PROBE_EXE});
    ASSERT_NE(probe.wait_window(60), 0u) << probe.process().err();
    ASSERT_TRUE(probe.process().wait(30)) << "the tick never arrived";
    EXPECT_TRUE(probe.process().result().exited);
    EXPECT_EQ(probe.process().result().status, 0);
}

// More clicks at once than SDL's queue holds (127 events), then Escape:
// every one is handled in order, so the picture is the last click's, and
// Escape still ends the program.
TEST_F(WineE2E, TwoHundredClicksThenEscape)
{
    depth_map m(300, 200, 10);
    for (int xx = 0; xx < 300; xx += 7)
        for (int yy = 0; yy < 200; ++yy)
            m.at(xx, yy) = -15;
    ASSERT_NO_FATAL_FAILURE(start(m));
    int cx = 0, cy = 0;
    for (int i = 0; i < 200; ++i) {
        cx = (i * 37) % 300;
        cy = (i * 53) % 200;
        prog->click(cx, cy);
    }
    const image want = after_press(m, cx, cy);
    ASSERT_TRUE(prog->wait_for(want, 60, &shown))
        << "after the last click at (" << cx << ", " << cy << "): " << first_difference(shown, want);
    prog->tap("Escape");
    expect_exit_status(0);
}

// Names with letters beyond the system's code page (wine's is Windows-1252,
// which lacks ő; no single-byte one has 日本), on the command line: the
// program opens the file named, never a best-fit lookalike beside it (ő.txt
// read as o.txt), and says it cannot read one that is not there.
TEST_F(WineE2E, NamesWithAnyLettersOpenTheFileNamedAndNoOther)
{
    const depth_map named(40, 30, -20), lookalike(50, 20, 5);
    const std::vector<std::string> names{"ő.txt", "日本.txt", "ő日本/terkep.txt",
                                         "Dokumentumok/Ádám ő/terkep.txt"};
    const auto prepare = [&](temp_dir& d) {
        for (const std::string& name : names) {
            std::filesystem::create_directories(std::filesystem::path(d.file(name)).parent_path());
            d.write(name, named.text());
        }
        // What the best-fit conversion of the names above and below reads.
        std::filesystem::create_directories(d.file("o"));
        std::filesystem::create_directories(d.file("Dokumentumok/Ádám o"));
        for (const char* name : {"o.txt", "o2.txt", "o/terkep.txt", "Dokumentumok/Ádám o/terkep.txt"})
            d.write(name, lookalike.text());
    };
    for (const std::string& arg : names) {
        SCOPED_TRACE(arg);
        app p(x, prepare, WINE_RUN, {DRONE_REACH_EXE, arg});
        ASSERT_NE(p.wait_window(60), 0u)
            << "no window; out: " << p.process().out() << " err: " << p.process().err();
        EXPECT_EQ(p.width(), named.w);
        EXPECT_EQ(p.height(), named.h);
        image got;
        EXPECT_TRUE(p.wait_for(render(named), 20, &got)) << first_difference(got, render(named));
        EXPECT_EQ(p.title(), "drone-reach - " + arg);
        p.click(0, 0);
        p.tap("Escape");
        ASSERT_TRUE(p.process().wait(30)) << "still running";
        EXPECT_EQ(p.process().result().status, 0);
    }
    for (const std::string arg : {"ő2.txt", "ő/terkep.txt"}) {
        SCOPED_TRACE(arg);
        app p(x, prepare, WINE_RUN, {DRONE_REACH_EXE, arg});
        ASSERT_TRUE(p.process().wait(60)) << "still running: it opened another file";
        EXPECT_EQ(p.process().result().status, 1);
        EXPECT_EQ(p.process().result().out, "The file cannot be read\r\n");
    }
}

// drone-mapgen -o with such a name writes that file, and only that: the
// best-fit lookalike beside it (o.txt for ő.txt) stays as it was.
TEST(WineMapgen, WritesTheFileNamedAndNoOther)
{
    for (const std::string name : {"ő.txt", "日本.txt", "Ádám ő日本.txt"}) {
        SCOPED_TRACE(name);
        temp_dir d;
        d.write("o.txt", "precious\n");
        const run_result r =
            run({WINE_RUN, DRONE_MAPGEN_EXE, "--width", "5", "--height", "4", "-o", name}, d.path(), {}, 60);
        ASSERT_TRUE(r.exited && !r.timed_out) << "signal " << r.signal;
        EXPECT_EQ(r.status, 0) << r.err;
        std::ifstream written(d.file(name));
        int w = 0, h = 0;
        EXPECT_TRUE(written >> w >> h) << name << " not written";
        EXPECT_EQ(w, 5);
        EXPECT_EQ(h, 4);
        std::ifstream lookalike(d.file("o.txt"));
        std::string line;
        EXPECT_TRUE(std::getline(lookalike, line) && line == "precious") << "o.txt now begins: " << line;
        std::size_t files = 0;
        for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(d.path()))
            ++files;
        EXPECT_EQ(files, 2u) << "o.txt and the map, nothing else";
    }
}
