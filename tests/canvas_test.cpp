// Canvas primitives: construction, colours, moves, lines, boxes, blits,
// copies and BMP output.
#include "process.h"
#include "test_util.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <future>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

using namespace pixo;
using namespace pixo_test;
using points = std::vector<point>;

// The centre is each side halved with the remainder dropped, so 5 by 3 puts the pen at (2, 1) and
// a single pixel at (0, 0).
TEST(CanvasConstruction, PenStartsAtCentreOnBlackSurfaceWithWhitePen)
{
    struct row {
        int w, h;
        point pen;
    };
    for (const row& r :
         {row{400, 400, {200, 200}}, row{2, 2, {1, 1}}, row{5, 3, {2, 1}}, row{1, 1, {0, 0}}}) {
        canvas c(r.w, r.h);
        EXPECT_EQ(c.width(), r.w);
        EXPECT_EQ(c.height(), r.h);
        EXPECT_EQ(pen(c), r.pen) << r.w << "x" << r.h;
        EXPECT_EQ(rgb(c.get_color()), rgb(255, 255, 255));
        EXPECT_TRUE(lit(c).empty());
    }
}

// A side of 0 or of 16384 is refused and 16383 is the largest accepted. The canvas starts as 3 by
// 3, so a width of 0 afterwards shows that a refused open also drops the old surface. The halved
// 0xFFFFFFFF is 2147483647, which still fits an int pen.
TEST(CanvasConstruction, UnsupportedSizesMakeNoSurfaceButCentreThePen)
{
    struct row {
        unsigned w, h;
    };
    for (const row& r : {row{0, 10}, row{10, 0}, row{16384, 1}, row{1, 16384}, row{0xFFFFFFFFu, 2}}) {
        canvas c(3, 3);
        EXPECT_FALSE(c.open(r.w, r.h)) << r.w << "x" << r.h;
        EXPECT_EQ(c.width(), 0);
        EXPECT_EQ(pen(c), (point{int(r.w / 2), int(r.h / 2)}));
    }
    canvas wide(16383, 1);
    EXPECT_EQ(wide.width(), 16383);
}

// Opening again gives a new black surface and recentres the pen, here at (2, 3), while the colour
// set before carries over.
TEST(CanvasConstruction, ReopenDiscardsPixelsAndKeepsColour)
{
    canvas c(10, 10);
    c << color(1, 2, 3) << box(5, 5);
    EXPECT_TRUE(c.open(4, 6));
    EXPECT_EQ(c.width(), 4);
    EXPECT_EQ(c.height(), 6);
    EXPECT_EQ(pen(c), (point{2, 3}));
    EXPECT_TRUE(lit(c).empty());
    EXPECT_EQ(rgb(c.get_color()), rgb(1, 2, 3));
}

// Each component is cut to its low byte rather than clamped: 300 is 256 + 44 and gives 44, -1
// gives 255 and 256 gives 0. Both set_color and the color manipulator must agree on this.
TEST(CanvasColour, ComponentsKeepTheirLowEightBits)
{
    struct row {
        int r, g, b;
        rgb want;
    };
    canvas c(1, 1);
    for (const row& t :
         {row{255, 0, 0, {255, 0, 0}}, row{0, 300, -1, {0, 44, 255}}, row{256, 256, 256, {0, 0, 0}},
          row{-1, 0, 0, {255, 0, 0}}, row{INT32_MIN, INT32_MAX, 511, {0, 255, 255}}}) {
        c.set_color(t.r, t.g, t.b);
        EXPECT_EQ(rgb(c.get_color()), t.want) << t.r << " " << t.g << " " << t.b;
        c << color(t.r, t.g, t.b) << dot;
        EXPECT_EQ(pixel(c, 0, 0), t.want);
    }
}

