// The program's event loop in process, under SDL's dummy video driver, with
// events pushed into SDL's queue. This reaches cases that real X input cannot
// produce on its own: a key or button release with no press before it.
#include "drone_reach_app.h"

#include "maps.h"
#include "process.h"
#include "test_util.h"

#include <random>

using namespace pixo_test;

namespace {

void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 0); }

SDL_Event key(bool down, SDLKey sym)
{
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = sym;
    return e;
}

SDL_Event button(bool down, int number, int x, int y)
{
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.button = static_cast<Uint8>(number);
    e.button.x = static_cast<Uint16>(x);
    e.button.y = static_cast<Uint16>(y);
    return e;
}

// Runs the program on map text in a fresh directory with the given events
// queued, and returns its exit status; the window canvas stays for
// inspection.
struct AppLoop : ::testing::Test {
    temp_dir dir;
    int run(const std::string& map_text)
    {
        dir.write("terkep.txt", map_text);
        const working_dir cd(dir.path());
        char name[] = "drone-reach";
        char* argv[] = {name, nullptr};
        return drone_reach_main(1, argv);
    }
};

// 6 by 5 cells of depth 5 with -10 at (2, 2).
const char* const small_map = "6 5  5 5 5 5 5  5 5 5 5 5  5 5 -10 5 5  5 5 5 5 5  5 5 5 5 5  5 5 5 5 5";

} // namespace

TEST_F(AppLoop, EscapeReleaseAloneDoesNotEndTheLoop)
{
    push(key(false, SDLK_ESCAPE));
    push(button(true, 1, 2, 2));
    push(key(true, SDLK_ESCAPE));
    EXPECT_EQ(run(small_map), 0);
    EXPECT_EQ(pixel(gout, 2, 2), rgb(255, 0, 0)) << "the press after the release was not handled";
}

TEST_F(AppLoop, EscapePressEndsTheLoopBeforeLaterEvents)
{
    push(key(true, SDLK_ESCAPE));
    push(button(true, 1, 2, 2));
    EXPECT_EQ(run(small_map), 0);
    EXPECT_EQ(pixel(gout, 2, 2), rgb(0, 115, 255)) << "an event after Escape was handled";
}

TEST_F(AppLoop, ReleasesAndOtherButtonsLeaveTheMap)
{
    push(button(false, 1, 2, 2));
    push(button(true, 3, 2, 2));
    push(button(true, 2, 2, 2));
    push(button(true, 4, 2, 2));
    push(key(true, SDLK_a));
    push(key(true, SDLK_ESCAPE));
    EXPECT_EQ(run(small_map), 0);
    EXPECT_EQ(pixel(gout, 2, 2), rgb(0, 115, 255));
    EXPECT_EQ(pixel(gout, 2, 1), rgb(0, 130, 0));
}

TEST_F(AppLoop, PressOutsideTheGridIsIgnored)
{
    push(button(true, 1, 2, 2));
    push(button(true, 1, 6, 0));
    push(button(true, 1, 0, 5));
    push(button(true, 1, 65535, 65535));
    push(key(true, SDLK_ESCAPE));
    EXPECT_EQ(run(small_map), 0);
    // The launch before the presses outside still stands.
    EXPECT_EQ(pixel(gout, 2, 2), rgb(255, 0, 0));
    EXPECT_EQ(pixel(gout, 0, 0), rgb(0, 0, 0));
}

TEST_F(AppLoop, QuitEndsWithStatusZero)
{
    SDL_Event q{};
    q.type = SDL_QUIT;
    push(q);
    push(button(true, 1, 2, 2));
    EXPECT_EQ(run(small_map), 0);
    EXPECT_EQ(pixel(gout, 2, 2), rgb(0, 115, 255));
}

// The reach on random maps against the plain breadth-first search written
// from the rules for the end-to-end tests (oracle/maps.cpp): the cells painted black on the window are
// exactly the cells of depth 1 to 20 connected to the launch cell through edge-adjacent cells of depth 20 or
// less inside the disc of squared radius below 2500.
TEST_F(AppLoop, ReachMatchesABreadthFirstSearchOnRandomMaps)
{
    std::mt19937 rng(99);
    const int depths[] = {-12, -10, -9, 0, 1, 7, 20, 21, 30};
    for (int round = 0; round < 120; ++round) {
        const int w = 1 + static_cast<int>(rng() % 130), h = 1 + static_cast<int>(rng() % 130);
        depth_map d(w, h, 0);
        const int bias = static_cast<int>(rng() % 5); // from open water to mostly land
        for (auto& column : d.d)
            for (int& cell : column)
                cell = depths[std::min<int>(std::size(depths) - 1, rng() % 7 + bias)];
        dir.write("terkep.txt", d.text());
        const working_dir cd(dir.path());
        Map m;
        ASSERT_TRUE(gout.open(static_cast<unsigned>(w), static_cast<unsigned>(h), false));
        for (int launch = 0; launch < 5; ++launch) {
            const int x0 = static_cast<int>(rng() % w), y0 = static_cast<int>(rng() % h);
            gout << move_to(0, 0) << color(1, 1, 1) << box(w, h);
            m.inreach(x0, y0);
            std::set<point> want;
            for (const auto& [x, y] : reach(d, x0, y0))
                want.insert({x, y});
            std::set<point> got;
            for (int x = 0; x < w; ++x)
                for (int y = 0; y < h; ++y)
                    if (gout.get_pixel(x, y) == 0) got.insert({x, y});
            ASSERT_EQ(got, want) << w << "x" << h << " launch (" << x0 << ", " << y0 << ")";
        }
    }
}
