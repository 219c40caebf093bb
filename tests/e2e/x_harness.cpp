#include "x_harness.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <unistd.h>

namespace pixo_test {

namespace {

using clock_type = std::chrono::steady_clock;

clock_type::time_point deadline(double s)
{
    // The cast turns fractional seconds into the clock's own ticks, so 0.5 becomes 500 ms. The
    // steady clock keeps a limit valid when the system time is changed.
    return clock_type::now() +
           std::chrono::duration_cast<clock_type::duration>(std::chrono::duration<double>(s));
}

void pause_briefly() { std::this_thread::sleep_for(std::chrono::milliseconds(10)); }

// Ignore X errors from windows that vanish while we look at them.
int quiet_errors(Display*, XErrorEvent*) { return 0; }

long window_pid(Display* d, Window w)
{
    // With True the atom is looked up but not created: None means that no client has used the name
    // yet, so no window can carry the property.
    const Atom pid_atom = XInternAtom(d, "_NET_WM_PID", True);
    if (pid_atom == None) return -1;
    Atom type;
    int format;
    unsigned long n, rest;
    unsigned char* data = nullptr;
    long pid = -1;
    // Xlib hands format 32 data over as an array of long, even where long has 64 bits, so the
    // value must be read through a long pointer.
    if (XGetWindowProperty(d, w, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &n, &rest, &data) ==
            Success &&
        data && n == 1 && format == 32)
        pid = *reinterpret_cast<long*>(data);
    if (data) XFree(data);
    return pid;
}

} // namespace

xserver::xserver(int width, int height)
{
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe");
    // Xvfb picks a free display number itself and writes it to the pipe.
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    // The number after -displayfd means something to Xvfb only if it inherits the descriptor, so
    // the pipe must not be made close-on-exec.
    proc_ = std::make_unique<child>(std::vector<std::string>{"/usr/bin/Xvfb", "-displayfd",
                                                             std::to_string(fds[1]), "-screen", "0", screen,
                                                             "-nolisten", "tcp", "-noreset"},
                                    "", std::map<std::string, std::string>{});
    close(fds[1]);
    std::string number;
    // Without O_NONBLOCK a silent server would hold read for ever, and neither the time limit nor
    // the check for a dead process would be reached.
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    const auto end = deadline(30);
    // The newline marks the number as complete: a lone "1" could still be the start of "12".
    while (clock_type::now() < end && (number.empty() || number.back() != '\n')) {
        char c;
        // Both -1 (nothing there yet) and 0 (writer gone) lead to the running check, so a server
        // that died ends the loop early.
        const ssize_t n = read(fds[0], &c, 1);
        if (n == 1)
            number += c;
        else if (!proc_->running())
            break;
        else
            pause_briefly();
    }
    close(fds[0]);
    if (number.empty() || number.back() != '\n')
        throw std::runtime_error("Xvfb did not start: " + proc_->err());
    // Dropping the newline turns "99\n" into the display name ":99".
    number.pop_back();
    name_ = ":" + number;
    dpy_ = XOpenDisplay(name_.c_str());
    if (!dpy_) throw std::runtime_error("cannot connect to Xvfb on " + name_);
    int ev, err, major, minor;
    if (!XTestQueryExtension(dpy_, &ev, &err, &major, &minor)) throw std::runtime_error("Xvfb has no XTest");
    // The handler applies to the whole process. Xlib's default one would exit on the first
    // BadWindow, which happens whenever a window vanishes between being listed and being queried.
    XSetErrorHandler(quiet_errors);
}

xserver::~xserver() { end(); }

void xserver::end()
{
    if (dpy_) XCloseDisplay(dpy_);
    dpy_ = nullptr;
    proc_->kill_now();
}

app::app(xserver& x, const std::string& map_text, const std::string& binary,
         const std::vector<std::string>& args, bool write_map)
    : app(
          x,
          [&](temp_dir& d) {
              // Capturing by reference is fine here, because the other constructor calls this
              // function before it returns.
              if (write_map) d.write("terkep.txt", map_text);
          },
          binary, args)
{}

app::app(xserver& x, const std::function<void(temp_dir&)>& prepare, const std::string& binary,
         const std::vector<std::string>& args, const std::map<std::string, std::string>& env)
    : x_(x)
{
    prepare(dir_);
    std::vector<std::string> argv{binary};
    argv.insert(argv.end(), args.begin(), args.end());
    std::map<std::string, std::string> all{
        {"DISPLAY", x.display_name()}, {"SDL_VIDEODRIVER", "x11"}, {"XAUTHORITY", ""}};
    for (const auto& [k, v] : env)
        all[k] = v;
    proc_ = std::make_unique<child>(argv, dir_.path(), all);
}

// proc_ is declared after dir_ and so destroyed before it: the directory object outlives the
// process object.
app::~app() { proc_->kill_now(); }

// False keeps events that have already arrived in the queue instead of discarding them.
void app::sync() const { XSync(x_.dpy(), False); }

// The qualified name is needed because this member hides the free function of the same name.
long app::window_pid() const { return win_ ? pixo_test::window_pid(x_.dpy(), win_) : -1; }

// Looks only at direct children of the root, which is where program windows sit while no window
// manager puts frames around them. Returns the first viewable match or 0. With any_process, having
// any positive _NET_WM_PID is enough.
unsigned long app::find_window(bool any_process) const
{
    Display* d = x_.dpy();
    Window root_ret, parent;
    Window* kids = nullptr;
    unsigned n = 0;
    Window found = 0;
    if (XQueryTree(d, DefaultRootWindow(d), &root_ret, &parent, &kids, &n)) {
        for (unsigned i = 0; i < n && !found; ++i) {
            XWindowAttributes a;
            // A child may be gone since XQueryTree listed it; the attribute call then fails and
            // the window is passed over.
            if (XGetWindowAttributes(d, kids[i], &a) && a.map_state == IsViewable &&
                (any_process ? pixo_test::window_pid(d, kids[i]) > 0
                             : pixo_test::window_pid(d, kids[i]) == proc_->pid()))
                found = kids[i];
        }
        if (kids) XFree(kids);
    }
    return found;
}

unsigned long app::wait_window(double timeout_s, bool any_process)
{
    Display* d = x_.dpy();
    const auto end = deadline(timeout_s);
    // A program that has ended stops the wait at once, so 0 can also mean an early exit. win_ is
    // overwritten on every round and is 0 after a failed wait.
    while (clock_type::now() < end && proc_->running()) {
        win_ = find_window(any_process);
        if (win_) {
            // Without a window manager nothing else gives the window focus.
            XSetInputFocus(d, win_, RevertToParent, CurrentTime);
            sync();
            return win_;
        }
        pause_briefly();
    }
    return 0;
}

int app::width() const
{
    // A window that no longer exists gives 0 instead of an error.
    XWindowAttributes a;
    return XGetWindowAttributes(x_.dpy(), win_, &a) ? a.width : 0;
}

int app::height() const
{
    XWindowAttributes a;
    return XGetWindowAttributes(x_.dpy(), win_, &a) ? a.height : 0;
}

std::string app::title() const
{
    // _NET_WM_NAME holds the caption's UTF-8 bytes as the program gave them;
    // WM_NAME only what the locale's encoding can hold.
    const Atom utf8_name = XInternAtom(x_.dpy(), "_NET_WM_NAME", True);
    const Atom utf8 = XInternAtom(x_.dpy(), "UTF8_STRING", True);
    if (utf8_name != None && utf8 != None) {
        Atom type = None;
        int format = 0;
        unsigned long n = 0, rest = 0;
        unsigned char* data = nullptr;
        // The length counts 32-bit units, so 4096 allows a caption of up to 16384 bytes.
        if (XGetWindowProperty(x_.dpy(), win_, utf8_name, 0, 4096, False, utf8, &type, &format, &n, &rest,
                               &data) == Success &&
            data) {
            // A property of another type or format is treated as empty, which leads on to WM_NAME
            // below.
            std::string out(reinterpret_cast<const char*>(data), type == utf8 && format == 8 ? n : 0);
            XFree(data);
            if (!out.empty()) return out;
        }
    }
    XTextProperty prop{};
    std::string out;
    if (!XGetWMName(x_.dpy(), win_, &prop) || !prop.value) return out;
    char** list = nullptr;
    int count = 0;
    // A positive result is the number of characters that could not be converted and a negative one
    // is an error, so >= Success also accepts a partly converted caption.
    if (XmbTextPropertyToTextList(x_.dpy(), &prop, &list, &count) >= Success && count > 0 && list)
        out = list[0];
    if (list) XFreeStringList(list);
    XFree(prop.value);
    return out;
}

image app::snapshot() const
{
    // Only the part of the window that lies on the screen can be read back;
    // the rest of the picture stays 0.
    image img;
    XWindowAttributes a;
    Display* d = x_.dpy();
    // An SDL over SDL2 may replace its first window by another: follow it.
    if (win_ && (!XGetWindowAttributes(d, win_, &a) || a.map_state != IsViewable)) {
        // win_ is mutable so that this const method can switch windows. When no other window is
        // found the old id stays.
        if (const unsigned long again = find_window(false)) win_ = again;
    }
    if (!win_ || !XGetWindowAttributes(d, win_, &a)) return img;
    img.w = a.width;
    img.h = a.height;
    img.px.assign(static_cast<std::size_t>(img.w) * img.h, 0);
    int rx = 0, ry = 0;
    Window child_win;
    XTranslateCoordinates(d, win_, DefaultRootWindow(d), 0, 0, &rx, &ry, &child_win);
    // The visible part in window coordinates. On a 1280 wide screen, a 100 wide window at rx = -20
    // gives x0 = 20 and x1 = 100; at rx = 1200 it gives x0 = 0 and x1 = 80. XGetImage fails with
    // BadMatch if asked for more than that.
    const int x0 = std::max(0, -rx), y0 = std::max(0, -ry);
    const int x1 = std::min(a.width, DisplayWidth(d, DefaultScreen(d)) - rx);
    const int y1 = std::min(a.height, DisplayHeight(d, DefaultScreen(d)) - ry);
    if (x1 <= x0 || y1 <= y0) return img;
    XImage* xi = XGetImage(d, win_, x0, y0, static_cast<unsigned>(x1 - x0), static_cast<unsigned>(y1 - y0),
                           AllPlanes, ZPixmap);
    if (!xi) return img;
    // XGetPixel counts from the corner of the part read, hence the subtraction. The mask keeps the
    // 24 colour bits, so that a filled top byte cannot spoil comparisons.
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            img.at(x, y) = static_cast<std::uint32_t>(XGetPixel(xi, x - x0, y - y0)) & 0xffffffu;
    XDestroyImage(xi);
    return img;
}

bool app::wait_for(const std::function<bool(const image&)>& pred, double timeout_s, image* last)
{
    const auto end = deadline(timeout_s);
    // The picture is tested before the time limit, so even a timeout of 0 gets one check. last is
    // filled on success and on failure alike, for use in messages.
    for (;;) {
        const auto start = clock_type::now();
        image img = snapshot();
        const bool ok = pred(img);
        if (last) *last = std::move(img);
        if (ok) return true;
        if (clock_type::now() >= end) return false;
        // Reading a large window back keeps the X server busy; leave it at
        // least twice that long for the program's own drawing.
        std::this_thread::sleep_for(
            std::max<clock_type::duration>(std::chrono::milliseconds(10), 2 * (clock_type::now() - start)));
    }
}

bool app::wait_for(const image& want, double timeout_s, image* last)
{
    return wait_for([&](const image& img) { return img == want; }, timeout_s, last);
}

bool app::stays(const image& want, double settle_s, image* last)
{
    const auto end = deadline(settle_s);
    // At least one snapshot is compared, even for settle_s = 0. The first difference ends the wait
    // and leaves the differing picture in last.
    do {
        image img = snapshot();
        const bool ok = img == want;
        if (last) *last = std::move(img);
        if (!ok) return false;
        pause_briefly();
    } while (clock_type::now() < end);
    return true;
}

void app::move(int x, int y)
{
    Display* d = x_.dpy();
    int rx = 0, ry = 0;
    Window child_win;
    // XTest takes screen coordinates. Translating on every call keeps the position right if the
    // window has moved.
    XTranslateCoordinates(d, win_, DefaultRootWindow(d), x, y, &rx, &ry, &child_win);
    XTestFakeMotionEvent(d, DefaultScreen(d), rx, ry, CurrentTime);
    sync();
}

long status_kb(long pid, const char* field)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    // rfind at position 0 is a prefix test. field must include the colon, because stol has to
    // start at the blanks before the number: "VmRSS:   1234 kB" gives 1234.
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::strlen(field)));
    return -1;
}