// From (5, 5) on a 12 by 10 canvas, a step of (6, 4) reaches the last pixel (11, 9), and 7 to the
// right would be column 12. A refused step returns false and changes neither coordinate. The INT32
// rows would leave int's range if the sum were formed in int.
TEST(CanvasMove, MovesOnlyOntoTheSurface)
{
    struct row {
        int dx, dy;
        bool ok;
        point after;
    };
    for (const row& t : {row{6, 4, true, {11, 9}}, row{7, 0, false, {5, 5}}, row{-6, 0, false, {5, 5}},
                         row{0, 5, false, {5, 5}}, row{-5, -5, true, {0, 0}}, row{0, 0, true, {5, 5}},
                         row{INT32_MAX, 0, false, {5, 5}}, row{INT32_MIN, INT32_MIN, false, {5, 5}}}) {
        canvas c(12, 10);
        c.move_point(0, 0);
        ASSERT_EQ(pen(c), (point{6, 5}));
        c.move_point(-1, 0);
        EXPECT_EQ(c.move_point(t.dx, t.dy), t.ok) << t.dx << ", " << t.dy;
        EXPECT_EQ(pen(c), t.after);
        // The dot shows that drawing really happens at the reported pen, and nowhere else.
        c << dot;
        EXPECT_EQ(lit(c), (std::set<point>{t.after}));
    }
}

TEST(CanvasMove, MoveToIsAbsoluteAndRefusesTargetsOffTheCanvas)
{
    canvas c(400, 400);
    c << move_to(399, 399);
    EXPECT_EQ(pen(c), (point{399, 399}));
    c << move_to(400, 0);
    EXPECT_EQ(pen(c), (point{399, 399}));
    // Values above INT_MAX must be refused too, not turned into negative positions or steps.
    c << move_to(0x80000000u, 5) << move_to(0xFFFFFFFFu, 0);
    EXPECT_EQ(pen(c), (point{399, 399}));
    // A refused move does not stop the chain: later steps use the old pen.
    c << move_to(10, 10) << move_to(1000, 1000) << color(9, 9, 9) << dot;
    EXPECT_EQ(pixel(c, 10, 10), rgb(9, 9, 9));
}

// The line runs from the point by (dx, dy), both ends included; plotted lists the pixels that lie
// on the canvas, and pen_after is the last of them.
struct line_case {
    const char* name;
    int w, h;
    point from;
    int dx, dy;
    points plotted;
    point pen_after;
};
// GoogleTest finds this by argument type and prints the case's name instead of its raw bytes.
inline void PrintTo(const line_case& c, std::ostream* os) { *os << c.name; }

class CanvasLine : public ::testing::TestWithParam<line_case> {};

TEST_P(CanvasLine, PlotsExactlyTheseUntilTheEdge)
{
    const line_case& t = GetParam();
    canvas c(t.w, t.h);
    c << move_to(t.from.x, t.from.y);
    c.draw_line(t.dx, t.dy);
    // Compared as sets, so the order of plotting and pixels plotted twice do not matter.
    EXPECT_EQ(lit(c), std::set<point>(t.plotted.begin(), t.plotted.end()));
    EXPECT_EQ(pen(c), t.pen_after);
}

