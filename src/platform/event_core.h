// The event wait every platform with a wait of its own shares: the ring
// (event_ring.h) in front of SDL's queue, SDL's event filter that feeds it,
// the order events are taken in, the loop that pumps, takes and sleeps,
// posting from any thread, the end of the stream and the window's loss.
//
// A platform supplies an event_backend: how to pump its window system, how
// to sleep until it has input (or a timeout passes), an async-signal-safe
// wake, and SDL's own queue where there is one; and it tells the core its
// notices (the window lost, a presentation that shows only at a later
// pump). A test supplies a backend of its own.
//
// The order: the ring up to the end of the stream, then SDL_QUIT at every
// take; before the end, SDL's queue after the ring (posts, and what the ring
// refused). The core pumps only when both are empty, so what the window
// system holds beyond that waits there, where a slow program's input
// belongs; what one pump hands over beyond the ring's slots goes to its
// spill, since SDL's pump cannot be stopped half way.
//
// Threads: events made on another thread (an SDL over SDL2 runs the filter
// on whichever thread pushes) and posts go to SDL's queue and then wake the
// main thread, in that order, so that a wake never comes before its event;
// the ring is the main thread's alone and takes no lock. end_stream and the
// filter's quit branch (which classic SDL may run in a signal handler) touch
// atomics and call wake, nothing more. The core is constant-initialised and
// trivially destructible: a core in static storage is never destroyed while
// SDL can still call its filter.
#ifndef PIXO_PLATFORM_EVENT_CORE_H
#define PIXO_PLATFORM_EVENT_CORE_H

#include "platform/event_ring.h"

#include <SDL.h>

#include <atomic>
#include <type_traits>

namespace pixo::platform {

// SDL's own queue, for a backend's queue_take and queue_add.
inline bool sdl_queue_take(SDL_Event* ev) { return SDL_PeepEvents(ev, 1, SDL_GETEVENT, SDL_ALLEVENTS) > 0; }
inline bool sdl_queue_add(const SDL_Event& ev)
{
    SDL_Event copy = ev;
    return SDL_PushEvent(&copy) == 0;
}

struct event_backend {
    // Has SDL take what the window system queued; SDL hands the events to
    // the started core's filter (event_core::sdl_filter). Null: the
    // platform puts its input in itself (event_core::add).
    void (*pump)();
    // Sleeps until the window system has input, wake was called (since the
    // last sleep, too), or timeout_ms passed (-1: no limit). 1 when woken, 0
    // when the time passed, -1 when sleeping failed.
    int (*sleep)(int timeout_ms);
    // Ends the current or the next sleep; async-signal-safe. May be null.
    void (*wake)();
    // SDL's queue: takes its oldest event (false when it is empty), adds one
    // (false when it is full). Null where the ring is the only queue.
    bool (*queue_take)(SDL_Event* ev);
    bool (*queue_add)(const SDL_Event& ev);
    // Whether the caller runs on the main thread; null: there is one thread.
    bool (*on_main_thread)();
    // Called on the main thread for each pointer motion before it enters the
    // ring (X11 skips the runs of motion waiting behind it). May be null.
    void (*motion)();
    // Called for each SDL_SYSWMEVENT, which the ring does not keep. May be
    // null.
    void (*window_message)(const SDL_Event& ev);
};

class event_core {
public:
    constexpr explicit event_core(const event_backend& backend) : backend_(&backend) {}

    // On the main thread once the platform's SDL runs: what SDL's queue holds
    // moves to the ring (setting a filter empties it), and the core becomes
    // the one sdl_filter feeds. The platform then sets the filter.
    void start();

    // SDL's event filter, for SDL_SetEventFilter: hands ev to the started
    // core (keep). 0 for events it took, 1 for those SDL's queue should take.
    static int SDLCALL sdl_filter(const SDL_Event* ev);
    int keep(const SDL_Event& ev);

    // Blocks until an event can be taken and takes it (platform::wait_event):
    // 1, or 0 when sleeping failed.
    int wait(SDL_Event* ev);
    // SDL_PollEvent where the layer brings SDL (the ring is the only queue):
    // takes an event if one can be taken now, without pumping; the end of
    // the stream comes once, as a quit in SDL's queue does, so that a loop
    // emptying the queue ends. pending: whether poll would give one.
    bool poll(SDL_Event* ev);
    bool pending() const { return ring_.waiting() || (at_end() && !quit_polled_); }

    // Queues ev and wakes the main thread; any thread (platform::post_event).
    bool post(const SDL_Event& ev);
    // Input a platform without a pump makes, on the main thread: false when
    // the ring is full. The caller wakes the waiter.
    bool add(const SDL_Event& ev) { return ring_.push(ev); }
    std::size_t room() const { return ring_.room(); }
    // Drops what is queued in the ring (SDL shut down).
    void discard() { ring_.discard(); }

    // The stream ends after the events taken into the ring so far. Async-
    // signal-safe.
    void end_stream();
    // The window was destroyed by another program or the connection to it
    // lost: the stream ends at once. Async-signal-safe.
    void lose_window();
    bool window_lost() const { return window_lost_.load(); }

    // After a presentation that SDL shows only at a later pump: pump again
    // every interval_ms, pumps times, unless input comes first.
    void pump_after_presenting(int pumps, int interval_ms);

private:
    bool take(SDL_Event* ev);
    bool at_end() const { return window_lost() || (ring_.ended() && !ring_.waiting()); }
    bool on_main_thread() const { return !backend_->on_main_thread || backend_->on_main_thread(); }
    void wake() const
    {
        if (backend_->wake) backend_->wake();
    }

    const event_backend* backend_;
    event_ring ring_;
    std::atomic<bool> window_lost_{false};
    bool pumping_ = false; // inside the backend's pump: the ring may spill
    bool quit_polled_ = false;
    int pumps_due_ = 0;
    int pump_interval_ms_ = 0;
    static_assert(std::atomic<bool>::is_always_lock_free);
};

static_assert(std::is_trivially_destructible_v<event_core>);

} // namespace pixo::platform

#endif
