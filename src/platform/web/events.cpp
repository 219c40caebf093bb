// Input in the browser: DOM events become SDL events in the event core's
// ring (event_core.h: consecutive motions merge, nothing else is merged),
// taken when they arrive (a click's position is the canvas pixel under the
// pointer at that moment, whatever moves the canvas later). Waiting suspends
// the program through Asyncify and hands control back to the page until an
// event or a timer tick is queued: no polling, so an idle page costs
// nothing. The page's listeners run only while the program is suspended,
// and it waits only with the ring empty, so the ring does not fill (a full
// one would drop the page's input). Timers are the page's setInterval; the
// program has one thread, and posts come from the timers' callbacks.
//
// The program's exit functions reach this file (the window's destructor
// shuts SDL down, after other files' static objects may be gone), so its
// state is constant-initialised and trivially destructible: never destroyed
// while it can still be called.
#include "platform/event_core.h"
#include "platform/platform.h"
#include "platform/sdl_subset/dom_keys.h"
#include "web.h"

#include <emscripten.h>

#include <cstdint>

namespace {

// Timers by number, 1 to max_timers; SDL_TimerID is an opaque pointer that
// carries the number.
struct timer {
    SDL_NewTimerCallback callback = nullptr;
    void* param = nullptr;
    Uint32 interval = 0;
    int interval_handle = 0;
};
constexpr int max_timers = 64;
timer timers[max_timers + 1];

SDL_TimerID id_of(int number) { return reinterpret_cast<SDL_TimerID>(static_cast<std::uintptr_t>(number)); }
int number_of(SDL_TimerID id) { return static_cast<int>(reinterpret_cast<std::uintptr_t>(id)); }

char key_name[32]; // written by the page's key handler before each call

// clang-format off
// Suspends until wake_waiter runs (Asyncify).
EM_ASYNC_JS(void, sleep_until_woken, (), {
    await new Promise(function(resolve) { Module['pixoWake'] = resolve; });
});

EM_JS(void, wake_waiter, (), {
    var wake = Module['pixoWake'];
    Module['pixoWake'] = null;
    if (wake) wake();
});

// Keys come from the whole page except its form controls (a map chooser, a
// file input); mouse input from the canvas, except that a release is seen
// anywhere once a button went down on the canvas, as under a window
// system's pointer grab. A key with Ctrl or Meta keeps its browser meaning.
EM_JS(void, attach_listeners, (char* name_buf), {
    var c = Module['canvas'];
    var held = 0;
    function pos(e) {
        var r = c.getBoundingClientRect();
        var sx = c.width / (c.clientWidth || c.width), sy = c.height / (c.clientHeight || c.height);
        return [Math.floor((e.clientX - r.left - c.clientLeft) * sx),
                Math.floor((e.clientY - r.top - c.clientTop) * sy)];
    }
    function key(down) {
        return function(e) {
            var t = e.target;
            if (t && /^(INPUT|SELECT|TEXTAREA|BUTTON)$/.test(t.tagName)) return;
            // A held key gives one press, as SDL 1.2 without key repeat.
            if (e.repeat) {
                e.preventDefault();
                return;
            }
            var k = e.key, cp = 0, sym = 0;
            if (k && k.length === String.fromCodePoint(k.codePointAt(0)).length) {
                cp = k.codePointAt(0);
                var lower = k.toLowerCase().codePointAt(0);
                sym = lower < 256 ? lower : 0;
                k = "";
            } else if (/^(Shift|Control|Alt|Meta)/.test(e.code)) {
                k = e.code;
            }
            stringToUTF8(k || "", name_buf, 32);
            Module['_pixo_web_key'](down, cp, sym);
            if (!e.ctrlKey && !e.metaKey) e.preventDefault();
        };
    }
    var on = {
        keydown: [window, key(1)],
        keyup: [window, key(0)],
        mousedown: [c, function(e) {
            held |= 1 << e.button;
            var p = pos(e); Module['_pixo_web_mouse'](1, e.button, p[0], p[1]); e.preventDefault();
        }],
        mouseup: [window, function(e) {
            if (!(held & (1 << e.button))) return;
            held &= ~(1 << e.button);
            var p = pos(e); Module['_pixo_web_mouse'](2, e.button, p[0], p[1]);
        }],
        mousemove: [window, function(e) {
            if (!held && e.target !== c) return;
            var p = pos(e); Module['_pixo_web_mouse'](0, 0, p[0], p[1]);
        }],
        wheel: [c, function(e) {
            if (!e.deltaY) return;
            var p = pos(e); Module['_pixo_web_mouse'](3, e.deltaY < 0 ? 4 : 5, p[0], p[1]); e.preventDefault();
        }],
        contextmenu: [c, function(e) { e.preventDefault(); }],
    };
    for (var type in on) on[type][0].addEventListener(type, on[type][1], {passive: false});
    Module['pixoListeners'] = on;
    // Detaches the listeners and stops every timer, in JavaScript alone:
    // when SDL shuts down, and from exit_status.js for a program that ended
    // without shutting SDL down (abort, an uncaught exception, a trap),
    // whose code must not run again.
    Module['pixoStopInput'] = function() {
        var on = Module['pixoListeners'];
        for (var type in on) on[type][0].removeEventListener(type, on[type][1]);
        Module['pixoListeners'] = null;
        for (var id in Module['pixoIntervals']) clearInterval(Module['pixoIntervals'][id]);
        Module['pixoIntervals'] = {};
    };
});

EM_JS(void, stop_listening, (), {
    if (Module['pixoStopInput']) Module['pixoStopInput']();
});

EM_JS(int, start_interval, (int id, Uint32 ms), {
    var handle = setInterval(function() { Module['_pixo_web_timer'](id); }, ms);
    (Module['pixoIntervals'] = Module['pixoIntervals'] || {})[handle] = handle;
    return handle;
});

EM_JS(void, stop_interval, (int handle), {
    clearInterval(handle);
    if (Module['pixoIntervals']) delete Module['pixoIntervals'][handle];
});
// clang-format on

constexpr pixo::platform::event_backend web_backend = {
    nullptr,
    [](int) {
        sleep_until_woken();
        return 1;
    },
    [] { wake_waiter(); },
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};
pixo::platform::event_core core{web_backend};

void push(const SDL_Event& ev)
{
    core.add(ev);
    wake_waiter();
}

void push_button(int button, bool down, int x, int y)
{
    SDL_Event ev{};
    ev.button.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    ev.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    ev.button.button = static_cast<Uint8>(button);
    ev.button.x = x;
    ev.button.y = y;
    push(ev);
}

} // namespace

