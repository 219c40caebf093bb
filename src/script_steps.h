// The lines of a script of input (docs/checking.md has the format): the
// steps, the keys they name, and how a line is read and checked. Shared by
// the layer, which plays a script, and pixo-check, which refuses a
// malformed one before any program runs.
#ifndef PIXO_SCRIPT_STEPS_H
#define PIXO_SCRIPT_STEPS_H

#include <SDL.h>

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace pixo::detail::script_steps {

constexpr std::size_t max_line = 4096; // bytes of one line, its end excluded

// What a key step presses: SDL's key symbol, the character it types (0 for
// none) and whether Shift is held for it on a US keyboard.
struct key_spec {
    SDLKey sym = SDLK_UNKNOWN;
    Uint16 unicode = 0;
    bool shifted = false;
};

enum class kind { none, move, click, press, release, wheel, key, down, up, type, tick, close, shot };

struct step {
    kind k = kind::none;
    int x = 0, y = 0;
    int button = 0; // SDL's: 1 left, 2 middle, 3 right, 4 wheel up, 5 wheel down
    key_spec key;
    std::string text; // type's characters, shot's file
    long count = 1;   // tick's
};

// Reads one line into s; false with why when it is malformed. Blank lines
// and comments give kind::none.
bool parse(std::string_view line, step& s, std::string& why);

// One line of at most max_line bytes from f into line; false at the end.
// A longer line is read whole but reported as too long. A byte-order mark
// before the first line is skipped (line_number 0: none read yet).
bool read_line(std::FILE* f, std::string& line, bool& too_long, long line_number);

// Reads f from where it stands to its end: true when every line is a step
// or blank or a comment; otherwise false with the number of the first
// malformed line (0 when f could not be read) and what is wrong with it.
bool check_all(std::FILE* f, long& line_number, std::string& why);

// The key that types the character cp, as a person types it on a US
// keyboard, with a key of its own for each character that keyboard has
// not (as a national layout gives one). Its release reports the key's
// symbol: the lower-case letter, the unshifted symbol, the Latin-1 code
// point, the Latin-2 byte; a character beyond those has a key symbol
// classic SDL does not know, so its release reports nothing.
key_spec char_key(char32_t cp);

// The characters of s, or false (with why) for bytes that are not text.
bool characters(std::string_view s, std::u32string& out, std::string& why);

// A key's name in a script: its name, or the character it types; empty for
// a key without one.
std::string key_name(SDLKey sym, Uint16 unicode);

// The character a key that types ch types with Ctrl held, as X11 gives it:
// 1 to 26 for the letters (Ctrl+C is 3), 0 for none.
Uint16 with_ctrl(Uint16 ch);

} // namespace pixo::detail::script_steps

#endif
