// The input source: SDL events pushed into the queue come out of gin >> ev
// as the layer's records.
#include "test_util.h"

#include <SDL.h>

#include <chrono>
#include <climits>
#include <cstddef>
#include <cstring>
#include <thread>
#include <type_traits>

using namespace pixo;

// The record keeps the layout of six 32-bit ints with type typed as evtype_t
// (tests/compile_fail/event_type_vs_key.cpp: comparing it with a key code
// draws a warning).
static_assert(sizeof(evtype_t) == 4 && sizeof(event) == 24 && offsetof(event, type) == 20 &&
              std::is_standard_layout_v<event> && std::is_trivially_copyable_v<event>);

namespace {

// An event's six fields in a form that can be compared as a whole, so a stray value in a field
// that a test is not about still fails it.
struct record {
    int keycode, pos_x, pos_y, button, time, type;
    bool operator==(const record& o) const
    {
        return keycode == o.keycode && pos_x == o.pos_x && pos_y == o.pos_y && button == o.button &&
               time == o.time && type == o.type;
    }
};
// GoogleTest finds this by argument-dependent lookup and prints both records when a comparison
// fails.
void PrintTo(const record& r, std::ostream* os)
{
    *os << "{key " << r.keycode << ", pos (" << r.pos_x << ", " << r.pos_y << "), button " << r.button
        << ", time " << r.time << ", type " << r.type << "}";
}
record of(const event& e) { return {e.keycode, e.pos_x, e.pos_y, e.button, e.time, e.type}; }
// The zeros are part of the expectation: a key record must carry no position, button or time.
record key_rec(int code) { return {code, 0, 0, 0, 0, evt_key}; }
record mouse_rec(int x, int y, int button) { return {0, x, y, button, 0, evt_mouse}; }

// A failed ASSERT in this helper returns only from the helper; the calling test carries on with
// its next statement.
void push_key(bool down, int sym, int unicode = 0)
{
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.type = e.type;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    // Stored as the integer it is, so that values outside SDLKey's range
    // can be pushed as other code may push them.
    static_assert(sizeof e.key.keysym.sym == sizeof sym);
    std::memcpy(&e.key.keysym.sym, &sym, sizeof sym);
    // Only 16 bits fit, so characters above 0xFFFF cannot be pushed.
    e.key.keysym.unicode = static_cast<Uint16>(unicode);
    ASSERT_EQ(SDL_PushEvent(&e), 0);
}

void push_button(bool down, int button, int x, int y)
{
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.type = e.type;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.button = static_cast<Uint8>(button);
    e.button.x = static_cast<Uint16>(x);
    e.button.y = static_cast<Uint16>(y);
    ASSERT_EQ(SDL_PushEvent(&e), 0);
}

// code is the tick's payload, which the tests expect back in the record's time field.
void push_user(int type, int code)
{
    SDL_Event e{};
    e.type = static_cast<Uint8>(type);
    e.user.type = e.type;
    e.user.code = code;
    ASSERT_EQ(SDL_PushEvent(&e), 0);
}

// Returns the next record that the layer delivers, not the next event pushed. Events that it skips
// are passed over, so a test proves a skip by pushing a known event afterwards and expecting that
// one first.
record next()
{
    event ev{};
    gin >> ev;
    return of(ev);
}

// name also becomes the test's suffix, so it must be unique and made of letters, digits and
// underscores. want is negative for releases.
struct key_case {
    const char* name;
    bool down;
    int sym, unicode;
    int want;
};
void PrintTo(const key_case& c, std::ostream* os) { *os << c.name; }

} // namespace

class InputKeys : public ::testing::TestWithParam<key_case> {};

TEST_P(InputKeys, TranslateToTheLayersCode)
{
    const key_case& t = GetParam();
    push_key(t.down, t.sym, t.unicode);
    EXPECT_EQ(next(), key_rec(t.want));
}