// Called by the page's listeners.
extern "C" {

// down: 1 press, 0 release; cp: the typed character, or 0 with key_name
// holding the key's DOM name; sym: the character's key symbol (lower case,
// below 256) or 0.
EMSCRIPTEN_KEEPALIVE void pixo_web_key(int down, int cp, int sym)
{
    SDL_Event ev;
    if (pixo::sdl_subset::dom_key_event(down != 0, cp, sym, key_name, ev)) push(ev);
}

// kind: 0 motion, 1 press, 2 release (DOM button numbers: 0 left, 1 middle,
// 2 right), 3 a wheel step (SDL's button: 4 up, 5 down).
EMSCRIPTEN_KEEPALIVE void pixo_web_mouse(int kind, int button, int x, int y)
{
    if (kind == 0) {
        SDL_Event ev{};
        ev.motion.type = SDL_MOUSEMOTION;
        ev.motion.x = x;
        ev.motion.y = y;
        push(ev);
        return;
    }
    if (kind == 3) {
        push_button(button, true, x, y);
        push_button(button, false, x, y);
        return;
    }
    // SDL numbers left, middle, right as 1, 2, 3.
    if (button < 0 || button > 2) return;
    push_button(button + 1, kind == 1, x, y);
}

// Ends the input stream, as closing a desktop window does.
EMSCRIPTEN_KEEPALIVE void pixo_web_quit() { core.end_stream(); }

EMSCRIPTEN_KEEPALIVE void pixo_web_timer(int number)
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
        timers[number] = {callback, param, interval, start_interval(number, interval)};
        return id_of(number);
    }
    return nullptr;
}

SDL_bool SDL_RemoveTimer(SDL_TimerID id)
{
    const int number = number_of(id);
    if (number < 1 || number > max_timers || !timers[number].callback) return SDL_FALSE;
    stop_interval(timers[number].interval_handle);
    timers[number] = timer{};
    return SDL_TRUE;
}

} // extern "C"

namespace pixo::web {

void start_input() { attach_listeners(key_name); }

// Drops what is queued, as SDL 1.2's own SDL_Quit does; an ended stream
// stays ended.
void stop_input()
{
    stop_listening();
    for (timer& t : timers)
        t = timer{};
    core.discard();
}

} // namespace pixo::web

namespace pixo::platform {

void video_mode_set() {}

void presented() {}

int wait_event(SDL_Event* ev) { return core.wait(ev); }

bool post_event(const SDL_Event& ev) { return core.post(ev); }

bool window_lost() { return false; }

} // namespace pixo::platform
