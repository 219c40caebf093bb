// The wait under X11. What it buys, each measured end to end:
// - an idle program uses no processor time: SDL 1.2's own wait looks at its
//   queue every 10 ms (about 3 % of a core); this one sleeps in poll() on the
//   display connection and on a pipe that posts and signals write to;
// - no input is lost in a burst: SDL's queue holds 127 events and drops the
//   rest, while one pump moves everything X has queued; SDL's event filter
//   takes each event as SDL makes it into the layer's ring (event_ring.h),
//   where pointer motions that follow each other merge into the latest, and
//   with classic SDL the runs of motion waiting in Xlib's queue are skipped
//   but for their last (motion_runs.h), so a flood of motion takes no memory
//   and is worked off at once;
// - a window destroyed by another program ends the stream as closing it does.
// Other video drivers (no display connection) wait with SDL_WaitEvent.
//
// Signals and shutdown: SIGINT and SIGTERM end the stream through a handler
// of the layer's own, put in front of SDL's when video starts: classic SDL
// turns them into a quit through the filter, but an SDL over SDL2 only notes
// them and sends the quit at a later pump, which may fall inside its own
// set-up of a video mode, where the quit is lost. Classic SDL also calls the
// filter from its handler, on whatever the signal interrupted; an SDL over
// SDL2 calls it from any thread that pushes an event, and while it shuts
// down during exit. So the handler and the filter's quit branch store
// atomics and write to a pipe, nothing more; only the main thread touches
// the ring, so nothing here takes a lock; and every object here is
// trivially destructible: nothing of the wait is ever destroyed under SDL.
#include "motion_runs.h"
#include "platform/event_ring.h"
#include "platform/platform.h"

#include <SDL_syswm.h>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace pixo::platform {

namespace {

// Events waiting for the program, what SDL made from X input on the main
// thread; only the main thread touches it.
event_ring ring;
std::atomic<bool> window_gone{false};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free);

// The pipe that wakes the main thread from poll(): posts, the filter on other
// threads and signals write a byte to it.
int wake_read = -1;
std::atomic<int> wake_write{-1};
pthread_t main_thread;

// After a presentation, the number of pumps still due at pump_interval_ms
// (see presented()).
constexpr int pump_interval_ms = 20;
constexpr int pumps_after_presenting = 3;
bool late_presentation = false;
int pumps_due = 0;

// Classic SDL 1.2 (not an SDL over SDL2): its pump hands over Xlib's queue,
// whose runs of motion are skipped (motion_runs.h).
bool classic_sdl = false;
Display* x_display = nullptr; // the X connection of the current video mode

int display_fd = -1;   // the X connection of the current video mode, or -1
Window wm_window = 0;  // the top-level window of the current video mode
Window sdl_window = 0; // the window SDL draws into (wm_window or a child)

// Async-signal-safe.
void wake()
{
    const int fd = wake_write.load();
    if (fd < 0) return;
    const char byte = 1;
    if (write(fd, &byte, 1) < 0) {
        // A full pipe already holds a wake-up.
    }
}

// Ends the stream after the events put into the ring so far. Async-signal-
// safe: atomics and a write to the pipe.
void quit_now()
{
    ring.end_stream();
    wake();
}

// SDL's handlers for SIGINT and SIGTERM, which the layer's call first.
struct sigaction sdl_handler[2];
constexpr int quit_signals[2] = {SIGINT, SIGTERM};

void quit_after_sdl(int sig, siginfo_t* info, void* context)
{
    const struct sigaction& sdl = sdl_handler[sig == SIGINT ? 0 : 1];
    if (sdl.sa_flags & SA_SIGINFO)
        sdl.sa_sigaction(sig, info, context);
    else if (sdl.sa_handler != SIG_DFL && sdl.sa_handler != SIG_IGN)
        sdl.sa_handler(sig);
    quit_now();
}

// Once the window is gone, SDL still uses it (an SDL over SDL2 at once,
// classic SDL at shutdown); the errors the server answers with then mark the
// window gone and are ignored. The rest go to the handler that was there
// before.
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

// SDL's relative mouse mode (input grabbed, cursor hidden), which a program
// may set through SDL: each motion is a move from the one before, and none
// may be skipped.
bool relative_motion()
{
    return SDL_WM_GrabInput(SDL_GRAB_QUERY) == SDL_GRAB_ON && !SDL_ShowCursor(SDL_QUERY);
}

