// The input source: SDL events turned into the layer's event records, the
// key tables, and the timer that posts ticks into SDL's queue.
#include "graphics"
#include "platform/platform.h"
#include "script.h"
#include "warnings.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace pixo {

namespace {

struct code_row {
    std::int32_t from;
    std::int32_t to;
};

// SDL key symbols of the special keys, in no particular order: their values
// differ between SDL's headers (SDL 1.2, Emscripten's SDL 1.3-style ones).
constexpr code_row keysym_tbl[] = {
    {SDLK_DELETE, key_delete},  {SDLK_UP, key_up},         {SDLK_DOWN, key_down},
    {SDLK_RIGHT, key_right},    {SDLK_LEFT, key_left},     {SDLK_INSERT, key_insert},
    {SDLK_HOME, key_home},      {SDLK_END, key_end},       {SDLK_PAGEUP, key_pgup},
    {SDLK_PAGEDOWN, key_pgdn},  {SDLK_F1, key_f1},         {SDLK_F2, key_f2},
    {SDLK_F3, key_f3},          {SDLK_F4, key_f4},         {SDLK_F5, key_f5},
    {SDLK_F6, key_f6},          {SDLK_F7, key_f7},         {SDLK_F8, key_f8},
    {SDLK_F9, key_f9},          {SDLK_F10, key_f10},       {SDLK_F11, key_f11},
    {SDLK_F12, key_f12},        {SDLK_F13, key_f13},       {SDLK_F14, key_f14},
    {SDLK_F15, key_f15},        {SDLK_NUMLOCK, key_numl},  {SDLK_CAPSLOCK, key_capsl},
    {SDLK_SCROLLOCK, key_scrl}, {SDLK_RSHIFT, key_rshift}, {SDLK_LSHIFT, key_lshift},
    {SDLK_RCTRL, key_rctrl},    {SDLK_LCTRL, key_lctrl},   {SDLK_RALT, key_ralt},
    {SDLK_LALT, key_lalt},      {SDLK_LSUPER, key_lwin},   {SDLK_RSUPER, key_rwin},
    {SDLK_MENU, key_menu},
};

// Every Windows-1250 character whose code point differs from its byte,
// sorted by code point. Characters the code page keeps at their code point
// (ASCII, á, é, ö, ...) need no row.
constexpr code_row charcode_tbl[] = {
    {0x0102, 0xC3}, // LATIN CAPITAL LETTER A WITH BREVE
    {0x0103, 0xE3}, // LATIN SMALL LETTER A WITH BREVE
    {0x0104, 0xA5}, // LATIN CAPITAL LETTER A WITH OGONEK
    {0x0105, 0xB9}, // LATIN SMALL LETTER A WITH OGONEK
    {0x0106, 0xC6}, // LATIN CAPITAL LETTER C WITH ACUTE
    {0x0107, 0xE6}, // LATIN SMALL LETTER C WITH ACUTE
    {0x010C, 0xC8}, // LATIN CAPITAL LETTER C WITH CARON
    {0x010D, 0xE8}, // LATIN SMALL LETTER C WITH CARON
    {0x010E, 0xCF}, // LATIN CAPITAL LETTER D WITH CARON
    {0x010F, 0xEF}, // LATIN SMALL LETTER D WITH CARON
    {0x0110, 0xD0}, // LATIN CAPITAL LETTER D WITH STROKE
    {0x0111, 0xF0}, // LATIN SMALL LETTER D WITH STROKE
    {0x0118, 0xCA}, // LATIN CAPITAL LETTER E WITH OGONEK
    {0x0119, 0xEA}, // LATIN SMALL LETTER E WITH OGONEK
    {0x011A, 0xCC}, // LATIN CAPITAL LETTER E WITH CARON
    {0x011B, 0xEC}, // LATIN SMALL LETTER E WITH CARON
    {0x0139, 0xC5}, // LATIN CAPITAL LETTER L WITH ACUTE
    {0x013A, 0xE5}, // LATIN SMALL LETTER L WITH ACUTE
    {0x013D, 0xBC}, // LATIN CAPITAL LETTER L WITH CARON
    {0x013E, 0xBE}, // LATIN SMALL LETTER L WITH CARON
    {0x0141, 0xA3}, // LATIN CAPITAL LETTER L WITH STROKE
    {0x0142, 0xB3}, // LATIN SMALL LETTER L WITH STROKE
    {0x0143, 0xD1}, // LATIN CAPITAL LETTER N WITH ACUTE
    {0x0144, 0xF1}, // LATIN SMALL LETTER N WITH ACUTE
    {0x0147, 0xD2}, // LATIN CAPITAL LETTER N WITH CARON
    {0x0148, 0xF2}, // LATIN SMALL LETTER N WITH CARON
    {0x0150, 0xD5}, // LATIN CAPITAL LETTER O WITH DOUBLE ACUTE
    {0x0151, 0xF5}, // LATIN SMALL LETTER O WITH DOUBLE ACUTE
    {0x0154, 0xC0}, // LATIN CAPITAL LETTER R WITH ACUTE
    {0x0155, 0xE0}, // LATIN SMALL LETTER R WITH ACUTE
    {0x0158, 0xD8}, // LATIN CAPITAL LETTER R WITH CARON
    {0x0159, 0xF8}, // LATIN SMALL LETTER R WITH CARON
    {0x015A, 0x8C}, // LATIN CAPITAL LETTER S WITH ACUTE
    {0x015B, 0x9C}, // LATIN SMALL LETTER S WITH ACUTE
    {0x015E, 0xAA}, // LATIN CAPITAL LETTER S WITH CEDILLA
    {0x015F, 0xBA}, // LATIN SMALL LETTER S WITH CEDILLA
    {0x0160, 0x8A}, // LATIN CAPITAL LETTER S WITH CARON
    {0x0161, 0x9A}, // LATIN SMALL LETTER S WITH CARON
    {0x0162, 0xDE}, // LATIN CAPITAL LETTER T WITH CEDILLA
    {0x0163, 0xFE}, // LATIN SMALL LETTER T WITH CEDILLA
    {0x0164, 0x8D}, // LATIN CAPITAL LETTER T WITH CARON
    {0x0165, 0x9D}, // LATIN SMALL LETTER T WITH CARON
    {0x016E, 0xD9}, // LATIN CAPITAL LETTER U WITH RING ABOVE
    {0x016F, 0xF9}, // LATIN SMALL LETTER U WITH RING ABOVE
    {0x0170, 0xDB}, // LATIN CAPITAL LETTER U WITH DOUBLE ACUTE
    {0x0171, 0xFB}, // LATIN SMALL LETTER U WITH DOUBLE ACUTE
    {0x0179, 0x8F}, // LATIN CAPITAL LETTER Z WITH ACUTE
    {0x017A, 0x9F}, // LATIN SMALL LETTER Z WITH ACUTE
    {0x017B, 0xAF}, // LATIN CAPITAL LETTER Z WITH DOT ABOVE
    {0x017C, 0xBF}, // LATIN SMALL LETTER Z WITH DOT ABOVE
    {0x017D, 0x8E}, // LATIN CAPITAL LETTER Z WITH CARON
    {0x017E, 0x9E}, // LATIN SMALL LETTER Z WITH CARON
    {0x02C7, 0xA1}, // CARON
    {0x02D8, 0xA2}, // BREVE
    {0x02D9, 0xFF}, // DOT ABOVE
    {0x02DB, 0xB2}, // OGONEK
    {0x02DD, 0xBD}, // DOUBLE ACUTE ACCENT
    {0x2013, 0x96}, // EN DASH
    {0x2014, 0x97}, // EM DASH
    {0x2018, 0x91}, // LEFT SINGLE QUOTATION MARK
    {0x2019, 0x92}, // RIGHT SINGLE QUOTATION MARK
    {0x201A, 0x82}, // SINGLE LOW-9 QUOTATION MARK
    {0x201C, 0x93}, // LEFT DOUBLE QUOTATION MARK
    {0x201D, 0x94}, // RIGHT DOUBLE QUOTATION MARK
    {0x201E, 0x84}, // DOUBLE LOW-9 QUOTATION MARK
    {0x2020, 0x86}, // DAGGER
    {0x2021, 0x87}, // DOUBLE DAGGER
    {0x2022, 0x95}, // BULLET
    {0x2026, 0x85}, // HORIZONTAL ELLIPSIS
    {0x2030, 0x89}, // PER MILLE SIGN
    {0x2039, 0x8B}, // SINGLE LEFT-POINTING ANGLE QUOTATION MARK
    {0x203A, 0x9B}, // SINGLE RIGHT-POINTING ANGLE QUOTATION MARK
    {0x20AC, 0x80}, // EURO SIGN
    {0x2122, 0x99}, // TRADE MARK SIGN
};

constexpr bool sorted_unique(const code_row* first, const code_row* last)
{
    for (const code_row* p = first; p + 1 < last; ++p)
        if (!(p->from < (p + 1)->from)) return false;
    return true;
}
static_assert(std::size(keysym_tbl) == 37);
static_assert(std::size(charcode_tbl) == 74 &&
              sorted_unique(std::begin(charcode_tbl), std::end(charcode_tbl)));

// The special key for an SDL key symbol, or 0: a scan, one per key event.
std::int32_t special_key(std::int32_t sym)
{
    for (const code_row& r : keysym_tbl)
        if (r.from == sym) return r.to;
    return 0;
}

// Binary search; 0 when key has no row. Keys outside the table's span, such
// as every ASCII character for the character table, are turned away first.
template <std::size_t N> std::int32_t lookup(const code_row (&tbl)[N], std::int32_t key)
{
    if (key < tbl[0].from || key > tbl[N - 1].from) return 0;
    const code_row* it =
        std::lower_bound(tbl, tbl + N, key, [](const code_row& r, std::int32_t k) { return r.from < k; });
    return it != tbl + N && it->from == key ? it->to : 0;
}

// Special key first, then the typed character (as a Windows-1250 byte where
// the code page has it), then the bare key symbol; negated on release. 0 for
// an event that is not reported.
std::int32_t key_code(const SDL_KeyboardEvent& key)
{
    // The symbol is read as the integer it is stored as: an event pushed by
    // other code may hold a value outside SDLKey's enumerators, and loading
    // that as the enumeration would be undefined.
    static_assert(sizeof key.keysym.sym == sizeof(std::int32_t));
    std::int32_t sym;
    std::memcpy(&sym, &key.keysym.sym, sizeof sym);
    std::int32_t code = special_key(sym);
    if (code == 0) {
        const std::int32_t ch = key.keysym.unicode;
        if (ch != 0) {
            code = lookup(charcode_tbl, ch);
            if (code == 0) code = ch;
        } else {
            code = sym;
        }
    }
    // INT_MIN has no negation, so it cannot follow the release rule; only a
    // symbol pushed by other code can give it, and such an event is dropped.
    if (code == INT_MIN) return 0;
    return key.type == SDL_KEYUP ? -code : code;
}

SDL_TimerID timer_id = nullptr; // none while null

// The next SDL event: the script's, or the platform's wait's; false when
// the stream ends. With no window and no timer only what is queued can come
// (under a script nothing, as no input reaches a program without a window):
// once that is taken the stream ends, in words.
bool next_event(SDL_Event& sev)
{
    const bool scripted = detail::script_active();
    if (gout.width() == 0 && !(scripted ? detail::script_timer_runs() : timer_id != nullptr)) {
        if (!scripted && SDL_PollEvent(&sev)) return true;
        std::fputs("pixo: waiting for input with no window open and no timer running, which would wait for "
                   "ever: the input stream ends (open the window with gout.open first)\n",
                   stderr);
        return false;
    }
    if (scripted) {
        detail::script_event(sev);
        return true;
    }
    return platform::wait_event(&sev) != 0;
}

// Runs on SDL's timer thread: posts a tick through the platform, which wakes
// a waiting main thread. A tick that cannot be queued is lost.
Uint32 timer_event(Uint32 interval, void*)
{
    SDL_Event ev{};
    ev.type = SDL_USEREVENT;
    ev.user.code = static_cast<int>(SDL_GetTicks());
    platform::post_event(ev);
    return interval;
}

} // namespace

