// The lines of a script (see script_steps.h).
#include "script_steps.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <vector>

namespace pixo::detail::script_steps {

namespace {

struct named_key {
    const char* name;
    SDLKey sym;
    Uint16 unicode; // what X11 gives as the key's character on a press
};

// The keys that have a name in a script, and the characters some of them
// type, as classic SDL reports them under X11.
constexpr named_key named_keys[] = {
    {"Escape", SDLK_ESCAPE, 27},
    {"Enter", SDLK_RETURN, 13},
    {"Space", SDLK_SPACE, 32},
    {"Backspace", SDLK_BACKSPACE, 8},
    {"Tab", SDLK_TAB, 9},
    {"Delete", SDLK_DELETE, 127},
    {"Insert", SDLK_INSERT, 0},
    {"Home", SDLK_HOME, 0},
    {"End", SDLK_END, 0},
    {"PageUp", SDLK_PAGEUP, 0},
    {"PageDown", SDLK_PAGEDOWN, 0},
    {"Left", SDLK_LEFT, 0},
    {"Right", SDLK_RIGHT, 0},
    {"Up", SDLK_UP, 0},
    {"Down", SDLK_DOWN, 0},
    {"F1", SDLK_F1, 0},
    {"F2", SDLK_F2, 0},
    {"F3", SDLK_F3, 0},
    {"F4", SDLK_F4, 0},
    {"F5", SDLK_F5, 0},
    {"F6", SDLK_F6, 0},
    {"F7", SDLK_F7, 0},
    {"F8", SDLK_F8, 0},
    {"F9", SDLK_F9, 0},
    {"F10", SDLK_F10, 0},
    {"F11", SDLK_F11, 0},
    {"F12", SDLK_F12, 0},
    {"F13", SDLK_F13, 0},
    {"F14", SDLK_F14, 0},
    {"F15", SDLK_F15, 0},
    {"LeftShift", SDLK_LSHIFT, 0},
    {"RightShift", SDLK_RSHIFT, 0},
    {"LeftCtrl", SDLK_LCTRL, 0},
    {"RightCtrl", SDLK_RCTRL, 0},
    {"LeftAlt", SDLK_LALT, 0},
    {"RightAlt", SDLK_RALT, 0},
    {"LeftSuper", SDLK_LSUPER, 0},
    {"RightSuper", SDLK_RSUPER, 0},
    {"Menu", SDLK_MENU, 0},
    {"NumLock", SDLK_NUMLOCK, 0},
    {"CapsLock", SDLK_CAPSLOCK, 0},
    {"ScrollLock", SDLK_SCROLLOCK, 0},
    // The keypad with NumLock on: its digits and signs type characters, and
    // a release reports the key's own symbol.
    {"Keypad0", SDLK_KP0, '0'},
    {"Keypad1", SDLK_KP1, '1'},
    {"Keypad2", SDLK_KP2, '2'},
    {"Keypad3", SDLK_KP3, '3'},
    {"Keypad4", SDLK_KP4, '4'},
    {"Keypad5", SDLK_KP5, '5'},
    {"Keypad6", SDLK_KP6, '6'},
    {"Keypad7", SDLK_KP7, '7'},
    {"Keypad8", SDLK_KP8, '8'},
    {"Keypad9", SDLK_KP9, '9'},
    {"KeypadPeriod", SDLK_KP_PERIOD, '.'},
    {"KeypadDivide", SDLK_KP_DIVIDE, '/'},
    {"KeypadMultiply", SDLK_KP_MULTIPLY, '*'},
    {"KeypadMinus", SDLK_KP_MINUS, '-'},
    {"KeypadPlus", SDLK_KP_PLUS, '+'},
    {"KeypadEnter", SDLK_KP_ENTER, 13},
    {"KeypadEquals", SDLK_KP_EQUALS, '='},
};

// Characters of ISO 8859-2 beyond Latin-1, by code point: the byte of the
// key that types them (X11's Latin-2 key symbols are 0x100 plus the byte,
// which classic SDL cuts to the byte), its lower-case form's for a capital.
struct latin2_key {
    Uint16 code_point;
    Uint8 base_byte;
    bool capital;
};
constexpr latin2_key latin2_keys[] = {
    {0x0102, 0xE3, true},  {0x0103, 0xE3, false}, {0x0104, 0xB1, true},  {0x0105, 0xB1, false},
    {0x0106, 0xE6, true},  {0x0107, 0xE6, false}, {0x010C, 0xE8, true},  {0x010D, 0xE8, false},
    {0x010E, 0xEF, true},  {0x010F, 0xEF, false}, {0x0110, 0xF0, true},  {0x0111, 0xF0, false},
    {0x0118, 0xEA, true},  {0x0119, 0xEA, false}, {0x011A, 0xEC, true},  {0x011B, 0xEC, false},
    {0x0139, 0xE5, true},  {0x013A, 0xE5, false}, {0x013D, 0xB5, true},  {0x013E, 0xB5, false},
    {0x0141, 0xB3, true},  {0x0142, 0xB3, false}, {0x0143, 0xF1, true},  {0x0144, 0xF1, false},
    {0x0147, 0xF2, true},  {0x0148, 0xF2, false}, {0x0150, 0xF5, true},  {0x0151, 0xF5, false},
    {0x0154, 0xE0, true},  {0x0155, 0xE0, false}, {0x0158, 0xF8, true},  {0x0159, 0xF8, false},
    {0x015A, 0xB6, true},  {0x015B, 0xB6, false}, {0x015E, 0xBA, true},  {0x015F, 0xBA, false},
    {0x0160, 0xB9, true},  {0x0161, 0xB9, false}, {0x0162, 0xFE, true},  {0x0163, 0xFE, false},
    {0x0164, 0xBB, true},  {0x0165, 0xBB, false}, {0x016E, 0xF9, true},  {0x016F, 0xF9, false},
    {0x0170, 0xFB, true},  {0x0171, 0xFB, false}, {0x0179, 0xBC, true},  {0x017A, 0xBC, false},
    {0x017B, 0xBF, true},  {0x017C, 0xBF, false}, {0x017D, 0xBE, true},  {0x017E, 0xBE, false},
    {0x02C7, 0xB7, false}, {0x02D8, 0xA2, false}, {0x02D9, 0xFF, false}, {0x02DB, 0xB2, false},
    {0x02DD, 0xBD, false},
};

// On a US keyboard the symbols typed with Shift, and the key's own.
constexpr char us_shifted[] = "~!@#$%^&*()_+{}|:\"<>?";
constexpr char us_unshifted[] = "`1234567890-=[]\\;',./";

} // namespace

key_spec char_key(char32_t cp)
{
    key_spec k;
    k.unicode = static_cast<Uint16>(cp);
    if (cp >= 'A' && cp <= 'Z') {
        k.sym = static_cast<SDLKey>(cp - 'A' + 'a');
        k.shifted = true;
    } else if (cp < 0x80) {
        const char* s = std::strchr(us_shifted, static_cast<int>(cp));
        if (cp != 0 && s) {
            k.sym = static_cast<SDLKey>(us_unshifted[s - us_shifted]);
            k.shifted = true;
        } else {
            k.sym = static_cast<SDLKey>(cp);
        }
    } else if (cp < 0x100) {
        // Latin-1 capitals (but the multiplication sign) and their letters
        // are 0x20 apart.
        const bool capital = cp >= 0xC0 && cp <= 0xDE && cp != 0xD7;
        k.sym = static_cast<SDLKey>(capital ? cp + 0x20 : cp);
        k.shifted = capital;
    } else {
        for (const latin2_key& l : latin2_keys)
            if (l.code_point == cp) {
                k.sym = static_cast<SDLKey>(l.base_byte);
                k.shifted = l.capital;
            }
    }
    return k;
}

namespace {

// One character of UTF-8 from s, or false.
bool one_character(std::string_view s, char32_t& cp)
{
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const std::size_t n = s.size();
    if (n == 1 && p[0] < 0x80) {
        cp = p[0];
        return true;
    }
    if (n == 2 && (p[0] & 0xE0) == 0xC0 && (p[1] & 0xC0) == 0x80) {
        cp = (p[0] & 0x1Fu) << 6 | (p[1] & 0x3Fu);
        return cp >= 0x80;
    }
    if (n == 3 && (p[0] & 0xF0) == 0xE0 && (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80) {
        cp = (p[0] & 0x0Fu) << 12 | (p[1] & 0x3Fu) << 6 | (p[2] & 0x3Fu);
        return cp >= 0x800 && (cp < 0xD800 || cp > 0xDFFF);
    }
    return false;
}

} // namespace

// The characters of s, or false (with why) for bytes that are not text.
bool characters(std::string_view s, std::u32string& out, std::string& why)
{
    out.clear();
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        const std::size_t len = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : 4;
        char32_t cp = 0;
        if (i + len > s.size() || !one_character(s.substr(i, len), cp)) {
            char buf[96];
            std::snprintf(buf, sizeof buf,
                          len == 4 ? "a character beyond U+FFFF (SDL 1.2 keeps 16 bits of a key's character)"
                                   : "byte 0x%02X is not text (UTF-8)",
                          b);
            why = buf;
            return false;
        }
        if (cp < 0x20 || cp == 0x7F) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "control character 0x%02X", static_cast<unsigned>(cp));
            why = buf;
            return false;
        }
        out.push_back(cp);
        i += len;
    }
    return true;
}

