// Start-up and the window: the display surface is a software surface whose
// pixels are shown in the page's canvas (Module.canvas), one canvas pixel per
// surface pixel. Presenting converts an updated rectangle to RGBA a band of
// rows at a time and hands each band to the canvas with putImageData; the
// band buffer stays small, so the window's pixels are not held twice.
// Also what exit_status.js calls to tell an exception no one caught.
#include "platform/platform.h"
#include "platform/sdl_subset/sdl_subset.h"
#include "web.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <exception>
#include <typeinfo>
#include <vector>

namespace {

Uint32 started = 0; // SDL_INIT_* subsystems running
SDL_Surface* screen = nullptr;
constexpr int band_rows = 64;
std::vector<Uint8> band; // rows of an updated rectangle in the canvas's byte order
int cursor_shown = SDL_ENABLE;
double start_ms = 0;

// clang-format off
EM_JS(void, size_canvas, (int w, int h), {
    var c = Module['canvas'];
    c.width = w;
    c.height = h;
    Module['pixoContext'] = c.getContext('2d');
});

// A w by h block of RGBA bytes at (x, y). The view is made per call, since
// wasm memory may have grown.
EM_JS(void, put_rgba, (const Uint8* buf, int w, int h, int x, int y), {
    var img = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, buf, w * h * 4), w, h);
    Module['pixoContext'].putImageData(img, x, y);
});

// After every presentation, for pages that follow the program's pictures.
EM_JS(void, presented, (), {
    if (Module['onPresent']) Module['onPresent']();
});

EM_JS(void, set_page_title, (const char* title), { document.title = UTF8ToString(title); });

EM_JS(void, set_cursor, (int shown), { Module['canvas'].style.cursor = shown ? "" : "none"; });
// clang-format on

void present(const SDL_Rect& r)
{
    struct {
        int x, y, w, h;
    } c{r.x, r.y, r.w, r.h};
    if (c.w == 0 && c.h == 0 && c.x == 0 && c.y == 0) c = {0, 0, screen->w, screen->h};
    if (c.x < 0) c.w += c.x, c.x = 0;
    if (c.y < 0) c.h += c.y, c.y = 0;
    if (c.x + c.w > screen->w) c.w = screen->w - c.x;
    if (c.y + c.h > screen->h) c.h = screen->h - c.y;
    if (c.w <= 0 || c.h <= 0) return;
    const Uint32* px = static_cast<const Uint32*>(screen->pixels);
    for (int top = c.y; top < c.y + c.h; top += band_rows) {
        const int rows = std::min(band_rows, c.y + c.h - top);
        band.resize(static_cast<std::size_t>(c.w) * rows * 4);
        Uint8* out = band.data();
        for (int y = top; y < top + rows; ++y) {
            const Uint32* in = px + static_cast<std::size_t>(y) * screen->w + c.x;
            for (int x = 0; x < c.w; ++x, out += 4) {
                out[0] = static_cast<Uint8>(in[x] >> 16);
                out[1] = static_cast<Uint8>(in[x] >> 8);
                out[2] = static_cast<Uint8>(in[x]);
                out[3] = 255;
            }
        }
        put_rgba(band.data(), c.w, rows, c.x, top);
    }
    presented();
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

// A page shows the window even while a script supplies the input.
bool start_video(bool) { return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0; }

} // namespace pixo::platform

extern "C" {

// Emscripten's C++ runtime (JavaScript exceptions): whether a handler of
// catch_type takes an exception of thrown_type, adjusting *thrown to the
// handler's base when it does.
int __cxa_can_catch(const std::type_info* catch_type, const std::type_info* thrown_type, void** thrown);

// An exception of type left the program's entry function, thrown as the
// object at thrown: says so on standard error as the desktop's C++ runtime
// does before it aborts (type null: not known).
EMSCRIPTEN_KEEPALIVE void pixo_web_uncaught(void* thrown, const std::type_info* type)
{
    if (!type) {
        std::fputs("terminate called after throwing an exception\n", stderr);
        return;
    }
    int status = 0;
    char* name = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
    std::fprintf(stderr, "terminate called after throwing an instance of '%s'\n", name ? name : type->name());
    std::free(name);
    void* object = thrown;
    if (__cxa_can_catch(&typeid(std::exception), type, &object))
        std::fprintf(stderr, "  what():  %s\n", static_cast<const std::exception*>(object)->what());
}

int SDL_InitSubSystem(Uint32 flags)
{
    if ((flags & SDL_INIT_VIDEO) && !(started & SDL_INIT_VIDEO)) {
        start_ms = emscripten_get_now();
        pixo::web::start_input();
    }
    started |= flags;
    return 0;
}

Uint32 SDL_WasInit(Uint32 flags) { return started & flags; }

void SDL_Quit()
{
    if (started & SDL_INIT_VIDEO) pixo::web::stop_input();
    drop_screen();
    started = 0;
}

Uint32 SDL_GetTicks() { return static_cast<Uint32>(emscripten_get_now() - start_ms); }

int SDL_EnableUNICODE(int) { return 1; }

// Fullscreen is not offered: a page may enter it only from a user's gesture.
SDL_Surface* SDL_SetVideoMode(int w, int h, int, Uint32)
{
    drop_screen();
    if (w <= 0 || h <= 0) return nullptr;
    SDL_Surface* s = pixo::sdl_subset::new_surface(w, h);
    if (!s) return nullptr;
    screen = s;
    size_canvas(w, h);
    return screen;
}

SDL_Surface* SDL_GetVideoSurface() { return screen; }

void SDL_UpdateRects(SDL_Surface* s, int n, SDL_Rect* rects)
{
    if (s != screen || !screen) return;
    for (int i = 0; i < n; ++i)
        present(rects[i]);
}

void SDL_WM_SetCaption(const char* title, const char*)
{
    if (title) set_page_title(title);
}

int SDL_ShowCursor(int toggle)
{
    if (toggle == SDL_ENABLE || toggle == SDL_DISABLE) {
        cursor_shown = toggle;
        set_cursor(toggle == SDL_ENABLE);
    }
    return cursor_shown;
}

// A page cannot move the pointer.
void SDL_WarpMouse(Uint16, Uint16) {}

} // extern "C"
