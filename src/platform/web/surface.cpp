// Software surfaces in wasm memory: 32-bit 0x00RRGGBB pixels, rows packed
// (pitch 4 * w), with the fill, colour-keyed blit and BMP output the layer
// uses, following SDL 1.2's clipping rules.
#include "web.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>

namespace {

// A surface with the format it points to.
struct web_surface {
    SDL_Surface s;
    SDL_PixelFormat format;
};

web_surface* of(SDL_Surface* s) { return reinterpret_cast<web_surface*>(s); }

Uint32* row(SDL_Surface* s, int y)
{
    return static_cast<Uint32*>(s->pixels) + static_cast<std::size_t>(y) * s->w;
}

// A rectangle in ints, free of SDL_Rect's 16-bit fields while it is cut.
struct area {
    int x, y, w, h;
};

SDL_Rect to_rect(const area& a)
{
    SDL_Rect r;
    r.x = static_cast<Sint16>(a.x);
    r.y = static_cast<Sint16>(a.y);
    r.w = static_cast<Uint16>(a.w);
    r.h = static_cast<Uint16>(a.h);
    return r;
}

// Cuts r to the surface; false when nothing is left.
bool clip(area& r, const SDL_Surface* s)
{
    const int x0 = r.x < 0 ? 0 : r.x, y0 = r.y < 0 ? 0 : r.y;
    const int x1 = r.x + r.w > s->w ? s->w : r.x + r.w;
    const int y1 = r.y + r.h > s->h ? s->h : r.y + r.h;
    if (x1 <= x0 || y1 <= y0) return false;
    r = {x0, y0, x1 - x0, y1 - y0};
    return true;
}

// A source of 0xAARRGGBB words over the destination, per channel
// dst + (src - dst) * alpha / 255, as SDL 1.2 blends a per-pixel alpha
// surface; the destination keeps alpha 0.
void blend(SDL_Surface* src, const area& s, SDL_Surface* dst, const area& d)
{
    for (int y = 0; y < d.h; ++y) {
        const Uint32* from = row(src, s.y + y) + s.x;
        Uint32* to = row(dst, d.y + y) + d.x;
        for (int x = 0; x < d.w; ++x) {
            const Uint32 a = from[x] >> 24;
            if (a == 0) continue;
            Uint32 out = 0;
            for (int shift = 0; shift < 24; shift += 8) {
                const int sc = static_cast<int>((from[x] >> shift) & 0xff);
                const int dc = static_cast<int>((to[x] >> shift) & 0xff);
                out |= static_cast<Uint32>(dc + (sc - dc) * static_cast<int>(a) / 255) << shift;
            }
            to[x] = out;
        }
    }
}

void put16(std::FILE* f, unsigned v)
{
    const unsigned char b[2] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
    std::fwrite(b, 1, 2, f);
}

void put32(std::FILE* f, unsigned v)
{
    put16(f, v & 0xffffu);
    put16(f, v >> 16);
}

std::FILE* file_of(SDL_RWops* rw) { return static_cast<std::FILE*>(rw->hidden.unknown.data1); }

int close_file(SDL_RWops* rw)
{
    const int r = std::fclose(file_of(rw));
    delete rw;
    return r == 0 ? 0 : -1;
}

int read_file(SDL_RWops* rw, void* p, int size, int n)
{
    if (size <= 0 || n <= 0) return 0;
    return static_cast<int>(
        std::fread(p, static_cast<std::size_t>(size), static_cast<std::size_t>(n), file_of(rw)));
}

int write_file(SDL_RWops* rw, const void* p, int size, int n)
{
    if (size <= 0 || n <= 0) return 0;
    return static_cast<int>(
        std::fwrite(p, static_cast<std::size_t>(size), static_cast<std::size_t>(n), file_of(rw)));
}

int seek_file(SDL_RWops* rw, int offset, int whence)
{
    std::FILE* f = file_of(rw);
    if (std::fseek(f, offset, whence) != 0) return -1;
    return static_cast<int>(std::ftell(f));
}

// Read-only memory, as SDL's: base, here and stop.
int read_memory(SDL_RWops* rw, void* p, int size, int n)
{
    auto& m = rw->hidden.mem;
    if (size <= 0 || n <= 0) return 0;
    const int whole =
        static_cast<int>(std::min<std::ptrdiff_t>(m.stop - m.here, std::ptrdiff_t(size) * n) / size);
    std::memcpy(p, m.here, static_cast<std::size_t>(whole) * static_cast<std::size_t>(size));
    m.here += whole * size;
    return whole;
}

int write_nothing(SDL_RWops*, const void*, int, int) { return -1; }

int seek_memory(SDL_RWops* rw, int offset, int whence)
{
    auto& m = rw->hidden.mem;
    Uint8* from = whence == RW_SEEK_SET ? m.base : whence == RW_SEEK_CUR ? m.here : m.stop;
    const std::ptrdiff_t at = (from - m.base) + offset;
    if (at < 0 || at > m.stop - m.base) return -1;
    m.here = m.base + at;
    return static_cast<int>(at);
}

int close_memory(SDL_RWops* rw)
{
    delete rw;
    return 0;
}

} // namespace

