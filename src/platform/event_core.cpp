// The shared event wait (see event_core.h).
#include "platform/event_core.h"

namespace pixo::platform {

namespace {

// The core SDL's filter feeds; set once on the main thread, read by the
// filter on any thread and in signal handlers.
std::atomic<event_core*> started{nullptr};
static_assert(std::atomic<event_core*>::is_always_lock_free);

SDL_Event quit_event()
{
    SDL_Event ev{};
    ev.type = SDL_QUIT;
    return ev;
}

} // namespace

void event_core::start()
{
    if (backend_->queue_take) {
        SDL_Event queued;
        while (!ring_.full() && backend_->queue_take(&queued))
            keep(queued);
    }
    started.store(this);
}

int SDLCALL event_core::sdl_filter(const SDL_Event* ev)
{
    event_core* core = started.load();
    return core ? core->keep(*ev) : 1;
}

int event_core::keep(const SDL_Event& ev)
{
    if (ev.type == SDL_QUIT) {
        // The branch classic SDL may call from a signal handler.
        end_stream();
        return 0;
    }
    if (ev.type == SDL_SYSWMEVENT) {
        if (backend_->window_message) backend_->window_message(ev);
        return 0;
    }
    if (!on_main_thread()) {
        // SDL's queue locks itself; the wake comes after the event is in it.
        post(ev);
        return 0;
    }
    if (ev.type == SDL_MOUSEMOTION && backend_->motion) backend_->motion();
    return ring_.push(ev, pumping_) ? 0 : 1;
}

bool event_core::take(SDL_Event* ev)
{
    if (window_lost()) {
        *ev = quit_event();
        return true;
    }
    if (ring_.take(ev)) return true;
    return backend_->queue_take && backend_->queue_take(ev);
}

bool event_core::poll(SDL_Event* ev)
{
    if (at_end()) {
        if (quit_polled_) return false;
        quit_polled_ = true;
    }
    return take(ev);
}

int event_core::wait(SDL_Event* ev)
{
    for (;;) {
        if (take(ev)) return 1;
        if (backend_->pump) {
            pumping_ = true;
            backend_->pump();
            pumping_ = false;
            if (take(ev)) return 1;
        }
        const int slept = backend_->sleep(pumps_due_ > 0 ? pump_interval_ms_ : -1);
        if (slept < 0) return 0;
        if (slept == 0 && pumps_due_ > 0) --pumps_due_;
    }
}

bool event_core::post(const SDL_Event& ev)
{
    if (backend_->queue_add) {
        if (!backend_->queue_add(ev)) return false;
    } else if (!ring_.push(ev)) {
        return false;
    }
    wake();
    return true;
}

void event_core::end_stream()
{
    ring_.end_stream();
    wake();
}

void event_core::lose_window()
{
    window_lost_.store(true);
    wake();
}

void event_core::pump_after_presenting(int pumps, int interval_ms)
{
    pumps_due_ = pumps;
    pump_interval_ms_ = interval_ms;
}

} // namespace pixo::platform
