// Keys that have no character, by their DOM name (KeyboardEvent.key; the
// modifiers by KeyboardEvent.code, which tells left from right), as the
// browser platforms (web, wasi) turn a page's key events into SDL 1.2's.
// The four with a control character carry it, as SDL 1.2 reports them on
// X11.
#ifndef PIXO_PLATFORM_SDL_SUBSET_DOM_KEYS_H
#define PIXO_PLATFORM_SDL_SUBSET_DOM_KEYS_H

#include <SDL.h>

#include <cstring>

namespace pixo::sdl_subset {

struct named_key {
    const char* name;
    SDLKey sym;
    Uint16 unicode;
};

inline constexpr named_key named_keys[] = {
    {"Backspace", SDLK_BACKSPACE, 8},
    {"Tab", SDLK_TAB, 9},
    {"Enter", SDLK_RETURN, 13},
    {"Escape", SDLK_ESCAPE, 27},
    {"Delete", SDLK_DELETE, 127},
    {"ArrowUp", SDLK_UP, 0},
    {"ArrowDown", SDLK_DOWN, 0},
    {"ArrowRight", SDLK_RIGHT, 0},
    {"ArrowLeft", SDLK_LEFT, 0},
    {"Insert", SDLK_INSERT, 0},
    {"Home", SDLK_HOME, 0},
    {"End", SDLK_END, 0},
    {"PageUp", SDLK_PAGEUP, 0},
    {"PageDown", SDLK_PAGEDOWN, 0},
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
    {"NumLock", SDLK_NUMLOCK, 0},
    {"CapsLock", SDLK_CAPSLOCK, 0},
    {"ScrollLock", SDLK_SCROLLOCK, 0},
    {"ShiftLeft", SDLK_LSHIFT, 0},
    {"ShiftRight", SDLK_RSHIFT, 0},
    {"ControlLeft", SDLK_LCTRL, 0},
    {"ControlRight", SDLK_RCTRL, 0},
    {"AltLeft", SDLK_LALT, 0},
    {"AltRight", SDLK_RALT, 0},
    {"MetaLeft", SDLK_LSUPER, 0},
    {"MetaRight", SDLK_RSUPER, 0},
    {"ContextMenu", SDLK_MENU, 0},
};

// The key event a page's key gives, or false for a key SDL 1.2 has no
// symbol for (dead keys, media keys, ...). cp is the typed character, or 0
// with name holding the key's DOM name; sym the character's key symbol
// (its lower case below 256) or 0. Releases carry no character, as in
// SDL 1.2.
inline bool dom_key_event(bool down, int cp, int sym, const char* name, SDL_Event& ev)
{
    ev = SDL_Event{};
    ev.key.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    ev.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    if (cp != 0) {
        ev.key.keysym.sym = static_cast<SDLKey>(sym);
        // SDL 1.2 carries 16 bits of the character, as it does on X11.
        ev.key.keysym.unicode = down ? static_cast<Uint16>(cp) : 0;
        return true;
    }
    for (const named_key& k : named_keys)
        if (std::strcmp(k.name, name) == 0) {
            ev.key.keysym.sym = k.sym;
            ev.key.keysym.unicode = down ? k.unicode : 0;
            return true;
        }
    return false;
}

} // namespace pixo::sdl_subset

#endif
