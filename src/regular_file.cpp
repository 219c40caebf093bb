// Regular files opened without waiting (see regular_file.h).
#include "regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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

namespace pixo::detail {

std::FILE* open_regular_file(const std::string& path, bool for_writing, std::string* why)
{
    // O_NONBLOCK makes opening a FIFO return at once (or fail, for writing
    // with no reader); for a regular file it changes nothing.
    const int flags =
        (for_writing ? O_WRONLY | O_CREAT | O_TRUNC : O_RDONLY) | O_NONBLOCK | O_CLOEXEC | O_BINARY;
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
    std::FILE* file = ::fdopen(fd, for_writing ? "wb" : "rb");
    if (!file) {
        if (why) *why = std::strerror(errno);
        ::close(fd);
    }
    return file;
}

} // namespace pixo::detail
