// The program's start-up and event loop, end to end under a real X server.
#include "drone_fixture.h"

#include <gtest/gtest.h>

#include <random>

using namespace pixo_test;

namespace {

// Every depth of the colour table, then random depths, near the thresholds
// and far beyond them.
depth_map colour_fixture()
{
    depth_map m(64, 48, 0);
    const int table[] = {-200, -126, -125, -10, -9,  -1,         0,
                         20,   21,   130,  131, 200, 2147483647, -2147483647 - 1};
    std::mt19937 rng(7);
    int i = 0;
    for (int x = 0; x < m.w; ++x)
        for (int y = 0; y < m.h; ++y, ++i)
            m.at(x, y) = i < int(std::size(table)) ? table[i] : static_cast<int>(rng() % 700) - 350;
    return m;
}

struct StartupE2E : DroneE2E {
    void start() { DroneE2E::start(colour_fixture()); }
};

} // namespace

TEST_F(StartupE2E, WindowHasTheMapsSizeAndShowsItColourCoded)
{
    start();
    EXPECT_EQ(prog->width(), map.w);
    EXPECT_EQ(prog->height(), map.h);
    finish();
}

TEST_F(StartupE2E, ClosingTheWindowEndsWithStatusZero)
{
    start();
    prog->close();
    expect_exit_status(0);
}

TEST_F(StartupE2E, WindowDestroyedByAnotherProgramEndsWithStatusZero)
{
    start();
    prog->destroy();
    expect_exit_status(0);
    EXPECT_EQ(prog->process().result().err, "");
}

TEST_F(StartupE2E, OtherInputChangesNoPixel)
{
    start();
    prog->move(5, 5);
    prog->move(60, 40);
    for (const char* k : {"a", "Shift_L", "F1", "Up", "space", "Return"})
        prog->tap(k);
    prog->key("Escape", false); // a release with no press before it
    for (int b : {2, 3, 4, 5})
        prog->click(30, 20, b);
    image last;
    EXPECT_TRUE(prog->stays(render(map), 0.5, &last)) << first_difference(last, render(map));
    ASSERT_TRUE(prog->process().running());
    finish();
}

// A program that shuts SDL and SDL_ttf down itself before returning, with a
// real window: the layer's clean-up at exit leaves alone what they freed.
TEST(ExitE2E, ProgramThatShutsTheLibrariesDownItselfEndsAsItReturned)
{
    xserver x;
    app probe(x, "", PIXO_QUIT_PROBE, {"ttf"});
    ASSERT_TRUE(probe.process().wait(20)) << "still running";
    const run_result& r = probe.process().result();
    ASSERT_TRUE(r.exited) << "signal " << r.signal;
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
}
