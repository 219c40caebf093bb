// The ring of events that the event core (event_core.h) keeps in front of
// SDL's queue, which holds 127 events and drops the rest: oldest first;
// pointer motions that follow each other merge into the latest, so a flood
// of motion takes no memory; presses, releases, keys and quits are never
// merged or dropped. Its slots are fixed; a push that finds them full is
// refused, unless the caller lets it grow (the core does, while SDL hands
// over what the window system queued in one pump, which cannot be stopped
// half way): the event then goes to the spill, blocks taken from the heap
// behind the slots and given back as soon as they are read. While the spill
// holds events, every push goes behind them, so the order stays whole. It
// also marks where the stream ends: at the first end_stream, after what was
// pushed before it.
//
// push and take are not locked: one thread calls both. end_stream alone may
// run anywhere, in a signal handler too: it touches atomics only. Every
// member is constant-initialised and trivially destructible, so a ring in
// static storage is ready before any code runs and is never destroyed while
// SDL can still call in (a spill still held at exit is left to the system).
#ifndef PIXO_PLATFORM_EVENT_RING_H
#define PIXO_PLATFORM_EVENT_RING_H

#include <SDL.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <type_traits>

namespace pixo::platform {

class event_ring {
public:
    static constexpr std::size_t capacity = std::size_t(1) << 16;
    static constexpr std::size_t spill_block_events = 4096;

    // False when ev was not taken: the slots are full (and may_grow is false
    // or no memory could be had for the spill).
    bool push(const SDL_Event& ev, bool may_grow = false)
    {
        if (ev.type == SDL_MOUSEMOTION && appended_.load() > taken_) {
            SDL_Event& last = newest();
            if (last.type == SDL_MOUSEMOTION) {
                last = ev;
                return true;
            }
        }
        if (!spill_head_ && size_ < capacity) {
            slots_[(first_ + size_) % capacity] = ev;
            ++size_;
        } else if (!spill(ev, may_grow)) {
            return false;
        }
        appended_.store(appended_.load() + 1);
        return true;
    }

    // Events that push can still take without growing.
    std::size_t room() const
    {
        if (!spill_head_) return capacity - size_;
        return spill_block_events - (spill_tail_->first + spill_tail_->size);
    }
    bool full() const { return room() == 0; }
    // Whether take would give an event, one from before the end.
    bool pending() const { return waiting() || ended(); }
    bool waiting() const
    {
        const std::uint64_t ended = ended_after_.load();
        return appended_.load() > taken_ && (ended == 0 || taken_ < ended - 1);
    }

    // The stream ends after the events pushed so far (the first call counts).
    void end_stream()
    {
        std::uint64_t lasting = 0;
        ended_after_.compare_exchange_strong(lasting, appended_.load() + 1);
    }
    bool ended() const { return ended_after_.load() != 0; }

    // The oldest event before the end; at the end, SDL_QUIT (every time).
    // False when there is neither.
    bool take(SDL_Event* ev)
    {
        if (waiting()) {
            if (size_ > 0) {
                *ev = slots_[first_];
                first_ = (first_ + 1) % capacity;
                --size_;
            } else {
                take_spilled(ev);
            }
            ++taken_;
            return true;
        }
        if (!ended()) return false;
        *ev = SDL_Event{};
        ev->type = SDL_QUIT;
        return true;
    }

    // Drops every event not yet taken (the end of the stream stays).
    void discard()
    {
        SDL_Event dropped;
        while (appended_.load() > taken_) {
            if (size_ > 0) {
                first_ = (first_ + 1) % capacity;
                --size_;
            } else {
                take_spilled(&dropped);
            }
            ++taken_;
        }
    }

private:
    struct block {
        block* next;
        std::size_t first, size;
        SDL_Event slots[spill_block_events];
    };

    SDL_Event& newest()
    {
        if (spill_tail_) return spill_tail_->slots[spill_tail_->first + spill_tail_->size - 1];
        return slots_[(first_ + size_ - 1) % capacity];
    }

    bool spill(const SDL_Event& ev, bool may_grow)
    {
        if (!spill_tail_ || spill_tail_->first + spill_tail_->size == spill_block_events) {
            if (!may_grow) return false;
            // Plain memory, not new: the layer builds without exceptions too.
            auto* b = static_cast<block*>(std::malloc(sizeof(block)));
            if (!b) return false;
            b->next = nullptr;
            b->first = b->size = 0;
            (spill_tail_ ? spill_tail_->next : spill_head_) = b;
            spill_tail_ = b;
        }
        spill_tail_->slots[spill_tail_->first + spill_tail_->size++] = ev;
        return true;
    }

    void take_spilled(SDL_Event* ev)
    {
        block* b = spill_head_;
        *ev = b->slots[b->first++];
        if (--b->size > 0) return;
        spill_head_ = b->next;
        if (!spill_head_) spill_tail_ = nullptr;
        std::free(b);
    }

    SDL_Event slots_[capacity]{};
    std::size_t first_ = 0; // the oldest
    std::size_t size_ = 0;
    block* spill_head_ = nullptr; // the oldest spilled events, after the slots'
    block* spill_tail_ = nullptr;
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
