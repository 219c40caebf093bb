// Test entry for the in-process tests, on the desktop and in the browser:
// every test starts with SDL's event queue empty, so that it reads only the
// events it pushed itself, not what an earlier test left (events after an
// early stop, window changes).
#include "graphics"

#include <gtest/gtest.h>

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
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new empty_event_queue);
    return RUN_ALL_TESTS();
}
