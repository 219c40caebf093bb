// Canvas operations that are not inline in the header: surface lifetime,
// copies, lines, boxes, blits and BMP output.
#include "blit.h"
#include "font_cache.h"
#include "graphics"
#include "regular_file.h"
#include "surface_lock.h"
#include "warnings.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace pixo {

namespace {

// The one request every off-screen surface is made with: 32 bits, zero
// masks (SDL then lays pixels out as 0x00RRGGBB), new pixels zero.
SDL_Surface* make_surface(unsigned w, unsigned h)
{
    if (w == 0 || h == 0 || w > max_side || h > max_side) return nullptr;
    return SDL_CreateRGBSurface(SDL_HWSURFACE | SDL_SRCCOLORKEY, static_cast<int>(w), static_cast<int>(h), 32,
                                0, 0, 0, 0);
}

// A new surface with the pixels of src, or none when it cannot be made. A
// colour key on src would leave its black pixels out; the new surface is
// black already, so the copy is exact anyway.
SDL_Surface* copy_surface(SDL_Surface* src)
{
    SDL_Surface* out = make_surface(static_cast<unsigned>(src->w), static_cast<unsigned>(src->h));
    if (out) SDL_UpperBlit(src, nullptr, out, nullptr);
    return out;
}

// Black is src's colour key while transparent is set; otherwise src has none.
void apply_black_key(SDL_Surface* src, bool transparent)
{
    if (transparent)
        SDL_SetColorKey(src, SDL_SRCCOLORKEY | SDL_RLEACCEL, SDL_MapRGB(src->format, 0, 0, 0));
    else if (src->flags & SDL_SRCCOLORKEY)
        SDL_SetColorKey(src, 0, 0);
}

} // namespace

canvas::canvas() = default;

canvas::canvas(int w, int h) { open(static_cast<unsigned>(w), static_cast<unsigned>(h)); }

canvas::canvas(const canvas& c) { copy_from(c); }

canvas& canvas::operator=(const canvas& c)
{
    if (this != &c && !is_window) {
        release();
        copy_from(c);
    }
    return *this;
}

canvas::canvas(canvas&& c) noexcept
{
    if (c.is_window)
        copy_from(c);
    else
        take_from(c);
}

canvas& canvas::operator=(canvas&& c) noexcept
{
    if (this == &c || is_window) return *this;
    release();
    if (c.is_window)
        copy_from(c);
    else
        take_from(c);
    return *this;
}

canvas::~canvas() { release(); }

void canvas::release()
{
    if (surface) SDL_FreeSurface(surface);
    set_surface(nullptr);
    close_font();
    font_path.clear();
}

void canvas::close_font()
{
    if (font) detail::release_font(font);
    font = nullptr;
}

void canvas::take_from(canvas& c)
{
    pen_x = c.pen_x;
    pen_y = c.pen_y;
    set_surface(c.surface);
    c.set_surface(nullptr);
    pen_color = c.pen_color;
    black_transparent = c.black_transparent;
    font = std::exchange(c.font, nullptr);
    font_smooth = c.font_smooth;
    font_path = std::move(c.font_path);
    c.font_path.clear();
    font_size = c.font_size;
}

void canvas::copy_from(const canvas& c)
{
    pen_x = c.pen_x;
    pen_y = c.pen_y;
    pen_color = c.pen_color;
    black_transparent = c.black_transparent;
    font_smooth = c.font_smooth;
    font_size = c.font_size;
    if (c.has_pixels()) set_surface(copy_surface(c.surface));
    if (c.font) {
        const int size = c.font_size < 0 ? 16 : c.font_size;
        font = detail::acquire_font(c.font_path, size);
        if (font) {
            font_path = c.font_path;
            font_size = size;
        }
    }
}

