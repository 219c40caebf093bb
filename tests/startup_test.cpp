// The layer's start-up, seen from outside the process: a library that cannot
// start ends the process with status 1 and prints nothing.
#include "process.h"

#include <gtest/gtest.h>

using namespace pixo_test;

TEST(Startup, VideoDriverWithoutDisplayEndsTheProcessWithStatusOneAndNoOutput)
{
    const run_result r = run({PIXO_INIT_PROBE}, "", {{"SDL_VIDEODRIVER", "x11"}, {"DISPLAY", ":253"}}, 20);
    ASSERT_TRUE(r.exited) << "signal " << r.signal;
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
}

TEST(Startup, WorkingDriverReachesMain)
{
    const run_result r = run({PIXO_INIT_PROBE}, "", {{"SDL_VIDEODRIVER", "dummy"}}, 20);
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "reached main\n");
}
