// Scripted input and recording, for checking programs without a person or a
// screen (docs/checking.md has the script format).
//
// PIXO_SCRIPT=FILE: the program's input comes from FILE instead of the
// window system, and video starts without a display; the events are those
// the desktop gives for the same actions, the timer ticks when the script
// says, and `shot` saves the window as presented so far. The whole script is
// checked before the program starts; a malformed one ends the process with
// status 2 and one line on standard error.
//
// PIXO_RECORD=FILE: the events the program reads on the desktop are written
// to FILE as a script; F12 writes a `shot` line and saves the window as
// that shot (shot-1.bmp, ... in the working folder) instead of reaching the
// program.
#ifndef PIXO_SCRIPT_H
#define PIXO_SCRIPT_H

#include <SDL.h>

namespace pixo::detail {

// Reads the environment and checks the script, once, before video starts
// (ending the process with status 2 when the script is malformed). True
// when a script supplies the input.
bool start_script();
bool script_active();

// The script's next event; SDL_QUIT once it has ended or closed the window.
void script_event(SDL_Event& ev);

// The program's timer under a script: ms > 0 runs it, and each tick step
// then gives a timer event; otherwise it stops.
void script_timer(int ms);
bool script_timer_runs();

// The program moved the pointer (groutput::movemouse): a motion to (x, y)
// follows what is queued, when that lies in the window and the pointer was
// elsewhere.
void script_pointer_warped(int x, int y);

// The window presented the rectangles rects of its surface: what a shot
// shows from now on. Needed while a script runs or a session is recorded.
bool keeps_presented();
void window_presented(SDL_Surface* window, const SDL_Rect* rects, int n);

// Recording: called with each event the program is about to read; false
// when the recording takes it (the shot key), so the program never sees it.
bool record_event(const SDL_Event& ev);

} // namespace pixo::detail

#endif
