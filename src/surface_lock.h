// RAII lock for direct pixel access. SDL requires a lock on surfaces that it
// may move or keep encoded (hardware surfaces, and run-length encoded ones
// after a colour-keyed blit with SDL_RLEACCEL); for all others the lock is a
// no-op and costs one flag test.
#ifndef PIXO_SURFACE_LOCK_H
#define PIXO_SURFACE_LOCK_H

#include <SDL.h>

namespace pixo {

class surface_lock {
public:
    explicit surface_lock(SDL_Surface* s)
        : surface(s && SDL_MUSTLOCK(s) && SDL_LockSurface(s) == 0 ? s : nullptr)
    {}
    ~surface_lock()
    {
        if (surface) SDL_UnlockSurface(surface);
    }
    surface_lock(const surface_lock&) = delete;
    surface_lock& operator=(const surface_lock&) = delete;

private:
    SDL_Surface* surface;
};

} // namespace pixo

#endif
