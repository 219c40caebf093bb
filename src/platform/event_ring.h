// The ring of events that the X11 and Windows waits keep in front of SDL's
// queue, which holds 127 events and drops the rest: SDL's event filter puts
// each event into it as SDL makes it, oldest first; pointer motions that
// follow each other merge into the latest, so a flood of motion takes no
// memory; presses, releases, keys and quits are never merged or dropped, and
// a full ring refuses an event (SDL's queue then takes it, read after the
// ring). It also marks where the stream ends: at the first SDL_QUIT, after
// what came before it.
//
// push and take are not locked: the platforms call both on the main thread
// only (what other threads push stays in SDL's queue). end_stream alone
// may run anywhere, in a signal handler too: it touches atomics only. Every
// member is constant-initialised and trivially destructible, so a ring in
// static storage is ready before any code runs and is never destroyed while
// SDL can still call in.
#ifndef PIXO_PLATFORM_EVENT_RING_H
#define PIXO_PLATFORM_EVENT_RING_H

#include <SDL.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace pixo::platform {

class event_ring {
public:
    // False when the ring is full and ev was not taken.
    bool push(const SDL_Event& ev)
    {
        if (ev.type == SDL_MOUSEMOTION && size_ > 0) {
            SDL_Event& last = slots_[(first_ + size_ - 1) % capacity];
            if (last.type == SDL_MOUSEMOTION) {
                last = ev;
                return true;
            }
        }
        if (full()) return false;
        slots_[(first_ + size_) % capacity] = ev;
        ++size_;
        ++appended_;
        return true;
    }

    bool full() const { return size_ == capacity; }
    // Whether take would give an event.
    bool pending() const { return size_ > 0 || ended_after_.load() != 0; }

    // The stream ends after the events pushed so far (the first call counts).
    void end_stream()
    {
        std::uint64_t lasting = 0;
        ended_after_.compare_exchange_strong(lasting, appended_.load() + 1);
    }

    // The oldest event before the end; at the end, SDL_QUIT (every time).
    // False when there is neither.
    bool take(SDL_Event* ev)
    {
        const std::uint64_t ended = ended_after_.load();
        if (size_ > 0 && (ended == 0 || taken_ < ended - 1)) {
            *ev = slots_[first_];
            first_ = (first_ + 1) % capacity;
            --size_;
            ++taken_;
            return true;
        }
        if (ended == 0) return false;
        *ev = SDL_Event{};
        ev->type = SDL_QUIT;
        return true;
    }

private:
    static constexpr std::size_t capacity = std::size_t(1) << 16;
    SDL_Event slots_[capacity]{};
    std::size_t first_ = 0; // the oldest
    std::size_t size_ = 0;
    std::uint64_t taken_ = 0; // events taken since the start
    // Events ever pushed (merged motions count once); 0 while the stream
    // lasts, then 1 + that count when it ended. All zero at first, so that a
    // ring in static storage takes no room in the program file.
    std::atomic<std::uint64_t> appended_{0};
    std::atomic<std::uint64_t> ended_after_{0};
    static_assert(std::atomic<std::uint64_t>::is_always_lock_free);
};

static_assert(std::is_trivially_destructible_v<event_ring>);

} // namespace pixo::platform

#endif