// Adds up the first number of each thread's schedstat. Threads that have ended no longer count, so
// the total can fall between two calls.
long long cpu_ns(long pid)
{
    long long total = 0;
    std::error_code ec;
    for (const auto& task :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        // A thread that ends after being listed has no file to open, and adds nothing.
        std::ifstream in(task.path() / "schedstat");
        long long ns = 0;
        if (in >> ns) total += ns;
    }
    return total;
}

long flood_motion(const std::string& display, unsigned long window, int w, int h, long count,
                  const std::atomic<bool>* stop)
{
    // A separate connection lets this run beside a thread that is using the xserver's own one.
    Display* d = XOpenDisplay(display.c_str());
    if (!d) return 0;
    int rx = 0, ry = 0;
    Window child_win;
    XTranslateCoordinates(d, window, DefaultRootWindow(d), 0, 0, &rx, &ry, &child_win);
    long sent = 0;
    // Walks the area row by row: with w = 1280, motion 1300 lands at x = 20, y = 1. w and h must
    // not be 0, and the window must stay where it is, since its origin was read only once.
    for (; sent < count && !(stop && *stop); ++sent) {
        XTestFakeMotionEvent(d, DefaultScreen(d), rx + static_cast<int>(sent % w),
                             ry + static_cast<int>((sent / w) % h), CurrentTime);
        if (sent % 1000 == 999) XFlush(d);
    }
    // Waits until the server has handled every motion, so the count returned is of motions taken
    // and not just buffered.
    XSync(d, False);
    XCloseDisplay(d);
    return sent;
}