// The minor axis takes the whole part of its share of the way, without rounding: for (5, 2), step
// 4 is 4 * 2 / 5 = 1.6 and stays on row 6, and row 7 comes only at step 5. A line that leaves the
// canvas is cut at the edge with the pen on its last pixel, and keeps the slope of the full line.
// INT32_MIN has no positive counterpart in int, so "huge" catches a plain negation. The last
// argument makes each name part of the test's name, so names must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Patterns, CanvasLine,
    ::testing::Values(
        line_case{"zero", 12, 10, {5, 5}, 0, 0, {{5, 5}}, {5, 5}},
        line_case{"x_major_4_1", 20, 20, {5, 5}, 4, 1, {{5, 5}, {6, 5}, {7, 5}, {8, 5}, {9, 6}}, {9, 6}},
        line_case{
            "x_major_5_2", 20, 20, {5, 5}, 5, 2, {{5, 5}, {6, 5}, {7, 5}, {8, 6}, {9, 6}, {10, 7}}, {10, 7}},
        line_case{"diagonal", 20, 20, {5, 5}, 3, 3, {{5, 5}, {6, 6}, {7, 7}, {8, 8}}, {8, 8}},
        line_case{"vertical", 20, 20, {5, 5}, 0, 3, {{5, 5}, {5, 6}, {5, 7}, {5, 8}}, {5, 8}},
        line_case{"vertical_up", 20, 20, {5, 5}, 0, -2, {{5, 5}, {5, 4}, {5, 3}}, {5, 3}},
        line_case{"left_down", 20, 20, {5, 5}, -3, 2, {{5, 5}, {4, 5}, {3, 6}, {2, 7}}, {2, 7}},
        line_case{"y_major_1_4", 20, 20, {5, 5}, 1, 4, {{5, 5}, {5, 6}, {5, 7}, {5, 8}, {6, 9}}, {6, 9}},
        line_case{"cut_right",
                  12,
                  10,
                  {5, 5},
                  10,
                  0,
                  {{5, 5}, {6, 5}, {7, 5}, {8, 5}, {9, 5}, {10, 5}, {11, 5}},
                  {11, 5}},
        line_case{"cut_bottom", 12, 10, {5, 5}, 2, 7, {{5, 5}, {5, 6}, {5, 7}, {5, 8}, {6, 9}}, {6, 9}},
        line_case{
            "cut_top_left", 12, 10, {5, 5}, -6, -4, {{5, 5}, {4, 5}, {3, 4}, {2, 3}, {1, 3}, {0, 2}}, {0, 2}},
        line_case{"cut_top", 12, 10, {5, 5}, 0, -9, {{5, 5}, {5, 4}, {5, 3}, {5, 2}, {5, 1}, {5, 0}}, {5, 0}},
        line_case{
            "huge", 12, 10, {5, 5}, INT32_MIN, 0, {{5, 5}, {4, 5}, {3, 5}, {2, 5}, {1, 5}, {0, 5}}, {0, 5}}),
    [](const auto& info) { return std::string(info.param.name); });

// dx and dy lead to the opposite corner and are not sizes: 3 fills four columns.
struct box_case {
    const char* name;
    int dx, dy;
    int x0, x1, y0, y1; // filled range, both ends included; x0 > x1 for none
    point pen_after;
};
inline void PrintTo(const box_case& c, std::ostream* os) { *os << c.name; }

class CanvasBox : public ::testing::TestWithParam<box_case> {};

TEST_P(CanvasBox, FillsFromPenToFarCornerOrNothing)
{
    const box_case& t = GetParam();
    canvas c(12, 10);
    c << move_to(5, 5) << color(200, 100, 50);
    c.draw_box(t.dx, t.dy);
    std::set<point> want;
    // For a box that is refused, x0 is greater than x1, so the loop adds nothing and the canvas
    // must stay black.
    for (int x = t.x0; x <= t.x1; ++x)
        for (int y = t.y0; y <= t.y1; ++y)
            want.insert({x, y});
    EXPECT_EQ(lit(c), want);
    EXPECT_EQ(pen(c), t.pen_after);
    for (const point& p : want)
        ASSERT_EQ(pixel(c, p.x, p.y), rgb(200, 100, 50));
}

