// The shared event core against a window system, an SDL queue and a sleep
// of the test's own: what a pump hands over, in what order it is taken,
// where the stream ends, and how posts from other threads wake the wait.
// Runs on every platform's test build (natively, under wine, in the
// browser), whatever that platform's own wait is.
#include "platform/event_core.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using pixo::platform::event_backend;
using pixo::platform::event_core;
using pixo::platform::event_ring;

namespace {

// The test's world, reached by the backend's plain functions.
struct world {
    std::deque<SDL_Event> window_system; // what a pump hands over
    std::deque<SDL_Event> sdl_queue;     // holds 127, as SDL 1.2's does
    std::vector<int> sleeps;             // the timeouts the core slept with
    int pumps = 0;
    std::atomic<int> wakes{0};
    // Called when the core sleeps; without it the sleep fails at once, so
    // that a test that would sleep for ever ends instead.
    int (*on_sleep)(int timeout_ms) = nullptr;
    std::thread::id main_thread = std::this_thread::get_id();
    event_core* core = nullptr;
    std::mutex lock; // the sdl_queue and the wake-up, as SDL's queue locks itself
    std::condition_variable woken;
    bool wake_pending = false;
};
world* w = nullptr;

constexpr std::size_t sdl_queue_size = 127;

event_backend test_backend = {
    [] {
        ++w->pumps;
        // As SDL's pump: each event through the filter, SDL's queue taking
        // what the filter leaves it, and dropping what does not fit.
        while (!w->window_system.empty()) {
            const SDL_Event ev = w->window_system.front();
            w->window_system.pop_front();
            if (w->core->keep(ev) != 0) {
                std::lock_guard<std::mutex> hold(w->lock);
                if (w->sdl_queue.size() < sdl_queue_size) w->sdl_queue.push_back(ev);
            }
        }
    },
    [](int timeout_ms) {
        {
            std::lock_guard<std::mutex> hold(w->lock);
            w->sleeps.push_back(timeout_ms);
        }
        return w->on_sleep ? w->on_sleep(timeout_ms) : -1;
    },
    [] {
        ++w->wakes;
        std::lock_guard<std::mutex> hold(w->lock);
        w->wake_pending = true;
        w->woken.notify_all();
    },
    [](SDL_Event* ev) {
        std::lock_guard<std::mutex> hold(w->lock);
        if (w->sdl_queue.empty()) return false;
        *ev = w->sdl_queue.front();
        w->sdl_queue.pop_front();
        return true;
    },
    [](const SDL_Event& ev) {
        std::lock_guard<std::mutex> hold(w->lock);
        if (w->sdl_queue.size() >= sdl_queue_size) return false;
        w->sdl_queue.push_back(ev);
        return true;
    },
    [] { return std::this_thread::get_id() == w->main_thread; },
    nullptr,
    nullptr,
};

// The symbol carries a number beyond SDLKey's values, stored and read as
// the integer it is (loading it as the enumeration would be undefined).
SDL_Event key(int sym, bool down = true)
{
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    static_assert(sizeof e.key.keysym.sym == sizeof sym);
    std::memcpy(&e.key.keysym.sym, &sym, sizeof sym);
    return e;
}
int sym_of(const SDL_Event& e)
{
    int sym;
    std::memcpy(&sym, &e.key.keysym.sym, sizeof sym);
    return sym;
}
SDL_Event motion(int x, int y)
{
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = static_cast<Uint16>(x);
    e.motion.y = static_cast<Uint16>(y);
    return e;
}
SDL_Event press(int x, int y)
{
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = static_cast<Uint16>(x);
    e.button.y = static_cast<Uint16>(y);
    return e;
}
SDL_Event tick(int code)
{
    SDL_Event e{};
    e.type = SDL_USEREVENT;
    e.user.code = code;
    return e;
}

// An event as one readable string, for comparing sequences.
std::string text(const SDL_Event& e)
{
    switch (e.type) {
    case SDL_KEYDOWN:
        return "key " + std::to_string(sym_of(e));
    case SDL_KEYUP:
        return "release " + std::to_string(sym_of(e));
    case SDL_MOUSEMOTION:
        return "motion " + std::to_string(e.motion.x) + "," + std::to_string(e.motion.y);
    case SDL_MOUSEBUTTONDOWN:
        return "press " + std::to_string(e.button.x) + "," + std::to_string(e.button.y);
    case SDL_USEREVENT:
        return "tick " + std::to_string(e.user.code);
    case SDL_QUIT:
        return "quit";
    default:
        return "type " + std::to_string(e.type);
    }
}

class EventCore : public ::testing::Test {
protected:
    void SetUp() override
    {
        world_ = std::make_unique<world>();
        w = world_.get();
        // 1.5 MB of slots: on the heap, one per test.
        core_.reset(new event_core(test_backend));
        w->core = core_.get();
    }
    void TearDown() override
    {
        core_.reset();
        w = nullptr;
    }

