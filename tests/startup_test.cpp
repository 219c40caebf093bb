// The layer's start-up and its clean-up at exit, seen from outside the
// process: video that cannot start ends the process with status 1 and one
// line on standard error; a program that shut the libraries down itself
// ends as it returned.
#include "process.h"

#include <gtest/gtest.h>

using namespace pixo_test;

TEST(Startup, VideoDriverWithoutDisplayEndsTheProcessWithStatusOneAndSaysSo)
{
    const run_result r = run({PIXO_INIT_PROBE}, "", {{"SDL_VIDEODRIVER", "x11"}, {"DISPLAY", ":253"}}, 20);
    ASSERT_TRUE(r.exited) << "signal " << r.signal;
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    // One line, naming what did not start.
    EXPECT_EQ(r.err.rfind("pixo: no window can open: ", 0), 0u) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
}

TEST(Startup, WorkingDriverReachesMain)
{
    const run_result r = run({PIXO_INIT_PROBE}, "", {{"SDL_VIDEODRIVER", "dummy"}}, 20);
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "reached main\n");
}

struct quit_case {
    const char* name;
    std::vector<std::string> args;
    // The program shuts SDL_ttf down with fonts open, which leaks their
    // records; SDL_ttf freed their faces.
    bool leaks_its_font;
};
void PrintTo(const quit_case& c, std::ostream* os) { *os << c.name; }

class ProgramShutsLibrariesDown : public ::testing::TestWithParam<quit_case> {};

TEST_P(ProgramShutsLibrariesDown, ExitCleansUpNothingTwice)
{
    const quit_case& t = GetParam();
    std::vector<std::string> argv{PIXO_QUIT_PROBE};
    argv.insert(argv.end(), t.args.begin(), t.args.end());
    std::map<std::string, std::string> env{{"SDL_VIDEODRIVER", "dummy"}};
    if (t.leaks_its_font) env["LSAN_OPTIONS"] = "detect_leaks=0";
    const run_result r = run(argv, "", env, 20);
    ASSERT_TRUE(r.exited) << "signal " << r.signal;
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
}

INSTANTIATE_TEST_SUITE_P(
    Table, ProgramShutsLibrariesDown,
    ::testing::Values(quit_case{"sdl", {"sdl"}, false}, quit_case{"sdl_and_ttf", {"ttf"}, false},
                      quit_case{"sdl_with_a_font", {"sdl", PIXO_TEST_FONT}, false},
                      quit_case{"sdl_and_ttf_with_a_font", {"ttf", PIXO_TEST_FONT}, true},
                      quit_case{"ttf_with_fonts_used_after", {"fonts", PIXO_TEST_FONT}, true},
                      quit_case{"sdl_then_draws_on_the_window", {"draw"}, false}),
    [](const auto& info) { return std::string(info.param.name); });
