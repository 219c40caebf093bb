// Starting video under X11, with two guards, each a hang avoided:
// - descriptors 0, 1 and 2, when closed (launchers and services start
//   programs so), are opened on /dev/null first: otherwise the display
//   connection takes the free number, a message written to standard output
//   or error goes into the X protocol stream, and SDL's shutdown waits for a
//   reply for ever;
// - without a display SDL falls back to drivers that draw text characters on
//   the terminal and wait there for ever; those are used only when the user
//   names one in SDL_VIDEODRIVER, otherwise video fails to start.
#include "platform/platform.h"
#include "quit_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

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

} // namespace

bool start_video(bool headless)
{
    open_closed_standard_streams();
    if (headless) setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (!start_sdl_video()) return false;
    watch_quit_signals();
    return true;
}

} // namespace pixo::platform
