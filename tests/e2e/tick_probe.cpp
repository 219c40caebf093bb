// A pixo program whose only input is its timer: the tick is posted on SDL's
// timer thread while the main thread sleeps in gin >> ev, and must wake it at
// once. Exits 0 when the first tick arrives within 100 ms of being posted.
#include <graphics>

using namespace pixo;

int main()
{
    if (!gout.open(60, 40)) return 1;
    gout << refresh;
    // Long enough for the main thread to be asleep in its wait.
    gin.timer(300);
    // Other events may come first (an SDL over SDL2 reports where the mouse
    // is); the first tick is what counts.
    event ev{};
    while (gin >> ev && ev.type != evt_timer) {
    }
    const Uint32 now = SDL_GetTicks();
    return ev.type == evt_timer && now - static_cast<Uint32>(ev.time) <= 100 ? 0 : 1;
}
