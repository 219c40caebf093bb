// The output window singleton, which also owns the process-wide start and
// shutdown of SDL and SDL_ttf.
#include "graphics"
#include "video_start.h"

#include <SDL_ttf.h>

#include <cstdlib>

namespace pixo {

groutput::groutput()
{
    // The timer subsystem starts with the first timer (grinput::timer): SDL
    // 1.2 runs it on a thread that wakes every millisecond for as long as it
    // is initialised, which would keep an idle program busy.
    if (!detail::start_video()) std::exit(1);
    SDL_EnableUNICODE(1);
    surface = nullptr;
    is_window = true;
    if (TTF_Init() < 0) std::exit(1);
}

groutput::~groutput()
{
    // The display surface belongs to SDL (SDL_FreeSurface leaves it alone and
    // SDL_Quit releases it); the font must close while SDL_ttf still runs.
    if (surface) SDL_FreeSurface(surface);
    if (font) TTF_CloseFont(font);
    surface = nullptr;
    font = nullptr;
    font_smooth = false;
    SDL_Quit();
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
        const Uint32 flags = (fullscreen ? SDL_FULLSCREEN : 0) | SDL_HWSURFACE | SDL_DOUBLEBUF;
        surface = SDL_SetVideoMode(static_cast<int>(width), static_cast<int>(height), 32, flags);
        // Pixels are written as 32-bit words; SDL emulates the requested
        // depth, so anything else would be a broken driver.
        if (surface && surface->format->BytesPerPixel != 4) surface = nullptr;
    }
    pen_x = static_cast<int>(width / 2);
    pen_y = static_cast<int>(height / 2);
    return surface != nullptr;
}

void groutput::refresh()
{
    if (surface) SDL_Flip(surface);
}

void groutput::showmouse(bool show) { SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE); }

void groutput::movemouse(int x, int y) { SDL_WarpMouse(static_cast<Uint16>(x), static_cast<Uint16>(y)); }

void groutput::set_title(const std::string& title) { SDL_WM_SetCaption(title.c_str(), nullptr); }

} // namespace pixo
