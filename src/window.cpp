// The output window singleton, which also owns the process-wide start and
// shutdown of SDL and SDL_ttf.
#include "font_cache.h"
#include "graphics"
#include "platform/platform.h"
#include "script.h"
#include "warnings.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cstdlib>

namespace pixo {

namespace {

// The window's record of its pixels drawn since its last presentation: a few
// rectangles, each grown by what touches it; past max_drawn they merge into
// one. The areas only grow until they are forgotten, so a copy of one taken
// at any time stays inside them (canvas::recorded). x1 and y1 exclusive.
struct drawn_rect {
    int x0, y0, x1, y1;
};
constexpr int max_drawn = 4;
drawn_rect drawn_areas[max_drawn + 1];
int drawn_count = 0;

} // namespace

void canvas::window_drawn(int x, int y, int w, int h)
{
    if (w <= 0 || h <= 0) return;
    const drawn_rect a{x, y, x + w, y + h};
    auto unite = [](drawn_rect& into, const drawn_rect& b) {
        into = {std::min(into.x0, b.x0), std::min(into.y0, b.y0), std::max(into.x1, b.x1),
                std::max(into.y1, b.y1)};
    };
    for (int i = 0; i < drawn_count; ++i) {
        drawn_rect& d = drawn_areas[i];
        if (a.x0 <= d.x1 && d.x0 <= a.x1 && a.y0 <= d.y1 && d.y0 <= a.y1) {
            unite(d, a);
            recorded = {d.x0, d.y0, d.x1, d.y1};
            return;
        }
    }
    drawn_areas[drawn_count++] = a;
    if (drawn_count > max_drawn) {
        for (int i = 1; i < drawn_count; ++i)
            unite(drawn_areas[0], drawn_areas[i]);
        drawn_count = 1;
    }
    const drawn_rect& last = drawn_areas[drawn_count - 1];
    recorded = {last.x0, last.y0, last.x1, last.y1};
}

bool canvas::window_dot()
{
    if (!has_pixels() || !pen_on_surface()) {
        refused_dot();
        return false;
    }
    drawn(pen_x, pen_y, 1, 1);
    return true;
}

bool canvas::window_pixels_gone() const
{
    // The window is the one groutput, never a const object.
    canvas& self = const_cast<canvas&>(*this);
    self.set_surface(nullptr);
    self.recorded = {0, 0, 0, 0};
    drawn_count = 0;
    return false;
}

groutput::groutput()
{
    // The timer subsystem starts with the first timer (grinput::timer): SDL
    // 1.2 runs it on a thread that wakes every millisecond for as long as it
    // is initialised, which would keep an idle program busy.
    // A script of input (PIXO_SCRIPT) is checked before anything starts, and
    // the program then runs without a display.
    const bool scripted = detail::start_script();
    if (!platform::start_video(scripted)) std::exit(1);
    SDL_EnableUNICODE(1);
    set_surface(nullptr);
    is_window = true;
    if (TTF_Init() < 0) std::exit(1);
}

groutput::~groutput()
{
    // SDL and SDL_ttf may be shut down already, by the program itself (or by
    // an SDLmain's atexit(SDL_Quit), which runs before this): the display
    // surface and the font's face are freed memory then. So the window never
    // frees its surface, which belongs to SDL (SDL_FreeSurface would leave it
    // alone, SDL_Quit releases it), and fonts are closed only while SDL_ttf
    // runs: its own, and every font no canvas holds any more. A canvas that
    // outlives the window keeps its hold; once SDL_ttf is down, giving it
    // back closes nothing.
    set_surface(nullptr);
    close_font();
    detail::close_unused_fonts();
    font_smooth = false;
    detail::warn_at_exit();
    if (!platform::window_lost()) SDL_Quit();
    TTF_Quit();
}

groutput& groutput::instance()
{
    static groutput single_inst;
    return single_inst;
}

bool groutput::open(unsigned width, unsigned height, bool fullscreen)
{
    // SDL sizes a 0 by 0 mode to the desktop; oversized ones cannot be
    // addressed by the canvas operations. Both are refused here.
    SDL_Surface* screen = nullptr;
    if (width != 0 && height != 0 && width <= max_side && height <= max_side) {
        // A software surface: the layer writes pixels with the processor and
        // sends the screen only what changed (refresh), which a page-flipped
        // video memory surface could not take.
        const Uint32 flags = (fullscreen ? SDL_FULLSCREEN : 0) | SDL_SWSURFACE;
        screen = SDL_SetVideoMode(static_cast<int>(width), static_cast<int>(height), 32, flags);
        // Pixels are written as 32-bit words; SDL emulates the requested
        // depth, so anything else would be a broken driver.
        if (screen && screen->format->BytesPerPixel != 4) screen = nullptr;
    }
    set_surface(screen);
    pen_x = static_cast<int>(width / 2);
    pen_y = static_cast<int>(height / 2);
    if (!surface) {
        if (width == 0 || height == 0 || width > max_side || height > max_side)
            detail::warn(detail::mistake::open, "gout.open(%u, %u) failed: each side must be 1 to %u", width,
                         height, max_side);
        else
            detail::warn(detail::mistake::open, "gout.open(%u, %u) failed: SDL could not set the video mode",
                         width, height);
    }
    drawn_count = 0;
    recorded = {0, 0, 0, 0};
    if (surface) {
        platform::video_mode_set();
        drawn(0, 0, surface_w, surface_h);
    }
    return surface != nullptr;
}

void groutput::refresh()
{
    if (drawn_count == 0 || !has_pixels()) return;
    SDL_Rect rects[max_drawn];
    for (int i = 0; i < drawn_count; ++i) {
        // Every drawing operation records only what it wrote, so the areas
        // lie on the surface.
        const drawn_rect& a = drawn_areas[i];
        rects[i].x = static_cast<Sint16>(a.x0);
        rects[i].y = static_cast<Sint16>(a.y0);
        rects[i].w = static_cast<Uint16>(a.x1 - a.x0);
        rects[i].h = static_cast<Uint16>(a.y1 - a.y0);
    }
    SDL_UpdateRects(surface, drawn_count, rects);
    if (detail::keeps_presented()) detail::window_presented(surface, rects, drawn_count);
    drawn_count = 0;
    recorded = {0, 0, 0, 0};
    platform::presented();
}

void groutput::exposed()
{
    // Classic SDL repaints an exposed window from its copy of the picture by
    // itself; others (the compatibility library over SDL2) leave it to the
    // program, so the window presents itself whole.
    if (!has_pixels()) return;
    drawn(0, 0, surface_w, surface_h);
    refresh();
}

void groutput::showmouse(bool show) { SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE); }

void groutput::movemouse(int x, int y)
{
    // Under a script there is no pointer to warp: the script's pointer moves,
    // with the motion a desktop reports for a warp.
    if (detail::script_active()) {
        detail::script_pointer_warped(x, y);
        return;
    }
    SDL_WarpMouse(static_cast<Uint16>(x), static_cast<Uint16>(y));
}

void groutput::set_title(const std::string& title) { SDL_WM_SetCaption(title.c_str(), nullptr); }

} // namespace pixo
