// The program's event loop in process, under SDL's dummy video driver, with
// events pushed into SDL's queue. This reaches cases that real X input cannot
// produce on its own: a key or button release with no press before it.
//
// The application is one source file with its own main; it is compiled into
// this test with the entry function renamed, otherwise unchanged.
#define main drone_reach_main
#include "../main.cpp"
#undef main

#include "process.h"
#include "test_util.h"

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
        if (chdir(dir.path().c_str()) != 0) return -1;
        return drone_reach_main();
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
