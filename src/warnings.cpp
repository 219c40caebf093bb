// What this buys: a student's program that shows a wrong or empty picture is
// told why, in one line on standard error per mistake (a move off the window
// refused, so the next box lands elsewhere; text too near the bottom edge;
// a font file or a folder that does not exist; a single gin >> ev that
// returned at the first mouse motion), when PIXO_WARNINGS=1 asks for it (the
// playground sets it). The layer's contracts keep these silent, and programs
// may rely on that, so nothing is said otherwise.
//
// A line is printed once: the same mistake with the same values (the line's
// text) is not repeated, and each kind prints at most lines_per_kind lines,
// then one saying that further ones are not shown, so a loop that repeats a
// mistake costs a few lines and no memory. Everything runs on the main
// thread, as drawing does; nothing is allocated.
#include "warnings.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace pixo::detail {

namespace {

constexpr int lines_per_kind = 5;

// What each kind says when it has said enough.
constexpr const char* more_of[] = {
    "refused moves",       "refused boxes",    "dots not drawn",    "cut lines",
    "texts not drawn",     "cut texts",        "stamps not drawn",  "steps on canvases without pixels",
    "canvases not opened", "fonts not loaded", "saves that failed", "",
};
static_assert(sizeof more_of / sizeof more_of[0] == static_cast<int>(mistake::count));

struct kind_lines {
    std::uint64_t seen[lines_per_kind]; // hashes of the lines printed
    int shown = 0;
    bool said_more = false;
};
kind_lines said[static_cast<int>(mistake::count)];

std::uint64_t hash(const char* s)
{
    std::uint64_t h = 1469598103934665603ull; // FNV-1a
    for (; *s; ++s)
        h = (h ^ static_cast<unsigned char>(*s)) * 1099511628211ull;
    return h;
}

bool last_wait_was_motion = false;
int motion_x = 0, motion_y = 0;

} // namespace

bool warnings_on()
{
    static const bool on = [] {
        const char* v = std::getenv("PIXO_WARNINGS");
        return v && *v && std::strcmp(v, "0") != 0;
    }();
    return on;
}

void warn(mistake kind, const char* format, ...)
{
    if (!warnings_on()) return;
    // The whole line goes out in one write, so that the program's own output
    // cannot tear it apart (standard error is unbuffered).
    char line[512] = "pixo: ";
    const std::size_t prefix = std::strlen(line);
    std::va_list args;
    va_start(args, format);
    std::vsnprintf(line + prefix, sizeof line - prefix - 1, format, args);
    va_end(args);
    kind_lines& k = said[static_cast<int>(kind)];
    const std::uint64_t h = hash(line);
    for (int i = 0; i < k.shown; ++i)
        if (k.seen[i] == h) return;
    if (k.shown == lines_per_kind) {
        if (!k.said_more) {
            std::snprintf(line, sizeof line, "pixo: further %s are not shown\n",
                          more_of[static_cast<int>(kind)]);
            std::fputs(line, stderr);
        }
        k.said_more = true;
        return;
    }
    k.seen[k.shown++] = h;
    std::strcat(line, "\n");
    std::fputs(line, stderr);
}

canvas_name::canvas_name(bool window, int w, int h)
{
    if (window)
        std::snprintf(text, sizeof text, "the window");
    else if (w == 0)
        std::snprintf(text, sizeof text, "a canvas without pixels");
    else
        std::snprintf(text, sizeof text, "a %d x %d canvas", w, h);
}

quoted::quoted(const std::string& s)
{
    static const char hex[] = "0123456789abcdef";
    constexpr std::size_t shown = 40;
    std::size_t n = 0;
    text[n++] = '"';
    for (std::size_t i = 0; i < s.size() && i < shown; ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == '\n') {
            text[n++] = '\\';
            text[n++] = 'n';
        } else if (c >= 0x20 && c < 0x7f) {
            if (c == '"' || c == '\\') text[n++] = '\\';
            text[n++] = static_cast<char>(c);
        } else {
            text[n++] = '\\';
            text[n++] = 'x';
            text[n++] = hex[c >> 4];
            text[n++] = hex[c & 15];
        }
    }
    text[n++] = '"';
    if (s.size() > shown) {
        std::memcpy(text + n, "...", 3);
        n += 3;
    }
    text[n] = '\0';
}

void wait_began() { last_wait_was_motion = false; }

void wait_returned_motion(int x, int y)
{
    last_wait_was_motion = true;
    motion_x = x;
    motion_y = y;
}

void warn_at_exit()
{
    if (last_wait_was_motion)
        warn(
            mistake::last_event,
            "the program ended right after gin >> ev returned a mouse motion, to (%d, %d): to wait for a key "
            "or a click, read events until one comes (while (gin >> ev && ev.type != evt_key) {})",
            motion_x, motion_y);
}

} // namespace pixo::detail