bool canvas::open(unsigned w, unsigned h)
{
    // The window is the one groutput; through a canvas reference it opens
    // itself, windowed.
    if (is_window) return groutput::instance().open(w, h);
    if (surface) SDL_FreeSurface(surface);
    set_surface(make_surface(w, h));
    pen_x = static_cast<int>(w / 2);
    pen_y = static_cast<int>(h / 2);
    if (!surface) {
        if (w == 0 || h == 0 || w > max_side || h > max_side)
            detail::warn(detail::mistake::open, "a %u x %u canvas not made: each side must be 1 to %u", w, h,
                         max_side);
        else
            detail::warn(detail::mistake::open, "a %u x %u canvas not made: SDL could not make its pixels", w,
                         h);
    }
    return surface != nullptr;
}

void canvas::refused_move(bool absolute, int x, int y) const
{
    if (!detail::warnings_on()) return;
    if (!surface) {
        refused_without_pixels(absolute ? "move_to" : "move_point");
        return;
    }
    const detail::canvas_name name(is_window, surface_w, surface_h);
    const long long tx = absolute ? x : static_cast<long long>(pen_x) + x;
    const long long ty = absolute ? y : static_cast<long long>(pen_y) + y;
    char step[96];
    if (absolute)
        std::snprintf(step, sizeof step, "move_to(%d, %d)", x, y);
    else
        std::snprintf(step, sizeof step, "move_point(%d, %d) from (%d, %d)", x, y, pen_x, pen_y);
    detail::warn(detail::mistake::move,
                 "%s on %s refused: (%lld, %lld) is off it (x 0 to %d, y 0 to %d); the pen stays at (%d, %d)",
                 step, name.text, tx, ty, surface_w - 1, surface_h - 1, pen_x, pen_y);
}

void canvas::refused_dot() const
{
    if (!detail::warnings_on()) return;
    if (!surface) {
        refused_without_pixels("dot");
        return;
    }
    const detail::canvas_name name(is_window, surface_w, surface_h);
    detail::warn(
        detail::mistake::dot,
        "dot at (%d, %d) on %s not drawn: the pen is off it (TrueType text left it past the right edge)",
        pen_x, pen_y, name.text);
}

void canvas::refused_without_pixels(const char* step) const
{
    if (is_window)
        detail::warn(detail::mistake::no_pixels,
                     "%s on the window does nothing: the window is not open (gout.open first)", step);
    else
        detail::warn(
            detail::mistake::no_pixels,
            "%s on a canvas without pixels does nothing (a canvas made with a side of 0 or above %u, or "
            "that could not be made, has none)",
            step, max_side);
}

bool canvas::save(const std::string& file) const
{
    const detail::quoted name(file);
    if (!has_pixels()) {
        detail::warn(detail::mistake::save, "save(%s) failed: %s", name.text,
                     is_window ? "the window is not open (gout.open first)" : "the canvas has no pixels");
        return false;
    }
    std::string why;
    if (detail::save_bmp(surface, file, why)) return true;
    detail::warn(detail::mistake::save, "save(%s) failed: %s", name.text, why.c_str());
    return false;
}

std::uint32_t canvas::get_pixel(int x, int y) const
{
    if (!has_pixels() || x < 0 || y < 0 || x >= surface_w || y >= surface_h) return 0;
    surface_lock lock(surface);
    return *pixel(x, y);
}

void canvas::draw_dot_locked()
{
    surface_lock lock(surface);
    *pixel(pen_x, pen_y) = pen_color;
}