namespace pixo::web {

SDL_Surface* new_surface(int w, int h)
{
    if (w <= 0 || h <= 0) return nullptr;
    auto* ws = new (std::nothrow) web_surface{};
    if (!ws) return nullptr;
    ws->s.pixels = std::calloc(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 4);
    if (!ws->s.pixels) {
        delete ws;
        return nullptr;
    }
    SDL_PixelFormat& f = ws->format;
    f.BitsPerPixel = 32;
    f.BytesPerPixel = 4;
    f.Rmask = 0xff0000;
    f.Gmask = 0xff00;
    f.Bmask = 0xff;
    f.Rshift = 16;
    f.Gshift = 8;
    f.alpha = SDL_ALPHA_OPAQUE;
    ws->s.format = &f;
    ws->s.w = w;
    ws->s.h = h;
    ws->s.pitch = static_cast<Uint16>(4 * w);
    ws->s.clip_rect = to_rect({0, 0, w, h});
    ws->s.refcount = 1;
    return &ws->s;
}

} // namespace pixo::web

extern "C" {

SDL_Surface* SDL_CreateRGBSurface(Uint32, int w, int h, int, Uint32, Uint32, Uint32, Uint32)
{
    return pixo::web::new_surface(w, h);
}

void SDL_FreeSurface(SDL_Surface* s)
{
    // The display surface belongs to the window (as in SDL 1.2).
    if (!s || s == SDL_GetVideoSurface()) return;
    std::free(s->pixels);
    delete of(s);
}

// The pixels never move: locking has nothing to do.
int SDL_LockSurface(SDL_Surface*) { return 0; }
void SDL_UnlockSurface(SDL_Surface*) {}

Uint32 SDL_MapRGB(const SDL_PixelFormat*, Uint8 r, Uint8 g, Uint8 b)
{
    return (Uint32{r} << 16) | (Uint32{g} << 8) | b;
}

int SDL_SetColorKey(SDL_Surface* s, Uint32 flag, Uint32 key)
{
    if (flag & SDL_SRCCOLORKEY) {
        s->flags |= SDL_SRCCOLORKEY;
        s->format->colorkey = key;
    } else {
        s->flags &= ~Uint32{SDL_SRCCOLORKEY};
    }
    return 0;
}

int SDL_FillRect(SDL_Surface* dst, SDL_Rect* rect, Uint32 color)
{
    area r = rect ? area{rect->x, rect->y, rect->w, rect->h} : area{0, 0, dst->w, dst->h};
    if (!clip(r, dst)) return 0;
    for (int y = r.y; y < r.y + r.h; ++y) {
        Uint32* p = row(dst, y) + r.x;
        for (int x = 0; x < r.w; ++x)
            p[x] = color;
    }
    return 0;
}

// SDL's rules: the source rectangle is cut to the source, a corner left of
// or above it shifting the destination as far; then the destination is cut
// to the destination surface, and dstrect receives what was written.
int SDL_UpperBlit(SDL_Surface* src, SDL_Rect* srcrect, SDL_Surface* dst, SDL_Rect* dstrect)
{
    area s = srcrect ? area{srcrect->x, srcrect->y, srcrect->w, srcrect->h} : area{0, 0, src->w, src->h};
    int dx = dstrect ? dstrect->x : 0, dy = dstrect ? dstrect->y : 0;
    if (s.x < 0) {
        dx -= s.x;
        s.w += s.x;
        s.x = 0;
    }
    if (s.y < 0) {
        dy -= s.y;
        s.h += s.y;
        s.y = 0;
    }
    if (s.x + s.w > src->w) s.w = src->w - s.x;
    if (s.y + s.h > src->h) s.h = src->h - s.y;
    area d{dx, dy, s.w, s.h};
    if (s.w <= 0 || s.h <= 0 || !clip(d, dst)) {
        if (dstrect) dstrect->w = dstrect->h = 0;
        return 0;
    }
    s.x += d.x - dx;
    s.y += d.y - dy;
    if (src->flags & SDL_SRCALPHA) {
        blend(src, s, dst, d);
        if (dstrect) *dstrect = to_rect(d);
        return 0;
    }
    const bool keyed = (src->flags & SDL_SRCCOLORKEY) != 0;
    const Uint32 key = src->format->colorkey;
    for (int y = 0; y < d.h; ++y) {
        const Uint32* from = row(src, s.y + y) + s.x;
        Uint32* to = row(dst, d.y + y) + d.x;
        if (!keyed) {
            std::memmove(to, from, static_cast<std::size_t>(d.w) * 4);
            continue;
        }
        for (int x = 0; x < d.w; ++x)
            if (from[x] != key) to[x] = from[x];
    }
    if (dstrect) *dstrect = to_rect(d);
    return 0;
}

SDL_RWops* SDL_RWFromFile(const char* file, const char* mode)
{
    std::FILE* f = std::fopen(file, mode);
    if (!f) return nullptr;
    auto* rw = new (std::nothrow) SDL_RWops{};
    if (!rw) {
        std::fclose(f);
        return nullptr;
    }
    rw->hidden.unknown.data1 = f;
    rw->read = read_file;
    rw->write = write_file;
    rw->seek = seek_file;
    rw->close = close_file;
    return rw;
}

SDL_RWops* SDL_RWFromConstMem(const void* mem, int size)
{
    if (!mem || size < 0) return nullptr;
    auto* rw = new (std::nothrow) SDL_RWops{};
    if (!rw) return nullptr;
    // SDL keeps the memory in non-const fields and never writes through them.
    rw->hidden.mem.base = static_cast<Uint8*>(const_cast<void*>(mem));
    rw->hidden.mem.here = rw->hidden.mem.base;
    rw->hidden.mem.stop = rw->hidden.mem.base + size;
    rw->read = read_memory;
    rw->write = write_nothing;
    rw->seek = seek_memory;
    rw->close = close_memory;
    return rw;
}

// A 24-bit bottom-up BMP, rows padded to 4 bytes, as SDL 1.2 writes a 32-bit
// surface. Returns 0 when every byte was written.
int SDL_SaveBMP_RW(SDL_Surface* s, SDL_RWops* rw, int freedst)
{
    if (!rw) return -1;
    std::FILE* f = file_of(rw);
    const unsigned pitch = (static_cast<unsigned>(s->w) * 3 + 3) & ~3u;
    const unsigned image = pitch * static_cast<unsigned>(s->h);
    std::fwrite("BM", 1, 2, f);
    put32(f, 54 + image);
    put32(f, 0);
    put32(f, 54);
    put32(f, 40);
    put32(f, static_cast<unsigned>(s->w));
    put32(f, static_cast<unsigned>(s->h));
    put16(f, 1);
    put16(f, 24);
    for (unsigned v : {0u, image, 0u, 0u, 0u, 0u})
        put32(f, v);
    unsigned char* line = static_cast<unsigned char*>(std::calloc(pitch, 1));
    bool ok = line != nullptr;
    for (int y = s->h - 1; ok && y >= 0; --y) {
        const Uint32* p = row(s, y);
        for (int x = 0; x < s->w; ++x) {
            line[3 * x] = static_cast<unsigned char>(p[x]);
            line[3 * x + 1] = static_cast<unsigned char>(p[x] >> 8);
            line[3 * x + 2] = static_cast<unsigned char>(p[x] >> 16);
        }
        ok = std::fwrite(line, 1, pitch, f) == pitch;
    }
    std::free(line);
    ok = ok && !std::ferror(f);
    if (freedst && SDL_RWclose(rw) != 0) ok = false;
    return ok ? 0 : -1;
}

void SDL_ClearError() {}

} // extern "C"
