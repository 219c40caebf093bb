// A burst of real clicks, faster than the program handles them, on each
// launcher.
#include "drone_fixture.h"

#include <gtest/gtest.h>

#include <random>

using namespace pixo_test;

namespace {

struct Burst : OnLauncher {};

} // namespace

INSTANTIATE_TEST_SUITE_P(On, Burst, launcher_rows(), launcher_name);

// More clicks at once than SDL's queue holds (127 events), then Escape:
// every event is handled in order, so the picture is the last click's and
// Escape still ends the program.
TEST_P(Burst, TwoHundredClicksThenEscape)
{
    depth_map m(300, 200, 10);
    for (int xx = 0; xx < 300; xx += 7)
        for (int yy = 0; yy < 200; ++yy)
            m.at(xx, yy) = -15;
    ASSERT_NO_FATAL_FAILURE(start(m));
    std::mt19937 rng(17);
    int cx = 0, cy = 0;
    auto burst = [&] {
        for (int i = 0; i < 200; ++i) {
            cx = static_cast<int>(rng() % 300);
            cy = static_cast<int>(rng() % 200);
            prog->click(cx, cy);
        }
    };
    burst();
    const image want = after_press(m, cx, cy);
    ASSERT_TRUE(prog->wait_for(want, 60, &shown))
        << "after the last click at (" << cx << ", " << cy << "): " << first_difference(shown, want);
    burst();
    prog->tap("Escape");
    ASSERT_TRUE(prog->process().wait(l.s(60))) << "still running after a burst and Escape";
    ASSERT_TRUE(prog->process().result().exited);
    EXPECT_EQ(prog->process().result().status, 0);
}
