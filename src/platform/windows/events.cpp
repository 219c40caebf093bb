// The wait on Windows. What it buys, each measured end to end:
// - an idle program uses no processor time: SDL 1.2's own wait looks at its
//   queue every 10 ms; this one sleeps in MsgWaitForMultipleObjectsEx until
//   the thread's message queue has input (SDL's window belongs to the main
//   thread, and SDL_PumpEvents empties its queue) or another thread, having
//   posted, sets the wake-up event;
// - no input is lost in a burst: SDL's queue holds 127 events and drops the
//   rest, while one pump dispatches every message the thread has queued;
//   SDL's event filter takes each event as SDL makes it into the layer's
//   ring (event_ring.h), where a flood of motion takes no memory.
//
// Threads, signals and shutdown: classic SDL makes its events on the main
// thread, in SDL_PumpEvents and in the calls that send its window messages
// (setting the mode, shutting down, also during exit), all but SDL_QUIT from
// its SIGINT and SIGTERM handler, which the C runtime runs on a thread of its
// own (Ctrl+C in the console). So the ring is the main thread's alone and
// takes no lock; the filter's quit branch stores atomics and sets the event,
// nothing more; every object here is trivially destructible and the event is
// never closed: nothing of the wait is ever destroyed under SDL.
#include "platform/event_ring.h"
#include "platform/platform.h"
#include "win32.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace pixo::platform {

namespace {

// What SDL made from the window's messages, waiting for the program.
event_ring ring;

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
        ring.end_stream();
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
    return ring.push(*ev) ? 0 : 1;
}

// The next event in order: the ring's up to the end of the stream, then
// SDL_QUIT; SDL's queue (posts, and what a full ring left there) after the
// ring.
bool take(SDL_Event* ev) { return ring.take(ev) || SDL_PeepEvents(ev, 1, SDL_GETEVENT, SDL_ALLEVENTS) > 0; }

// Puts the filter in place, after what SDL's queue holds has gone to the
// ring, so that nothing made later overtakes it. SDL drops its filter when
// it starts again after a program shut it down.
void keep_events_in_ring()
{
    if (SDL_GetEventFilter() == keep_in_ring) return;
    SDL_Event queued;
    while (!ring.full() && SDL_PeepEvents(&queued, 1, SDL_GETEVENT, SDL_ALLEVENTS) > 0)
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
