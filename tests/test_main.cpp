// Test entry for the in-process tests. Referring to gout makes sure the
// layer's start-up (SDL and SDL_ttf) is linked in and has run.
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

int main(int argc, char** argv)
{
    pixo::gout.refresh(); // a real use, so the window object is linked in
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
