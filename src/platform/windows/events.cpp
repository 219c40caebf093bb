// The wait on Windows. What it buys, each measured end to end:
// - an idle program uses no processor time: SDL 1.2's own wait looks at its
//   queue every 10 ms; this one sleeps in MsgWaitForMultipleObjectsEx until
//   the thread's message queue has input (SDL's window belongs to the main
//   thread, and SDL_PumpEvents empties its queue) or another thread, having
//   posted, sets the wake-up event;
// - no input is lost in a burst: SDL's queue holds 127 events and drops the
//   rest, while one pump dispatches every message the thread has queued;
//   SDL's event filter takes each event as SDL makes it into a ring of the
//   layer's own, where pointer motions that follow each other merge into the
//   latest, so a flood of motion takes no memory and is worked off at once.
//
// Threads, signals and shutdown: classic SDL makes its events on the main
// thread, in SDL_PumpEvents and in the calls that send its window messages
// (setting the mode, shutting down, also during exit), all but SDL_QUIT from
// its SIGINT and SIGTERM handler, which the C runtime runs on a thread of its
// own (Ctrl+C in the console). So the ring is the main thread's alone and
// takes no lock; the filter's quit branch stores atomics and sets the event,
// nothing more; every object here is trivially destructible and the event is
// never closed: nothing of the wait is ever destroyed under SDL.
#include "platform/platform.h"
#include "win32.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace pixo::platform {

namespace {

// Events waiting for the program, oldest first, as SDL made them from the
// window's messages. Presses, releases, keys and quits are never merged or
// dropped; beyond ring_capacity waiting events SDL's own queue takes the
// rest, which is read after the ring.
constexpr std::size_t ring_capacity = std::size_t(1) << 16;
struct event_ring {
    SDL_Event slots[ring_capacity];
    std::size_t first; // the oldest
    std::size_t size;
    std::uint64_t taken; // events taken since the start
};
event_ring ring; // zero-initialised, never destroyed
static_assert(std::is_trivially_destructible_v<event_ring>);

// Events ever put into the ring (merged motions count once), written by the
// main thread only, and where in that count the stream ends: quit_at is set
// once, by the first SDL_QUIT, to the count at that moment, so that what came
// before the quit is still delivered and nothing after it.
constexpr std::uint64_t no_quit = UINT64_MAX;
std::atomic<std::uint64_t> appended{0};
std::atomic<std::uint64_t> quit_at{no_quit};
static_assert(std::atomic<std::uint64_t>::is_always_lock_free);

// Auto-reset: a set that no wait has consumed yet wakes the next one.
HANDLE wake_event = nullptr;
DWORD main_thread = 0;

void wake()
{
    if (wake_event) SetEvent(wake_event);
}

// SDL's event filter. Returns 0 for events it took, 1 for those SDL's queue
// should take.
int SDLCALL keep_in_ring(const SDL_Event* ev)
{
    if (ev->type == SDL_QUIT) {
        // The branch SDL may call from its signal handler.
        std::uint64_t none = no_quit;
        quit_at.compare_exchange_strong(none, appended.load());
        wake();
        return 0;
    }
    if (GetCurrentThreadId() != main_thread) {
        // Not classic SDL's way; SDL's queue locks itself, and the push comes
        // before the wake-up.
        SDL_Event copy = *ev;
        if (SDL_PushEvent(&copy) == 0) wake();
        return 0;
    }
    if (ev->type == SDL_MOUSEMOTION && ring.size > 0) {
        SDL_Event& last = ring.slots[(ring.first + ring.size - 1) % ring_capacity];
        if (last.type == SDL_MOUSEMOTION) {
            last = *ev;
            return 0;
        }
    }
    if (ring.size == ring_capacity) return 1;
    ring.slots[(ring.first + ring.size) % ring_capacity] = *ev;
    ++ring.size;
    ++appended;
    return 0;
}

// The next event in order: the ring's up to the quit, then the quit; SDL's
// queue (posts, and what a full ring left there) after the ring.
bool take(SDL_Event* ev)
{
    const std::uint64_t end = quit_at.load();
    if (ring.size > 0 && ring.taken < end) {
        *ev = ring.slots[ring.first];
        ring.first = (ring.first + 1) % ring_capacity;
        --ring.size;
        ++ring.taken;
        return true;
    }
    if (end != no_quit) {
        *ev = SDL_Event{};
        ev->type = SDL_QUIT;
        return true;
    }
    return SDL_PeepEvents(ev, 1, SDL_GETEVENT, SDL_ALLEVENTS) > 0;
}

// Puts the filter in place, after what SDL's queue holds has gone to the
// ring, so that nothing made later overtakes it. SDL drops its filter when
// it starts again after a program shut it down.
void keep_events_in_ring()
{
    if (SDL_GetEventFilter() == keep_in_ring) return;
    SDL_Event queued;
    while (ring.size < ring_capacity && SDL_PeepEvents(&queued, 1, SDL_GETEVENT, SDL_ALLEVENTS) > 0)
        keep_in_ring(&queued);
    SDL_SetEventFilter(keep_in_ring);
}

} // namespace

void start_wait()
{
    if (!wake_event) {
        main_thread = GetCurrentThreadId();
        wake_event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    }
    keep_events_in_ring();
}

void video_mode_set() { keep_events_in_ring(); }

void presented() {}

int wait_event(SDL_Event* ev)
{
    for (;;) {
        if (take(ev)) return 1;
        SDL_PumpEvents();
        if (take(ev)) return 1;
        // Asleep until the thread's queue has input, even input a pump has
        // seen and left, or the event is set (without the event, a look at
        // SDL's queue as often as SDL's own wait looks).
        const DWORD woke =
            wake_event
                ? MsgWaitForMultipleObjectsEx(1, &wake_event, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE)
                : MsgWaitForMultipleObjectsEx(0, nullptr, 10, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        if (woke == WAIT_FAILED) return 0;
    }
}

bool post_event(const SDL_Event& ev)
{
    SDL_Event copy = ev;
    if (SDL_PushEvent(&copy) != 0) return false;
    wake();
    return true;
}

bool window_lost() { return false; }

} // namespace pixo::platform