// Unlike a line, a box is not cut at the edge. From (5, 5) on 12 columns, dx 6 ends on column 11
// and is drawn, while dx 7 would need column 12, so nothing is filled and the pen stays.
INSTANTIATE_TEST_SUITE_P(Corners, CanvasBox,
                         ::testing::Values(box_case{"right_down", 3, 2, 5, 8, 5, 7, {8, 7}},
                                           box_case{"left_down", -3, 2, 2, 5, 5, 7, {2, 7}},
                                           box_case{"left_up", -5, -5, 0, 5, 0, 5, {0, 0}},
                                           box_case{"row_to_edge", 6, 0, 5, 11, 5, 5, {11, 5}},
                                           box_case{"single", 0, 0, 5, 5, 5, 5, {5, 5}},
                                           box_case{"past_right", 7, 0, 1, 0, 0, 0, {5, 5}},
                                           box_case{"past_bottom", 0, 5, 1, 0, 0, 0, {5, 5}},
                                           box_case{"past_top", 0, -6, 1, 0, 0, 0, {5, 5}},
                                           box_case{"huge", INT32_MAX, INT32_MAX, 1, 0, 0, 0, {5, 5}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Here the numbers are sizes, with the sign as direction: -3 covers columns 10, 9 and 8 and leaves
// the pen on 8. A zero beside a non-zero size still covers one row or column, but two zeros draw
// nothing. From (0, 0), 400 just fits the canvas and 401 draws nothing at all.
TEST(CanvasBoxOperator, SizesCountPixels)
{
    struct row {
        point from;
        int w, h;
        int x0, x1, y0, y1;
        point pen_after;
    };
    for (const row& t :
         {row{{10, 10}, 0, 0, 1, 0, 0, 0, {10, 10}}, row{{10, 10}, 1, 1, 10, 10, 10, 10, {10, 10}},
          row{{10, 10}, 5, 0, 10, 14, 10, 10, {14, 10}}, row{{10, 10}, -3, 2, 8, 10, 10, 11, {8, 11}},
          row{{10, 10}, 0, 5, 10, 10, 10, 14, {10, 14}}, row{{0, 0}, 400, 400, 0, 399, 0, 399, {399, 399}},
          row{{0, 0}, 401, 1, 1, 0, 0, 0, {0, 0}}}) {
        canvas c(400, 400);
        c << move_to(t.from.x, t.from.y) << box(t.w, t.h);
        std::set<point> want;
        for (int x = t.x0; x <= t.x1; ++x)
            for (int y = t.y0; y <= t.y1; ++y)
                want.insert({x, y});
        EXPECT_EQ(lit(c), want) << "box(" << t.w << ", " << t.h << ")";
        EXPECT_EQ(pen(c), t.pen_after) << "box(" << t.w << ", " << t.h << ")";
    }
}

// This is how a size becomes an offset to the far corner: -3 becomes -2, 2 becomes 1 and 0 stays
// 0.
TEST(CanvasBoxOperator, CallWithRelStepsEachNonZeroComponentTowardsZero)
{
    struct row {
        int vx, vy;
        int dx, dy; // the draw_box call it must amount to
    };
    for (const row& t : {row{1, 1, 0, 0}, row{-3, 2, -2, 1}, row{0, -7, 0, -6}, row{4, 0, 3, 0}}) {
        canvas via(20, 20), direct(20, 20);
        via.call_with_rel(&canvas::draw_box, t.vx, t.vy);
        direct.draw_box(t.dx, t.dy);
        EXPECT_TRUE(same_pixels(via, direct)) << t.vx << ", " << t.vy;
        EXPECT_EQ(pen(via), pen(direct));
    }
    canvas c(20, 20);
    // With both components 0 the member is not called; draw_box(0, 0) itself would have painted
    // the pen's pixel.
    c.call_with_rel(&canvas::draw_box, 0, 0);
    EXPECT_TRUE(lit(c).empty());
    c.call_with_rel(&canvas::draw_line, 3, -3);
    // (3, -3) becomes (2, -2), a line of three pixels.
    EXPECT_EQ(lit(c), (std::set<point>{{10, 10}, {11, 9}, {12, 8}}));
}

// A source canvas 40 by 30 whose every pixel differs.
struct CanvasBlit : ::testing::Test {
    canvas src{40, 30};
    canvas dst{50, 50};
    // GoogleTest builds a new fixture for each test, so every test starts with this pattern and a
    // black dst.
    void SetUp() override { fill_pattern(src); }
    // dst must equal src's (sx, sy) pixel at (dx, dy) for the block and be
    // black everywhere else.
    void expect_block(int sx, int sy, int w, int h, int dx, int dy)
    {
        for (int y = 0; y < dst.height(); ++y)
            for (int x = 0; x < dst.width(); ++x) {
                // The source is read only inside the block, where the subtraction below gives a
                // position belonging to it.
                const bool in = x >= dx && x < dx + w && y >= dy && y < dy + h;
                const rgb want = in ? rgb(src.get_pixel(x - dx + sx, y - dy + sy)) : rgb(0);
                // A failed ASSERT leaves only this helper, at the first wrong pixel; the calling
                // test goes on.
                ASSERT_EQ(pixel(dst, x, y), want) << "at (" << x << ", " << y << ")";
            }
    }
};

// -1 stands for the default in all four source arguments: corner (0, 0) and the full size.
TEST_F(CanvasBlit, DefaultsCopyTheWholeSource)
{
    dst.blitfrom(src, -1, -1, -1, -1, 0, 0);
    expect_block(0, 0, 40, 30, 0, 0);
}

TEST_F(CanvasBlit, RegionIsCornerAndSize)
{
    dst.blitfrom(src, 10, 10, 20, 15, 3, 4);
    expect_block(10, 10, 20, 15, 3, 4);
}

// Only -1 means the full size; 0 and other negative sizes such as -5 must leave dst black.
TEST_F(CanvasBlit, ZeroOrNegativeSizeCopiesNothing)
{
    dst.blitfrom(src, -1, -1, 0, -1, 0, 0);
    dst.blitfrom(src, -1, -1, -1, 0, 0, 0);
    dst.blitfrom(src, -1, -1, -5, -1, 0, 0);
    EXPECT_TRUE(lit(dst).empty());
}

TEST_F(CanvasBlit, ClipsAtNegativeAndFarPositions)
{
    // One row and one column fall off the top left, so 39 by 29 pixels remain, starting at source
    // (1, 1).
    dst << stamp(src, -1, -1);
    expect_block(1, 1, 39, 29, 0, 0);
    dst.open(50, 50);
    dst << stamp(src, 30, 45);
    // Only 50 - 30 = 20 columns and 50 - 45 = 5 rows fit.
    expect_block(0, 0, 20, 5, 30, 45);
    // Far positions must be clipped, not wrapped into 16 bits onto the surface.
    dst.open(50, 50);
    // SDL_Rect holds 16-bit positions, where 65536 + 5 would turn into 5 and land on the surface.
    dst << stamp(src, 65536 + 5, 5) << stamp(src, 5, -65536 + 5) << stamp(src, INT32_MIN, INT32_MAX);
    EXPECT_TRUE(lit(dst).empty());
}

// The three columns before the source are lost from the width, 10 - 3 = 7, and the rest keeps its
// place in the block, so it starts at 5 + 3 = 8.
TEST_F(CanvasBlit, SourceCornerBeforeTheSourceShiftsTheDestination)
{
    dst.blitfrom(src, -3, 0, 10, 10, 5, 5);
    expect_block(0, 0, 7, 10, 8, 5);
}

TEST_F(CanvasBlit, PenAndColourOfBothCanvasesStay)
{
    src << move_to(3, 4) << color(1, 2, 3);
    dst << move_to(7, 8) << color(4, 5, 6);
    dst << stamp(src, 2, 2);
    EXPECT_EQ(pen(src), (point{3, 4}));
    EXPECT_EQ(pen(dst), (point{7, 8}));
    EXPECT_EQ(rgb(src.get_color()), rgb(1, 2, 3));
    EXPECT_EQ(rgb(dst.get_color()), rgb(4, 5, 6));
}

// The source row is black, red, black and (0, 0, 1). The last is as near to black as a colour gets
// and must still be copied, so the key matches exact black only.
TEST(CanvasBlitKey, BlackIsSkippedOnlyWhileTheSourceIsTransparent)
{
    canvas src(4, 1);
    src << move_to(1, 0) << color(255, 0, 0) << dot << move_to(3, 0) << color(0, 0, 1) << dot;
    canvas dst(4, 1);
    dst << move_to(0, 0) << color(0, 255, 0) << box(4, 1);

    src.set_black_transparent(true);
    dst << stamp(src, 0, 0);
    EXPECT_EQ(pixel(dst, 0, 0), rgb(0, 255, 0));
    EXPECT_EQ(pixel(dst, 1, 0), rgb(255, 0, 0));
    EXPECT_EQ(pixel(dst, 2, 0), rgb(0, 255, 0));
    EXPECT_EQ(pixel(dst, 3, 0), rgb(0, 0, 1));

    // The keyed source may now be held run-length encoded by SDL; drawing on
    // it must still work.
    src << move_to(2, 0) << color(7, 7, 7) << dot;
    EXPECT_EQ(pixel(src, 2, 0), rgb(7, 7, 7));
    src << move_to(2, 0) << color(0, 0, 0) << dot;
    // The pen is still at (2, 0) and the colour black, so the line wipes the red pixel at (1, 0)
    // on its way to (0, 0).
    src.draw_line(-2, 0);
    EXPECT_EQ(pixel(src, 1, 0), rgb(0, 0, 0));

    // With the key off, black is copied like any other colour and replaces the green.
    src.set_black_transparent(false);
    dst << stamp(src, 0, 0);
    EXPECT_EQ(pixel(dst, 0, 0), rgb(0, 0, 0));
    EXPECT_EQ(pixel(dst, 2, 0), rgb(0, 0, 0));
    EXPECT_EQ(pixel(dst, 3, 0), rgb(0, 0, 1));
}

// The source is held by pointer so that it can be destroyed halfway, which would expose a copy
// that shared its pixels.
TEST(CanvasCopy, CopiesAreDeepAndIndependent)
{
    auto src = std::make_unique<canvas>(30, 20);
    fill_pattern(*src);
    *src << move_to(3, 7) << color(10, 20, 30);
    src->set_black_transparent(true);

    canvas copy(*src);
    EXPECT_TRUE(same_pixels(copy, *src));
    EXPECT_EQ(pen(copy), (point{3, 7}));
    EXPECT_EQ(rgb(copy.get_color()), rgb(10, 20, 30));
    EXPECT_TRUE(copy.is_black_transparent());

    // Painting the whole copy must not show in the source.
    copy << move_to(0, 0) << color(1, 1, 1) << box(30, 20);
    EXPECT_NE(pixel(*src, 0, 0), rgb(1, 1, 1));

    // Assignment replaces the 2 by 2 surface, size included.
    canvas assigned(2, 2);
    assigned = *src;
    EXPECT_TRUE(same_pixels(assigned, *src));
    src.reset();
    // The copies own their surfaces: both still draw and read after the
    // source is gone.
    EXPECT_EQ(pixel(copy, 29, 19), rgb(1, 1, 1));
    assigned << move_to(1, 1) << color(2, 2, 2) << dot;
    EXPECT_EQ(pixel(assigned, 1, 1), rgb(2, 2, 2));

    canvas moved(std::move(assigned));
    EXPECT_EQ(pixel(moved, 1, 1), rgb(2, 2, 2));
    // The moved-from canvas has given up its surface and reports width 0.
    EXPECT_EQ(assigned.width(), 0);
}

TEST(CanvasCopy, CopyOfEmptyCanvasHasNoSurface)
{
    canvas none;
    canvas copy(none);
    EXPECT_EQ(copy.width(), 0);
    EXPECT_EQ(pen(copy), (point{0, 0}));
}

// Without a surface even a step of (0, 0) is refused, as no position lies on it. The canvas is
// tried both as target and as source of a stamp.
TEST(CanvasWithoutPixels, EveryOperationDoesNothing)
{
    canvas c;
    canvas src(5, 5);
    fill_pattern(src);
    EXPECT_FALSE(c.move_point(0, 0));
    c << dot << box(3, 3) << stamp(src, 0, 0) << text("x") << refresh;
    c.draw_line(5, 5);
    src << stamp(c, 0, 0);
    EXPECT_FALSE(c.save("should_not_exist.bmp"));
    EXPECT_EQ(pen(c), (point{0, 0}));
    // A save that fails must not leave an empty file behind.
    EXPECT_EQ(access("should_not_exist.bmp", F_OK), -1);
}

TEST(CanvasSave, WritesABmpThatLoadsBackWithTheSamePixels)
{
    canvas c(17, 9);
    fill_pattern(c);
    const pixo_test::temp_dir dir;
    const std::string file = dir.file("out.bmp");
    // Success must be judged by the save itself, not by whether SDL holds an error text, which
    // earlier calls leave set.
    SDL_SetError("stale error from an earlier call");
    ASSERT_TRUE(c.save(file));
    SDL_Surface* loaded = SDL_LoadBMP(file.c_str());
    ASSERT_NE(loaded, nullptr);
    // The loaded file may have another pixel layout, so it is converted to a known one, 0xRRGGBB
    // in 32 bits, before comparing.
    SDL_Surface* rgb32 = SDL_CreateRGBSurface(SDL_SWSURFACE, 17, 9, 32, 0xff0000, 0xff00, 0xff, 0);
    SDL_BlitSurface(loaded, nullptr, rgb32, nullptr);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 17; ++x) {
            // The pitch counts bytes, so the row is found through a char pointer; the mask below
            // drops the unused top byte.
            const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const char*>(rgb32->pixels) +
                                                                     y * rgb32->pitch);
            ASSERT_EQ(rgb(row[x] & 0xffffff), pixel(c, x, y)) << "at (" << x << ", " << y << ")";
        }
    SDL_FreeSurface(rgb32);
    SDL_FreeSurface(loaded);
}

TEST(CanvasSave, FailsForADirectoryThatDoesNotExist)
{
    canvas c(3, 3);
    EXPECT_FALSE(c.save("/nonexistent_dir_for_pixo_tests/out.bmp"));
}

// Saving over a file empties it first: what is left is the picture alone.
TEST(CanvasSave, OverAnExistingFileLeavesThePictureAlone)
{
    canvas c(3, 3);
    const pixo_test::temp_dir dir;
    dir.write("out.bmp", std::string(100000, 'x'));
    ASSERT_TRUE(c.save(dir.file("out.bmp")));
    // 54 bytes of headers, 3 rows of 3 pixels of 3 bytes padded to 12.
    EXPECT_EQ(read_file(dir.file("out.bmp")).size(), 90u);
}

#if !defined(_WIN32) && !defined(__EMSCRIPTEN__) // neither has FIFOs
// Only a regular file is written, and saving never waits: a FIFO (with a
// reader or without one, where opening it for writing would wait for one
// for ever), a device and a folder are refused at once.
TEST(CanvasSave, WritesOnlyRegularFilesAndNeverWaits)
{
    canvas c(10, 10);
    const pixo_test::temp_dir dir;
    const std::string fifo = dir.file("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    {
        auto saving = std::async(std::launch::async, [&] { return c.save(fifo); });
        if (saving.wait_for(std::chrono::seconds(10)) == std::future_status::timeout) {
            // Let the waiting save go on: give the FIFO a reader until it
            // has written.
            const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
            saving.get();
            close(reader);
            FAIL() << "save waited for a reader of the FIFO";
        }
        EXPECT_FALSE(saving.get());
    }
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_FALSE(c.save(fifo));
    char byte;
    EXPECT_LE(read(reader, &byte, 1), 0) << "the picture was written into the FIFO";
    close(reader);
    EXPECT_FALSE(c.save("/dev/null"));
    EXPECT_FALSE(c.save(dir.path()));
}
#endif

// Source and target overlap here, so a plain copy in place could read pixels it has already
// overwritten. The expected result is worked out from a copy taken before the stamp.
TEST(CanvasBlitKey, StampingACanvasOntoItselfCopiesWhatItWas)
{
    for (const bool keyed : {false, true}) {
        canvas c(10, 10);
        fill_pattern(c);
        c << move_to(0, 0) << color(0, 0, 0) << box(3, 3); // some black to key out
        c.set_black_transparent(keyed);
        const canvas before(c);
        c << stamp(c, 2, 1);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x) {
                rgb want = pixel(before, x, y);
                // Pixels left of column 2 or above row 1 are not covered by the stamp and stay.
                // Black (0, 2) lands on (2, 3): it turns that pixel black without the key and
                // leaves it alone with it.
                if (x >= 2 && y >= 1) {
                    const rgb moved = pixel(before, x - 2, y - 1);
                    if (!keyed || moved != rgb(0)) want = moved;
                }
                ASSERT_EQ(pixel(c, x, y), want) << "at (" << x << ", " << y << ")" << (keyed ? " keyed" : "");
            }
    }
}

