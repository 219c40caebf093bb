// Linked into every in-process test, benchmark and fuzzer: SDL's dummy video
// driver unless the environment names another. CTest sets it on each test;
// this covers the other runs (test discovery, a binary started by hand, the
// fuzzers), where SDL would otherwise fall back to a text-terminal driver.
// A priority constructor runs before the layer's own start-up.
#include <cstdlib>

__attribute__((constructor(101))) static void default_to_dummy_driver()
{
#ifdef _WIN32
    if (!std::getenv("SDL_VIDEODRIVER")) _putenv_s("SDL_VIDEODRIVER", "dummy");
#else
    setenv("SDL_VIDEODRIVER", "dummy", 0);
#endif
}
