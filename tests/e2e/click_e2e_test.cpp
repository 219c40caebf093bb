// A left-button press, end to end: the real program under Xvfb on each
// launcher, real clicks, the window's pixels compared with pictures computed
// in the test from the rules (a plain breadth-first search, not the
// program's code).
#include "drone_fixture.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <fstream>
#include <random>
#include <string>
#include <thread>

using namespace pixo_test;

namespace {

struct ClickE2E : OnLauncher {
    // Clicks (cx, cy) and waits for the picture want.
    void click_expect(int cx, int cy, const image& want)
    {
        prog->click(cx, cy);
        ASSERT_TRUE(prog->wait_for(want, 20, &shown))
            << "after a click at (" << cx << ", " << cy << "): " << first_difference(shown, want);
    }
    long black_cells() const
    {
        long n = 0;
        for (const std::uint32_t p : shown.px)
            n += p == 0;
        return n;
    }
};

} // namespace

INSTANTIATE_TEST_SUITE_P(On, ClickE2E, launcher_rows(), launcher_name);

TEST_P(ClickE2E, LaunchPaintsTheShallowDiscAroundTheLaunchCell)
{
    depth_map m(400, 400, 10);
    m.at(200, 200) = -10;
    start(m);
    ASSERT_NO_FATAL_FAILURE(click_expect(200, 200, after_launch(m, 200, 200)));
    EXPECT_EQ(black_cells(), 7824);
    EXPECT_EQ(shown.at(200, 200), 0xff0000u);
    EXPECT_EQ(shown.at(249, 200), 0u);
    EXPECT_EQ(shown.at(235, 235), 0u);
    EXPECT_NE(shown.at(250, 200), 0u);
    EXPECT_NE(shown.at(230, 240), 0u);
    finish();
}

TEST_P(ClickE2E, DiscIsClippedAtTheEdges)
{
    if (!l.native())
        GTEST_SKIP()
            << "under wine a press at column or row 0 lands where the pointer was before: wine gives "
               "the program a motion directly followed by a button event only as that event's "
               "position, and SDL 1.2 takes a coordinate of 0 there for the pointer's last one";
    depth_map m(400, 400, 10);
    m.at(0, 0) = -10;
    m.at(10, 200) = -10;
    start(m);
    ASSERT_NO_FATAL_FAILURE(click_expect(0, 0, after_launch(m, 0, 0)));
    EXPECT_EQ(black_cells(), 2005);
    ASSERT_NO_FATAL_FAILURE(click_expect(10, 200, after_launch(m, 10, 200)));
    int column0 = 0;
    for (int y = 0; y < 400; ++y)
        column0 += shown.at(0, y) == 0;
    EXPECT_EQ(column0, 97);
    finish();
}

TEST_P(ClickE2E, WallsChannelsCornersAndTheDiscEdgeShapeTheReach)
{
    depth_map m(200, 160, 30); // land everywhere...
    // ...but a shallow square around (60, 60) with a ring of depth 21 in it,
    for (int x = 20; x < 110; ++x)
        for (int y = 20; y < 110; ++y)
            m.at(x, y) = 5;
    for (int i = 45; i <= 75; ++i)
        m.at(i, 45) = m.at(i, 75) = m.at(45, i) = m.at(75, i) = 21;
    m.at(60, 60) = -10; // launch inside the ring
    // a deep channel from the inside of the ring to a shallow island of
    // depth 0 and 1 cells beyond it,
    for (int x = 60; x < 70; ++x)
        m.at(x, 65) = -3;
    m.at(66, 66) = 0;
    // a shallow cell whose edge neighbours are all land, touching the
    // reachable (49, 49) only at a corner,
    m.at(48, 48) = 7;
    m.at(47, 48) = m.at(48, 47) = m.at(49, 48) = m.at(48, 49) = 30;
    m.at(120, 60) = -10; // a second launch site outside the ring
    // and a shallow pocket just inside the disc of (120, 60) that is only
    // reachable by a path leaving the disc.
    for (int y = 100; y < 115; ++y)
        m.at(120, y) = 30;
    for (int x = 121; x <= 130; ++x)
        m.at(x, 60) = 8; // path east from the launch,
    for (int y = 60; y < 120; ++y)
        m.at(130, y) = 8; // south along x = 130
    for (int x = 121; x < 130; ++x)
        m.at(x, 115) = 8; // hooks back at y = 115
    m.at(121, 108) = 8;   // pocket, 48.01 away
    m.at(121, 109) = 8;   // 49.01 away
    for (int y = 108; y < 115; ++y)
        m.at(122, y) = 30;
    m.at(121, 110) = 8;
    m.at(121, 111) = m.at(121, 112) = m.at(121, 113) = m.at(121, 114) = 8; // outside the disc
    start(m);

    ASSERT_NO_FATAL_FAILURE(click_expect(60, 60, after_launch(m, 60, 60)));
    EXPECT_EQ(shown.at(61, 61), 0u);            // inside the ring: painted
    EXPECT_NE(shown.at(40, 40), 0u);            // outside the ring: not
    EXPECT_EQ(shown.at(66, 66), map_colour(0)); // depth 0 crossed, kept
    EXPECT_EQ(shown.at(48, 48), map_colour(7)); // corner only: not connected

    ASSERT_NO_FATAL_FAILURE(click_expect(120, 60, after_launch(m, 120, 60)));
    EXPECT_EQ(shown.at(130, 61), 0u);
    EXPECT_EQ(shown.at(121, 108), map_colour(8)); // in the disc, but only via cells outside it
    finish();
}

