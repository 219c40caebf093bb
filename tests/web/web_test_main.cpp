// Test entry for the layer's tests in the browser: GoogleTest's report, then
// the one-line summary the test runner reads.
#include "graphics"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

class empty_event_queue : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override
    {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
    }
};

class summary : public ::testing::EmptyTestEventListener {
    void OnTestProgramEnd(const ::testing::UnitTest& t) override
    {
        std::printf("%d passed, %d failed\n", t.successful_test_count(), t.failed_test_count());
    }
};

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new empty_event_queue);
    ::testing::UnitTest::GetInstance()->listeners().Append(new summary);
    return RUN_ALL_TESTS();
}
