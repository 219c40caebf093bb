// The wait under X11, where it buys an idle program zero processor time:
// SDL 1.2's own wait polls its queue every 10 ms, which kept an idle window
// at about 3 % of a core; sleeping in poll() on the display connection and
// a wake pipe for the timer thread keeps it at 0. Other video drivers (no
// display connection) fall back to SDL_WaitEvent.
#include "event_wait.h"

#include <SDL_syswm.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

namespace pixo::detail {

namespace {

// The pipe the timer thread writes a byte to after each tick; made on first
// use by either side.
int wake_pipe[2] = {-1, -1};
std::once_flag wake_pipe_made;

void make_wake_pipe()
{
    std::call_once(wake_pipe_made, [] {
        if (pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) wake_pipe[0] = wake_pipe[1] = -1;
    });
}

// The X display connection's descriptor, or -1 under other video drivers.
// Asked of SDL once per video mode: the question sets an error string under
// drivers without an answer, which is too slow for every event.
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
    if (SDL_GetWMInfo(&info) == 1 && info.subsystem == SDL_SYSWM_X11 && info.info.x11.display)
        fd = ConnectionNumber(info.info.x11.display);
    return fd;
}

} // namespace

int wait_sdl_event(SDL_Event* ev)
{
    const int xfd = display_fd();
    if (xfd < 0) return SDL_WaitEvent(ev);
    make_wake_pipe();
    for (;;) {
        SDL_PumpEvents();
        const int n = SDL_PeepEvents(ev, 1, SDL_GETEVENT, SDL_ALLEVENTS);
        if (n != 0) return n > 0 ? 1 : 0;
        // Events that other threads post with SDL_PushEvent (the timer's
        // aside) are seen at the next wake-up, within a quarter second.
        pollfd fds[2] = {{xfd, POLLIN, 0}, {wake_pipe[0], POLLIN, 0}};
        if (poll(fds, wake_pipe[0] >= 0 ? 2 : 1, 250) < 0 && errno != EINTR) return 0;
        if (wake_pipe[0] >= 0 && (fds[1].revents & POLLIN)) {
            char drain[64];
            while (read(wake_pipe[0], drain, sizeof drain) > 0) {
            }
        }
    }
}

void wake_waiter()
{
    make_wake_pipe();
    if (wake_pipe[1] < 0) return;
    const char byte = 1;
    if (write(wake_pipe[1], &byte, 1) < 0) {
        // A full pipe already holds a wake-up.
    }
}

} // namespace pixo::detail