TEST_P(ClickE2E, RefusalShowsTheMessageAndEveryPressRestoresTheMap)
{
    depth_map m(400, 400, 3);
    m.at(100, 100) = -9;
    m.at(150, 150) = -10;
    m.at(399, 50) = -10;
    m.at(50, 399) = -10;
    m.at(399, 399) = -11;
    start(m);
    const image refused = after_refusal(m);
    ASSERT_NO_FATAL_FAILURE(click_expect(100, 100, refused));
    const image clean = render(m);
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 400; ++x)
            if (shown.at(x, y) != clean.at(x, y)) {
                ASSERT_EQ(shown.at(x, y), 0xffffffu);
                ASSERT_TRUE(x >= 80 && x <= 327 && y >= 367 && y <= 383) << x << ", " << y;
            }

    ASSERT_NO_FATAL_FAILURE(click_expect(150, 150, after_launch(m, 150, 150))); // message gone
    ASSERT_NO_FATAL_FAILURE(click_expect(100, 100, refused));                   // reach gone
    ASSERT_NO_FATAL_FAILURE(click_expect(150, 150, after_launch(m, 150, 150)));
    ASSERT_NO_FATAL_FAILURE(click_expect(150, 150, after_launch(m, 150, 150))); // same again
    // The picture before and after that press is the same, so the wait above
    // may end before the press was handled: let it pass, then nothing may
    // change any more.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(prog->wait_for(after_launch(m, 150, 150), 20, &shown));
    EXPECT_TRUE(prog->stays(after_launch(m, 150, 150), 0.3, &shown));

    // Clipped markers at the last column and row.
    ASSERT_NO_FATAL_FAILURE(click_expect(399, 50, after_launch(m, 399, 50)));
    EXPECT_EQ(shown.at(399, 50), 0xff0000u);
    ASSERT_NO_FATAL_FAILURE(click_expect(50, 399, after_launch(m, 50, 399)));
    ASSERT_NO_FATAL_FAILURE(click_expect(399, 399, after_launch(m, 399, 399)));
    EXPECT_EQ(shown.at(399, 399), 0xff0000u);
    finish();
}

// The window presents only what changed, but a window that was covered is
// repainted whole: SDL redraws exposed parts from its own copy of the
// picture.
TEST_P(ClickE2E, CoveredWindowIsRepaintedWhole)
{
    depth_map m(200, 150, 9);
    m.at(60, 70) = -30;
    start(m);
    ASSERT_NO_FATAL_FAILURE(click_expect(60, 70, after_launch(m, 60, 70)));
    ASSERT_TRUE(prog->cover_and_uncover());
    const image want = after_launch(m, 60, 70);
    EXPECT_TRUE(prog->wait_for(want, 20, &shown)) << first_difference(shown, want);
    finish();
}

TEST_P(ClickE2E, DragCountsAsOnePressWhereTheButtonWentDown)
{
    depth_map m(120, 100, 4);
    m.at(30, 30) = -15;
    m.at(90, 70) = -15;
    start(m);
    prog->move(30, 30);
    prog->button(1, true);
    prog->move(60, 50);
    prog->move(90, 70);
    prog->button(1, false);
    const image want = after_launch(m, 30, 30);
    ASSERT_TRUE(prog->wait_for(want, 20, &shown)) << first_difference(shown, want);
    EXPECT_TRUE(prog->stays(want, 0.3, &shown)) << first_difference(shown, want);
    finish();
}

TEST_P(ClickE2E, MapsTooSmallForTheMessageShowTheCleanMap)
{
    for (const auto& [w, h] : {std::pair{80, 60}, std::pair{200, 32}}) {
        depth_map m(w, h, 2);
        m.at(20, 20) = -10;
        start(m);
        // A launch first, so that the refused press visibly restores the map.
        ASSERT_NO_FATAL_FAILURE(click_expect(20, 20, after_launch(m, 20, 20)));
        ASSERT_NO_FATAL_FAILURE(click_expect(10, 10, render(m))) << w << "x" << h;
        EXPECT_EQ(after_refusal(m), render(m));
        finish();
    }
}

