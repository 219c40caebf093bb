// What the tests call of SDL beyond the layer's own subset in the browser:
// loading back the 24-bit BMP files the layer writes.
#include <SDL.h>

#include <cstdint>
#include <vector>

namespace {

std::uint32_t le(const unsigned char* p, int n)
{
    std::uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

} // namespace

extern "C" {

// Bottom-up 24-bit BMPs only; null for anything else.
SDL_Surface* SDL_LoadBMP_RW(SDL_RWops* rw, int freesrc)
{
    if (!rw) return nullptr;
    std::vector<unsigned char> bytes;
    unsigned char buf[4096];
    for (size_t n; (n = SDL_RWread(rw, buf, 1, sizeof buf)) > 0;)
        bytes.insert(bytes.end(), buf, buf + n);
    if (freesrc) SDL_RWclose(rw);
    if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M' || le(&bytes[28], 2) != 24) return nullptr;
    const int w = static_cast<int>(le(&bytes[18], 4)), h = static_cast<int>(le(&bytes[22], 4));
    const std::size_t pitch = (static_cast<std::size_t>(w) * 3 + 3) & ~std::size_t{3};
    const std::size_t off = le(&bytes[10], 4);
    if (w <= 0 || h <= 0 || off + pitch * h > bytes.size()) return nullptr;
    SDL_Surface* s = SDL_CreateRGBSurface(0, w, h, 32, 0xff0000, 0xff00, 0xff, 0);
    if (!s) return nullptr;
    for (int y = 0; y < h; ++y) {
        const unsigned char* src = &bytes[off + pitch * (h - 1 - y)];
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<char*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < w; ++x)
            row[x] = le(src + 3 * x, 3);
    }
    return s;
}

} // extern "C"
