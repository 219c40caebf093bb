// Start-up and the window in the playground: the display surface is a
// software surface whose pixels the program worker shows in the page's
// canvas, one canvas pixel per surface pixel. A presentation converts each
// updated rectangle to RGBA a band of rows at a time and hands each band to
// the worker, so the window's pixels are never held twice.
#include "host.h"
#include "platform/platform.h"
#include "platform/sdl_subset/sdl_subset.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

Uint32 started = 0; // SDL_INIT_* subsystems running
SDL_Surface* screen = nullptr;
constexpr int band_rows = 64;
std::vector<Uint8> band;
int cursor_shown = SDL_ENABLE;
std::chrono::steady_clock::time_point start_time;

void draw(const SDL_Rect& r)
{
    int x = r.x, y = r.y, w = r.w, h = r.h;
    if (w == 0 && h == 0 && x == 0 && y == 0) w = screen->w, h = screen->h;
    if (x < 0) w += x, x = 0;
    if (y < 0) h += y, y = 0;
    w = std::min(w, screen->w - x);
    h = std::min(h, screen->h - y);
    if (w <= 0 || h <= 0) return;
    for (int top = y; top < y + h; top += band_rows) {
        const int rows = std::min(band_rows, y + h - top);
        band.resize(static_cast<std::size_t>(w) * rows * 4);
        Uint8* out = band.data();
        for (int row = top; row < top + rows; ++row) {
            const Uint32* in =
                reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(screen->pixels) +
                                                static_cast<std::size_t>(row) * screen->pitch) +
                x;
            for (int i = 0; i < w; ++i, out += 4) {
                out[0] = static_cast<Uint8>(in[i] >> 16);
                out[1] = static_cast<Uint8>(in[i] >> 8);
                out[2] = static_cast<Uint8>(in[i]);
                out[3] = 255;
            }
        }
        pixo_host_draw(band.data(), x, top, w, rows);
    }
}

void drop_screen()
{
    if (!screen) return;
    SDL_Surface* old = screen;
    screen = nullptr; // SDL_FreeSurface leaves the display surface alone
    SDL_FreeSurface(old);
}

} // namespace

namespace pixo::platform {

// The page shows the window even while a script supplies the input.
bool start_video(bool) { return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0; }

} // namespace pixo::platform

extern "C" {

int SDL_InitSubSystem(Uint32 flags)
{
    if ((flags & SDL_INIT_VIDEO) && !(started & SDL_INIT_VIDEO))
        start_time = std::chrono::steady_clock::now();
    started |= flags;
    return 0;
}

Uint32 SDL_WasInit(Uint32 flags) { return started & flags; }

void SDL_Quit()
{
    drop_screen();
    started = 0;
}

Uint32 SDL_GetTicks()
{
    const auto elapsed = std::chrono::steady_clock::now() - start_time;
    return static_cast<Uint32>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

int SDL_EnableUNICODE(int) { return 1; }

// Always windowed: a page may enter fullscreen only from a user's gesture.
SDL_Surface* SDL_SetVideoMode(int w, int h, int, Uint32)
{
    drop_screen();
    SDL_Surface* s = pixo::sdl_subset::new_surface(w, h);
    if (!s) return nullptr;
    screen = s;
    pixo_host_window(w, h);
    return screen;
}

SDL_Surface* SDL_GetVideoSurface() { return screen; }

void SDL_UpdateRects(SDL_Surface* s, int n, SDL_Rect* rects)
{
    if (s != screen || !screen) return;
    for (int i = 0; i < n; ++i)
        draw(rects[i]);
    pixo_host_present();
}

void SDL_WM_SetCaption(const char* title, const char*)
{
    if (!title) return;
    int bytes = 0;
    while (title[bytes])
        ++bytes;
    pixo_host_title(title, bytes);
}

int SDL_ShowCursor(int toggle)
{
    if (toggle == SDL_ENABLE || toggle == SDL_DISABLE) {
        cursor_shown = toggle;
        pixo_host_cursor(toggle == SDL_ENABLE);
    }
    return cursor_shown;
}

// A page cannot move the pointer.
void SDL_WarpMouse(Uint16, Uint16) {}

} // extern "C"
