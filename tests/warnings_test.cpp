// PIXO_WARNINGS=1: each mistake of a student's program says what was refused
// or cut and why, in one line on standard error; a repeated one is told once,
// a kind a few times; and without it the layer stays silent.
#include "process.h"

#include <gtest/gtest.h>

#include <regex>

using namespace pixo_test;

namespace {

run_result probe(const std::string& name, const std::string& warnings)
{
    return run({PIXO_WARNINGS_PROBE, name, PIXO_TEST_FONT}, "",
               {{"SDL_VIDEODRIVER", "dummy"}, {"PIXO_WARNINGS", warnings}}, 20);
}

} // namespace

struct warning_case {
    const char* name;
    std::string said;
};
void PrintTo(const warning_case& c, std::ostream* os) { *os << c.name; }

class Warnings : public ::testing::TestWithParam<warning_case> {};

TEST_P(Warnings, SayWhatWasRefusedAndWhyInOneLine)
{
    const warning_case& t = GetParam();
    const run_result r = probe(t.name, "1");
    ASSERT_TRUE(r.exited) << "signal " << r.signal;
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, t.said);
}

TEST_P(Warnings, AreNotSaidUnlessAskedFor)
{
    for (const char* off : {"", "0"}) {
        const run_result r = probe(GetParam().name, off);
        ASSERT_TRUE(r.exited) << "signal " << r.signal;
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "") << "PIXO_WARNINGS='" << off << "'";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, Warnings,
    ::testing::Values(
        warning_case{"move_to",
                     "pixo: move_to(450, 20) on the window refused: (450, 20) is off it (x 0 to 399, y 0 "
                     "to 399); the pen stays at (200, 200)\n"},
        warning_case{"move_point",
                     "pixo: move_point(7, 0) from (6, 5) on a 12 x 10 canvas refused: (13, 5) is off "
                     "it (x 0 to 11, y 0 to 9); the pen stays at (6, 5)\n"},
        warning_case{"box",
                     "pixo: box from (390, 10) to (419, 39) on the window refused: its far corner is off it "
                     "(x 0 to 399, y 0 to 399); nothing drawn, the pen stays\n"},
        warning_case{"text_top",
                     "pixo: text(\"Score\") at (10, 5) on the window not drawn: the built-in font draws "
                     "13 rows above the pen row (its baseline), so the pen row must be 13 or more\n"},
        warning_case{
            "text_bottom",
            "pixo: text(\"Score\") at (10, 398) on the window not drawn: the built-in font draws 4 rows on "
            "and below the pen row (its baseline), so the pen row must be at most the height less 5\n"},
        warning_case{"text_right", "pixo: text(\"Hello\") at (380, 100) on the window cut at the right edge: "
                                   "3 of its 5 bytes drawn\n"},
        warning_case{
            "text_below_a_line_feed",
            "pixo: text(\"one\\ntwo\") at (2, 20) on the window cut at the bottom edge (the next line's pen "
            "row would be off it): 3 of its 7 bytes drawn\n"},
        warning_case{
            "text_line_too_low",
            "pixo: text(\"one\\ntwo\") at (2, 20) on the window cut at the bottom edge (the built-in font "
            "draws 4 rows on and below a line's pen row): 4 of its 7 bytes drawn\n"},
        warning_case{"font",
                     "pixo: load_font(\"no/such/font.ttf\", 16) failed: No such file or directory; text is "
                     "drawn in the built-in font\n"},
        warning_case{"save", "pixo: save(\"no/such/folder/shot.bmp\") failed: No such file or directory\n"},
        warning_case{"before_open",
                     "pixo: box on the window does nothing: the window is not open (gout.open first)\n"
                     "pixo: text on the window does nothing: the window is not open (gout.open first)\n"},
        warning_case{"open", "pixo: gout.open(0, 0) failed: each side must be 1 to 16383\n"},
        warning_case{"line",
                     "pixo: draw_line(30, 0) from (5, 5) on a 20 x 10 canvas cut at the edge: only (5, 5) to "
                     "(19, 5) lies on it\n"},
        warning_case{"stamp",
                     "pixo: stamp of a 8 x 8 canvas at (50, 10) on a 40 x 30 canvas not drawn: nothing of "
                     "it lands on it\n"},
        warning_case{
            "motion_at_exit",
            "pixo: the program ended right after gin >> ev returned a mouse motion, to (5, 6): to wait for a "
            "key or a click, read events until one comes (while (gin >> ev && ev.type != evt_key) {})\n"},
        warning_case{
            "many_moves",
            "pixo: move_to(10, 0) on a 10 x 10 canvas refused: (10, 0) is off it (x 0 to 9, y 0 to 9); the "
            "pen stays at (5, 5)\n"
            "pixo: move_to(11, 0) on a 10 x 10 canvas refused: (11, 0) is off it (x 0 to 9, y 0 to 9); the "
            "pen stays at (5, 5)\n"
            "pixo: move_to(12, 0) on a 10 x 10 canvas refused: (12, 0) is off it (x 0 to 9, y 0 to 9); the "
            "pen stays at (5, 5)\n"
            "pixo: move_to(13, 0) on a 10 x 10 canvas refused: (13, 0) is off it (x 0 to 9, y 0 to 9); the "
            "pen stays at (5, 5)\n"
            "pixo: move_to(14, 0) on a 10 x 10 canvas refused: (14, 0) is off it (x 0 to 9, y 0 to 9); the "
            "pen stays at (5, 5)\n"
            "pixo: further refused moves are not shown\n"
            "pixo: box from (0, 0) to (19, 0) on a 10 x 10 canvas refused: its far corner is off it (x 0 to "
            "9, y 0 to 9); nothing drawn, the pen stays\n"},
        warning_case{"fine", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// TrueType text past the right edge is cut there, and the pen it leaves
// off the canvas draws no dot (the widths are the font's).
TEST(WarningsTrueType, TextCutAtTheEdgeAndADotOffTheCanvas)
{
    const run_result r = probe("dot_after_truetype", "1");
    ASSERT_TRUE(r.exited) << "signal " << r.signal;
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(std::regex_match(
        r.err,
        std::regex(
            "pixo: TrueType text\\(\"long enough\"\\) at \\(30, 2\\) on a 60 x 40 canvas cut at the "
            "edge: 30 x [0-9]+ of its [0-9]+ x [0-9]+ pixels lie on it\n"
            "pixo: dot at \\([0-9]+, 2\\) on a 60 x 40 canvas not drawn: the pen is off it \\(TrueType "
            "text left it past the right edge\\)\n")))
        << r.err;
}