namespace {

bool key_named(std::string_view name, key_spec& k)
{
    for (const named_key& n : named_keys)
        if (name == n.name) {
            k = {n.sym, n.unicode, false};
            return true;
        }
    char32_t cp = 0;
    if (!one_character(name, cp) || cp <= 0x20 || cp == 0x7F) return false;
    k = char_key(cp);
    return true;
}

std::vector<std::string_view> words_of(std::string_view line)
{
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        std::size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t')
            ++j;
        if (j > i) words.push_back(line.substr(i, j - i));
        i = j;
    }
    return words;
}

bool whole_number(std::string_view s, long lo, long hi, long& v)
{
    const char* end = s.data() + s.size();
    const auto r = std::from_chars(s.data(), end, v);
    return r.ec == std::errc() && r.ptr == end && v >= lo && v <= hi;
}

bool button_named(std::string_view w, int& b)
{
    if (w == "left")
        b = 1;
    else if (w == "middle")
        b = 2;
    else if (w == "right")
        b = 3;
    else
        return false;
    return true;
}

constexpr const char* all_steps =
    "move, click, press, release, wheel, key, down, up, type, tick, close, shot";
constexpr const char* key_help =
    "a character such as a or \xC5\x91, or Escape, Enter, Space, Backspace, Tab, "
    "Delete, Left, Right, Up, Down, F1 to F15, LeftShift, LeftCtrl, LeftAlt, Keypad1, KeypadEnter, ...";

} // namespace

