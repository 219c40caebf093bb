// End-to-end harness: the real drone-reach binary in a real window on a
// private Xvfb server, driven by real X input (XTest) and checked by reading
// the window's pixels back. Every wait is bounded and waits for a state (the
// window mapped, the pixels as expected, the process gone), not for a time.
#ifndef PIXO_X_HARNESS_H
#define PIXO_X_HARNESS_H

#include "image.h"
#include "process.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

typedef struct _XDisplay Display;

namespace pixo_test {

// A private X server (Xvfb, 24 bits deep) on a display number it picks
// itself; killed on destruction.
class xserver {
public:
    explicit xserver(int width = 1280, int height = 1024);
    ~xserver();
    xserver(const xserver&) = delete;
    xserver& operator=(const xserver&) = delete;
    const std::string& display_name() const { return name_; }
    Display* dpy() const { return dpy_; }
    // The server's process, for measuring what it does.
    int pid() const { return proc_->pid(); }
    // The key code that types keysym_name (an X keysym name), putting the
    // keysym on a free key when no key has it; 0 when that cannot be done.
    // Programs started afterwards read it with the keyboard map.
    unsigned char map_key(const char* keysym_name);
    // Ends the server while its clients run, as a crash or a logout does.
    void end();

private:
    std::unique_ptr<child> proc_;
    std::string name_;
    Display* dpy_ = nullptr;
};

// A field of /proc/PID/status in kB ("VmHWM:", "VmRSS:", ...), or -1.
long status_kb(long pid, const char* field);
// Nanoseconds on a processor of every live thread of a process (from the
// scheduler's statistics, finer than clock ticks); 0 for a process gone.
long long cpu_ns(long pid);

// Sends count pointer motions through XTest on its own connection to the
// display, back and forth over the w by h area whose top-left corner is
// window's (0, 0), as fast as the server takes them; stops early once stop
// is set. Returns the number sent. Safe to run on a thread of its own.
long flood_motion(const std::string& display, unsigned long window, int w, int h, long count,
                  const std::atomic<bool>* stop = nullptr);

// The program started in a fresh directory that holds the given terkep.txt.
class app {
public:
    // With write_map false the directory has no terkep.txt.
    app(xserver& x, const std::string& map_text, const std::string& binary = DRONE_REACH,
        const std::vector<std::string>& args = {}, bool write_map = true);
    // prepare fills the directory before the program starts; env adds to the
    // program's environment.
    app(xserver& x, const std::function<void(temp_dir&)>& prepare, const std::string& binary = DRONE_REACH,
        const std::vector<std::string>& args = {}, const std::map<std::string, std::string>& env = {});
    ~app();

    // Waits until the program's window is mapped; its id, or 0 on timeout.
    // With any_process the window may belong to a child of the started
    // process (a program run under /usr/bin/time, say).
    unsigned long wait_window(double timeout_s = 20, bool any_process = false);
    // The process id the window names as its owner (_NET_WM_PID), or -1.
    long window_pid() const;
    unsigned long window() const { return win_; }
    int width() const;
    // The window's caption: its UTF-8 bytes (_NET_WM_NAME) where the program
    // set them, else WM_NAME in the locale's encoding.
    std::string title() const;
    int height() const;

    image snapshot() const;
    // Polls the window until pred holds for its pixels; the last snapshot is
    // left in last. False on timeout.
    bool wait_for(const std::function<bool(const image&)>& pred, double timeout_s, image* last = nullptr);
    bool wait_for(const image& want, double timeout_s, image* last = nullptr);
    // True when the picture stays equal to want for settle_s seconds, for
    // checks that something changed nothing.
    bool stays(const image& want, double settle_s, image* last = nullptr);

    // Real input through XTest, at window coordinates.
    void move(int x, int y);
    void button(int number, bool down);
    void click(int x, int y, int number = 1);
    void key(const char* keysym_name, bool down);
    void tap(const char* keysym_name);
    // Asks the window to close, as a window manager does (WM_DELETE_WINDOW).
    void close();
    // Places a white window over the program's window until it covers it,
    // then removes it, so that the program's window must be repainted. False
    // when the cover never showed.
    bool cover_and_uncover(double timeout_s = 20);
    // Destroys the window from outside, as `xdotool windowclose` or a window
    // manager's destroy does.
    void destroy();

    child& process() { return *proc_; }
    temp_dir& dir() { return dir_; }

private:
    xserver& x_;
    temp_dir dir_;
    std::unique_ptr<child> proc_;
    mutable unsigned long win_ = 0;
    unsigned long find_window(bool any_process) const;
    void sync() const;
};

} // namespace pixo_test

#endif