namespace {

// A line's walk as stated, point by point with every point tested: from the
// pen (on the surface), the error term starting at 0, ending at the first
// point off a w by h surface. The points plotted and the pen after.
std::pair<std::set<point>, point> stated_line(int w, int h, point pen, int dx, int dy)
{
    const int sx = dx > 0 ? 1 : -1, sy = dy > 0 ? 1 : -1;
    const int ax = std::abs(dx), ay = std::abs(dy);
    const bool x_major = ax >= ay;
    const int major = x_major ? ax : ay, minor = x_major ? ay : ax;
    std::set<point> plotted{pen};
    for (int k = 0, e = 0; k < major; ++k) {
        e += minor;
        point next = pen;
        if (e >= major) {
            e -= major;
            next = {pen.x + sx, pen.y + sy};
        } else {
            next = x_major ? point{pen.x + sx, pen.y} : point{pen.x, pen.y + sy};
        }
        if (next.x < 0 || next.y < 0 || next.x >= w || next.y >= h) break;
        pen = next;
        plotted.insert(pen);
    }
    return {plotted, pen};
}

} // namespace

// Lines whose ends both lie on the surface take a path without a test per
// point; every other line is walked point by point. From pens in the
// corners, on the edges and inside, every vector up to 14 in both
// directions: lines ending on the edges, just past them, far past them.
TEST(CanvasLine, EveryLineFromEdgesAndInsideIsTheStatedWalk)
{
    const int w = 12, h = 10;
    canvas c(w, h);
    for (const point from : {point{0, 0}, point{11, 0}, point{0, 9}, point{11, 9}, point{5, 5}, point{1, 8},
                             point{10, 1}, point{6, 0}, point{0, 4}, point{11, 6}, point{4, 9}})
        for (int dx = -14; dx <= 14; ++dx)
            for (int dy = -14; dy <= 14; ++dy) {
                c << move_to(0, 0) << color(0, 0, 0) << box(w, h) << color(255, 255, 255)
                  << move_to(from.x, from.y);
                c.draw_line(dx, dy);
                const auto [plotted, pen_after] = stated_line(w, h, from, dx, dy);
                ASSERT_EQ(lit(c), plotted)
                    << "from " << from.x << ", " << from.y << " by " << dx << ", " << dy;
                ASSERT_EQ(pen(c), pen_after)
                    << "from " << from.x << ", " << from.y << " by " << dx << ", " << dy;
            }
}

