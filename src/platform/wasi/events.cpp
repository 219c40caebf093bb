// Input in the playground: the program worker turns the page's input into
// calls of the exports below, which put SDL events into the event core's
// ring (event_core.h: consecutive motions merge, nothing else is merged or
// dropped, the memory is fixed). Waiting suspends the program in
// pixo_host_sleep until the worker has called an export, so an idle program
// costs nothing. Timers are the worker's setInterval. The program has one
// thread: posts come from the timers' callbacks, which the worker runs
// between the program's steps.
#include "host.h"
#include "platform/event_core.h"
#include "platform/platform.h"
#include "platform/sdl_subset/dom_keys.h"

#include <cstdint>

namespace {

constexpr pixo::platform::event_backend wasi_backend = {
    nullptr,
    [](int) {
        pixo_host_sleep();
        return 1;
    },
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};
pixo::platform::event_core core{wasi_backend};

// Timers by number, 1 to max_timers; SDL_TimerID is an opaque pointer that
// carries the number.
struct timer {
    SDL_NewTimerCallback callback = nullptr;
    void* param = nullptr;
    Uint32 interval = 0;
};
constexpr int max_timers = 64;
timer timers[max_timers + 1];

SDL_TimerID id_of(int number) { return reinterpret_cast<SDL_TimerID>(static_cast<std::uintptr_t>(number)); }
int number_of(SDL_TimerID id) { return static_cast<int>(reinterpret_cast<std::uintptr_t>(id)); }

char key_name[32]; // written by the worker before pixo_input_key

int push(const SDL_Event& ev) { return core.add(ev) ? 1 : 0; }

int push_button(int button, bool down, int x, int y)
{
    SDL_Event ev{};
    ev.button.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    ev.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    ev.button.button = static_cast<Uint8>(button);
    ev.button.x = static_cast<Uint16>(x);
    ev.button.y = static_cast<Uint16>(y);
    return push(ev);
}

} // namespace

// Called by the program worker. Each input export returns 1 when the event
// was taken, 0 when the ring is full (the worker keeps it and offers it
// again after the program has taken some).
extern "C" {

__attribute__((export_name("pixo_key_name"))) char* pixo_key_name() { return key_name; }

// down: 1 press, 0 release; cp: the typed character, or 0 with the key's DOM
// name in pixo_key_name(); sym: the character's key symbol or 0.
__attribute__((export_name("pixo_input_key"))) int pixo_input_key(int down, int cp, int sym)
{
    SDL_Event ev;
    key_name[sizeof key_name - 1] = '\0';
    if (!pixo::sdl_subset::dom_key_event(down != 0, cp, sym, key_name, ev)) return 1;
    return push(ev);
}

// kind: 0 motion, 1 press, 2 release (DOM button numbers: 0 left, 1 middle,
// 2 right), 3 a wheel step (SDL's button: 4 up, 5 down). Positions are
// window pixels.
__attribute__((export_name("pixo_input_mouse"))) int pixo_input_mouse(int kind, int button, int x, int y)
{
    if (kind == 0) {
        SDL_Event ev{};
        ev.motion.type = SDL_MOUSEMOTION;
        ev.motion.x = static_cast<Uint16>(x);
        ev.motion.y = static_cast<Uint16>(y);
        return push(ev);
    }
    if (kind == 3) {
        // The two halves of a wheel step go in together or not at all.
        if (core.room() < 2) return 0;
        if (!push_button(button, true, x, y)) return 0;
        push_button(button, false, x, y);
        return 1;
    }
    // SDL numbers left, middle, right as 1, 2, 3.
    if (button < 0 || button > 2) return 1;
    return push_button(button + 1, kind == 1, x, y);
}

// Ends the input stream, as closing a desktop window does.
__attribute__((export_name("pixo_input_quit"))) void pixo_input_quit() { core.end_stream(); }

__attribute__((export_name("pixo_timer"))) void pixo_timer(int number)
{
    if (number < 1 || number > max_timers || !timers[number].callback) return;
    timer& t = timers[number];
    // A callback's new interval is not taken up: 0 stops the timer, anything
    // else keeps the interval it was started with (the layer returns it).
    if (t.callback(t.interval, t.param) == 0) SDL_RemoveTimer(id_of(number));
}

int SDL_PushEvent(SDL_Event* ev) { return core.post(*ev) ? 0 : -1; }

int SDL_PollEvent(SDL_Event* ev)
{
    if (!ev) return core.pending() ? 1 : 0; // without one, only whether an event is pending
    return core.poll(ev) ? 1 : 0;
}

SDL_TimerID SDL_AddTimer(Uint32 interval, SDL_NewTimerCallback callback, void* param)
{
    for (int number = 1; number <= max_timers; ++number) {
        if (timers[number].callback) continue;
        timers[number] = {callback, param, interval};
        pixo_host_timer(number, static_cast<int>(interval > 0x7fffffffu ? 0x7fffffffu : interval));
        return id_of(number);
    }
    return nullptr;
}

SDL_bool SDL_RemoveTimer(SDL_TimerID id)
{
    const int number = number_of(id);
    if (number < 1 || number > max_timers || !timers[number].callback) return SDL_FALSE;
    timers[number] = timer{};
    pixo_host_timer(number, 0);
    return SDL_TRUE;
}

} // extern "C"

namespace pixo::platform {

void video_mode_set() {}

void presented() {}

int wait_event(SDL_Event* ev) { return core.wait(ev); }

bool post_event(const SDL_Event& ev) { return core.post(ev); }

bool window_lost() { return false; }

} // namespace pixo::platform
