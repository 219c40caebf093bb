// A pixo program whose only input is an event another thread posts with
// SDL_PushEvent while the main thread waits in gin >> ev. Exits 0 when that
// event arrives.
#include <graphics>

#include <chrono>
#include <thread>

using namespace pixo;

int main()
{
    if (!gout.open(60, 40)) return 1;
    gout << refresh;
    std::thread poster([] {
        // Long enough for the main thread to be asleep in its wait.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.state = SDL_PRESSED;
        e.key.keysym.sym = SDLK_q;
        e.key.keysym.unicode = 'q';
        SDL_PushEvent(&e);
    });
    // Other events may come first (an SDL over SDL2 reports where the mouse
    // is); the posted key is the only key.
    event ev{};
    while (gin >> ev && ev.type != evt_key) {
    }
    poster.join();
    return ev.type == evt_key && ev.keycode == 'q' ? 0 : 1;
}
