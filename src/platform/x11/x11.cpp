// X11 desktops: video started with the guards a POSIX process needs, and
// the event core (event_core.h) sleeping on the display connection.
//
// Starting video, two guards, each a hang avoided:
// - descriptors 0, 1 and 2, when closed (launchers and services start
//   programs so), are opened on /dev/null first: otherwise the display
//   connection takes the free number, a message written to standard output
//   or error goes into the X protocol stream, and SDL's shutdown waits for a
//   reply for ever;
// - without a display SDL falls back to drivers that draw text characters on
//   the terminal and wait there for ever; those are used only when the user
//   names one in SDL_VIDEODRIVER, otherwise video fails to start.
//
// The wait. What it buys, each measured end to end:
// - an idle program uses no processor time: SDL 1.2's own wait looks at its
//   queue every 10 ms (about 3 % of a core); this one sleeps in poll() on the
//   display connection and on a pipe that posts and signals write to (a
//   driver with no connection to sleep on is pumped every 10 ms, as SDL's
//   own wait does; the dummy driver, which has no input, sleeps on the pipe
//   alone);
// - no input is lost in a burst (the core's ring), and with classic SDL the
//   runs of motion waiting in Xlib's queue are skipped but for their last
//   (motion_runs.h), so a flood of motion takes no memory and is worked off
//   at once;
// - a window destroyed by another program, or the connection to the display
//   lost, ends the stream as closing the window does.
//
// Signals and shutdown: SIGINT and SIGTERM end the stream through a handler
// of the layer's own, put in place of SDL's when video starts: classic SDL
// turns them into a quit through the filter, but an SDL over SDL2 only notes
// them and sends the quit at a later pump, which may fall inside its own
// set-up of a video mode, where the quit is lost; and SDL's handlers put
// themselves back with signal(), over the layer's, so that SDL's shutdown
// then gives the signal its default action and a second signal kills the
// program. A later signal ends the program as the signal would once
// quit_grace_ms have passed since the first: a program that has not taken
// the end of the stream by then (busy in a loop of its own, or blocked
// elsewhere) can still be stopped from the terminal. The handler stores
// atomics, reads the clock and writes to a pipe, nothing more; classic SDL
// also calls the filter from its own handlers and an SDL over SDL2 from any
// thread and during exit, which the core allows for. Every object here is
// trivially destructible: nothing of the wait is ever destroyed under SDL.
#include "motion_runs.h"
#include "platform/event_core.h"
#include "platform/platform.h"

#include <SDL_syswm.h>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace pixo::platform {

namespace {

void open_closed_standard_streams()
{
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
        // open takes the lowest free descriptor, which is fd itself.
        const int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != fd) {
            dup2(opened, fd);
            close(opened);
        }
    }
}

// Drivers that show a window or draw on a screen, in SDL's order of
// preference; the text-terminal ones (aalib, caca) are left out.
constexpr const char* screen_drivers[] = {"x11",      "wayland", "dga", "kmsdrm", "fbcon",
                                          "directfb", "svgalib", "ggi", "wscons", "quartz"};

// SDL_INIT_NOPARACHUTE: classic SDL's "parachute" catches SIGQUIT, SIGSEGV,
// SIGBUS and SIGFPE and calls SDL_Quit and exit() from the handler, on
// whatever the signal interrupted (SDL's own shutdown at exit included: a
// double free or a hang). A windowed program gains nothing from it, and those
// signals keep their default actions (a crash stays a crash, with its core).
// SDL's handlers for SIGINT and SIGTERM do not depend on it.
constexpr Uint32 video_flags = SDL_INIT_VIDEO | SDL_INIT_NOPARACHUTE;

const char* or_unset(const char* value) { return value && *value ? value : "unset"; }