// SDL's event filter: every event SDL makes or (over SDL2) is pushed. Returns
// 0 for events it took, 1 for those SDL's queue should take.
int SDLCALL keep_in_ring(const SDL_Event* ev)
{
    if (ev->type == SDL_QUIT) {
        // The branch SDL may call from a signal handler.
        quit_now();
        return 0;
    }
    if (ev->type == SDL_SYSWMEVENT) {
        const XEvent* xe = ev->syswm.msg ? &ev->syswm.msg->event.xevent : nullptr;
        if (xe && xe->type == DestroyNotify && xe->xdestroywindow.window == wm_window) window_gone = true;
        return 0;
    }
    // What another thread pushes (over SDL2) stays in SDL's queue, which
    // locks itself, as every push does under classic SDL; post_event wakes
    // the main thread once the event is queued.
    if (!pthread_equal(pthread_self(), main_thread)) return 1;
    if (ev->type == SDL_MOUSEMOTION && classic_sdl && x_display && !relative_motion())
        skip_motion_run(x_display);
    return ring.push(*ev) ? 0 : 1;
}

// The next event in order: the ring's up to the quit, then the quit; SDL's
// queue (posts, and what a full ring left there) after the ring.
bool take(SDL_Event* ev)
{
    if (window_gone) {
        *ev = SDL_Event{};
        ev->type = SDL_QUIT;
        return true;
    }
    if (ring.take(ev)) return true;
    return SDL_PeepEvents(ev, 1, SDL_GETEVENT, SDL_ALLEVENTS) > 0;
}

void move_queue_to_ring()
{
    SDL_Event queued;
    while (SDL_PeepEvents(&queued, 1, SDL_GETEVENT, SDL_ALLEVENTS) > 0)
        if (keep_in_ring(&queued) != 0) return; // the ring is full: SDL keeps the rest
}

} // namespace

void watch_quit_signals()
{
    for (int i = 0; i < 2; ++i) {
        struct sigaction ours {};
        if (sigaction(quit_signals[i], nullptr, &sdl_handler[i]) != 0) continue;
        if (!(sdl_handler[i].sa_flags & SA_SIGINFO) &&
            (sdl_handler[i].sa_handler == SIG_DFL || sdl_handler[i].sa_handler == SIG_IGN))
            continue;
        ours.sa_sigaction = quit_after_sdl;
        ours.sa_flags = SA_SIGINFO | SA_RESTART;
        sigemptyset(&ours.sa_mask);
        sigaction(quit_signals[i], &ours, nullptr);
    }
}

void video_mode_set()
{
    display_fd = -1;
    x_display = nullptr;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) != 1 || info.subsystem != SDL_SYSWM_X11 || !info.info.x11.display) return;
    wm_window = info.info.x11.wmwindow;
    sdl_window = info.info.x11.window;
    static const bool first_window = [] {
        main_thread = pthread_self();
        int fds[2];
        if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
            wake_read = fds[0];
            wake_write = fds[1];
        }
        earlier_handler = XSetErrorHandler(ignore_gone_window);
        // The SDL 1.2 compatibility library over SDL2 (versions 1.2.50 and
        // up) shows a picture presented too soon after the previous one only
        // at a later pump.
        classic_sdl = SDL_Linked_Version()->patch < 50;
        late_presentation = !classic_sdl;
        // Setting the filter and enabling an event type each pump X and
        // discard what SDL's queue then holds: the queue goes to the ring
        // first, and the filter is in place before the type is enabled.
        move_queue_to_ring();
        SDL_SetEventFilter(keep_in_ring);
        move_queue_to_ring();
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
        return true;
    }();
    (void)first_window;
    x_display = info.info.x11.display;
    display_fd = ConnectionNumber(x_display);
}

void presented()
{
    if (late_presentation) pumps_due = pumps_after_presenting;
}

int wait_event(SDL_Event* ev)
{
    if (display_fd < 0) return SDL_WaitEvent(ev);
    for (;;) {
        if (take(ev)) return 1;
        SDL_PumpEvents();
        if (take(ev)) return 1;
        // Asleep until X has input or a byte arrives on the pipe, but for the
        // pumps still due after a presentation (and, without a pipe, a look
        // at SDL's queue as often as SDL's own wait looks).
        pollfd fds[2] = {{display_fd, POLLIN, 0}, {wake_read, POLLIN, 0}};
        const int timeout = pumps_due > 0 ? pump_interval_ms : wake_read < 0 ? 10 : -1;
        const int ready = poll(fds, 2, timeout);
        if (ready < 0 && errno != EINTR) return 0;
        if (ready == 0 && pumps_due > 0) --pumps_due;
        if (wake_read >= 0 && (fds[1].revents & POLLIN)) {
            char drain[64];
            while (read(wake_read, drain, sizeof drain) > 0) {
            }
        }
    }
}

bool post_event(const SDL_Event& ev)
{
    SDL_Event copy = ev;
    if (SDL_PushEvent(&copy) != 0) return false;
    wake();
    return true;
}

bool window_lost() { return window_gone; }

} // namespace pixo::platform
