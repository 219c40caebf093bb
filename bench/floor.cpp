// The floor drone-reach is measured against: the least a program can do for
// the same job, in plain SDL 1.2 without the layer. It reads the map file in
// chunks, parses the numbers with std::from_chars, opens a window of the
// map's size, writes each cell's colour straight into the window's pixels
// (green the low 8 bits of d + 125, blue 255 below 0: drone-reach's picture)
// and presents once. Then every event presents the whole window again (one
// full-window flip), until Escape or the window is closed.
//
// It reads well-formed maps only (drone-mapgen's): a size outside 1 to 16383
// or a token that is not a number ends it with status 1; cells the file does
// not reach stay black.
// Usage: pixo-floor MAP_FILE
#include <SDL.h>
#include <SDL_syswm.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <poll.h>

namespace {

// Whitespace-separated decimal ints from a file, a chunk at a time.
class numbers {
public:
    explicit numbers(std::FILE* f) : file(f) {}

    // The next number; false at the end of the file or at a bad token.
    bool next(int& v)
    {
        for (;;) {
            while (p != end && (*p == ' ' || (*p >= '\t' && *p <= '\r')))
                ++p;
            // A number near the end of the chunk may go on in the next one.
            if (end - p < 32 && !at_eof) {
                refill();
                continue;
            }
            if (p == end) return false;
            const auto [stop, ec] = std::from_chars(p, end, v);
            if (ec != std::errc() || (stop != end && !(*stop == ' ' || (*stop >= '\t' && *stop <= '\r'))))
                return false;
            p = stop;
            return true;
        }
    }

private:
    // Keeps the unread bytes and appends the next chunk.
    void refill()
    {
        const std::size_t keep = static_cast<std::size_t>(end - p);
        std::memmove(buffer.data(), p, keep);
        const std::size_t n = std::fread(buffer.data() + keep, 1, buffer.size() - keep, file);
        at_eof = n == 0;
        p = buffer.data();
        end = p + keep + n;
    }

    std::FILE* file;
    std::vector<char> buffer = std::vector<char>(std::size_t(1) << 16);
    const char* p = buffer.data();
    const char* end = buffer.data();
    bool at_eof = false;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) return 2;
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(argv[1], "rb"), &std::fclose);
    if (!file) return 1;
    numbers in(file.get());
    int w = 0, h = 0;
    if (!in.next(w) || !in.next(h) || w < 1 || h < 1 || w > 16383 || h > 16383) return 1;
    if (SDL_Init(SDL_INIT_VIDEO) < 0) return 1;
    SDL_Surface* screen = SDL_SetVideoMode(w, h, 32, SDL_SWSURFACE);
    if (!screen || screen->format->BytesPerPixel != 4) {
        SDL_Quit();
        return 1;
    }

    // The file lists the cells column by column; the window's rows are
    // pitch bytes apart.
    if (SDL_MUSTLOCK(screen)) SDL_LockSurface(screen);
    auto* const pixels = static_cast<std::uint8_t*>(screen->pixels);
    const std::size_t pitch = screen->pitch;
    const int gshift = screen->format->Gshift, bshift = screen->format->Bshift;
    const std::uint32_t blue = std::uint32_t(255) << bshift;
    bool reading = true;
    for (int x = 0; x < w && reading; ++x) {
        std::uint8_t* cell = pixels + static_cast<std::size_t>(x) * 4;
        for (int y = 0; y < h; ++y, cell += pitch) {
            int d = 0;
            if (!in.next(d)) {
                reading = false;
                break;
            }
            const std::uint32_t g = (static_cast<std::uint32_t>(d) + 125u) & 0xffu;
            const std::uint32_t word = (g << gshift) | (d < 0 ? blue : 0u);
            std::memcpy(cell, &word, 4);
        }
    }
    if (SDL_MUSTLOCK(screen)) SDL_UnlockSurface(screen);
    SDL_Flip(screen);

    // Waits in poll() on the display connection: SDL_WaitEvent would wake
    // every 10 ms, and an idle floor must use no processor time, as the
    // program does not.
    SDL_SysWMinfo wm;
    SDL_VERSION(&wm.version);
    const int fd = SDL_GetWMInfo(&wm) == 1 ? ConnectionNumber(wm.info.x11.display) : -1;
    for (;;) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_QUIT || (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE)) {
                SDL_Quit();
                return 0;
            }
            SDL_Flip(screen);
        }
        pollfd p{fd, POLLIN, 0};
        if (fd < 0 || poll(&p, 1, -1) < 0) SDL_Delay(10);
    }
}
