// TrueType fonts opened once per file and size for the process, shared by
// every canvas and every font switch (see font_cache.cpp for what that
// buys).
#ifndef PIXO_FONT_CACHE_H
#define PIXO_FONT_CACHE_H

#include <SDL_ttf.h>

#include <string>

namespace pixo::detail {

struct font_face;

// At most this many fonts that no canvas holds stay open, for the next
// load_font of their file and size; the one unused longest is closed first.
constexpr int max_unused_fonts = 8;

// A hold on the font open for path at size, opening it when no open one is
// the file's current content (same device, inode, size and modification
// time, looked up by path and size). Null when SDL_ttf is not running, path
// is not a regular file, or SDL_ttf cannot open it, with why in a few words
// when why is given. Each hold is given back once with release_font.
font_face* acquire_font(const std::string& path, int size, std::string* why = nullptr);

// Gives a hold back. The font stays open while other holds remain, and then
// among the unused ones (closed at once when its file has changed since).
// After SDL_ttf was shut down it is only forgotten: SDL_ttf freed its face.
void release_font(font_face* f);

// The font to render and measure with, or null once SDL_ttf was shut down
// after it was opened (its face is freed memory then).
TTF_Font* live_font(const font_face* f);

// The font's ascent and descent in pixels (both positive), as SDL_ttf gave
// them when it was opened; they need no running SDL_ttf.
int font_ascent(const font_face* f);
int font_descent(const font_face* f);

// Closes every font no canvas holds. The window calls it before shutting
// SDL_ttf down.
void close_unused_fonts();

} // namespace pixo::detail

#endif