    // What the core gives until it would sleep with nothing to give.
    std::vector<std::string> drain()
    {
        std::vector<std::string> got;
        SDL_Event ev;
        while (core_->wait(&ev) == 1) {
            got.push_back(text(ev));
            if (ev.type == SDL_QUIT) break;
        }
        return got;
    }

    std::unique_ptr<world> world_;
    std::unique_ptr<event_core> core_;
};

} // namespace

TEST_F(EventCore, MotionsThatFollowEachOtherMergeIntoTheLatest)
{
    w->window_system = {motion(1, 1), motion(2, 2), press(2, 2),  motion(3, 3),
                        motion(4, 4), key('a'),     motion(5, 5), key('a', false)};
    EXPECT_EQ(drain(), (std::vector<std::string>{"motion 2,2", "press 2,2", "motion 4,4", "key 97",
                                                 "motion 5,5", "release 97"}));
}

// SDL's pump hands over all the window system has queued and cannot be
// stopped half way: what does not fit in the ring's slots waits behind them,
// in order, rather than in SDL's queue, which would drop all but 127.
TEST_F(EventCore, APumpBeyondTheRingLosesNothingAndKeepsTheOrder)
{
    const int keys = static_cast<int>(event_ring::capacity) + 3 * int(event_ring::spill_block_events) / 2;
    for (int i = 0; i < keys; ++i) {
        w->window_system.push_back(motion(i % 300, 1));
        w->window_system.push_back(key(i, i % 2 == 0));
    }
    w->window_system.push_back(key(SDLK_ESCAPE));
    SDL_Event ev;
    for (int i = 0; i < keys; ++i) {
        ASSERT_EQ(core_->wait(&ev), 1);
        ASSERT_EQ(text(ev), text(motion(i % 300, 1))) << "event " << 2 * i;
        ASSERT_EQ(core_->wait(&ev), 1);
        ASSERT_EQ(text(ev), text(key(i, i % 2 == 0))) << "event " << 2 * i + 1;
    }
    ASSERT_EQ(core_->wait(&ev), 1);
    EXPECT_EQ(text(ev), "key 27");
    EXPECT_EQ(w->pumps, 1);
    EXPECT_TRUE(w->sdl_queue.empty());
    // The spill is given back once read: the slots take events again.
    EXPECT_EQ(core_->room(), event_ring::capacity);
}

// Outside a pump (an event SDL makes while setting a video mode, say) a full
// ring takes nothing: SDL's queue gets the event, and it comes after the
// ring's.
TEST_F(EventCore, AFullRingOutsideAPumpLeavesTheEventToSDLsQueue)
{
    for (std::size_t i = 0; i < event_ring::capacity; ++i)
        ASSERT_EQ(core_->keep(key(int(i % 1000))), 0);
    EXPECT_EQ(core_->keep(key(5000)), 1);
    EXPECT_EQ(core_->keep(motion(1, 1)), 1);
    SDL_Event ev;
    for (std::size_t i = 0; i < event_ring::capacity; ++i) {
        ASSERT_EQ(core_->wait(&ev), 1);
        ASSERT_EQ(text(ev), text(key(int(i % 1000))));
    }
}

TEST_F(EventCore, TakesTheRingThenSDLsQueueThenPumps)
{
    ASSERT_EQ(core_->keep(key('a')), 0);
    ASSERT_TRUE(core_->post(tick(1)));
    w->window_system = {key('b')};
    EXPECT_EQ(drain(), (std::vector<std::string>{"key 97", "tick 1", "key 98"}));
    EXPECT_EQ(w->pumps, 2); // the second found nothing, and the sleep failed
}

