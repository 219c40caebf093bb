// What this buys: a font switch (load_font ... use_builtin_font around a
// line of TrueType text, as a frame is written) costs a look at the file
// instead of opening it again and losing SDL_ttf's glyph cache with each
// close, which made the line 55 times dearer and the whole frame of a small
// game nearly 5 times the plain SDL one (bench/RESULTS.md).
//
// A font's file is read whole when it is opened, and SDL_ttf reads the face
// from those bytes (TTF_OpenFontRW), which the fonts of one file share
// whatever their size. So no file stays open, and a file changed, replaced
// or removed later changes nothing for the fonts already open: SDL_ttf
// reading on from a file rewritten under it draws nothing of the glyphs it
// has not drawn yet, and from a damaged one it can corrupt memory.
//
// Every font open is one record here, found by path and size while it is
// its file's current content. A program may shut SDL_ttf down itself
// (TTF_Quit), which frees every face: each record remembers the run of
// SDL_ttf it was opened in, and one from an earlier run is never handed to
// SDL_ttf again, not even to be closed. A run is seen to end when
// TTF_WasInit() is 0 at one of the calls below; a program that shuts
// SDL_ttf down and starts it again between two of them is not seen, and its
// old fonts' faces are then freed memory to SDL_ttf as they would be to any
// other caller.
//
// The records live in an object that is never destroyed, so that canvases
// destroyed at exit in any order can still give their holds back.
#include "font_cache.h"
#include "enough_memory.h"
#include "regular_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace pixo::detail {

namespace {

// What tells one content of a file from another without reading it.
struct file_stamp {
    unsigned long long device = 0, inode = 0;
    long long size = 0, seconds = 0, nanoseconds = 0;
    bool operator==(const file_stamp& o) const
    {
        return device == o.device && inode == o.inode && size == o.size && seconds == o.seconds &&
               nanoseconds == o.nanoseconds;
    }
};

// The nanoseconds of the modification time where struct stat has them
// (POSIX 2008: Linux, Emscripten), 0 where it has seconds only (Windows).
template <typename S> auto stamp_nanoseconds(const S& s, int) -> decltype(s.st_mtim.tv_nsec)
{
    return s.st_mtim.tv_nsec;
}
template <typename S> long stamp_nanoseconds(const S&, long) { return 0; }

template <typename S> bool stamp_from(const S& s, file_stamp& out)
{
    if (!S_ISREG(s.st_mode)) return false;
    out.device = static_cast<unsigned long long>(s.st_dev);
    out.inode = static_cast<unsigned long long>(s.st_ino);
    out.size = static_cast<long long>(s.st_size);
    out.seconds = static_cast<long long>(s.st_mtime);
    out.nanoseconds = static_cast<long long>(stamp_nanoseconds(s, 0));
    return true;
}

// False when path is not a regular file (a FIFO would block the opening),
// with why.
bool stamp_of(const std::string& path, file_stamp& out, std::string* why)
{
    struct stat s;
    if (stat(path.c_str(), &s) != 0) {
        if (why) *why = std::strerror(errno);
        return false;
    }
    if (stamp_from(s, out)) return true;
    if (why) *why = S_ISDIR(s.st_mode) ? "a folder, not a file" : "not a regular file";
    return false;
}

using file_bytes = std::shared_ptr<const std::vector<unsigned char>>;

// The whole file, or null when it cannot be read (or is empty, or too large
// for memory, or no regular file), with why. The file opened is what
// counts: stamp becomes its own, whatever the name pointed to when it was
// looked at.
file_bytes read_whole(const std::string& path, file_stamp& stamp, std::string* why)
{
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(open_regular_file(path, false, why), &std::fclose);
    if (!f) return nullptr;
    struct stat s;
    if (fstat(fileno(f.get()), &s) != 0 || !stamp_from(s, stamp)) {
        if (why) *why = "not a regular file";
        return nullptr;
    }
    // SDL's streams count in int.
    if (stamp.size <= 0 || stamp.size > INT_MAX) {
        if (why) *why = stamp.size <= 0 ? "an empty file" : "a file too large for a font";
        return nullptr;
    }
    file_bytes read;
    with_enough_memory([&] {
        auto bytes = std::make_shared<std::vector<unsigned char>>(static_cast<std::size_t>(stamp.size));
        bytes->resize(std::fread(bytes->data(), 1, bytes->size(), f.get()));
        if (!bytes->empty()) read = std::move(bytes);
    });
    if (!read && why) *why = "it could not be read";
    return read;
}

} // namespace

