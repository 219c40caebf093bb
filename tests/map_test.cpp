// The depth map: loader, rendering and launch test, on real files.
#include "drone_reach_app.h"

#include "maps.h"
#include "process.h"
#include "test_util.h"

#include <climits>
#include <random>
#include <sstream>

using namespace pixo_test;

namespace {

// Loads text as "terkep.txt" from a fresh directory.
struct loaded {
    // The globals XX and YY as they stand once the map has been constructed, so a test can see
    // which sizes the file changed.
    int xx, yy;
    Map::load_status status;
    // Indexed [x][y] like the file's order: one inner vector for each column, empty when the sizes
    // were refused.
    vector<vector<int>> grid;
};

// Runs the real loader on text and gathers all it leaves behind: the two globals, the status and
// the grid. The Map constructor does the reading, so the file and the working directory must be in
// place before m is declared. cd is declared after dir and is therefore destroyed before it.
loaded load(const std::string& text)
{
    temp_dir dir;
    dir.write("terkep.txt", text);
    const working_dir cd(dir.path());
    // XX and YY are globals that an earlier load may have changed. Without this reset a file that
    // names no size, such as the empty one, would show the sizes of the previous case instead of
    // 400 by 400.
    XX = 400;
    YY = 400;
    Map m;
    // Members of a braced list are evaluated left to right, and all of them after the constructor
    // above, so XX and YY already hold the file's sizes here.
    return {XX, YY, m.status(), grid_columns(m)};
}

// What `std::istringstream >> int` makes of the same text.
loaded load_with_stream(const std::string& text)
{
    std::istringstream in(text);
    const depth_map m = read_map_with_stream(in);
    // The reader keeps the sizes it read even when it refuses them, so an empty grid is the only
    // sign of a bad size.
    return {m.w, m.h, m.d.empty() ? Map::load_status::bad_size : Map::load_status::ok, m.d};
}

// Builds the expected grid of w columns by h rows from the few cells that are not 0; each entry is
// {{x, y}, depth}. With w and h 2, {{0, 1}, 3} sets the second cell of the first column.
vector<vector<int>> grid_of(int w, int h, std::initializer_list<std::pair<std::pair<int, int>, int>> cells)
{
    vector<vector<int>> g(w, vector<int>(h, 0));
    for (const auto& [pos, d] : cells)
        g[pos.first][pos.second] = d;
    return g;
}

struct loader_case {
    // Serves both as the printed form of the case and as the suffix of the test's name, so it must
    // be unique and hold only letters, digits and underscores.
    const char* name;
    std::string text;
    int xx, yy;
    vector<vector<int>> grid;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// loader_case. It makes a failure show the case's name instead of a dump of its bytes.
inline void PrintTo(const loader_case& c, std::ostream* os) { *os << c.name; }

} // namespace

class MapLoader : public ::testing::TestWithParam<loader_case> {};

// Compares the loader with the values written out by hand and then with the stream reader, so a
// wrong expectation in the table shows up as well as a wrong loader.
TEST_P(MapLoader, ReadsLikeTheStream)
{
    const loader_case& t = GetParam();
    const loaded got = load(t.text);
    EXPECT_EQ(got.status, Map::load_status::ok);
    EXPECT_EQ(got.xx, t.xx);
    EXPECT_EQ(got.yy, t.yy);
    EXPECT_EQ(got.grid, t.grid);
    const loaded ref = load_with_stream(t.text);
    EXPECT_EQ(got.grid, ref.grid) << "differs from std::istringstream";
}

// A value that fails ends the reading: in "2 2 1 3.5 7" the 3 is taken, the point fails, and the
// last two cells stay 0. In the same way 0x9 gives 0 and stops at the x. A number beyond the range
// of int stores the nearest limit and then stops, so the 9 after 2147483648 is not read. The NUL
// case passes its length, 8, because the literal would otherwise end at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Files, MapLoader,
    ::testing::Values(loader_case{"worked_example", "3 2 1 2 3 4 5 6", 3, 2, {{1, 2}, {3, 4}, {5, 6}}},
                      loader_case{"short_file", "2 2 7", 2, 2, grid_of(2, 2, {{{0, 0}, 7}})},
                      loader_case{"empty", "", 400, 400, grid_of(400, 400, {})},
                      loader_case{"whitespace_only", " \n\t\r\v\f ", 400, 400, grid_of(400, 400, {})},
                      loader_case{"width_only", "300", 300, 400, grid_of(300, 400, {})},
                      loader_case{"word_after_sizes", "4 3 word 5", 4, 3, grid_of(4, 3, {})},
                      loader_case{"point_in_the_middle", "2 2 1 3.5 7", 2, 2,
                                  grid_of(2, 2, {{{0, 0}, 1}, {{0, 1}, 3}})},
                      loader_case{"lone_sign", "2 2 1 - 5", 2, 2, grid_of(2, 2, {{{0, 0}, 1}})},
                      loader_case{"plus_and_leading_zeros", "+2 002 +5 -007 0x9 4", 2, 2,
                                  grid_of(2, 2, {{{0, 0}, 5}, {{0, 1}, -7}})},
                      loader_case{"beyond_range_up", "2 2 1 2147483648 9", 2, 2,
                                  grid_of(2, 2, {{{0, 0}, 1}, {{0, 1}, INT_MAX}})},
                      loader_case{"beyond_range_down", "2 2 -99999999999999999999999 9", 2, 2,
                                  grid_of(2, 2, {{{0, 0}, INT_MIN}})},
                      loader_case{"range_limits", "1 2 2147483647 -2147483648", 1, 2, {{INT_MAX, INT_MIN}}},
                      loader_case{"trailing_values_ignored", "1 1 5 6 7 junk", 1, 1, {{5}}},
                      loader_case{"crlf_and_tabs", "2\r\n2\r\n1\t2\r\n3\t4\r\n", 2, 2, {{1, 2}, {3, 4}}},
                      loader_case{"column_order", "2 3\n1 2 3\n4 5 6\n", 2, 3, {{1, 2, 3}, {4, 5, 6}}},
                      loader_case{"nul_byte", std::string("2 1 4\0 5", 8), 2, 1, {{4}, {0}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MapLoaderDifferential, AgreesWithTheStreamOnGeneratedFiles)
{
    // The fixed seed makes each run of a build generate the same files, so a failing round can be
    // repeated.
    std::mt19937 rng(20261214);
    const char* junk[] = {" ", "\n", "\t", "\r\n", "-",  "+",    "x",  ".",
                          "0", "9",  "-0", "\v",   "\f", "\x80", "e5", ","};
    for (int round = 0; round < 400; ++round) {
        // Sizes of 1 to 12 give at most 144 cells, against 0 to 199 values below, so some files
        // run short and others have values left over.
        std::string text = std::to_string(1 + rng() % 12) + " " + std::to_string(1 + rng() % 12);
        const int values = rng() % 200;
        for (int i = 0; i < values; ++i) {
            text += (rng() % 3 == 0) ? "\n" : " ";
            // Five draws in eight take the default branch. Junk usually ends the reading, so too
            // much of it would leave the later cells untested.
            switch (rng() % 8) {
            case 0:
                text += junk[rng() % std::size(junk)];
                break;
            case 1:
                // The product is formed in long long and reaches 12884901885 in size, so about
                // five in six of these values lie outside int and test the clamping.
                text += std::to_string(static_cast<long long>(rng()) * (rng() % 2 ? 1 : -1) * 3);
                break;
            case 2:
                text += std::to_string(static_cast<int>(rng()));
                break;
            default:
                text += std::to_string(static_cast<int>(rng() % 300) - 150);
                break;
            }
        }
        // The cut can fall inside a number or even inside the sizes. "12 5" cut to one byte is a
        // map 1 wide whose height stays 400.
        if (rng() % 4 == 0) text.resize(rng() % (text.size() + 1)); // truncated
        const loaded got = load(text);
        const loaded ref = load_with_stream(text);
        ASSERT_EQ(got.xx, ref.xx) << text;
        ASSERT_EQ(got.yy, ref.yy) << text;
        ASSERT_EQ(got.grid, ref.grid) << text;
    }
}

TEST(MapLoaderReader, StopsForGoodAfterAFailure)
{
    // The cell after the word is 0, and every later one stays 0 although
    // numbers follow.
    const loaded got = load("2 2 7 x 8 9");
    // The 8 would land in cell (1, 0) if the reader skipped the word and went on.
    EXPECT_EQ(got.grid, grid_of(2, 2, {{{0, 0}, 7}}));
}

// The file is read in chunks whose sizes are powers of two up to 1 MiB, so a
// chunk ends at byte 1 MiB: values, signs, whitespace runs and overlong
// numbers that straddle it, at every offset, must read as the stream reads
// them.
TEST(MapLoaderReader, ChunkBoundariesChangeNothing)
{
    const std::string tails[] = {
        "12 -345 +6 \n\t 0007 -2147483648 2147483647 -0 99",
        "  \n\n\v\f\r   1    2  ",
        "999999999 1000000000 -999999999 -1000000000 2147483646",
        "5 - 3",
        "5 -",
        "1 123456789012345678901234567890 4",
        "-99999999999999999999 4",
        "4 2147483648",
        "8 +",
        std::string("3 4\0 5", 7),
    };
    constexpr std::size_t boundary = std::size_t(1) << 20;
    // Twelve cells are more than any tail has values, so the whole tail is read unless a failure
    // stops it.
    const std::string head = "3 4 ";
    for (const std::string& tail : tails) {
        // The padding puts the tail's start at byte boundary - before. With the first tail and
        // before 4, the chunk ends after "12 -", which parts the sign from 345. The second
        // condition keeps the cut within short tails: "5 -" with before 3 makes a file that ends
        // exactly on the boundary.
        for (std::size_t before = 0; before <= 12 && before <= tail.size(); ++before) {
            // The tail's first `before` bytes end the chunk; leading
            // whitespace is skipped like any other.
            const std::string text = head + std::string(boundary - head.size() - before, ' ') + tail;
            const loaded got = load(text);
            const loaded ref = load_with_stream(text);
            ASSERT_EQ(got.grid, ref.grid)
                << "\"" << tail << "\" with " << before << " bytes before the boundary";
        }
    }
}

// A file that cannot be read past its opening (here the process's own
// memory, whose first page is unmapped) is reported as unreadable. Linux
// only: it needs /proc.
#ifndef _WIN32
TEST(MapLoaderReader, ReadErrorsReportTheFileUnreadable)
{
    temp_dir dir;
    // An assertion, because without the link the loader would meet a missing file, which is a
    // different failure.
    ASSERT_EQ(symlink("/proc/self/mem", (dir.path() + "/terkep.txt").c_str()), 0);
    const working_dir cd(dir.path());
    // The constructor prints the message, so capturing has to start before m exists.
    testing::internal::CaptureStdout();
    Map m;
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(m.status(), Map::load_status::unreadable);
    EXPECT_EQ(m.width(), 0);
    EXPECT_EQ(m.height(), 0);
    EXPECT_EQ(out, "The file cannot be read\n");
}
#endif

TEST(MapLoaderSizes, UnsupportedSizesLeaveTheGridEmpty)
{
    // Zero and negative sizes, then 16384, one above the largest size accepted, on either axis.
    // The last pair has a product far beyond int.
    for (const char* text : {"0 400", "400 0", "-5 3", "16384 2", "2 16384", "2147483647 2147483647"}) {
        const loaded got = load(text);
        EXPECT_EQ(got.status, Map::load_status::bad_size) << text;
        EXPECT_TRUE(got.grid.empty()) << text;
    }
    // The largest width still loads, and a file with sizes but no depths is no error.
    EXPECT_EQ(load("16383 1").status, Map::load_status::ok);
}

TEST(MapRender, ColoursFollowTheDepthTable)
{
    struct row {
        int depth;
        rgb want;
    };
    // Green is the low byte of depth + 125, and blue is 255 for negative depths. -200 gives -75,
    // whose low byte is 181; 131 gives 256, which wraps to 0. The pairs -10 and -9, -1 and 0, 20
    // and 21, 130 and 131 sit on either side of a change.
    const row table[] = {{-200, {0, 181, 255}},  {-126, {0, 255, 255}},   {-125, {0, 0, 255}},
                         {-10, {0, 115, 255}},   {-9, {0, 116, 255}},     {-1, {0, 124, 255}},
                         {0, {0, 125, 0}},       {20, {0, 145, 0}},       {21, {0, 146, 0}},
                         {130, {0, 255, 0}},     {131, {0, 0, 0}},        {200, {0, 69, 0}},
                         {INT_MAX, {0, 124, 0}}, {INT_MIN, {0, 125, 255}}};
    // With a height of 1 each column is a single cell, so column x of the map holds the depth of
    // table[x].
    std::string text = std::to_string(std::size(table)) + " 1";
    for (const row& r : table)
        text += " " + std::to_string(r.depth);
    temp_dir dir;
    dir.write("terkep.txt", text);
    const working_dir cd(dir.path());
    Map m;
    // The loop below indexes table by XX, so a wrong width must stop the test here.
    ASSERT_EQ(XX, static_cast<int>(std::size(table)));
    canvas bg(XX, YY);
    m.drawMap(bg);
    for (int x = 0; x < XX; ++x)
        EXPECT_EQ(pixel(bg, x, 0), table[x].want) << "depth " << table[x].depth;
    EXPECT_EQ(pen(bg), (point{XX - 1, 0}));
    EXPECT_EQ(rgb(bg.get_color()), table[XX - 1].want);
}

TEST(MapRender, WorkedExampleIsShownColumnByColumn)
{
    temp_dir dir;
    dir.write("terkep.txt", "3 2 1 2 3 4 5 6");
    const working_dir cd(dir.path());
    Map m;
    canvas bg(XX, YY);
    m.drawMap(bg);
    // The file lists columns, so its six values stand as 1 3 5 over 2 4 6; a loader that mixed up
    // the axes would put 1 2 3 in the top row.
    const int row0[] = {1, 3, 5}, row1[] = {2, 4, 6};
    for (int x = 0; x < 3; ++x) {
        EXPECT_EQ(pixel(bg, x, 0), rgb(0, 125 + row0[x], 0));
        EXPECT_EQ(pixel(bg, x, 1), rgb(0, 125 + row1[x], 0));
    }
}

// The picture of a map of random depths on a canvas, as the rules give it.
struct drawn_map {
    depth_map want;
    image picture;
};

// Gives the same map for the same seed, together with the picture the oracle draws of it.
drawn_map random_map(int w, int h, unsigned seed)
{
    std::mt19937 rng(seed);
    depth_map m(w, h, 0);
    for (auto& column : m.d)
        for (int& d : column)
            d = static_cast<int>(rng() % 600) - 300;
    return {m, render(m)};
}

// Reads the canvas row by row, the order in which image stores its pixels.
image picture_of(const canvas& c)
{
    image img{c.width(), c.height(), {}};
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x)
            img.px.push_back(c.get_pixel(x, y));
    return img;
}

// Sizes around the painting's tiles (64 by 64 cells): one cell, less than a
// tile, a tile's edge, part tiles at the right and bottom.
TEST(MapRender, EveryCellOfEverySizeIsPaintedAndThePenEndsBottomRight)
{
    // 130 by 129 has two full tiles each way plus a strip 2 wide and one 1 high.
    for (const auto& [w, h] : {std::pair{1, 1}, {3, 70}, {64, 64}, {65, 1}, {130, 129}, {200, 3}}) {
        const drawn_map m = random_map(w, h, static_cast<unsigned>(w * 1000 + h));
        temp_dir dir;
        dir.write("terkep.txt", m.want.text());
        const working_dir cd(dir.path());
        Map map;
        canvas bg(XX, YY);
        map.drawMap(bg);
        EXPECT_EQ(first_difference(picture_of(bg), m.picture), "") << w << " x " << h;
        EXPECT_EQ(pen(bg), (point{w - 1, h - 1})) << w << " x " << h;
        EXPECT_EQ(rgb(bg.get_color()), rgb(map_colour(m.want.at(w - 1, h - 1)))) << w << " x " << h;
    }
}

// A part of the map (a press's restore) paints those cells only, cut to the
// grid, and leaves the pen on the last of them.
TEST(MapRender, APartPaintsItsCellsOnly)
{
    const int w = 150, h = 90;
    const drawn_map m = random_map(w, h, 7);
    temp_dir dir;
    dir.write("terkep.txt", m.want.text());
    const working_dir cd(dir.path());
    Map map;
    struct part {
        int x, y, w, h;
        int x0, y0, x1, y1; // the cells painted, x1 and y1 exclusive
    };
    // The second part starts outside the grid: x from -5 for 20 cells ends before 15, and y from
    // -8 for 30 ends before 22, which leaves 0 to 14 and 0 to 21. The third is cut at the right
    // and bottom edges instead.
    const part parts[] = {{10, 20, 70, 65, 10, 20, 80, 85},
                          {-5, -8, 20, 30, 0, 0, 15, 22},
                          {100, 50, 99, 99, 100, 50, 150, 90},
                          {149, 89, 1, 1, 149, 89, 150, 90},
                          {0, 0, 150, 90, 0, 0, 150, 90}};
    for (const part& p : parts) {
        canvas bg(w, h);
        // The pen starts on a cell that ends none of the parts, so the check of its final position
        // fails if drawMap leaves it alone.
        bg << move_to(3, 4) << color(1, 2, 3);
        map.drawMap(bg, p.x, p.y, p.w, p.h);
        // Cells outside the part are expected to keep the 0 of a new canvas.
        image want{w, h, std::vector<std::uint32_t>(static_cast<std::size_t>(w) * h, 0)};
        for (int y = p.y0; y < p.y1; ++y)
            for (int x = p.x0; x < p.x1; ++x)
                want.at(x, y) = m.picture.at(x, y);
        EXPECT_EQ(first_difference(picture_of(bg), want), "")
            << p.x << ", " << p.y << ", " << p.w << ", " << p.h;
        EXPECT_EQ(pen(bg), (point{p.x1 - 1, p.y1 - 1}));
    }
}

// The file gives column 0 the depths -10 and -9 and column 1 the two limits of int. Only depths
// below -9 pass, and a point outside the grid answers false.
TEST(MapLaunch, DeepEnoughBelowMinusNine)
{
    temp_dir dir;
    dir.write("terkep.txt", "2 2 -10 -9 -2147483648 2147483647");
    const working_dir cd(dir.path());
    Map m;
    EXPECT_TRUE(m.ifdeep(0, 0));
    EXPECT_FALSE(m.ifdeep(0, 1));
    EXPECT_TRUE(m.ifdeep(1, 0));
    EXPECT_FALSE(m.ifdeep(1, 1));
    EXPECT_FALSE(m.ifdeep(2, 0));
    EXPECT_FALSE(m.ifdeep(-1, 0));
}
