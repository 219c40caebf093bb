// Files opened by name only when they are regular files, and without
// waiting: opening a FIFO waits for its other end (for ever when the program
// is its only user), and a device can be read or written without end. What
// was opened is checked, not the name, so nothing swapped in between a
// check and the open is read or written.
#ifndef PIXO_REGULAR_FILE_H
#define PIXO_REGULAR_FILE_H

#include <SDL.h>

#include <cstdio>
#include <string>

namespace pixo::detail {

// path opened for reading, or for writing (created, or emptied: only once it
// is known to be a regular file would that matter, and then it is what
// writing a file means). Null when it cannot be opened or is no regular file;
// why then says which, in a few words (the system's for a failed open).
// text: lines end as the system's text files do (CR LF on Windows).
std::FILE* open_regular_file(const std::string& path, bool for_writing, std::string* why = nullptr,
                             bool text = false);

// s written to path as a BMP file (SDL_SaveBMP_RW), opened as above; false
// with why when it is no regular file or cannot be written whole.
bool save_bmp(SDL_Surface* s, const std::string& path, std::string& why);

} // namespace pixo::detail

#endif