// Acts wherever the pointer is at that moment, so move has to come first, as in click.
void app::button(int number, bool down)
{
    XTestFakeButtonEvent(x_.dpy(), static_cast<unsigned>(number), down ? True : False, CurrentTime);
    sync();
}

void app::click(int x, int y, int number)
{
    move(x, y);
    button(number, true);
    button(number, false);
}

unsigned char xserver::map_key(const char* keysym_name)
{
    const KeySym sym = XStringToKeysym(keysym_name);
    KeyCode code = XKeysymToKeycode(dpy_, sym);
    if (code != 0 || sym == NoSymbol) return code;
    // Not on the server's keyboard (ő, €, ...): put it on a punctuation key,
    // as a national layout does (a Hungarian one has ő where US has [). A key
    // of a real keyboard matters: SDL2 knows no scancode for a spare key
    // code, and the SDL 1.2 compatibility library drops presses of keys
    // without one.
    for (const char* spare :
         {"bracketleft", "apostrophe", "grave", "bracketright", "semicolon", "backslash"}) {
        code = XKeysymToKeycode(dpy_, XStringToKeysym(spare));
        if (code != 0) break;
    }
    if (code == 0) return 0;
    KeySym mapped = sym;
    XChangeKeyboardMapping(dpy_, code, 1, &mapped, 1);
    XSync(dpy_, False);
    // Running clients learn the new mapping from a MappingNotify, which
    // nothing here can see them take: 100 ms proved too short for a program
    // under wine on a loaded machine (it typed the key's old symbol).
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return code;
}

