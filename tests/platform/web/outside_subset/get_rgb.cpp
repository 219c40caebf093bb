// Calls an SDL function the browser build does not supply: linking must fail.
#include <graphics>

int main()
{
    Uint8 r, g, b;
    SDL_GetRGB(0, SDL_GetVideoSurface()->format, &r, &g, &b);
    return r;
}
