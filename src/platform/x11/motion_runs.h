// What it buys: a program's memory stays flat under a flood of pointer
// motion (a million motions: peak growth 2 MB every time, where it was 2 to
// 160 MB by how far the program fell behind the X server).
//
// Classic SDL 1.2 reads everything X has sent into Xlib's queue whenever
// that queue is empty, then hands the queue over one event at a time, each
// at a cost comparable to what the server takes to make one. When a flood of
// motion comes faster than that, each read finds a larger backlog than the
// one before, and the whole flood ends up in Xlib's queue, in the program's
// memory. Skipping the motions between the first and the last of a run,
// which the layer merges anyway, makes handing over a run far cheaper than
// making it, so SDL keeps up.
#ifndef PIXO_PLATFORM_X11_MOTION_RUNS_H
#define PIXO_PLATFORM_X11_MOTION_RUNS_H

#include <X11/Xlib.h>

namespace pixo::platform {

// Takes out of Xlib's queue the pointer motions at its head but the last of
// them, which SDL then hands over as usual (SDL reports a press where the
// latest motion it handed over left the pointer). Reads nothing from the
// connection. Call on the thread that pumps SDL's events, while SDL hands
// over a motion, with classic SDL only (an SDL over SDL2 has a queue of its
// own and other pointer events).
void skip_motion_run(Display* display);

} // namespace pixo::platform

#endif
