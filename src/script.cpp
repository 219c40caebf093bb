// Scripted input and recording (see script.h). A script is read twice: once
// whole at start-up, to refuse a malformed one before the program runs, then
// a line at a time as the program asks for input, so that a script of any
// length takes no more memory than its longest line.
#include "script.h"

#include "graphics"
#include "regular_file.h"
#include "script_steps.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>

namespace pixo::detail {

namespace {

using namespace script_steps;

// --- the player ------------------------------------------------------------------

struct player {
    std::string name; // the script's file name, as given
    std::FILE* file = nullptr;
    long line_number = 0;
    std::deque<SDL_Event> pending; // the events of the step being played
    bool ended = false;
    int timer_ms = 0;
    Uint32 clock_ms = 0; // the timer's time: the sum of the intervals ticked
    long ticks_due = 0;  // of the tick step being played, made one at a time
    int pointer_x = -1, pointer_y = -1;
    Uint8 buttons = 0;                          // SDL's button mask
    bool left_ctrl = false, right_ctrl = false; // held down by down steps
};

player* active = nullptr; // set once, at start-up; never destroyed

// The window as last presented, for shots.
SDL_Surface* presented = nullptr;

// Recording.
std::FILE* record_file = nullptr;
int shots_recorded = 0;
bool shot_key_down = false;

void say(const player& p, const std::string& what)
{
    std::fprintf(stderr, "pixo: script %s, line %ld: %s\n", p.name.c_str(), p.line_number, what.c_str());
}

SDL_Event key_event(const player& p, const key_spec& k, bool down)
{
    SDL_Event ev{};
    ev.key.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    ev.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    ev.key.keysym.sym = k.sym;
    const bool ctrl = (p.left_ctrl || p.right_ctrl) && k.sym != SDLK_LCTRL && k.sym != SDLK_RCTRL;
    ev.key.keysym.unicode = !down ? 0 : ctrl ? with_ctrl(k.unicode) : k.unicode;
    return ev;
}

const key_spec shift_key{SDLK_LSHIFT, 0, false};

void type_key(player& p, const key_spec& k)
{
    if (k.shifted) p.pending.push_back(key_event(p, shift_key, true));
    p.pending.push_back(key_event(p, k, true));
    p.pending.push_back(key_event(p, k, false));
    if (k.shifted) p.pending.push_back(key_event(p, shift_key, false));
}

// A motion to (x, y) of the window, when the pointer is elsewhere (a
// pointer that stays put makes no motion).
void motion_to(player& p, int x, int y)
{
    if (x == p.pointer_x && y == p.pointer_y) return;
    SDL_Event ev{};
    ev.motion.type = SDL_MOUSEMOTION;
    ev.motion.state = p.buttons;
    ev.motion.x = static_cast<Uint16>(x);
    ev.motion.y = static_cast<Uint16>(y);
    p.pending.push_back(ev);
    p.pointer_x = x;
    p.pointer_y = y;
}

// The pointer moves to (x, y) first, as a person's does before a click.
bool pointer_to(player& p, int x, int y, const char* what)
{
    const int w = gout.width(), h = gout.height();
    if (w == 0) {
        say(p, std::string("the window is not open; the ") + what + " is skipped");
        return false;
    }
    if (x < 0 || y < 0 || x >= w || y >= h) {
        char buf[160];
        std::snprintf(buf, sizeof buf, "(%d, %d) lies outside the %d x %d window; the %s is skipped", x, y, w,
                      h, what);
        say(p, buf);
        return false;
    }
    motion_to(p, x, y);
    return true;
}

void button(player& p, int b, bool down)
{
    SDL_Event ev{};
    ev.button.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    ev.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    ev.button.button = static_cast<Uint8>(b);
    ev.button.x = static_cast<Uint16>(p.pointer_x);
    ev.button.y = static_cast<Uint16>(p.pointer_y);
    p.pending.push_back(ev);
    if (b <= 3) {
        const auto mask = static_cast<Uint8>(SDL_BUTTON(b));
        p.buttons = down ? static_cast<Uint8>(p.buttons | mask) : static_cast<Uint8>(p.buttons & ~mask);
    }
}

// The window as presented so far into file, as canvas::save writes it;
// false with why.
bool save_shot(const std::string& file, std::string& why)
{
    if (!presented) {
        why = "nothing has been presented yet";
        return false;
    }
    return save_bmp(presented, file, why);
}

void play(player& p, const step& s)
{
    switch (s.k) {
    case kind::none:
        break;
    case kind::move:
        pointer_to(p, s.x, s.y, "move");
        break;
    case kind::click:
        if (pointer_to(p, s.x, s.y, "click")) {
            button(p, s.button, true);
            button(p, s.button, false);
        }
        break;
    case kind::press:
    case kind::release:
        if (pointer_to(p, s.x, s.y, s.k == kind::press ? "press" : "release"))
            button(p, s.button, s.k == kind::press);
        break;
    case kind::wheel:
        if (pointer_to(p, s.x, s.y, "wheel step")) {
            button(p, s.button, true);
            button(p, s.button, false);
        }
        break;
    case kind::key:
        type_key(p, s.key);
        break;
    case kind::down:
    case kind::up:
        p.pending.push_back(key_event(p, s.key, s.k == kind::down));
        if (s.key.sym == SDLK_LCTRL) p.left_ctrl = s.k == kind::down;
        if (s.key.sym == SDLK_RCTRL) p.right_ctrl = s.k == kind::down;
        break;
    case kind::type: {
        std::u32string chars;
        std::string why;
        characters(s.text, chars, why);
        for (char32_t c : chars)
            type_key(p, char_key(c));
        break;
    }
    case kind::tick:
        if (p.timer_ms <= 0) {
            say(p, "the program's timer is not running; no tick");
            break;
        }
        p.ticks_due = s.count;
        break;
    case kind::close: {
        p.ended = true;
        // Steps after it are never played, which the script's writer may not
        // have meant: said once.
        const long at = p.line_number;
        std::string line, why;
        bool too_long = false;
        step rest;
        for (long n = at + 1; read_line(p.file, line, too_long, n - 1); ++n)
            if (parse(line, rest, why) && rest.k != kind::none) {
                say(p, "the window is closed here, so the steps from line " + std::to_string(n) +
                           " on are not played");
                break;
            }
        break;
    }
    case kind::shot: {
        std::string why;
        if (!save_shot(s.text, why))
            say(p, presented ? "the shot cannot be written to " + s.text + " (" + why + ")"
                             : "nothing has been presented yet; no shot " + s.text);
        break;
    }
    }
}

// Checks the whole script; on the first malformed line, says so and ends
// the process with status 2.
void check_whole(player& p)
{
    std::string why;
    if (!check_all(p.file, p.line_number, why)) {
        if (p.line_number == 0)
            std::fprintf(stderr, "pixo: script %s: %s\n", p.name.c_str(), why.c_str());
        else
            say(p, why);
        std::exit(2);
    }
    std::rewind(p.file);
    p.line_number = 0;
}

// A tick of the tick step being played, while the program's timer runs (a
// program may stop it between two ticks).
bool next_tick(player& p, SDL_Event& ev)
{
    if (p.ticks_due == 0) return false;
    if (p.timer_ms <= 0) {
        p.ticks_due = 0;
        return false;
    }
    --p.ticks_due;
    p.clock_ms += static_cast<Uint32>(p.timer_ms);
    ev = SDL_Event{};
    ev.type = SDL_USEREVENT;
    ev.user.code = static_cast<int>(p.clock_ms);
    return true;
}

// Whether two names name one file. Where the system has no file numbers
// (Windows gives 0) it cannot tell, and says no.
bool same_file(const char* a, const char* b)
{
    struct stat sa, sb;
    return ::stat(a, &sa) == 0 && ::stat(b, &sb) == 0 && sa.st_ino != 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// A line of the recording; the first that cannot be written is said, and
// the recording ends there.
void record_line(const char* line)
{
    if (!record_file) return;
    if (std::fputs(line, record_file) >= 0 && std::fflush(record_file) == 0) return;
    std::fprintf(stderr, "pixo: the recording cannot be written on (%s); it ends here\n",
                 std::strerror(errno));
    std::fclose(record_file);
    record_file = nullptr;
}

// --- recording ---------------------------------------------------------------------

const char* button_name(int b) { return b == 1 ? "left" : b == 2 ? "middle" : b == 3 ? "right" : nullptr; }

} // namespace

bool start_script()
{
    static const bool started = [] {
        const char* name = std::getenv("PIXO_SCRIPT");
        if (const char* record = std::getenv("PIXO_RECORD"); record && *record) {
            std::string why;
            if (name && *name && same_file(record, name))
                std::fprintf(stderr, "pixo: cannot record to %s: it is the script being played\n", record);
            else if (!(record_file = open_regular_file(record, true, &why, true)))
                std::fprintf(stderr, "pixo: cannot record to %s: %s\n", record, why.c_str());
            record_line("# recorded by pixo (PIXO_RECORD); F12 took the shots\n");
        }
        if (!name || !*name) return false;
        auto* p = new player;
        p->name = name;
        // Read twice (checked whole, then played): a pipe could not be.
        std::string why;
        p->file = open_regular_file(name, false, &why);
        if (!p->file) {
            std::fprintf(stderr, "pixo: script %s cannot be read: %s\n", name, why.c_str());
            std::exit(2);
        }
        check_whole(*p);
        active = p;
        return true;
    }();
    return started;
}

bool script_active() { return active != nullptr; }

void script_event(SDL_Event& ev)
{
    player& p = *active;
    std::string line, why;
    bool too_long = false;
    step s;
    for (;;) {
        if (!p.pending.empty()) {
            ev = p.pending.front();
            p.pending.pop_front();
            return;
        }
        if (next_tick(p, ev)) return;
        if (p.ended || !read_line(p.file, line, too_long, p.line_number)) {
            p.ended = true;
            break;
        }
        ++p.line_number;
        if (parse(line, s, why)) play(p, s);
    }
    ev = SDL_Event{};
    ev.type = SDL_QUIT;
}

void script_timer(int ms) { active->timer_ms = ms > 0 ? ms : 0; }

bool script_timer_runs() { return active->timer_ms > 0; }

void script_pointer_warped(int x, int y)
{
    if (x >= 0 && y >= 0 && x < gout.width() && y < gout.height()) motion_to(*active, x, y);
}

bool keeps_presented() { return active || record_file; }

void window_presented(SDL_Surface* window, const SDL_Rect* rects, int n)
{
    if (!presented || presented->w != window->w || presented->h != window->h) {
        if (presented) SDL_FreeSurface(presented);
        presented = SDL_CreateRGBSurface(SDL_SWSURFACE, window->w, window->h, 32, 0, 0, 0, 0);
        if (!presented) return;
        SDL_UpperBlit(window, nullptr, presented, nullptr);
        return;
    }
    for (int i = 0; i < n; ++i) {
        SDL_Rect from = rects[i], to = rects[i];
        SDL_UpperBlit(window, &from, presented, &to);
    }
}

bool record_event(const SDL_Event& ev)
{
    if (!record_file) return true;
    char line[128];
    line[0] = '\0';
    switch (ev.type) {
    case SDL_MOUSEMOTION:
        std::snprintf(line, sizeof line, "move %d %d\n", ev.motion.x, ev.motion.y);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        const int b = ev.button.button;
        const bool down = ev.type == SDL_MOUSEBUTTONDOWN;
        if (b == 4 || b == 5) {
            if (down)
                std::snprintf(line, sizeof line, "wheel %s %d %d\n", b == 4 ? "up" : "down", ev.button.x,
                              ev.button.y);
        } else if (const char* n = button_name(b)) {
            std::snprintf(line, sizeof line, "%s %s %d %d\n", down ? "press" : "release", n, ev.button.x,
                          ev.button.y);
        }
        break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const bool down = ev.type == SDL_KEYDOWN;
        if (ev.key.keysym.sym == SDLK_F12) {
            // The shot key: a shot of what the window shows, not a key.
            // The picture is saved now too: what a replay's shot should show.
            if (down && !shot_key_down) {
                char file[32];
                std::snprintf(file, sizeof file, "shot-%d.bmp", ++shots_recorded);
                const std::string line = std::string("shot ") + file + "\n";
                record_line(line.c_str());
                std::string why;
                if (!save_shot(file, why))
                    std::fprintf(stderr, "pixo: the recorded shot %s cannot be written: %s\n", file,
                                 why.c_str());
            }
            shot_key_down = down;
            return false;
        }
        const std::string name = key_name(ev.key.keysym.sym, down ? ev.key.keysym.unicode : 0);
        if (name.empty())
            std::snprintf(line, sizeof line, "# a key without a name (symbol %d) was %s\n",
                          static_cast<int>(ev.key.keysym.sym), down ? "pressed" : "released");
        else
            std::snprintf(line, sizeof line, "%s %s\n", down ? "down" : "up", name.c_str());
        break;
    }
    case SDL_USEREVENT:
        std::snprintf(line, sizeof line, "tick\n");
        break;
    case SDL_QUIT:
        std::snprintf(line, sizeof line, "close\n");
        break;
    default:
        break;
    }
    if (line[0]) record_line(line);
    return true;
}

} // namespace pixo::detail