bool start_sdl_video()
{
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (asked && *asked) {
        if (SDL_Init(video_flags) == 0) return true;
        std::fprintf(stderr,
                     "pixo: no window can open: the video driver SDL_VIDEODRIVER=%s did not start (%s)\n",
                     asked, SDL_GetError());
        return false;
    }
    for (const char* name : screen_drivers) {
        setenv("SDL_VIDEODRIVER", name, 1);
        // A driver that started has a name. A failed try is ended by
        // shutting video down, not SDL_Quit: the compatibility library over
        // SDL2 keeps video marked as started after SDL_Quit, and every later
        // try would then "succeed" without video.
        char started_name[32];
        const bool started =
            SDL_Init(video_flags) == 0 && SDL_VideoDriverName(started_name, sizeof started_name) != nullptr;
        unsetenv("SDL_VIDEODRIVER");
        if (started) return true;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    std::fprintf(stderr,
                 "pixo: no window can open: no video driver started (DISPLAY %s, WAYLAND_DISPLAY %s)\n",
                 or_unset(std::getenv("DISPLAY")), or_unset(std::getenv("WAYLAND_DISPLAY")));
    return false;
}

// The pipe that wakes the main thread from poll(): posts, the filter on other
// threads and signals write a byte to it.
int wake_read = -1;
std::atomic<int> wake_write{-1};
pthread_t main_thread;

// After a presentation, the pumps still due at pump_interval_ms (see
// presented()).
constexpr int pump_interval_ms = 20;
constexpr int pumps_after_presenting = 3;
bool late_presentation = false;

// Classic SDL 1.2 (not an SDL over SDL2): its pump hands over Xlib's queue,
// whose runs of motion are skipped (motion_runs.h).
bool classic_sdl = false;
Display* x_display = nullptr; // the X connection of the current video mode
int display_fd = -1;          // its descriptor, or -1
// A video driver other than X11 and the dummy one (Wayland, say): input
// comes with nothing to sleep on, and SDL is pumped every few milliseconds.
bool input_without_descriptor = false;
constexpr int look_interval_ms = 10;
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

int sleep_until_input(int timeout_ms)
{
    // Without a pipe or a connection, a look at SDL's queue as often as
    // SDL's own wait looks.
    const bool look = wake_read < 0 || (display_fd < 0 && input_without_descriptor);
    if (look && (timeout_ms < 0 || timeout_ms > look_interval_ms)) timeout_ms = look_interval_ms;
    pollfd fds[2] = {{wake_read, POLLIN, 0}, {display_fd, POLLIN, 0}};
    const int ready = poll(fds, display_fd >= 0 ? 2 : 1, timeout_ms);
    if (ready < 0) return errno == EINTR ? 1 : -1;
    if (fds[0].revents & POLLIN) {
        char drain[64];
        while (read(wake_read, drain, sizeof drain) > 0) {
        }
    }
    return ready > 0 ? 1 : 0;
}

// SDL's relative mouse mode (input grabbed, cursor hidden), which a program
// may set through SDL: each motion is a move from the one before, and none
// may be skipped.
bool relative_motion()
{
    return SDL_WM_GrabInput(SDL_GRAB_QUERY) == SDL_GRAB_ON && !SDL_ShowCursor(SDL_QUERY);
}

void skip_motions()
{
    if (classic_sdl && x_display && !relative_motion()) skip_motion_run(x_display);
}

void see_window_message(const SDL_Event& ev);

constexpr event_backend x11_backend = {
    [] { SDL_PumpEvents(); },
    sleep_until_input,
    wake,
    sdl_queue_take,
    sdl_queue_add,
    [] { return pthread_equal(pthread_self(), main_thread) != 0; },
    skip_motions,
    see_window_message,
};
event_core core{x11_backend};

void see_window_message(const SDL_Event& ev)
{
    const XEvent* xe = ev.syswm.msg ? &ev.syswm.msg->event.xevent : nullptr;
    if (xe && xe->type == DestroyNotify && xe->xdestroywindow.window == wm_window) core.lose_window();
}

// Once the window is gone, SDL still uses it (an SDL over SDL2 at once,
// classic SDL at shutdown); the errors the server answers with then mark the
// window gone and are ignored. The rest go to the handler that was there
// before.
XErrorHandler earlier_handler = nullptr;
int ignore_gone_window(Display* d, XErrorEvent* e)
{
    const bool about_window = e->error_code == BadWindow || e->error_code == BadDrawable;
    if (about_window && (core.window_lost() || e->resourceid == wm_window || e->resourceid == sdl_window)) {
        core.lose_window();
        return 0;
    }
    return earlier_handler ? earlier_handler(d, e) : 0;
}

// The connection to the display is lost (the server ended, or xkill): Xlib
// ends the process after its handler. SDL is then not shut down at exit: an
// SDL over SDL2 would wait for its window's replies on the dead connection
// for ever.
XIOErrorHandler earlier_io_handler = nullptr;
int connection_lost(Display* d)
{
    core.lose_window();
    return earlier_io_handler ? earlier_io_handler(d) : 0;
}

// The quit signals' handler (see the top of the file).
constexpr int quit_signals[2] = {SIGINT, SIGTERM};
constexpr std::int64_t quit_grace_ms = 1500;
std::atomic<std::int64_t> first_quit_signal_ms{0}; // 0 until the first
static_assert(std::atomic<std::int64_t>::is_always_lock_free);

void end_stream_on_signal(int sig)
{
    const int saved_errno = errno;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Never 0, which marks "no signal yet".
    const std::int64_t now_ms = std::int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000 + 1;
    std::int64_t first = 0;
    if (first_quit_signal_ms.compare_exchange_strong(first, now_ms)) {
        core.end_stream();
    } else if (now_ms - first >= quit_grace_ms) {
        // Delivered once this handler returns, with the default action.
        signal(sig, SIG_DFL);
        raise(sig);
    }
    errno = saved_errno;
}

// Puts the layer's handler for SIGINT and SIGTERM in place of SDL's, where
// SDL installed one (a signal ignored when the program started stays so).
void watch_quit_signals()
{
    for (int sig : quit_signals) {
        struct sigaction sdl {};
        if (sigaction(sig, nullptr, &sdl) != 0) continue;
        if (!(sdl.sa_flags & SA_SIGINFO) && (sdl.sa_handler == SIG_DFL || sdl.sa_handler == SIG_IGN))
            continue;
        struct sigaction ours {};
        ours.sa_handler = end_stream_on_signal;
        ours.sa_flags = SA_RESTART;
        sigemptyset(&ours.sa_mask);
        sigaction(sig, &ours, nullptr);
    }
}

// The core is fed by SDL's filter; SDL drops the filter when it starts again
// after a program shut it down. Setting the filter pumps X and discards what
// SDL's queue then holds: the queue goes to the ring first.
void feed_core()
{
    if (SDL_GetEventFilter() == event_core::sdl_filter) return;
    core.start();
    SDL_SetEventFilter(event_core::sdl_filter);
    core.start();
}

} // namespace