// The end of the stream comes after what was taken into the ring before it,
// and then at every take, before SDL's queue and later input alike.
TEST_F(EventCore, TheStreamEndsAfterWhatCameBeforeIt)
{
    ASSERT_EQ(core_->keep(key('a')), 0);
    ASSERT_EQ(core_->keep(key('b')), 0);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    EXPECT_EQ(core_->keep(quit), 0); // as SDL makes it, or end_stream from a signal
    ASSERT_EQ(core_->keep(key('c')), 0);
    ASSERT_TRUE(core_->post(tick(1)));
    w->window_system = {key('d')};
    EXPECT_EQ(drain(), (std::vector<std::string>{"key 97", "key 98", "quit"}));
    EXPECT_EQ(drain(), (std::vector<std::string>{"quit"}));
    EXPECT_EQ(w->pumps, 0);
}

TEST_F(EventCore, ALostWindowEndsTheStreamAtOnce)
{
    ASSERT_EQ(core_->keep(key('a')), 0);
    core_->lose_window();
    EXPECT_TRUE(core_->window_lost());
    EXPECT_EQ(drain(), (std::vector<std::string>{"quit"}));
    EXPECT_GE(w->wakes.load(), 1);
}

// Where the ring is the only queue (the browser), SDL_PollEvent empties it
// and then gives the end of the stream once, as SDL's queue gives a quit, so
// that a loop polling until nothing comes ends; the wait still ends at once.
TEST_F(EventCore, PollGivesWhatIsQueuedThenTheEndOnce)
{
    ASSERT_TRUE(core_->add(key('a')));
    core_->end_stream();
    SDL_Event ev;
    ASSERT_TRUE(core_->pending());
    ASSERT_TRUE(core_->poll(&ev));
    EXPECT_EQ(text(ev), "key 97");
    ASSERT_TRUE(core_->poll(&ev));
    EXPECT_EQ(text(ev), "quit");
    EXPECT_FALSE(core_->pending());
    EXPECT_FALSE(core_->poll(&ev));
    ASSERT_EQ(core_->wait(&ev), 1);
    EXPECT_EQ(text(ev), "quit");
}

// After a presentation that shows only at a later pump, the core sleeps with
// the interval given, pumping after each, then without a limit.
TEST_F(EventCore, PumpsAgainAfterAPresentationThenSleepsWithoutALimit)
{
    core_->pump_after_presenting(3, 20);
    w->on_sleep = [](int timeout_ms) {
        if (timeout_ms >= 0) return 0;
        w->window_system.push_back(key('z'));
        return 1;
    };
    SDL_Event ev;
    ASSERT_EQ(core_->wait(&ev), 1);
    EXPECT_EQ(text(ev), "key 122");
    EXPECT_EQ(w->sleeps, (std::vector<int>{20, 20, 20, -1}));
    EXPECT_EQ(w->pumps, 5);
}

// A post from another thread, and an event SDL makes there (an SDL over SDL2
// runs the filter on whichever thread pushes), go to SDL's queue and then
// wake the sleeping main thread. In the browser the one thread's timers post
// while the program sleeps.
TEST_F(EventCore, PostsFromAnotherThreadWakeTheWait)
{
#ifdef __EMSCRIPTEN__
    w->on_sleep = [](int) {
        if (w->sleeps.size() > 1) return -1;
        EXPECT_TRUE(w->core->post(tick(7)));
        return 1;
    };
    EXPECT_EQ(drain(), (std::vector<std::string>{"tick 7"}));
#else
    w->on_sleep = [](int) {
        std::unique_lock<std::mutex> hold(w->lock);
        const bool woke = w->woken.wait_for(hold, std::chrono::seconds(10), [] { return w->wake_pending; });
        w->wake_pending = false;
        return woke ? 1 : -1;
    };
    std::thread poster([] {
        // Only once the main thread sleeps.
        for (;;) {
            {
                std::lock_guard<std::mutex> hold(w->lock);
                if (!w->sleeps.empty()) break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_TRUE(w->core->post(tick(7)));
        EXPECT_EQ(w->core->keep(key('k')), 0);
    });
    SDL_Event ev;
    ASSERT_EQ(core_->wait(&ev), 1);
    EXPECT_EQ(text(ev), "tick 7");
    poster.join();
    ASSERT_EQ(core_->wait(&ev), 1);
    EXPECT_EQ(text(ev), "key 107");
    EXPECT_EQ(w->wakes.load(), 2);
#endif
}