struct font_face {
    TTF_Font* font;
    std::string path;
    int size;
    file_stamp stamp;
    file_bytes bytes; // what SDL_ttf reads the face from
    int ascent, descent;
    unsigned run;                     // the run of SDL_ttf it was opened in
    int holders = 0;                  // canvases holding it
    bool current;                     // found by path and size: its file has not changed since
    unsigned long long last_used = 0; // when the last hold was given back
};

namespace {

struct cache {
    std::vector<std::unique_ptr<font_face>> faces;
    unsigned run = 1;
    bool seen_down = false;
    unsigned long long clock = 0;
};

cache& the_cache()
{
    static cache* const c = new cache; // never destroyed, see above
    return *c;
}

// True while SDL_ttf runs. The first call that finds it shut down starts a
// new run: every record is from an earlier one, and those no canvas holds
// are forgotten.
bool ttf_running(cache& c)
{
    if (TTF_WasInit()) {
        c.seen_down = false;
        return true;
    }
    if (!c.seen_down) {
        c.seen_down = true;
        ++c.run;
        c.faces.erase(std::remove_if(c.faces.begin(), c.faces.end(),
                                     [](const std::unique_ptr<font_face>& f) { return f->holders == 0; }),
                      c.faces.end());
    }
    return false;
}

bool alive(cache& c, const font_face& f) { return ttf_running(c) && f.run == c.run; }

void drop(cache& c, const font_face* f, bool close)
{
    const auto it = std::find_if(c.faces.begin(), c.faces.end(),
                                 [f](const std::unique_ptr<font_face>& p) { return p.get() == f; });
    if (it == c.faces.end()) return;
    if (close) TTF_CloseFont((*it)->font);
    c.faces.erase(it);
}

// Closes the unused fonts that have waited longest until at most keep
// remain.
void trim_unused(cache& c, int keep)
{
    for (;;) {
        font_face* oldest = nullptr;
        int unused = 0;
        for (const auto& f : c.faces)
            if (f->holders == 0) {
                ++unused;
                if (!oldest || f->last_used < oldest->last_used) oldest = f.get();
            }
        if (unused <= keep) return;
        drop(c, oldest, true);
    }
}

} // namespace

font_face* acquire_font(const std::string& path, int size, std::string* why)
{
    cache& c = the_cache();
    file_stamp stamp;
    std::string reason;
    // why is told only on failure; the strings cost nothing on success.
    auto fail = [&](const char* r) -> font_face* {
        if (why) *why = r;
        return nullptr;
    };
    if (!ttf_running(c)) return fail("SDL_ttf was shut down (TTF_Quit)");
    if (!stamp_of(path, stamp, &reason)) return fail(reason.c_str());
    for (const auto& p : c.faces) {
        font_face& f = *p;
        if (!f.current || f.size != size || f.path != path) continue;
        if (f.run == c.run && f.stamp == stamp) {
            ++f.holders;
            return &f;
        }
        // The file changed since: the holders keep what they have, a new
        // font is opened from what the file is now.
        f.current = false;
        if (f.holders == 0) drop(c, &f, f.run == c.run);
        break;
    }
    // Another size of the same file content shares its bytes.
    file_bytes bytes;
    for (const auto& f : c.faces)
        if (f->current && f->path == path && f->stamp == stamp) bytes = f->bytes;
    if (!bytes) bytes = read_whole(path, stamp, &reason);
    if (!bytes) return fail(reason.c_str());
    SDL_RWops* rw = SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size()));
    TTF_Font* font = rw ? TTF_OpenFontRW(rw, 1, size) : nullptr;
    if (!font) return fail("not a font SDL_ttf can read");
    if (!with_enough_memory([&] {
            c.faces.push_back(
                std::unique_ptr<font_face>(new font_face{font, path, size, stamp, bytes, TTF_FontAscent(font),
                                                         -TTF_FontDescent(font), c.run, 1, true, 0}));
        })) {
        TTF_CloseFont(font);
        return fail("out of memory");
    }
    return c.faces.back().get();
}

void release_font(font_face* f)
{
    cache& c = the_cache();
    // Asked while f is still held, which keeps it among the records.
    const bool running = ttf_running(c);
    if (--f->holders > 0) return;
    if (!running || f->run != c.run) {
        drop(c, f, false);
        return;
    }
    if (!f->current) {
        drop(c, f, true);
        return;
    }
    f->last_used = ++c.clock;
    trim_unused(c, max_unused_fonts);
}

TTF_Font* live_font(const font_face* f) { return alive(the_cache(), *f) ? f->font : nullptr; }

int font_ascent(const font_face* f) { return f->ascent; }

int font_descent(const font_face* f) { return f->descent; }

void close_unused_fonts()
{
    cache& c = the_cache();
    if (ttf_running(c)) trim_unused(c, 0);
}

} // namespace pixo::detail
