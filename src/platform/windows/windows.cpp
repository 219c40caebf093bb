// Windows: SDL's own start-up, and the event core (event_core.h) sleeping on
// the thread's message queue. What the wait buys, each measured end to end:
// - an idle program uses no processor time: SDL 1.2's own wait looks at its
//   queue every 10 ms; this one sleeps in MsgWaitForMultipleObjectsEx until
//   the thread's message queue has input (SDL's window belongs to the main
//   thread, and SDL_PumpEvents empties its queue) or another thread, having
//   posted, sets the wake-up event;
// - no input is lost in a burst (the core's ring).
//
// Threads, signals and shutdown: classic SDL makes its events on the main
// thread, in SDL_PumpEvents and in the calls that send its window messages
// (setting the mode, shutting down, also during exit), all but SDL_QUIT from
// its SIGINT and SIGTERM handler, which the C runtime runs on a thread of its
// own (Ctrl+C in the console): the core's quit branch stores atomics and
// sets the event, nothing more. Every object here is trivially destructible
// and the event is never closed: nothing of the wait is ever destroyed under
// SDL.
#include "platform/event_core.h"
#include "platform/platform.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>

namespace pixo::platform {

namespace {

// Auto-reset: a set that no wait has consumed yet wakes the next one.
HANDLE wake_event = nullptr;
DWORD main_thread = 0;

void wake()
{
    if (wake_event) SetEvent(wake_event);
}

int sleep_until_input(int timeout_ms)
{
    // Asleep until the thread's queue has input, even input a pump has seen
    // and left, or the event is set (without the event, a look at SDL's
    // queue as often as SDL's own wait looks).
    const DWORD timeout = timeout_ms >= 0 ? DWORD(timeout_ms) : wake_event ? INFINITE : 10;
    const DWORD woke = MsgWaitForMultipleObjectsEx(wake_event ? 1 : 0, wake_event ? &wake_event : nullptr,
                                                   timeout, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    if (woke == WAIT_FAILED) return -1;
    return woke == WAIT_TIMEOUT ? 0 : 1;
}

constexpr event_backend windows_backend = {
    [] { SDL_PumpEvents(); },
    sleep_until_input,
    wake,
    sdl_queue_take,
    sdl_queue_add,
    [] { return GetCurrentThreadId() == main_thread; },
    nullptr,
    nullptr,
};
event_core core{windows_backend};

// The core is fed by SDL's filter, set after what SDL's queue holds has gone
// to the ring, so that nothing made later overtakes it. SDL drops its filter
// when it starts again after a program shut it down.
void feed_core()
{
    if (SDL_GetEventFilter() == event_core::sdl_filter) return;
    core.start();
    SDL_SetEventFilter(event_core::sdl_filter);
}

} // namespace

bool start_video(bool headless)
{
    static char dummy[] = "SDL_VIDEODRIVER=dummy"; // putenv keeps the string
    if (headless) SDL_putenv(dummy);
    // No parachute: SDL's handlers for a crash's signals would shut SDL down
    // from the handler, on whatever the crash interrupted; a crash stays a
    // crash.
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_NOPARACHUTE) != 0) {
        std::fprintf(stderr, "pixo: no window can open: video did not start (%s)\n", SDL_GetError());
        return false;
    }
    // Readied before any other thread can post.
    if (!wake_event) {
        main_thread = GetCurrentThreadId();
        wake_event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    }
    feed_core();
    return true;
}

void video_mode_set() { feed_core(); }

void presented() {}

int wait_event(SDL_Event* ev) { return core.wait(ev); }

bool post_event(const SDL_Event& ev) { return core.post(ev); }

bool window_lost() { return false; }

} // namespace pixo::platform