bool parse(std::string_view line, step& s, std::string& why)
{
    s = step{};
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::string spaced(line); // tabs part words as spaces do
    std::replace(spaced.begin(), spaced.end(), '\t', ' ');
    std::u32string chars;
    if (!characters(spaced, chars, why)) return false;
    const std::vector<std::string_view> w = words_of(line);
    if (w.empty() || w[0][0] == '#') return true;
    const std::string_view step_name = w[0];
    auto position = [&](std::size_t at) {
        long x = 0, y = 0;
        if (w.size() <= at + 1 || !whole_number(w[at], -1000000, 1000000, x) ||
            !whole_number(w[at + 1], -1000000, 1000000, y)) {
            why = std::string(step_name) + " needs a position: two whole numbers, X and Y";
            return false;
        }
        s.x = static_cast<int>(x);
        s.y = static_cast<int>(y);
        return true;
    };
    auto no_more = [&](std::size_t n) {
        if (w.size() <= n) return true;
        why = "unexpected '" + std::string(w[n]) + "' after " + std::string(step_name);
        return false;
    };
    if (step_name == "move") {
        s.k = kind::move;
        return position(1) && no_more(3);
    }
    if (step_name == "click") {
        s.k = kind::click;
        s.button = 1;
        if (!position(1)) return false;
        if (w.size() > 3 && !button_named(w[3], s.button)) {
            why = "click's button is left, middle or right, not '" + std::string(w[3]) + "'";
            return false;
        }
        return no_more(4);
    }
    if (step_name == "press" || step_name == "release") {
        s.k = step_name == "press" ? kind::press : kind::release;
        if (w.size() < 2 || !button_named(w[1], s.button)) {
            why = std::string(step_name) + " needs a button (left, middle or right), then X and Y";
            return false;
        }
        return position(2) && no_more(4);
    }
    if (step_name == "wheel") {
        s.k = kind::wheel;
        if (w.size() < 2 || (w[1] != "up" && w[1] != "down")) {
            why = "wheel needs up or down, then X and Y";
            return false;
        }
        s.button = w[1] == "up" ? 4 : 5;
        return position(2) && no_more(4);
    }
    if (step_name == "key" || step_name == "down" || step_name == "up") {
        s.k = step_name == "key" ? kind::key : step_name == "down" ? kind::down : kind::up;
        if (w.size() < 2 || !key_named(w[1], s.key)) {
            why = w.size() < 2 ? std::string(step_name) + " needs a key: " + key_help
                               : "unknown key '" + std::string(w[1]) + "' (" + key_help + ")";
            return false;
        }
        return no_more(2);
    }
    if (step_name == "type") {
        s.k = kind::type;
        // Everything after one space, as it stands.
        const std::size_t at = line.find(step_name) + step_name.size() + 1;
        s.text = at < line.size() ? std::string(line.substr(at)) : std::string();
        if (s.text.empty()) {
            why = "type needs the text to type";
            return false;
        }
        std::u32string t;
        return characters(s.text, t, why);
    }
    if (step_name == "tick") {
        s.k = kind::tick;
        if (w.size() > 1 && !whole_number(w[1], 1, 1000000, s.count)) {
            why = "tick's count is a whole number from 1 to 1000000, not '" + std::string(w[1]) + "'";
            return false;
        }
        return no_more(2);
    }
    if (step_name == "close") {
        s.k = kind::close;
        return no_more(1);
    }
    if (step_name == "shot") {
        s.k = kind::shot;
        const std::size_t at = line.find(step_name) + step_name.size() + 1;
        s.text = at < line.size() ? std::string(line.substr(at)) : std::string();
        // The file's name is the rest of the line without the spaces around
        // it (a name with spaces inside it stays whole).
        while (!s.text.empty() && (s.text.back() == ' ' || s.text.back() == '\t'))
            s.text.pop_back();
        s.text.erase(0, std::min(s.text.size(), s.text.find_first_not_of(" \t")));
        if (s.text.size() < 5 || s.text.compare(s.text.size() - 4, 4, ".bmp") != 0) {
            why = "shot needs a file name ending in .bmp (shots are BMP files, as canvas::save writes)";
            return false;
        }
        return true;
    }
    why = "unknown step '" + std::string(step_name) + "' (the steps: " + all_steps + ")";
    return false;
}

