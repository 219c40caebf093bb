// The seam between the layer and a platform: everything here is supplied by
// exactly one folder src/platform/<name>/, which the build chooses with the
// CMake setting PIXO_PLATFORM (auto by default). Each folder holds
//   platform.cmake  its sources, libraries, include folders and link options
//                   (the only place the build learns about the platform);
// and the sources that define the functions below, in as few files as its
// job takes (a platform that brings its own SDL adds the files that
// implement it). A platform with a wait of its own builds it on the shared
// event core (event_core.h), supplying only how to pump, sleep and wake.
//
// The shared files (canvas, blit, window, input, text) call SDL only through
// the functions listed below; a platform without a system SDL 1.2 and
// SDL_ttf 2.0 supplies exactly these, with SDL 1.2's own headers, types and
// values, and nothing else, so that a program calling any other SDL
// function fails to link there rather than misbehave:
//   surfaces:  SDL_CreateRGBSurface SDL_FreeSurface SDL_LockSurface
//              SDL_UnlockSurface SDL_MapRGB SDL_SetColorKey SDL_FillRect
//              SDL_UpperBlit SDL_RWFromFile SDL_RWFromConstMem
//              SDL_SaveBMP_RW SDL_ClearError
//   window:    SDL_SetVideoMode SDL_GetVideoSurface SDL_UpdateRects
//              SDL_ShowCursor SDL_WarpMouse SDL_WM_SetCaption
//   set-up:    SDL_WasInit SDL_InitSubSystem SDL_Quit SDL_EnableUNICODE
//   timers:    SDL_AddTimer SDL_RemoveTimer SDL_GetTicks
//   events:    SDL_PushEvent SDL_PollEvent (the layer's programs and tests
//              put events in and empty the queue with them)
//   SDL_ttf:   TTF_Init TTF_Quit TTF_WasInit TTF_OpenFontRW TTF_CloseFont
//              TTF_FontAscent TTF_FontDescent TTF_SizeUTF8
//              TTF_RenderUTF8_Solid TTF_RenderUTF8_Blended
//              (and TTF_OpenFont, which the layer no longer calls: fonts are
//              read whole first, see src/font_cache.cpp)
//
// Threads: post_event may be called from any thread; everything else runs on
// the main thread.
#ifndef PIXO_PLATFORM_H
#define PIXO_PLATFORM_H

#include <SDL.h>

namespace pixo::platform {

// Starts SDL with its video subsystem (SDL_Init(SDL_INIT_VIDEO)) and
// whatever the platform needs beside it; false when video cannot start,
// after one line on standard error saying so, and the layer then ends the
// process with status 1. headless: the program's
// input comes from a script, and video starts without a display (SDL's
// dummy driver) where the platform would need one.
bool start_video(bool headless);

// Called after every SDL_SetVideoMode that gave a display surface: the window
// may be a new one.
void video_mode_set();

// Called after the window sent pixels to the screen (SDL_UpdateRects), for
// platforms whose SDL shows them only at a later pump.
void presented();

// Blocks until one event is available and takes it into ev: input, a posted
// event, or SDL_QUIT once the stream should end (the window closed or lost,
// SIGINT or SIGTERM). Returns 1, or 0 when waiting fails.
int wait_event(SDL_Event* ev);

// Queues ev for wait_event and wakes a waiting main thread. Safe from any
// thread. False when the event could not be queued.
bool post_event(const SDL_Event& ev);

// True once the window was destroyed by another program (the stream has then
// ended); SDL must not be shut down then, since an SDL over SDL2 would take
// the X errors of destroying it again for fatal ones.
bool window_lost();

} // namespace pixo::platform

#endif