void app::key(const char* keysym_name, bool down)
{
    Display* d = x_.dpy();
    // Keys go to the focus window; SDL may still be setting its window up
    // when the harness first gave it the focus.
    XSetInputFocus(d, win_, RevertToParent, CurrentTime);
    const KeyCode code = x_.map_key(keysym_name);
    // A name that cannot be mapped sends nothing, and the caller is not told.
    if (code == 0) return;
    // Only the key itself is sent, without modifiers: "A" finds the same key as "a", so a capital
    // needs Shift_L held down around it.
    XTestFakeKeyEvent(d, code, down ? True : False, CurrentTime);
    sync();
}

void app::tap(const char* keysym_name)
{
    key(keysym_name, true);
    key(keysym_name, false);
}

void app::close()
{
    Display* d = x_.dpy();
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = win_;
    ev.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    ev.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the message goes to the client that created the window. It is only
    // a request: the window stays until the program acts on it.
    XSendEvent(d, win_, False, NoEventMask, &ev);
    sync();
}

bool app::cover_and_uncover(double timeout_s)
{
    Display* d = x_.dpy();
    XWindowAttributes a;
    if (!win_ || !XGetWindowAttributes(d, win_, &a)) return false;
    int rx = 0, ry = 0;
    Window child_win;
    XTranslateCoordinates(d, win_, DefaultRootWindow(d), 0, 0, &rx, &ry, &child_win);
    XSetWindowAttributes sa{};
    // Keeps a window manager, if there is one, from moving or framing the cover.
    sa.override_redirect = True;
    sa.background_pixel = WhitePixel(d, DefaultScreen(d));
    const Window cover = XCreateWindow(d, DefaultRootWindow(d), rx, ry, static_cast<unsigned>(a.width),
                                       static_cast<unsigned>(a.height), 0, CopyFromParent, InputOutput,
                                       CopyFromParent, CWOverrideRedirect | CWBackPixel, &sa);
    XMapRaised(d, cover);
    sync();
    // The screen shows the cover where the program's window is.
    bool covered = false;
    const auto end = deadline(timeout_s);
    while (!covered && clock_type::now() < end) {
        // Reading the root window includes the windows shown on it. The program's window must lie
        // wholly on the screen, or the read fails each time and the result is false after the
        // timeout.
        XImage* xi = XGetImage(d, DefaultRootWindow(d), rx, ry, static_cast<unsigned>(a.width),
                               static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
        if (xi) {
            covered = true;
            // One pixel that is not white ends both loops and leaves covered false for another
            // round.
            for (int y = 0; y < a.height && covered; ++y)
                for (int x = 0; x < a.width && covered; ++x)
                    covered = (XGetPixel(xi, x, y) & 0xffffffu) == 0xffffffu;
            XDestroyImage(xi);
        }
        if (!covered) pause_briefly();
    }
    // Done after a timeout too, so a failed attempt leaves no cover behind.
    XDestroyWindow(d, cover);
    sync();
    return covered;
}

void app::destroy()
{
    // win_ keeps the dead id; width and height then give 0, and snapshot looks for another window
    // of the program.
    XDestroyWindow(x_.dpy(), win_);
    sync();
}

} // namespace pixo_test
