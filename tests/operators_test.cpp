// The drawing vocabulary: operator values, chaining and virtual refresh.
#include "test_util.h"

using namespace pixo;
using namespace pixo_test;

// The stamp refers to the source canvas itself, which the address check proves. The short form
// takes only the target, stored in x3 and y3, and marks the region as not given with -1.
TEST(Operators, StampSixIntFormFillsTheFieldsInOrder)
{
    canvas src(4, 4);
    const stamp s(src, 1, 2, 3, 4, 5, 6);
    EXPECT_EQ(&s.c, &src);
    EXPECT_EQ(s.x1, 1);
    EXPECT_EQ(s.y1, 2);
    EXPECT_EQ(s.x2, 3);
    EXPECT_EQ(s.y2, 4);
    EXPECT_EQ(s.x3, 5);
    EXPECT_EQ(s.y3, 6);
    const stamp whole(src, 7, 8);
    EXPECT_EQ(whole.x1, -1);
    EXPECT_EQ(whole.y2, -1);
    EXPECT_EQ(whole.x3, 7);
    EXPECT_EQ(whole.y3, 8);
}

// The arguments are the source corner (2, 3), the size 2 by 1 and the target corner (6, 7), so
// exactly two pixels may light up.
TEST(Operators, StampOfARegionCopiesThatRegion)
{
    canvas src(10, 10);
    fill_pattern(src);
    canvas dst(10, 10);
    dst << stamp(src, 2, 3, 2, 1, 6, 7);
    EXPECT_EQ(lit(dst), (std::set<point>{{6, 7}, {7, 7}}));
    EXPECT_EQ(pixel(dst, 6, 7), pixel(src, 2, 3));
    EXPECT_EQ(pixel(dst, 7, 7), pixel(src, 3, 3));
}

TEST(Operators, ChainRunsLeftToRightAndYieldsTheCanvas)
{
    canvas c(20, 20);
    canvas& same = c << move_to(2, 3) << color(10, 0, 0) << dot << move_to(4, 3) << color(0, 10, 0)
                     << box(2, 1);
    EXPECT_EQ(&same, &c);
    EXPECT_EQ(lit(c), (std::set<point>{{2, 3}, {4, 3}, {5, 3}}));
    EXPECT_EQ(pixel(c, 2, 3), rgb(10, 0, 0));
    EXPECT_EQ(pixel(c, 5, 3), rgb(0, 10, 0));
    // A box leaves the pen on its last pixel: 2 wide from (4, 3) ends at (5, 3).
    EXPECT_EQ(pen(c), (point{5, 3}));
}

TEST(Operators, AnyCallableWithACanvasIsAStep)
{
    canvas c(5, 5);
    // The dot follows the pen the lambda moved, so the lambda must receive c itself and not a
    // copy.
    c << [](canvas& out) { out.move_point(-2, -2); } << dot;
    EXPECT_EQ(lit(c), (std::set<point>{{0, 0}}));
}

TEST(Operators, RefreshReachesTheVirtualPresentation)
{
    // Counts calls through the override, so refresh used as a step has to dispatch virtually; the
    // dot in between must not add to the count.
    struct counting : canvas {
        int presented = 0;
        counting() : canvas(3, 3) {}
        void refresh() override { ++presented; }
    } c;
    c << refresh << dot << refresh;
    EXPECT_EQ(c.presented, 2);

    canvas plain(3, 3);
    fill_pattern(plain);
    const canvas before(plain);
    plain << refresh;
    EXPECT_TRUE(same_pixels(plain, before));
}
