// Software surfaces in wasm memory (see sdl_subset.h): 32-bit surfaces of
// 0x00RRGGBB words or, with an alpha mask, 0xAARRGGBB words carrying
// per-pixel alpha, and 8-bit surfaces with a palette; rows are packed, an
// 8-bit row padded to 4 bytes, as SDL 1.2 lays them out.
#include "sdl_subset.h"

#include <algorithm>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>

namespace {

// A surface with the format and palette it points to.
struct soft_surface {
    SDL_Surface s;
    SDL_PixelFormat format;
    SDL_Palette palette;
    SDL_Color colors[256];
};

soft_surface* of(SDL_Surface* s) { return reinterpret_cast<soft_surface*>(s); }

Uint32* row(SDL_Surface* s, int y)
{
    return reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + static_cast<std::size_t>(y) * s->pitch);
}

Uint8* row8(SDL_Surface* s, int y)
{
    return static_cast<Uint8*>(s->pixels) + static_cast<std::size_t>(y) * s->pitch;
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

int shift_of(Uint32 mask)
{
    int shift = 0;
    if (mask == 0) return 0;
    while (!(mask & 1u)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// A source of 0xAARRGGBB words over a 32-bit destination with the same
// colour masks, as SDL 1.2's C blitter for per-pixel alpha computes it
// (the one classic SDL uses on every x86 build): alpha 0 leaves the pixel,
// 255 copies the colour, anything between moves each channel by
// (src - dst) * alpha >> 8 in 32-bit unsigned arithmetic, red and blue
// together; the destination's top byte is kept.
void blend(SDL_Surface* src, const area& s, SDL_Surface* dst, const area& d)
{
    for (int y = 0; y < d.h; ++y) {
        const Uint32* from = row(src, s.y + y) + s.x;
        Uint32* to = row(dst, d.y + y) + d.x;
        for (int x = 0; x < d.w; ++x) {
            const Uint32 sp = from[x];
            const Uint32 alpha = sp >> 24;
            if (alpha == 0) continue;
            if (alpha == SDL_ALPHA_OPAQUE) {
                to[x] = (sp & 0x00ffffffu) | (to[x] & 0xff000000u);
                continue;
            }
            Uint32 dp = to[x];
            const Uint32 dalpha = dp & 0xff000000u;
            Uint32 d1 = dp & 0xff00ffu;
            d1 = (d1 + (((sp & 0xff00ffu) - d1) * alpha >> 8)) & 0xff00ffu;
            dp &= 0xff00u;
            dp = (dp + (((sp & 0xff00u) - dp) * alpha >> 8)) & 0xff00u;
            to[x] = d1 | dp | dalpha;
        }
    }
}

// A palette entry as a pixel of a 32-bit destination, as SDL 1.2 maps an
// 8-bit source for a blit: the colour in the destination's masks, opaque
// where it has an alpha mask.
Uint32 map_color(const SDL_PixelFormat* f, const SDL_Color& c)
{
    return (Uint32{c.r} << f->Rshift) | (Uint32{c.g} << f->Gshift) | (Uint32{c.b} << f->Bshift) | f->Amask;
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

char error_text[256]; // SDL_GetError's

// A w by h surface of depth 8 or 32 with the given masks (zero masks at 32
// bits mean 0x00RRGGBB), black, or null.
SDL_Surface* make(int w, int h, int depth, Uint32 rmask, Uint32 gmask, Uint32 bmask, Uint32 amask)
{
    if (w <= 0 || h <= 0 || (depth != 8 && depth != 32)) return nullptr;
    const int bytes = depth / 8;
    const long pitch = (static_cast<long>(w) * bytes + 3) & ~3L;
    if (pitch > 0xffff) return nullptr; // SDL 1.2 keeps the pitch in 16 bits
    auto* ss = new (std::nothrow) soft_surface{};
    if (!ss) {
        SDL_Error(SDL_ENOMEM);
        return nullptr;
    }
    ss->s.pixels = std::calloc(static_cast<std::size_t>(pitch) * static_cast<std::size_t>(h), 1);
    if (!ss->s.pixels) {
        delete ss;
        SDL_Error(SDL_ENOMEM);
        return nullptr;
    }
    SDL_PixelFormat& f = ss->format;
    f.BitsPerPixel = static_cast<Uint8>(depth);
    f.BytesPerPixel = static_cast<Uint8>(bytes);
    f.alpha = SDL_ALPHA_OPAQUE;
    if (depth == 8) {
        ss->palette.ncolors = 256;
        ss->palette.colors = ss->colors;
        f.palette = &ss->palette;
        f.Rloss = f.Gloss = f.Bloss = f.Aloss = 8;
    } else {
        if ((rmask | gmask | bmask) == 0) {
            rmask = 0xff0000;
            gmask = 0xff00;
            bmask = 0xff;
        }
        f.Rmask = rmask;
        f.Gmask = gmask;
        f.Bmask = bmask;
        f.Amask = amask;
        f.Rshift = static_cast<Uint8>(shift_of(rmask));
        f.Gshift = static_cast<Uint8>(shift_of(gmask));
        f.Bshift = static_cast<Uint8>(shift_of(bmask));
        f.Ashift = static_cast<Uint8>(shift_of(amask));
        f.Aloss = amask ? 0 : 8;
        if (amask) ss->s.flags |= SDL_SRCALPHA;
    }
    ss->s.format = &f;
    ss->s.w = w;
    ss->s.h = h;
    ss->s.pitch = static_cast<Uint16>(pitch);
    ss->s.clip_rect = to_rect({0, 0, w, h});
    ss->s.refcount = 1;
    return &ss->s;
}

} // namespace

namespace pixo::sdl_subset {

SDL_Surface* new_surface(int w, int h) { return make(w, h, 32, 0, 0, 0, 0); }

} // namespace pixo::sdl_subset

extern "C" {

SDL_Surface* SDL_CreateRGBSurface(Uint32, int w, int h, int depth, Uint32 rmask, Uint32 gmask, Uint32 bmask,
                                  Uint32 amask)
{
    return make(w, h, depth, rmask, gmask, bmask, amask);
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

Uint32 SDL_MapRGB(const SDL_PixelFormat* f, Uint8 r, Uint8 g, Uint8 b)
{
    if (f->palette) {
        // The nearest palette entry, as SDL 1.2 finds it.
        int best = 0;
        long best_distance = -1;
        for (int i = 0; i < f->palette->ncolors; ++i) {
            const SDL_Color& c = f->palette->colors[i];
            const long dr = c.r - r, dg = c.g - g, db = c.b - b;
            const long distance = dr * dr + dg * dg + db * db;
            if (best_distance < 0 || distance < best_distance) {
                best = i;
                best_distance = distance;
                if (distance == 0) break;
            }
        }
        return static_cast<Uint32>(best);
    }
    return map_color(f, SDL_Color{r, g, b, 0});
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
        if (dst->format->BytesPerPixel == 1) {
            std::memset(row8(dst, y) + r.x, static_cast<int>(color & 0xffu), static_cast<std::size_t>(r.w));
            continue;
        }
        Uint32* p = row(dst, y) + r.x;
        for (int x = 0; x < r.w; ++x)
            p[x] = color;
    }
    return 0;
}

// SDL's rules: the source rectangle is cut to the source, a corner left of
// or above it shifting the destination as far; then the destination is cut
// to the destination surface, and dstrect receives what was written. The
// destination is a 32-bit surface; the source is one too, copied, keyed or
// blended by its per-pixel alpha, or an 8-bit one mapped through its
// palette.
int SDL_UpperBlit(SDL_Surface* src, SDL_Rect* srcrect, SDL_Surface* dst, SDL_Rect* dstrect)
{
    if (!src || !dst) {
        SDL_SetError("SDL_UpperBlit: passed a NULL surface");
        return -1;
    }
    if (dst->format->BytesPerPixel != 4) {
        SDL_SetError("Blits onto 8-bit surfaces are not supported");
        return -1;
    }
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
    const bool keyed = (src->flags & SDL_SRCCOLORKEY) != 0;
    const Uint32 key = src->format->colorkey;
    if (src->format->BytesPerPixel == 1) {
        Uint32 map[256];
        const SDL_Palette* pal = src->format->palette;
        for (int i = 0; i < 256; ++i)
            map[i] = i < pal->ncolors ? map_color(dst->format, pal->colors[i]) : 0;
        for (int y = 0; y < d.h; ++y) {
            const Uint8* from = row8(src, s.y + y) + s.x;
            Uint32* to = row(dst, d.y + y) + d.x;
            for (int x = 0; x < d.w; ++x)
                if (!keyed || from[x] != key) to[x] = map[from[x]];
        }
    } else if ((src->flags & SDL_SRCALPHA) && src->format->Amask) {
        blend(src, s, dst, d);
    } else {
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
    }
    if (dstrect) *dstrect = to_rect(d);
    return 0;
}

SDL_RWops* SDL_RWFromFile(const char* file, const char* mode)
{
    std::FILE* f = std::fopen(file, mode);
    if (!f) {
        SDL_SetError("Couldn't open %s", file);
        return nullptr;
    }
    auto* rw = new (std::nothrow) SDL_RWops{};
    if (!rw) {
        std::fclose(f);
        SDL_Error(SDL_ENOMEM);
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
    if (s->format->BytesPerPixel != 4) {
        if (freedst) SDL_RWclose(rw);
        SDL_SetError("Only 32-bit surfaces are saved");
        return -1;
    }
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

void SDL_SetError(const char* fmt, ...)
{
    std::va_list args;
    va_start(args, fmt);
    std::vsnprintf(error_text, sizeof error_text, fmt, args);
    va_end(args);
}

char* SDL_GetError() { return error_text; }

void SDL_ClearError() { error_text[0] = '\0'; }

void SDL_Error(SDL_errorcode code)
{
    switch (code) {
    case SDL_ENOMEM:
        SDL_SetError("Out of memory");
        break;
    case SDL_EFREAD:
        SDL_SetError("Error reading from datastream");
        break;
    case SDL_EFWRITE:
        SDL_SetError("Error writing to datastream");
        break;
    case SDL_EFSEEK:
        SDL_SetError("Error seeking in datastream");
        break;
    default:
        SDL_SetError("Unknown SDL error");
        break;
    }
}

} // extern "C"