// move_to tests the target itself; it must move the pen exactly when the
// relative move it stands for would, to the same place, from any pen (one
// left beyond the right edge by TrueType text included) to any target.
TEST(CanvasMove, MoveToMovesExactlyWhenTheRelativeMoveWould)
{
    struct pen_setter : canvas {
        using canvas::canvas;
        void put_pen(int x, int y)
        {
            pen_x = x;
            pen_y = y;
        }
    };
    const int w = 12, h = 10;
    for (const point from :
         {point{0, 0}, point{11, 9}, point{5, 5}, point{40, 5}, point{INT32_MAX, 9}, point{INT32_MAX - 3, 0}})
        for (const unsigned tx :
             {0u, 1u, 11u, 12u, 13u, 0x7fffffffu, 0x80000000u, 0x80000005u, 0xfffffff5u, 0xffffffffu})
            for (const unsigned ty : {0u, 9u, 10u, 0x80000000u, 0xffffffffu}) {
                pen_setter by_step(w, h), by_move(w, h);
                by_step.put_pen(from.x, from.y);
                by_move.put_pen(from.x, from.y);
                by_step << move_to(tx, ty);
                by_move.move_point(static_cast<int>(tx - static_cast<unsigned>(from.x)),
                                   static_cast<int>(ty - static_cast<unsigned>(from.y)));
                ASSERT_EQ(pen(by_step), pen(by_move))
                    << "from " << from.x << ", " << from.y << " to " << tx << ", " << ty;
            }
}
