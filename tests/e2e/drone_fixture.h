// The fixture of the program's end-to-end tests: a private X server, the
// program started through a launcher on a map with its window showing the
// clean map, and its end checked.
#ifndef PIXO_DRONE_FIXTURE_H
#define PIXO_DRONE_FIXTURE_H

#include "launcher.h"
#include "maps.h"
#include "x_harness.h"

#include <gtest/gtest.h>

#include <memory>

namespace pixo_test {

struct DroneE2E : ::testing::Test {
    const launcher l;
    xserver x;
    std::unique_ptr<app> prog;
    depth_map map{1, 1, 0};
    image shown; // the last picture read back

    explicit DroneE2E(launcher how) : l(std::move(how)) {}

    // Starts the program on m and waits for the clean map.
    void start(const depth_map& m)
    {
        map = m;
        prog = l.start(x, map.text(), l.drone_reach);
        ASSERT_NE(prog->wait_window(l.s(20)), 0u) << "no window; stderr: " << prog->process().err();
        ASSERT_TRUE(prog->wait_for(render(map), 20, &shown)) << first_difference(shown, render(map));
    }
    // Waits for the program to end and checks how it ended.
    void expect_exit_status(int status)
    {
        ASSERT_TRUE(prog->process().wait(l.s(20))) << "still running";
        ASSERT_TRUE(prog->process().result().exited) << "signal " << prog->process().result().signal;
        EXPECT_EQ(prog->process().result().status, status) << prog->process().result().err;
    }
    // Escape, then the end with status 0.
    void finish()
    {
        prog->tap("Escape");
        expect_exit_status(0);
    }
};

// The fixture for a table of launchers alone. (The parameter's base first:
// DroneE2E is made from it.)
struct OnLauncher : ::testing::WithParamInterface<launcher>, DroneE2E {
    OnLauncher() : DroneE2E(GetParam()) {}
};

} // namespace pixo_test

#endif