bool start_video(bool headless)
{
    open_closed_standard_streams();
    if (headless) setenv("SDL_VIDEODRIVER", "dummy", 1);
    // SDL2, under the compatibility library, drops a click it handles within
    // 10 ms of the window gaining focus (the click that brought the window
    // forward, and any click of a busy program that handles both together);
    // classic SDL, whose behaviour the layer keeps, reports it. Classic SDL
    // does not read the variable; a value the user set is kept.
    setenv("SDL_MOUSE_FOCUS_CLICKTHROUGH", "1", 0);
    if (!start_sdl_video()) return false;
    static const bool once = [] {
        main_thread = pthread_self();
        int fds[2];
        if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
            wake_read = fds[0];
            wake_write = fds[1];
        }
        return true;
    }();
    (void)once;
    feed_core();
    watch_quit_signals();
    return true;
}

void video_mode_set()
{
    feed_core();
    display_fd = -1;
    x_display = nullptr;
    char driver[32];
    input_without_descriptor =
        SDL_VideoDriverName(driver, sizeof driver) != nullptr && std::strcmp(driver, "dummy") != 0;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) != 1 || info.subsystem != SDL_SYSWM_X11 || !info.info.x11.display) return;
    wm_window = info.info.x11.wmwindow;
    sdl_window = info.info.x11.window;
    static const bool first_window = [] {
        // Window-system messages, for the window's destruction. Enabling a
        // type pumps X and discards what SDL's queue holds, as setting the
        // filter does, so once, with the filter in place; and with the
        // window there: the compatibility library over SDL2, asked before,
        // left the first launch on a small map unshown (found end to end,
        // the cause not traced).
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
        earlier_handler = XSetErrorHandler(ignore_gone_window);
        earlier_io_handler = XSetIOErrorHandler(connection_lost);
        // The SDL 1.2 compatibility library over SDL2 (versions 1.2.50 and
        // up) shows a picture presented too soon after the previous one only
        // at a later pump.
        classic_sdl = SDL_Linked_Version()->patch < 50;
        late_presentation = !classic_sdl;
        return true;
    }();
    (void)first_window;
    x_display = info.info.x11.display;
    display_fd = ConnectionNumber(x_display);
}

void presented()
{
    if (late_presentation) core.pump_after_presenting(pumps_after_presenting, pump_interval_ms);
}

int wait_event(SDL_Event* ev) { return core.wait(ev); }

bool post_event(const SDL_Event& ev) { return core.post(ev); }

bool window_lost() { return core.window_lost(); }

} // namespace pixo::platform
