// Regular files opened without waiting (see regular_file.h).
#include "regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

// Where a flag does not exist it is not needed: Windows opens a pipe by name
// without waiting and has no exec to close descriptors for; only Windows
// translates line ends unless told not to.
#ifndef O_NONBLOCK
#define O_NONBLOCK 0
#endif
#ifndef O_CLOEXEC
#define O_CLOEXEC 0
#endif
#ifndef O_BINARY
#define O_BINARY 0
#endif
#ifndef O_TEXT
#define O_TEXT 0
#endif

namespace pixo::detail {

namespace {

// An SDL stream over a file of the layer's own, for SDL_SaveBMP_RW (which
// writes, seeks back and tells through it). It reads nothing.
class file_stream {
public:
    explicit file_stream(std::FILE* f)
    {
        stream.seek = seek;
        stream.read = read;
        stream.write = write;
        stream.close = close_nothing;
        // Where SDL comes with the layer (the browser, the playground), its
        // SDL_SaveBMP_RW writes to this FILE itself.
        stream.hidden.unknown.data1 = f;
    }
    file_stream(const file_stream&) = delete;
    file_stream& operator=(const file_stream&) = delete;
    ~file_stream() { close(); }
    SDL_RWops* rw() { return &stream; }
    // True when everything written reached the file.
    bool close()
    {
        std::FILE* const f = file(&stream);
        if (!f) return false;
        stream.hidden.unknown.data1 = nullptr;
        const bool ok = !std::ferror(f);
        return std::fclose(f) == 0 && ok;
    }

private:
    static std::FILE* file(SDL_RWops* rw) { return static_cast<std::FILE*>(rw->hidden.unknown.data1); }
    static int SDLCALL seek(SDL_RWops* rw, int offset, int whence)
    {
        const int from = whence == RW_SEEK_SET ? SEEK_SET : whence == RW_SEEK_CUR ? SEEK_CUR : SEEK_END;
        if (std::fseek(file(rw), offset, from) != 0) return -1;
        const long at = std::ftell(file(rw));
        return at < 0 || at > INT_MAX ? -1 : static_cast<int>(at);
    }
    static int SDLCALL read(SDL_RWops*, void*, int, int) { return -1; }
    static int SDLCALL write(SDL_RWops* rw, const void* p, int size, int n)
    {
        if (size <= 0 || n <= 0) return 0;
        return static_cast<int>(
            std::fwrite(p, static_cast<std::size_t>(size), static_cast<std::size_t>(n), file(rw)));
    }
    static int SDLCALL close_nothing(SDL_RWops*) { return 0; }

    SDL_RWops stream{};
};

} // namespace

std::FILE* open_regular_file(const std::string& path, bool for_writing, std::string* why, bool text)
{
    // O_NONBLOCK makes opening a FIFO return at once (or fail, for writing
    // with no reader); for a regular file it changes nothing.
    const int flags = (for_writing ? O_WRONLY | O_CREAT | O_TRUNC : O_RDONLY) | O_NONBLOCK | O_CLOEXEC |
                      (text ? O_TEXT : O_BINARY);
    const int fd = ::open(path.c_str(), flags, 0666);
    if (fd < 0) {
        if (why) *why = errno == ENXIO ? "not a regular file" : std::strerror(errno);
        return nullptr;
    }
    struct stat opened;
    const bool stated = ::fstat(fd, &opened) == 0;
    if (!stated || !S_ISREG(opened.st_mode)) {
        if (why) *why = stated && S_ISDIR(opened.st_mode) ? "a folder, not a file" : "not a regular file";
        ::close(fd);
        return nullptr;
    }
    std::FILE* file = ::fdopen(fd, for_writing ? (text ? "w" : "wb") : (text ? "r" : "rb"));
    if (!file) {
        if (why) *why = std::strerror(errno);
        ::close(fd);
    }
    return file;
}

bool save_bmp(SDL_Surface* s, const std::string& path, std::string& why)
{
    // Opened here rather than by SDL, which would wait on a FIFO for a reader
    // for ever: only a regular file is written.
    std::FILE* const f = open_regular_file(path, true, &why);
    if (!f) return false;
    file_stream out(f);
    // SDL 1.2 reports the outcome of SDL_SaveBMP_RW through its error string,
    // so a stale error from an earlier call would turn success into failure.
    SDL_ClearError();
    const bool written = SDL_SaveBMP_RW(s, out.rw(), 0) == 0;
    if (out.close() && written) return true;
    why = "the file could not be written whole (is the disk full?)";
    return false;
}

} // namespace pixo::detail
