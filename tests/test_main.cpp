// Test entry for the in-process tests. Referring to gout makes sure the
// layer's start-up (SDL and SDL_ttf) is linked in and has run. Every test
// starts with SDL's event queue empty, so that it reads only the events it
// pushed itself, not what an earlier test left (events after an early stop,
// window changes).
#include "graphics"

#include <gtest/gtest.h>

#include <cstdlib>

// CTest sets SDL_VIDEODRIVER=dummy on every test; this also covers runs
// without it (test discovery, a developer starting the binary by hand), where
// SDL would otherwise fall back to a text-terminal driver. Priority
// constructors run before the layer's static initialisation.
__attribute__((constructor(101))) static void default_to_dummy_driver()
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
}

namespace {

class empty_event_queue : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override
    {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
    }
};

} // namespace

int main(int argc, char** argv)
{
    pixo::gout.refresh(); // a real use, so the window object is linked in
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new empty_event_queue);
    return RUN_ALL_TESTS();
}