void canvas::draw_line(int dx, int dy)
{
    if (!has_pixels()) {
        refused_without_pixels("draw_line");
        return;
    }
    const long long w = surface_w;
    const long long h = surface_h;
    const long long end_x = static_cast<long long>(pen_x) + dx;
    const long long end_y = static_cast<long long>(pen_y) + dy;
    surface_lock lock(surface);
    if (pen_on_surface() && end_x >= 0 && end_y >= 0 && end_x < w && end_y < h) {
        // Both ends on the surface: so is every point between them.
        draw_line_inside(dx, dy);
        return;
    }

    // 64-bit throughout: |dx| may be 2^31 and a pen left beyond the right
    // edge by TrueType text may lie far off.
    const long long ax = std::llabs(static_cast<long long>(dx));
    const long long ay = std::llabs(static_cast<long long>(dy));
    const int sx = dx > 0 ? 1 : -1;
    const int sy = dy > 0 ? 1 : -1;
    const bool x_major = ax >= ay;
    const long long major = x_major ? ax : ay;
    const long long minor = x_major ? ay : ax;
    const int straight_x = x_major ? sx : 0;
    const int straight_y = x_major ? 0 : sy;
    auto on_surface = [&](long long x, long long y) { return x >= 0 && y >= 0 && x < w && y < h; };

    long long px = pen_x;
    long long py = pen_y;
    // Once a pixel is plotted the walk ends at the first point off the
    // surface. Before that (a pen left off the surface by TrueType text) the
    // off-surface points are skipped, and the walk gives up as soon as it
    // heads away from the surface on an axis where it already lies outside.
    bool plotted = on_surface(px, py);
    if (plotted) *pixel(pen_x, pen_y) = pen_color;
    long long last_x = px, last_y = py;
    long long first_x = px, first_y = py;

    long long e = 0;
    for (long long k = 0; k < major; ++k) {
        e += minor;
        if (e >= major) {
            px += sx;
            py += sy;
            e -= major;
        } else {
            px += straight_x;
            py += straight_y;
        }
        if (on_surface(px, py)) {
            *pixel(static_cast<int>(px), static_cast<int>(py)) = pen_color;
            if (!plotted) {
                first_x = px;
                first_y = py;
            }
            plotted = true;
            last_x = px;
            last_y = py;
            continue;
        }
        if (plotted) break;
        const bool x_away = (px >= w && (sx > 0 || ax == 0)) || (px < 0 && (sx < 0 || ax == 0));
        const bool y_away = (py >= h && (sy > 0 || ay == 0)) || (py < 0 && (sy < 0 || ay == 0));
        if (x_away || y_away) break;
    }
    if (detail::warnings_on()) {
        const detail::canvas_name name(is_window, surface_w, surface_h);
        if (!plotted)
            detail::warn(detail::mistake::line,
                         "draw_line(%d, %d) from (%d, %d) on %s not drawn: it lies wholly off it", dx, dy,
                         pen_x, pen_y, name.text);
        else
            detail::warn(
                detail::mistake::line,
                "draw_line(%d, %d) from (%d, %d) on %s cut at the edge: only (%lld, %lld) to (%lld, %lld) "
                "lies on it",
                dx, dy, pen_x, pen_y, name.text, first_x, first_y, last_x, last_y);
    }
    if (plotted) {
        pen_x = static_cast<int>(last_x);
        pen_y = static_cast<int>(last_y);
        // The plotted pixels run from the first on the surface to the last.
        drawn(static_cast<int>(std::min(first_x, last_x)), static_cast<int>(std::min(first_y, last_y)),
              static_cast<int>(std::llabs(last_x - first_x) + 1),
              static_cast<int>(std::llabs(last_y - first_y) + 1));
    }
}

void canvas::draw_line_inside(int dx, int dy)
{
    const int ax = dx < 0 ? -dx : dx;
    const int ay = dy < 0 ? -dy : dy;
    const bool x_major = ax >= ay;
    const int major = x_major ? ax : ay;
    const int minor = x_major ? ay : ax;
    // Steps in bytes through the pixel memory.
    const std::ptrdiff_t step_x = dx > 0 ? 4 : -4;
    const std::ptrdiff_t step_y = dy > 0 ? surface->pitch : -static_cast<std::ptrdiff_t>(surface->pitch);
    const std::ptrdiff_t straight = x_major ? step_x : step_y;
    const std::ptrdiff_t diagonal = step_x + step_y;
    std::uint8_t* p = reinterpret_cast<std::uint8_t*>(pixel(pen_x, pen_y));
    const std::uint32_t c = pen_color;
    *reinterpret_cast<std::uint32_t*>(p) = c;
    for (int k = 0, e = 0; k < major; ++k) {
        e += minor;
        if (e >= major) {
            e -= major;
            p += diagonal;
        } else {
            p += straight;
        }
        *reinterpret_cast<std::uint32_t*>(p) = c;
    }
    drawn(std::min(pen_x, pen_x + dx), std::min(pen_y, pen_y + dy), ax + 1, ay + 1);
    pen_x += dx;
    pen_y += dy;
}