// A release expects the negated symbol: a gives -97. Characters expect their Windows-1250 byte
// where there is one: ő (0x151) gives 245 and the euro sign 128. À and Ж have none and keep their
// code points, 192 and 1046. For delete, the named key is expected although character 127 comes
// with it.
INSTANTIATE_TEST_SUITE_P(
    Table, InputKeys,
    ::testing::Values(
        key_case{"a", true, SDLK_a, 'a', 97}, key_case{"shift_a", true, SDLK_a, 'A', 65},
        key_case{"a_release", false, SDLK_a, 0, -97}, key_case{"escape", true, SDLK_ESCAPE, 27, 27},
        key_case{"escape_release", false, SDLK_ESCAPE, 0, -27}, key_case{"up", true, SDLK_UP, 0, key_up},
        key_case{"up_release", false, SDLK_UP, 0, -65536}, key_case{"f1", true, SDLK_F1, 0, 131073},
        key_case{"f15", true, SDLK_F15, 0, key_f15}, key_case{"lshift", true, SDLK_LSHIFT, 0, 65546},
        key_case{"rshift", true, SDLK_RSHIFT, 0, 65547}, key_case{"lctrl", true, SDLK_LCTRL, 0, key_lctrl},
        key_case{"rctrl", true, SDLK_RCTRL, 0, key_rctrl}, key_case{"lalt", true, SDLK_LALT, 0, key_lalt},
        key_case{"ralt", true, SDLK_RALT, 0, key_ralt}, key_case{"lsuper", true, SDLK_LSUPER, 0, key_lwin},
        key_case{"rsuper", true, SDLK_RSUPER, 0, key_rwin}, key_case{"menu", true, SDLK_MENU, 0, key_menu},
        key_case{"scroll_lock", true, SDLK_SCROLLOCK, 0, key_scrl},
        key_case{"delete_with_char", true, SDLK_DELETE, 127, key_delete},
        key_case{"home", true, SDLK_HOME, 0, key_home},
        key_case{"page_down", true, SDLK_PAGEDOWN, 0, key_pgdn}, key_case{"tab", true, SDLK_TAB, 9, key_tab},
        key_case{"enter", true, SDLK_RETURN, 13, key_enter},
        key_case{"o_double_acute", true, SDLK_WORLD_0, 0x151, 245},
        key_case{"euro", true, SDLK_WORLD_1, 0x20AC, 128},
        key_case{"a_umlaut", true, SDLK_WORLD_2, 0xE4, 228},
        key_case{"a_grave", true, SDLK_WORLD_3, 0xC0, 192}, key_case{"zhe", true, SDLK_WORLD_4, 0x416, 1046},
        key_case{"trade_mark", true, SDLK_WORLD_5, 0x2122, 0x99},
        key_case{"s_caron", true, SDLK_s, 0x160, 0x8A}, key_case{"bare_symbol", true, SDLK_KP5, 0, SDLK_KP5}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(InputKeys, KeyWithNoSymbolAndNoCharacterIsSkipped)
{
    // Had this event been delivered, next would return a record with key code 0 instead of the b.
    push_key(true, 0, 0);
    push_key(true, SDLK_b, 'b');
    EXPECT_EQ(next(), key_rec('b'));
}

// A symbol of INT_MIN (only other code can push one) has no negation for its
// release; such events are dropped rather than negated.
TEST(InputKeys, SymbolWithoutANegationIsSkipped)
{
    push_key(false, INT_MIN);
    push_key(true, INT_MIN);
    // The lowest symbol that can still be negated: -(-2147483647) is INT_MAX. Getting it first
    // shows that both events before it were dropped, the press as well as the release.
    push_key(false, INT_MIN + 1);
    EXPECT_EQ(next(), key_rec(INT_MAX));
}

TEST(InputMouse, MotionButtonsAndWheel)
{
    SDL_Event m{};
    m.type = SDL_MOUSEMOTION;
    m.motion.type = SDL_MOUSEMOTION;
    // The left button is held during the motion, yet the expected record has button 0: a motion
    // must not look like a press.
    m.motion.state = SDL_BUTTON(1);
    m.motion.x = 65535; // unsigned 16-bit: no sign extension
    m.motion.y = 7;
    ASSERT_EQ(SDL_PushEvent(&m), 0);
    push_button(true, SDL_BUTTON_LEFT, 10, 20);
    push_button(false, SDL_BUTTON_LEFT, 11, 21);
    push_button(true, SDL_BUTTON_WHEELUP, 3, 4);
    push_button(false, SDL_BUTTON_WHEELUP, 3, 4);
    push_button(true, SDL_BUTTON_WHEELDOWN, 0, 0);
    // Button 7 has no name in this table and is expected to pass through as its plain number,
    // negated on release.
    push_button(true, 7, 1, 2);
    push_button(false, 7, 1, 2);
    EXPECT_EQ(next(), mouse_rec(65535, 7, 0));
    EXPECT_EQ(next(), mouse_rec(10, 20, btn_left));
    EXPECT_EQ(next(), mouse_rec(11, 21, -btn_left));
    EXPECT_EQ(next(), mouse_rec(3, 4, btn_wheelup));
    EXPECT_EQ(next(), mouse_rec(3, 4, -btn_wheelup));
    EXPECT_EQ(next(), mouse_rec(0, 0, btn_wheeldown));
    EXPECT_EQ(next(), mouse_rec(1, 2, 7));
    EXPECT_EQ(next(), mouse_rec(1, 2, -7));
}

TEST(InputUser, TypeTwentyFourIsATickAndLaterUserTypesAreSkipped)
{
    // Covers types 25 to 31, everything between the tick's type and the end of SDL 1.2's event
    // range. Their code of 99 would show up in the record if one got through.
    for (int type = SDL_USEREVENT + 1; type < SDL_NUMEVENTS; ++type)
        push_user(type, 99);
    push_user(SDL_USEREVENT, 4242);
    EXPECT_EQ(next(), (record{0, 0, 0, 0, 4242, evt_timer}));
}

TEST(InputUser, OtherSdlEventsAreSkipped)
{
    SDL_Event e{};
    // The same zeroed event is used twice with only its type changed, as SDL_PushEvent copies it
    // into the queue.
    e.type = SDL_ACTIVEEVENT;
    ASSERT_EQ(SDL_PushEvent(&e), 0);
    e.type = SDL_VIDEOEXPOSE;
    ASSERT_EQ(SDL_PushEvent(&e), 0);
    push_key(true, SDLK_c, 'c');
    EXPECT_EQ(next(), key_rec('c'));
}

// Runs in a child process: ending the stream is for good.
[[noreturn]] void quit_scenario()
{
    push_key(true, 0, 0); // skipped, but leaves its mark on the record
    SDL_Event q{};
    q.type = SDL_QUIT;
    SDL_PushEvent(&q);
    push_key(true, SDLK_a, 'a');
    event ev{};
    const bool alive = static_cast<bool>(gin >> ev);
    const bool marked = ev.type == evt_key && ev.keycode == 0;
    event again{};
    again.type = static_cast<evtype_t>(9);
    const bool still_ended = !(gin >> again) && of(again) == record{0, 0, 0, 0, 0, 0} && !gin;
    std::exit(!alive && marked && still_ended ? 0 : 1);
}

TEST(InputQuitDeathTest, QuitEndsTheStreamForGood)
{
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    // The scenario reports through its exit status alone: 0 only when all three checks held.
    EXPECT_EXIT(quit_scenario(), ::testing::ExitedWithCode(0), "");
}

// Runs in a child process, where the window was never opened: the stream
// ends for good.
[[noreturn]] void no_window_scenario()
{
    push_key(true, SDLK_a, 'a');
    event ev{};
    const bool queued_arrive = (gin >> ev) && of(ev) == key_rec('a');
    ev.type = static_cast<evtype_t>(9);
    const bool ended = !(gin >> ev) && of(ev) == record{0, 0, 0, 0, 0, 0} && !gin;
    std::exit(queued_arrive && ended ? 0 : 1);
}

TEST(InputNoWindowDeathTest, WithoutWindowOrTimerTheStreamEndsOnceTheQueueIsEmptyAndSaysWhy)
{
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    // The text is a regular expression matched against the child's stderr, hence the escaped
    // brackets.
    EXPECT_EXIT(no_window_scenario(), ::testing::ExitedWithCode(0),
                "pixo: waiting for input with no window open and no timer running, which would wait for "
                "ever: the input stream ends \\(open the window with gout.open first\\)");
}

TEST(InputTimer, TicksArriveUntilStopped)
{
    // Read before the timer starts, so that the time measured below cannot come out too short.
    const Uint32 start = SDL_GetTicks();
    gin.timer(30);
    EXPECT_NE(SDL_WasInit(SDL_INIT_TIMER), 0u) << "the first timer starts SDL's timer subsystem";
    int last = static_cast<int>(start);
    for (int i = 0; i < 4; ++i) {
        const record r = next();
        ASSERT_EQ(r.type, evt_timer);
        // Equal times are allowed, since ticks that were held up may be posted within the same
        // millisecond.
        EXPECT_GE(r.time, last);
        last = r.time;
    }
    // Four ticks of 30 ms cannot all have come before 90 ms had passed.
    EXPECT_GE(last - static_cast<int>(start), 90);

    // Zero and a negative interval must both stop the timer.
    for (int stop : {0, -5}) {
        gin.timer(30);
        // Waiting for one tick makes sure that the timer was really running before it is stopped.
        next();
        gin.timer(stop);
        // Taken after the stop, so a tick posted just before it still passes the check below.
        const int stopped_at = static_cast<int>(SDL_GetTicks());
        // More than six periods of 30 ms, enough for a timer that was still running to give itself
        // away.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        push_key(true, SDLK_z, 'z'); // sentinel after anything the timer posted
        // Ticks queued before the stop are legitimate and are read off here until the sentinel
        // key. The ASSERT also prevents an endless loop if the stream ends, as it would then give
        // records of type 0.
        for (record r = next(); r.type != evt_key; r = next()) {
            ASSERT_EQ(r.type, evt_timer);
            EXPECT_LE(r.time, stopped_at) << "tick posted after timer(" << stop << ")";
        }
    }
}
