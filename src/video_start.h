// Starting SDL with its video subsystem: the platform-specific part of the
// layer's start-up, chosen by the build (video_start_posix.cpp on POSIX
// systems, video_start_plain.cpp elsewhere).
#ifndef PIXO_VIDEO_START_H
#define PIXO_VIDEO_START_H

namespace pixo::detail {

// SDL_Init(SDL_INIT_VIDEO), with the guards the platform needs; false when
// video cannot start.
bool start_video();

} // namespace pixo::detail

#endif
