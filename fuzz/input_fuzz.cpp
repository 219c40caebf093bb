// libFuzzer target: arbitrary SDL events pushed into the queue and read back
// through gin >> ev. Every record must have one of the shapes the event table
// allows. Quit events are left out (they end the stream for good, which the
// unit tests cover), and so are window-manager events, whose message pointer
// SDL_PushEvent itself follows.
#include "fuzz_input.h"

#include <graphics>

#include <cstdlib>
#include <cstring>

using namespace pixo;

namespace {

constexpr int sentinel = 0x7ffffff1; // the code of the last event pushed

void check_shape(const event& e)
{
    switch (e.type) {
    case evt_key:
        if (e.keycode == 0 || e.pos_x || e.pos_y || e.button || e.time) std::abort();
        break;
    case evt_mouse:
        if (e.keycode || e.time || e.pos_x < 0 || e.pos_x > 65535 || e.pos_y < 0 || e.pos_y > 65535)
            std::abort();
        if (e.button < -255 || e.button > 255) std::abort();
        break;
    case evt_timer:
        if (e.keycode || e.pos_x || e.pos_y || e.button) std::abort();
        break;
    default:
        std::abort(); // evt_none only after the stream ended
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz_input in(data, size);
    int pushed = 0;
    while (!in.empty() && pushed < 100) {
        SDL_Event e;
        std::memset(&e, 0, sizeof e);
        e.type = static_cast<Uint8>(in.byte() % SDL_NUMEVENTS);
        switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            e.key.state = in.byte() & 1;
            {
                // Stored as raw integers: the values may lie outside the
                // enumerations, as in events other code pushes.
                const std::int32_t sym = in.get<std::uint16_t>(), mod = in.get<std::uint16_t>();
                std::memcpy(&e.key.keysym.sym, &sym, sizeof sym);
                std::memcpy(&e.key.keysym.mod, &mod, sizeof mod);
            }
            e.key.keysym.unicode = in.get<std::uint16_t>();
            break;
        case SDL_MOUSEMOTION:
            e.motion.state = in.byte();
            e.motion.x = in.get<std::uint16_t>();
            e.motion.y = in.get<std::uint16_t>();
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            e.button.button = in.byte();
            e.button.state = in.byte() & 1;
            e.button.x = in.get<std::uint16_t>();
            e.button.y = in.get<std::uint16_t>();
            break;
        case SDL_QUIT:
            continue;
        case SDL_SYSWMEVENT:
            continue; // SDL itself dereferences its message pointer
        default:
            e.user.code = in.get<std::int32_t>();
            if (e.type == SDL_USEREVENT && e.user.code == sentinel) continue;
            break;
        }
        SDL_PushEvent(&e);
        ++pushed;
    }
    SDL_Event last{};
    last.type = SDL_USEREVENT;
    last.user.code = sentinel;
    SDL_PushEvent(&last);
    for (;;) {
        event ev{};
        gin >> ev;
        if (!gin) std::abort();
        check_shape(ev);
        if (ev.type == evt_timer && ev.time == sentinel) break;
    }
    return 0;
}