void canvas::draw_box(int dx, int dy)
{
    if (!has_pixels()) {
        refused_without_pixels("box");
        return;
    }
    const long long nx = static_cast<long long>(pen_x) + dx;
    const long long ny = static_cast<long long>(pen_y) + dy;
    if (nx < 0 || ny < 0 || nx >= surface_w || ny >= surface_h) {
        const detail::canvas_name name(is_window, surface_w, surface_h);
        detail::warn(
            detail::mistake::box,
            "box from (%d, %d) to (%lld, %lld) on %s refused: its far corner is off it (x 0 to %d, y 0 to "
            "%d); nothing drawn, the pen stays",
            pen_x, pen_y, nx, ny, name.text, surface_w - 1, surface_h - 1);
        return;
    }
    // The far corner is on the surface; the pen may lie beyond the right
    // edge (after TrueType text), so the rectangle is cut at the edges.
    const long long left = std::max(0LL, std::min<long long>(pen_x, nx));
    const long long top = std::max(0LL, std::min<long long>(pen_y, ny));
    const long long right = std::min<long long>(surface_w - 1, std::max<long long>(pen_x, nx));
    const long long bottom = std::min<long long>(surface_h - 1, std::max<long long>(pen_y, ny));
    SDL_Rect r;
    r.x = static_cast<Sint16>(left);
    r.y = static_cast<Sint16>(top);
    r.w = static_cast<Uint16>(right - left + 1);
    r.h = static_cast<Uint16>(bottom - top + 1);
    pen_x = static_cast<int>(nx);
    pen_y = static_cast<int>(ny);
    SDL_FillRect(surface, &r, pen_color);
    drawn(r.x, r.y, r.w, r.h);
}

void canvas::blitfrom(const canvas& c, int x1, int y1, int x2, int y2, int x3, int y3)
{
    if (!has_pixels()) {
        refused_without_pixels("stamp");
        return;
    }
    if (!c.has_pixels()) {
        c.refused_without_pixels("a stamp from it");
        return;
    }
    apply_black_key(c.surface, c.black_transparent);

    // A canvas stamped onto itself is copied from a snapshot of its pixels:
    // SDL cannot blit a surface onto itself (with a colour key it even writes
    // through the pixels it has just encoded away), and overlapping regions
    // would copy what was already overwritten.
    SDL_Surface* src = c.surface;
    SDL_Surface* snapshot = nullptr;
    if (src == surface) {
        snapshot = copy_surface(src);
        if (!snapshot) return;
        apply_black_key(snapshot, c.black_transparent);
        src = snapshot;
    }

    const SDL_Rect written = blit_clipped(src, x1 == -1 ? 0 : x1, y1 == -1 ? 0 : y1, x2 == -1 ? src->w : x2,
                                          y2 == -1 ? src->h : y2, surface, x3, y3);
    drawn(written.x, written.y, written.w, written.h);
    if (written.w == 0 && detail::warnings_on()) {
        const detail::canvas_name name(is_window, surface_w, surface_h),
            from(c.is_window, c.surface_w, c.surface_h);
        char part[80] = "";
        if (x1 != -1 || y1 != -1 || x2 != -1 || y2 != -1)
            std::snprintf(part, sizeof part, " (its part %d, %d, %d, %d)", x1, y1, x2, y2);
        detail::warn(detail::mistake::stamp,
                     "stamp of %s%s at (%d, %d) on %s not drawn: nothing of it lands on it", from.text, part,
                     x3, y3, name.text);
    }
    if (snapshot) SDL_FreeSurface(snapshot);
}

} // namespace pixo
