// The output window singleton, which also owns the process-wide start and
// shutdown of SDL and SDL_ttf.
#include "font_cache.h"
#include "graphics"
#include "platform/platform.h"
#include "script.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cstdlib>

namespace pixo {

namespace {

// The window's pixels drawn since its last presentation: a few rectangles,
// each grown by what touches it; past max_drawn they merge into one. The
// areas only grow until they are forgotten, so a copy of one taken at any
// time stays inside them (detail::window_recorded).
using area = detail::window_area;
constexpr int max_drawn = 4;
area drawn[max_drawn + 1];
int drawn_count = 0;

void forget_drawn()
{
    drawn_count = 0;
    detail::window_recorded = {0, 0, 0, 0};
}

} // namespace

void detail::window_drawn(int x, int y, int w, int h)
{
    if (w <= 0 || h <= 0) return;
    const area a{x, y, x + w, y + h};
    auto unite = [](area& into, const area& b) {
        into = {std::min(into.x0, b.x0), std::min(into.y0, b.y0), std::max(into.x1, b.x1),
                std::max(into.y1, b.y1)};
    };
    for (int i = 0; i < drawn_count; ++i) {
        area& d = drawn[i];
        if (a.x0 <= d.x1 && d.x0 <= a.x1 && a.y0 <= d.y1 && d.y0 <= a.y1) {
            unite(d, a);
            window_recorded = d;
            return;
        }
    }
    drawn[drawn_count++] = a;
    if (drawn_count > max_drawn) {
        for (int i = 1; i < drawn_count; ++i)
            unite(drawn[0], drawn[i]);
        drawn_count = 1;
    }
    window_recorded = drawn[drawn_count - 1];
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
    surface = nullptr;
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
    surface = nullptr;
    close_font();
    detail::close_unused_fonts();
    font_smooth = false;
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
    surface = nullptr;
    if (width != 0 && height != 0 && width <= max_side && height <= max_side) {
        // A software surface: the layer writes pixels with the processor and
        // sends the screen only what changed (refresh), which a page-flipped
        // video memory surface could not take.
        const Uint32 flags = (fullscreen ? SDL_FULLSCREEN : 0) | SDL_SWSURFACE;
        surface = SDL_SetVideoMode(static_cast<int>(width), static_cast<int>(height), 32, flags);
        // Pixels are written as 32-bit words; SDL emulates the requested
        // depth, so anything else would be a broken driver.
        if (surface && surface->format->BytesPerPixel != 4) surface = nullptr;
    }
    pen_x = static_cast<int>(width / 2);
    pen_y = static_cast<int>(height / 2);
    forget_drawn();
    if (surface) {
        platform::video_mode_set();
        detail::window_drawn(0, 0, surface->w, surface->h);
    }
    return surface != nullptr;
}

void groutput::refresh()
{
    if (!surface || drawn_count == 0) return;
    SDL_Rect rects[max_drawn];
    for (int i = 0; i < drawn_count; ++i) {
        // Every drawing operation records only what it wrote, so the areas
        // lie on the surface.
        const area& a = drawn[i];
        rects[i].x = static_cast<Sint16>(a.x0);
        rects[i].y = static_cast<Sint16>(a.y0);
        rects[i].w = static_cast<Uint16>(a.x1 - a.x0);
        rects[i].h = static_cast<Uint16>(a.y1 - a.y0);
    }
    SDL_UpdateRects(surface, drawn_count, rects);
    if (detail::keeps_presented()) detail::window_presented(surface, rects, drawn_count);
    forget_drawn();
    platform::presented();
}

void groutput::showmouse(bool show) { SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE); }

void groutput::movemouse(int x, int y) { SDL_WarpMouse(static_cast<Uint16>(x), static_cast<Uint16>(y)); }

void groutput::set_title(const std::string& title) { SDL_WM_SetCaption(title.c_str(), nullptr); }

} // namespace pixo
