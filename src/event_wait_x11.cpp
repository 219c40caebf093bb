// The wait under X11. What it buys:
// - an idle program uses no processor time: SDL 1.2's own wait polls its
//   queue every 10 ms (about 3 % of a core); this one sleeps in poll() on the
//   display connection and on a pipe that posts from other threads write to;
// - no input is lost in a burst: SDL's queue holds at most 127 events and
//   drops the rest, and one pump moves everything X has queued into it, so
//   the events SDL turns out of X go into an unbounded queue of the layer's
//   own instead, through SDL's event filter;
// - a window destroyed by another program ends the stream as closing it does;
// - events other threads post with SDL_PushEvent wake the sleeping waiter at
//   once: SDL has no hook for that, so the layer defines SDL_PushEvent
//   itself, passing the event on to SDL's and then waking the waiter.
// Other video drivers (no display connection) fall back to SDL_WaitEvent.
#include "event_wait.h"

#include <SDL_syswm.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <deque>
#include <mutex>

namespace pixo::detail {

namespace {

// The pipe a post from another thread writes a byte to; made on first use by
// either side.
int wake_pipe[2] = {-1, -1};
std::once_flag wake_pipe_made;
// True while the main thread is between looking at the queues and sleeping
// in poll(); posts need a wake-up only then.
std::atomic<bool> waiting{false};

void make_wake_pipe()
{
    std::call_once(wake_pipe_made, [] {
        if (pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) wake_pipe[0] = wake_pipe[1] = -1;
    });
}

// Events SDL made from X input, in order. Filled by the filter, which runs
// while SDL pumps (and, in an SDL over SDL2, wherever an event is pushed,
// hence the lock); events other threads push with classic SDL's
// SDL_PushEvent bypass the filter and stay in SDL's queue.
std::deque<SDL_Event> backlog;
std::mutex backlog_lock;
Window wm_window = 0;  // the top-level window of the current video mode
Window sdl_window = 0; // the window SDL draws into (wm_window or a child)
std::atomic<bool> window_gone{false};

// Once the window is gone, SDL still uses it (the SDL 1.2 compatibility
// library's SDL2 at once, classic SDL at shutdown); the errors the server
// answers with then mark the window gone and are ignored. The rest go to
// the handler that was there before.
XErrorHandler earlier_handler = nullptr;
int ignore_gone_window(Display* d, XErrorEvent* e)
{
    const bool about_window = e->error_code == BadWindow || e->error_code == BadDrawable;
    if (about_window && (window_gone || e->resourceid == wm_window || e->resourceid == sdl_window)) {
        window_gone = true;
        return 0;
    }
    return earlier_handler ? earlier_handler(d, e) : 0;
}

int SDLCALL keep_in_backlog(const SDL_Event* ev)
{
    if (ev->type == SDL_SYSWMEVENT) {
        const XEvent* xe = ev->syswm.msg ? &ev->syswm.msg->event.xevent : nullptr;
        if (xe && xe->type == DestroyNotify && xe->xdestroywindow.window == wm_window) window_gone = true;
        return 0;
    }
    const std::lock_guard<std::mutex> hold(backlog_lock);
    backlog.push_back(*ev);
    return 0;
}

void move_queue_to_backlog()
{
    SDL_Event queued;
    while (SDL_PeepEvents(&queued, 1, SDL_GETEVENT, SDL_ALLEVENTS) > 0) {
        const std::lock_guard<std::mutex> hold(backlog_lock);
        backlog.push_back(queued);
    }
}

// The X display connection's descriptor, or -1 under other video drivers.
// Asked of SDL once per video mode: the question sets an error string under
// drivers without an answer, which is too slow for every event. Under X the
// filter is installed then.
int display_fd()
{
    static SDL_Surface* asked_for = nullptr;
    static int fd = -1;
    SDL_Surface* const screen = SDL_GetVideoSurface();
    if (screen == asked_for) return fd;
    asked_for = screen;
    fd = -1;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) == 1 && info.subsystem == SDL_SYSWM_X11 && info.info.x11.display) {
        fd = ConnectionNumber(info.info.x11.display);
        wm_window = info.info.x11.wmwindow;
        sdl_window = info.info.x11.window;
        static const bool handler_set = [] {
            earlier_handler = XSetErrorHandler(ignore_gone_window);
            return true;
        }();
        (void)handler_set;
        // Setting the filter and enabling an event type each pump X and
        // discard what SDL's queue then holds: the queue goes to the backlog
        // first, and the filter is in place before the type is enabled.
        move_queue_to_backlog();
        SDL_SetEventFilter(keep_in_backlog);
        move_queue_to_backlog();
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    }
    return fd;
}

