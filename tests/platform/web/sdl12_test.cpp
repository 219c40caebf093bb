// The browser build speaks SDL 1.2: its event types, key symbols and event
// record are SDL 1.2's, so a program's own SDL events mean there what they
// mean on the desktop.
#include "test_util.h"

#include <SDL.h>

#include <gtest/gtest.h>

using namespace pixo;

TEST(Sdl12, ConstantsAndTheEventRecordAreSdl12s)
{
    EXPECT_EQ(SDL_KEYDOWN, 2);
    EXPECT_EQ(SDL_MOUSEBUTTONDOWN, 5);
    EXPECT_EQ(SDL_QUIT, 12);
    EXPECT_EQ(SDL_USEREVENT, 24);
    EXPECT_EQ(SDLK_UP, 273);
    EXPECT_EQ(SDLK_F1, 282);
    // SDL 1.2's union of event records on a 32-bit target: the keyboard
    // record, 20 bytes, is the largest.
    EXPECT_EQ(sizeof(SDL_Event), 20u);
    EXPECT_EQ(sizeof(SDL_Event), sizeof(SDL_KeyboardEvent));
}

TEST(Sdl12, EventsAProgramPushesArriveAsOnTheDesktop)
{
    SDL_Event e{};
    e.type = SDL_USEREVENT;
    e.user.code = 1234;
    ASSERT_EQ(SDL_PushEvent(&e), 0);
    e = SDL_Event{};
    e.key.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = SDLK_UP;
    ASSERT_EQ(SDL_PushEvent(&e), 0);

    event ev{};
    gin >> ev;
    EXPECT_EQ(ev.type, evt_timer);
    EXPECT_EQ(ev.time, 1234);
    gin >> ev;
    EXPECT_EQ(ev.type, evt_key);
    EXPECT_EQ(ev.keycode, key_up);
}