bool read_line(std::FILE* f, std::string& line, bool& too_long, long line_number)
{
    line.clear();
    too_long = false;
    int c;
    bool any = false;
    while ((c = std::getc(f)) != EOF) {
        any = true;
        if (c == '\n') break;
        if (line.size() < max_line)
            line.push_back(static_cast<char>(c));
        else
            too_long = true;
    }
    // A script saved by an editor that marks UTF-8 (Windows Notepad) starts
    // with a byte-order mark, which is no part of the first step.
    if (line_number == 0 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
    return any;
}

bool check_all(std::FILE* f, long& line_number, std::string& why)
{
    std::string line;
    bool too_long = false;
    step s;
    line_number = 0;
    while (read_line(f, line, too_long, line_number)) {
        ++line_number;
        if (too_long) {
            why = "the line is longer than " + std::to_string(max_line) + " bytes";
            return false;
        }
        if (!parse(line, s, why)) return false;
    }
    if (std::ferror(f)) {
        why = std::string("it cannot be read: ") + std::strerror(errno);
        line_number = 0;
        return false;
    }
    return true;
}

// A key's name in a script: its name, or the character it types.
std::string key_name(SDLKey sym, Uint16 unicode)
{
    for (const named_key& n : named_keys)
        if (n.sym == sym) return n.name;
    // A character typed with Ctrl held (Ctrl+C types 3) is named by its key:
    // the recording has the Ctrl key's own down and up around it.
    const bool control = unicode < 0x20 || unicode == 0x7F;
    char32_t cp = unicode && !control ? unicode : static_cast<char32_t>(sym);
    if (cp <= 0x20 || cp == 0x7F || cp > 0xFFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {};
    std::string out;
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
    return out;
}

Uint16 with_ctrl(Uint16 ch)
{
    // Xlib's rule for the character a key types with Control.
    if (ch >= '@' && ch <= '~') return static_cast<Uint16>(ch & 0x1F);
    if (ch == ' ' || ch == '2') return 0;
    if (ch >= '3' && ch <= '7') return static_cast<Uint16>(ch - '3' + 0x1B);
    if (ch == '8') return 0x7F;
    if (ch == '/') return 0x1F;
    return ch;
}

} // namespace pixo::detail::script_steps
