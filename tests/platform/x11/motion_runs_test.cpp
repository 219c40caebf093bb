// Runs of pointer motion skipped in Xlib's queue, on a private Xvfb: real
// motions and presses through XTest into a window of the test's own, then a
// look at what the queue holds.
// GoogleTest before Xlib, whose macros (None, Bool) would break it.
#include <gtest/gtest.h>

#include "platform/x11/motion_runs.h"
#include "x_harness.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <string>
#include <vector>

using namespace pixo_test;

namespace {

// An event as the test sees it: 'm' and the x of a motion, 'p' for a press.
struct seen {
    char kind;
    int x;
    bool operator==(const seen& o) const { return kind == o.kind && x == o.x; }
};
void PrintTo(const seen& s, std::ostream* os) { *os << s.kind << s.x; }

struct runs_case {
    const char* steps; // 'm': a motion one pixel on; 'p': a press and release
    std::vector<seen> left;
};

class MotionRuns : public ::testing::Test {
protected:
    void SetUp() override
    {
        d = XOpenDisplay(x.display_name().c_str());
        ASSERT_NE(d, nullptr);
        win = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 200, 100, 0, 0, 0);
        XSelectInput(d, win, PointerMotionMask | ButtonPressMask);
        XMapWindow(d, win);
        XSync(d, False);
    }
    void TearDown() override
    {
        if (d) XCloseDisplay(d);
    }

    // Performs the steps, with every event they make in the queue.
    void perform(const char* steps)
    {
        XSync(d, True); // nothing from earlier steps
        int pos = 0;
        for (const char* s = steps; *s; ++s) {
            if (*s == 'm') {
                XTestFakeMotionEvent(d, DefaultScreen(d), ++pos, 50, CurrentTime);
            } else {
                XTestFakeButtonEvent(d, 1, True, CurrentTime);
                XTestFakeButtonEvent(d, 1, False, CurrentTime);
            }
        }
        XSync(d, False);
    }

    std::vector<seen> queue_now()
    {
        std::vector<seen> q;
        while (XEventsQueued(d, QueuedAlready) > 0) {
            XEvent e;
            XNextEvent(d, &e);
            q.push_back(e.type == MotionNotify ? seen{'m', e.xmotion.x} : seen{'p', 0});
        }
        return q;
    }

    xserver x;
    Display* d = nullptr;
    Window win = 0;
};

} // namespace

// What the pump has not handed over yet when SDL hands over a motion: the
// run at the queue's head goes but for its last motion; whatever follows
// stays as it was, in order.
TEST_F(MotionRuns, AllButTheLastMotionOfTheRunAtTheHeadAreTakenOut)
{
    const runs_case cases[] = {
        {"", {}},
        {"m", {{'m', 1}}},
        {"mmmm", {{'m', 4}}},
        {"mmpmm", {{'m', 2}, {'p', 0}, {'m', 3}, {'m', 4}}},
        {"pmm", {{'p', 0}, {'m', 1}, {'m', 2}}},
        {"mp", {{'m', 1}, {'p', 0}}},
    };
    for (const runs_case& c : cases) {
        perform(c.steps);
        pixo::platform::skip_motion_run(d);
        EXPECT_EQ(queue_now(), c.left) << "steps \"" << c.steps << "\"";
    }
}

// Motions the server has sent but Xlib has not read stay unread: the skip
// works on what is queued and never waits.
TEST_F(MotionRuns, ReadsNothingFromTheConnection)
{
    perform("mm");
    // The third motion comes from another client, so that nothing is written
    // to (and nothing read from) this one's connection meanwhile; the server
    // has sent it once that client's round trip is through.
    XTestFakeMotionEvent(x.dpy(), DefaultScreen(x.dpy()), 150, 50, CurrentTime);
    XSync(x.dpy(), False);
    ASSERT_EQ(XEventsQueued(d, QueuedAlready), 2) << "the third motion is still unread before the skip";
    pixo::platform::skip_motion_run(d);
    EXPECT_EQ(XEventsQueued(d, QueuedAlready), 1);
    EXPECT_EQ(queue_now(), (std::vector<seen>{{'m', 2}}));
    EXPECT_EQ(XEventsQueued(d, QueuedAfterReading), 1) << "the unread motion is still there";
}