TEST_P(ClickE2E, RandomMapsMatchTheReference)
{
    std::mt19937 rng(1234);
    const int depths[] = {-30, -11, -10, -9, -1, 0, 1, 5, 19, 20, 21, 22, 40};
    for (int round = 0; round < 4; ++round) {
        const int w = 20 + static_cast<int>(rng() % 260), h = 35 + static_cast<int>(rng() % 200);
        depth_map m(w, h, 10);
        // Blobs of random depth over a random background.
        for (int x = 0; x < w; ++x)
            for (int y = 0; y < h; ++y)
                m.at(x, y) = depths[rng() % std::size(depths)];
        for (int blob = 0; blob < 60; ++blob) {
            const int cx = static_cast<int>(rng() % w), cy = static_cast<int>(rng() % h), r = 2 + rng() % 12;
            const int d = depths[rng() % std::size(depths)];
            for (int x = std::max(0, cx - r); x < std::min(w, cx + r); ++x)
                for (int y = std::max(0, cy - r); y < std::min(h, cy + r); ++y)
                    m.at(x, y) = d;
        }
        start(m);
        image previous = render(m);
        for (int c = 0; c < 6; ++c) {
            const int cx = static_cast<int>(rng() % w), cy = static_cast<int>(rng() % h);
            const image want = after_press(m, cx, cy);
            if (want == previous) continue; // nothing would show that the press was handled
            ASSERT_NO_FATAL_FAILURE(click_expect(cx, cy, want)) << "map " << w << "x" << h;
            previous = want;
        }
        finish();
    }
}

// The lake map, a launch at (345, 260) and a refusal at (200, 200): the
// pictures of the rules; off the native launcher those of this build's
// program too, given the same clicks beside it, to the pixel.
TEST_P(ClickE2E, LakeLaunchAndRefusalMatchTheRulesAndTheNativeProgram)
{
    std::ifstream in(std::string(MAPS_DIR) + "/lake/terkep.txt");
    const depth_map m = read_map_with_stream(in);
    ASSERT_FALSE(m.d.empty());
    ASSERT_NO_FATAL_FAILURE(start(m));
    const launcher& native = native_launcher();
    xserver native_x; // a screen of its own: windows that overlap hide each other's pixels
    std::unique_ptr<app> twin;
    image twin_shown;
    if (!l.native()) {
        twin = native.start(native_x, m.text(), native.drone_reach);
        ASSERT_NE(twin->wait_window(), 0u) << twin->process().err();
        ASSERT_TRUE(twin->wait_for(render(m), 20, &twin_shown));
        EXPECT_TRUE(shown == twin_shown) << first_difference(shown, twin_shown);
    }
    struct press {
        int x, y;
        long black; // cells painted black (a refusal paints none)
    };
    for (const press& p : {press{345, 260, 3420}, press{200, 200, 0}}) {
        const image want = after_press(m, p.x, p.y);
        ASSERT_NO_FATAL_FAILURE(click_expect(p.x, p.y, want));
        if (p.black > 0) {
            EXPECT_EQ(static_cast<long>(reach(m, p.x, p.y).size()), p.black);
        }
        if (twin) {
            twin->click(p.x, p.y);
            ASSERT_TRUE(twin->wait_for(want, 20, &twin_shown)) << first_difference(twin_shown, want);
            EXPECT_TRUE(shown == twin_shown) << first_difference(shown, twin_shown);
        }
    }
    EXPECT_TRUE(after_refusal(m) == shown);
    if (twin) twin->tap("Escape");
    finish();
}

// A click that comes with the window's focus, as when a user clicks a window
// to bring it forward, is a press like any other (classic SDL's way; SDL2
// drops a click it handles within 10 ms of the window's focus unless told
// otherwise). The focus, the motion and the click go to the server in one
// batch, so that they arrive together.
TEST_P(ClickE2E, AClickThatBringsTheFocusIsAPress)
{
    if (!l.native())
        GTEST_SKIP() << "a case of SDL2 under the compatibility library; under wine the focus is wine's";
    depth_map m(400, 400, 10);
    m.at(200, 200) = -10;
    start(m);
    Display* d = x.dpy();
    for (int round = 0; round < 4; ++round) {
        XSetInputFocus(d, None, RevertToNone, CurrentTime);
        XSync(d, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const bool launch = round % 2 == 0;
        const int cx = launch ? 200 : 10, cy = launch ? 200 : 10;
        int rx = 0, ry = 0;
        Window child_win;
        XTranslateCoordinates(d, prog->window(), DefaultRootWindow(d), cx, cy, &rx, &ry, &child_win);
        XSetInputFocus(d, prog->window(), RevertToNone, CurrentTime);
        XTestFakeMotionEvent(d, DefaultScreen(d), rx, ry, CurrentTime);
        XTestFakeButtonEvent(d, 1, True, CurrentTime);
        XTestFakeButtonEvent(d, 1, False, CurrentTime);
        XSync(d, False);
        const image want = launch ? after_launch(m, cx, cy) : after_refusal(m);
        ASSERT_TRUE(prog->wait_for(want, 20, &shown))
            << "round " << round << ": " << first_difference(shown, want);
    }
    finish();
}