grinput& grinput::instance()
{
    static grinput single_inst;
    return single_inst;
}

grinput& grinput::wait_event(event& ev)
{
    static constexpr event nullev{};
    ev = nullev;
    detail::wait_began();
    if (quit) return *this;
    for (;;) {
        SDL_Event sev;
        if (!next_event(sev)) {
            quit = true;
            return *this;
        }
        if (!detail::record_event(sev)) continue;
        switch (sev.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            ev.type = evt_key;
            ev.keycode = key_code(sev.key);
            if (ev.keycode == 0) continue;
            return *this;
        case SDL_MOUSEMOTION:
            ev.type = evt_mouse;
            ev.pos_x = sev.motion.x;
            ev.pos_y = sev.motion.y;
            detail::wait_returned_motion(ev.pos_x, ev.pos_y);
            return *this;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            ev.type = evt_mouse;
            ev.button = sev.button.state == SDL_RELEASED ? -sev.button.button : sev.button.button;
            ev.pos_x = sev.button.x;
            ev.pos_y = sev.button.y;
            return *this;
        case SDL_QUIT:
            quit = true;
            return *this;
        case SDL_VIDEOEXPOSE:
            gout.exposed();
            continue;
        case SDL_USEREVENT:
            ev.type = evt_timer;
            ev.time = sev.user.code;
            return *this;
        default:
            continue;
        }
    }
}

void grinput::timer(int ms)
{
    // Under a script the timer ticks when the script says.
    if (detail::script_active()) {
        detail::script_timer(ms);
        return;
    }
    if (timer_id) {
        SDL_RemoveTimer(timer_id);
        timer_id = {};
    }
    if (ms <= 0) return;
    if (!SDL_WasInit(SDL_INIT_TIMER) && SDL_InitSubSystem(SDL_INIT_TIMER) < 0) return;
    timer_id = SDL_AddTimer(static_cast<Uint32>(ms), timer_event, nullptr);
}

} // namespace pixo
