// Preloaded into a program under measurement: at its first presentation
// (SDL_Flip, SDL_UpdateRect or SDL_UpdateRects returning) it writes the
// CLOCK_MONOTONIC time in nanoseconds to the file PIXO_FIRST_FRAME_FILE
// names, on one line; when PIXO_FRAMES_FILE is set, every presentation's time is
// appended to that file, one line each.
#include <SDL.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

void first_frame()
{
    if (const char* all = std::getenv("PIXO_FRAMES_FILE")) {
        timespec t{};
        clock_gettime(CLOCK_MONOTONIC, &t);
        if (std::FILE* f = std::fopen(all, "a")) {
            std::fprintf(f, "%lld\n", static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec);
            std::fclose(f);
        }
    }
    static bool done = false;
    if (done) return;
    done = true;
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    const char* name = std::getenv("PIXO_FIRST_FRAME_FILE");
    std::FILE* f = name ? std::fopen(name, "w") : nullptr;
    if (!f) return;
    std::fprintf(f, "%lld\n", static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec);
    std::fclose(f);
}

template <class F> F sdl(const char* name) { return reinterpret_cast<F>(dlsym(RTLD_NEXT, name)); }

} // namespace

extern "C" {

int SDL_Flip(SDL_Surface* s)
{
    const int r = sdl<int (*)(SDL_Surface*)>("SDL_Flip")(s);
    first_frame();
    return r;
}

void SDL_UpdateRect(SDL_Surface* s, Sint32 x, Sint32 y, Uint32 w, Uint32 h)
{
    sdl<void (*)(SDL_Surface*, Sint32, Sint32, Uint32, Uint32)>("SDL_UpdateRect")(s, x, y, w, h);
    first_frame();
}

void SDL_UpdateRects(SDL_Surface* s, int n, SDL_Rect* rects)
{
    sdl<void (*)(SDL_Surface*, int, SDL_Rect*)>("SDL_UpdateRects")(s, n, rects);
    first_frame();
}
}
