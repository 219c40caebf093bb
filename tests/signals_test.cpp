// What signals do to a process once the layer has started: SIGINT and
// SIGTERM end the input stream (a handler), and every other signal keeps the
// action it has in any program. Classic SDL's "parachute" handled SIGQUIT and
// the signals of a fault by calling SDL_Quit from the handler, on whatever
// the signal interrupted: a SIGQUIT during the clean-up at exit then freed
// SDL's memory twice or hung.
#include "process.h"

#include <gtest/gtest.h>

using namespace pixo_test;

TEST(Signals, OnlyInterruptAndTerminateAreHandled)
{
    // The sanitizers' own handlers for faults stay out of the way.
    const run_result r =
        run({PIXO_SIGNALS_PROBE}, "",
            {{"SDL_VIDEODRIVER", "dummy"},
             {"ASAN_OPTIONS", "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_abort=0"}},
            20);
    ASSERT_TRUE(r.exited) << "signal " << r.signal;
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "INT handled\nTERM handled\nQUIT default\nSEGV default\nBUS default\nFPE default\n"
                     "ILL default\nABRT default\nPIPE default\n");
}
