// Pointer motions skipped in Xlib's queue (see motion_runs.h).
#include "motion_runs.h"

namespace pixo::platform {

void skip_motion_run(Display* display)
{
    XEvent head, last;
    bool took = false;
    while (XEventsQueued(display, QueuedAlready) > 0) {
        XPeekEvent(display, &head);
        if (head.type != MotionNotify) break;
        XNextEvent(display, &last);
        took = true;
    }
    // The last motion of the run goes back in front, for SDL to hand over.
    if (took) XPutBackEvent(display, &last);
}

} // namespace pixo::platform
