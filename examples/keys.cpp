// Events and key codes.
//
// gin >> ev waits for the next event and fills the six fields of ev; the
// window shows the latest event's fields. A key is reported when it is
// pressed (its code) and when it is released (the code negated), and nothing
// in between, so a program that wants to know which keys are held down keeps
// track of them itself, as this one does. One catch: a character key is
// pressed as the character it types but released as the key, so Shift+A is
// 65 down and -97 up; letters are therefore kept in lower case. The boxes
// light while the arrows, Shift and Space are held. Escape quits.
#include <graphics>

#include <set>
#include <string>

using namespace pixo;

namespace {

constexpr int width = 480, height = 260;

std::string key_name(int code)
{
    struct named {
        int code;
        const char* name;
    };
    static const named names[] = {
        {key_tab, "Tab"},       {key_backspace, "Backspace"}, {key_enter, "Enter"},
        {key_escape, "Escape"}, {key_space, "Space"},         {key_up, "Up"},
        {key_down, "Down"},     {key_right, "Right"},         {key_left, "Left"},
        {key_insert, "Insert"}, {key_delete, "Delete"},       {key_home, "Home"},
        {key_end, "End"},       {key_pgup, "PgUp"},           {key_pgdn, "PgDn"},
        {key_lshift, "LShift"}, {key_rshift, "RShift"},       {key_lctrl, "LCtrl"},
        {key_rctrl, "RCtrl"},   {key_lalt, "LAlt"},           {key_ralt, "RAlt"},
        {key_lwin, "LWin"},     {key_rwin, "RWin"},           {key_menu, "Menu"},
        {key_numl, "NumLock"},  {key_capsl, "CapsLock"},      {key_scrl, "ScrollLock"},
    };
    for (const named& n : names)
        if (n.code == code) return n.name;
    if (code > key_f0 && code <= key_f15) return "F" + std::to_string(code - key_f0);
    if (code > 32 && code < 256) return std::string("'") + static_cast<char>(code) + "'";
    return std::to_string(code);
}

// What a held key is remembered as: letters in lower case (see above).
int held_as(int code) { return code >= 'A' && code <= 'Z' ? code - 'A' + 'a' : code; }

void light(int x, int y, int w, const char* label, bool on)
{
    gout << move_to(x, y) << color(on ? 255 : 60, on ? 200 : 60, on ? 0 : 60) << box(w, 24);
    gout << move_to(x + 4, y + 17) << color(on ? 0 : 200, on ? 0 : 200, on ? 0 : 200) << text(label);
}

void show(const event& ev, const std::set<int>& held)
{
    static const char* const types[] = {"evt_none", "evt_key", "evt_mouse", "evt_timer"};
    gout << color(0, 0, 0) << move_to(0, 0) << box(width, height) << color(255, 255, 255);
    std::string key = std::to_string(ev.keycode);
    if (ev.keycode > 0) key += "   pressed: " + key_name(ev.keycode);
    if (ev.keycode < 0) key += "   released: " + key_name(-ev.keycode);
    const std::string lines[] = {
        "type     " + std::string(ev.type >= 0 && ev.type <= 3 ? types[ev.type] : "?"),
        "keycode  " + key,
        "pos_x    " + std::to_string(ev.pos_x) + "   pos_y  " + std::to_string(ev.pos_y),
        "button   " + std::to_string(ev.button),
        "time     " + std::to_string(ev.time),
    };
    int y = 30;
    for (const std::string& line : lines) {
        gout << move_to(10, y) << text(line);
        y += 18;
    }
    std::string names;
    for (int code : held)
        names += key_name(code) + " ";
    gout << move_to(10, y + 10) << color(170, 170, 170) << text("held: " + names);

    light(60, 170, 40, "Up", held.count(key_up));
    light(10, 200, 44, "Left", held.count(key_left));
    light(60, 200, 44, "Down", held.count(key_down));
    light(110, 200, 52, "Right", held.count(key_right));
    light(200, 200, 60, "Shift", held.count(key_lshift) || held.count(key_rshift));
    light(270, 200, 120, "Space", held.count(key_space));
    gout << refresh;
}

} // namespace

int main()
{
    if (!gout.open(width, height)) return 1;
    std::set<int> held;
    event ev{};
    show(ev, held);
    while (gin >> ev && ev.keycode != key_escape) {
        if (ev.keycode > 0) held.insert(held_as(ev.keycode));
        if (ev.keycode < 0) held.erase(held_as(-ev.keycode));
        show(ev, held);
    }
    return 0;
}
