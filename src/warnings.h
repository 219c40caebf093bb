// Mistakes that speak: with PIXO_WARNINGS=1 in the environment a step the
// layer refuses or cuts short, a font or a file it cannot open, says so in one
// line on standard error (see warnings.cpp). Silent otherwise, as the layer's
// contracts have it.
#ifndef PIXO_WARNINGS_H
#define PIXO_WARNINGS_H

#include <string>

namespace pixo::detail {

// The kinds of mistake, each with its own bound on the lines it prints.
enum class mistake {
    move,       // a move off the canvas refused
    box,        // a box whose far corner is off the canvas refused
    dot,        // a dot with the pen off the canvas
    line,       // a line cut at an edge
    text,       // text not drawn (the pen row too near the top or bottom, the pen off the canvas)
    text_cut,   // text cut at an edge
    stamp,      // a stamp that lands wholly off the canvas
    no_pixels,  // a step on a canvas without pixels (the window before gout.open)
    open,       // a canvas or the window that could not be opened
    font,       // a font that could not be loaded
    save,       // a canvas that could not be saved
    last_event, // the program ended right after a wait that returned a mouse motion
    count
};

// True when PIXO_WARNINGS asks for warnings (1, or any value but 0), read
// once.
bool warnings_on();

// Prints "pixo: " and the formatted line when warnings are on, unless the
// same line was printed before or kind has printed its share; the first
// line past that share says that further ones are not shown.
void warn(mistake kind, const char* format, ...)
#if defined(__MINGW_PRINTF_FORMAT) // the C99 formats mingw-w64 brings with C++
    __attribute__((format(__MINGW_PRINTF_FORMAT, 2, 3)))
#elif defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;

// A canvas as a warning names it: "the window", "a 40 x 30 canvas".
struct canvas_name {
    canvas_name(bool window, int w, int h);
    char text[48];
};

// A text as a warning quotes it: in double quotes, its first 40 bytes, every
// byte outside printable ASCII as \xHH and a line feed as \n.
struct quoted {
    explicit quoted(const std::string& s);
    char text[200];
};

// The input wait tells what it returned: a wait began, and it returned a
// mouse motion at (x, y) (for mistake::last_event).
void wait_began();
void wait_returned_motion(int x, int y);
// At exit: the warnings that can be told only then.
void warn_at_exit();

} // namespace pixo::detail

#endif
