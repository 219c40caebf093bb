// The program's start-up and event loop, end to end under a real X server,
// on each launcher.
#include "drone_fixture.h"

#include <gtest/gtest.h>

#include <fstream>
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

struct StartupE2E : OnLauncher {
    void start() { DroneE2E::start(colour_fixture()); }
};

} // namespace

INSTANTIATE_TEST_SUITE_P(On, StartupE2E, launcher_rows(), launcher_name);

TEST_P(StartupE2E, WindowHasTheMapsSizeAndShowsItColourCoded)
{
    start();
    EXPECT_EQ(prog->width(), map.w);
    EXPECT_EQ(prog->height(), map.h);
    finish();
}

TEST_P(StartupE2E, ClosingTheWindowEndsWithStatusZero)
{
    start();
    prog->close();
    expect_exit_status(0);
}

TEST_P(StartupE2E, WindowDestroyedByAnotherProgramEndsWithStatusZero)
{
    if (!l.native()) GTEST_SKIP() << "no counterpart on Windows, where no other program destroys a window";
    start();
    prog->destroy();
    expect_exit_status(0);
    EXPECT_EQ(prog->process().result().err, "");
}

TEST_P(StartupE2E, OtherInputChangesNoPixel)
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

// The example maps, shown as the rules say; Escape ends the program with 0.
class ExampleMap : public ::testing::WithParamInterface<on_launcher<std::string>>, public DroneE2E {
public:
    ExampleMap() : DroneE2E(std::get<0>(GetParam())) {}
};

TEST_P(ExampleMap, ShownAsTheRulesSayThenEscapeEndsWithZero)
{
    std::ifstream in(std::string(MAPS_DIR) + "/" + std::get<1>(GetParam()) + "/terkep.txt");
    const depth_map m = read_map_with_stream(in);
    ASSERT_FALSE(m.d.empty());
    ASSERT_NO_FATAL_FAILURE(start(m));
    EXPECT_EQ(prog->width(), m.w);
    EXPECT_EQ(prog->height(), m.h);
    finish();
}

INSTANTIATE_TEST_SUITE_P(
    Maps, ExampleMap, ::testing::ValuesIn(on_each_launcher<std::string>({"lake", "coast", "worked-example"})),
    row_name<std::string>([](const std::string& name) { return name; }));

// A program that shuts SDL and SDL_ttf down itself before returning, with a
// real window: the layer's clean-up at exit leaves alone what they freed.
struct ExitE2E : OnLauncher {};

TEST_P(ExitE2E, ProgramThatShutsTheLibrariesDownItselfEndsAsItReturned)
{
    const auto probe = l.start(x, "", l.quit_probe, {"ttf"});
    ASSERT_TRUE(probe->process().wait(l.s(20))) << "still running";
    const run_result& r = probe->process().result();
    ASSERT_TRUE(r.exited) << "signal " << r.signal;
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
}

INSTANTIATE_TEST_SUITE_P(On, ExitE2E, launcher_rows(), launcher_name);