// One event from SDL's queue, else from the backlog; the end of the stream
// once the window is gone.
bool take(SDL_Event* ev)
{
    if (window_gone) {
        *ev = SDL_Event{};
        ev->type = SDL_QUIT;
        return true;
    }
    if (SDL_PeepEvents(ev, 1, SDL_GETEVENT, SDL_ALLEVENTS) > 0) return true;
    const std::lock_guard<std::mutex> hold(backlog_lock);
    if (backlog.empty()) return false;
    *ev = backlog.front();
    backlog.pop_front();
    return true;
}

// Wakes the main thread if it is asleep in wait_sdl_event. Safe from any
// thread.
void wake_waiter()
{
    if (!waiting) return;
    make_wake_pipe();
    if (wake_pipe[1] < 0) return;
    const char byte = 1;
    if (write(wake_pipe[1], &byte, 1) < 0) {
        // A full pipe already holds a wake-up.
    }
}

} // namespace

int wait_sdl_event(SDL_Event* ev)
{
    const int xfd = display_fd();
    if (xfd < 0) return SDL_WaitEvent(ev);
    make_wake_pipe();
    // For a tenth of a second after the program had an event to handle, the
    // wait pumps at least every 20 ms: an SDL that limits its presentation
    // rate (the SDL 1.2 compatibility library over SDL2) shows a picture
    // presented too soon after the previous one at a later pump. After that,
    // asleep until X has input or another thread posted an event.
    int timed_pumps = 5;
    struct awake_on_return {
        ~awake_on_return() { waiting = false; }
    } awake;
    for (;;) {
        // Set before the queues are looked at: a post after that look sees
        // it and wakes the poll below.
        waiting = true;
        if (take(ev)) return 1;
        SDL_PumpEvents();
        if (take(ev)) return 1;
        pollfd fds[2] = {{xfd, POLLIN, 0}, {wake_pipe[0], POLLIN, 0}};
        const int ready = poll(fds, wake_pipe[0] >= 0 ? 2 : 1, timed_pumps > 0 ? 20 : -1);
        if (ready < 0 && errno != EINTR) return 0;
        if (ready == 0) --timed_pumps;
        if (wake_pipe[0] >= 0 && (fds[1].revents & POLLIN)) {
            char drain[64];
            while (read(wake_pipe[0], drain, sizeof drain) > 0) {
            }
        }
    }
}

bool window_lost() { return window_gone; }

} // namespace pixo::detail

// The program's SDL_PushEvent, in place of SDL's: the same, and then a wake-up
// for a waiter asleep in poll(). Internal pushes of SDL that pass the layer's
// filter do not come here; the waiter is awake then anyway.
extern "C" int SDL_PushEvent(SDL_Event* event)
{
    using push_fn = int (*)(SDL_Event*);
    static const push_fn sdl_push = reinterpret_cast<push_fn>(dlsym(RTLD_NEXT, "SDL_PushEvent"));
    if (!sdl_push) return -1;
    const int result = sdl_push(event);
    if (result == 0) pixo::detail::wake_waiter();
    return result;
}
