// The depth map: loader, rendering and launch test.
//
// The application is one source file with its own main. To test Map in
// process, that file is compiled into this test with its entry function
// renamed; everything else is the program's own code, unchanged.
#define main drone_reach_main
#include "../main.cpp"
#undef main

#include "process.h"
#include "test_util.h"

#include <climits>
#include <random>
#include <sstream>

using namespace pixo_test;

namespace {

// Loads text as "terkep.txt" from a fresh directory.
struct loaded {
    int xx, yy;
    Map::load_status status;
    vector<vector<int>> grid;
};

loaded load(const std::string& text)
{
    temp_dir dir;
    dir.write("terkep.txt", text);
    const working_dir cd(dir.path());
    XX = 400;
    YY = 400;
    Map m;
    return {XX, YY, m.status(), m.points()};
}

// What `std::istringstream >> int` makes of the same text, with the same
// grid shape rules.
loaded load_with_stream(const std::string& text)
{
    std::istringstream in(text);
    loaded r{400, 400, Map::load_status::ok, {}};
    in >> r.xx >> r.yy;
    if (r.xx < 1 || r.yy < 1 || r.xx > 16383 || r.yy > 16383) {
        r.status = Map::load_status::bad_size;
        return r;
    }
    r.grid.assign(r.xx, vector<int>(r.yy, 0));
    for (auto& column : r.grid)
        for (int& cell : column)
            in >> cell;
    return r;
}

vector<vector<int>> grid_of(int w, int h, std::initializer_list<std::pair<std::pair<int, int>, int>> cells)
{
    vector<vector<int>> g(w, vector<int>(h, 0));
    for (const auto& [pos, d] : cells)
        g[pos.first][pos.second] = d;
    return g;
}

struct loader_case {
    const char* name;
    std::string text;
    int xx, yy;
    vector<vector<int>> grid;
};
inline void PrintTo(const loader_case& c, std::ostream* os) { *os << c.name; }

} // namespace

class MapLoader : public ::testing::TestWithParam<loader_case> {};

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
    std::mt19937 rng(20261214);
    const char* junk[] = {" ", "\n", "\t", "\r\n", "-",  "+",    "x",  ".",
                          "0", "9",  "-0", "\v",   "\f", "\x80", "e5", ","};
    for (int round = 0; round < 400; ++round) {
        std::string text = std::to_string(1 + rng() % 12) + " " + std::to_string(1 + rng() % 12);
        const int values = rng() % 200;
        for (int i = 0; i < values; ++i) {
            text += (rng() % 3 == 0) ? "\n" : " ";
            switch (rng() % 8) {
            case 0:
                text += junk[rng() % std::size(junk)];
                break;
            case 1:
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
        if (rng() % 4 == 0) text.resize(rng() % (text.size() + 1)); // truncated
        const loaded got = load(text);
        const loaded ref = load_with_stream(text);
        ASSERT_EQ(got.xx, ref.xx) << text;
        ASSERT_EQ(got.yy, ref.yy) << text;
        ASSERT_EQ(got.grid, ref.grid) << text;
    }
}

// A file descriptor holding text, closed on destruction.
class text_fd {
public:
    explicit text_fd(const std::string& text) : fd(memfd_create("depths", MFD_CLOEXEC))
    {
        if (fd < 0 || ::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()) ||
            lseek(fd, 0, SEEK_SET) != 0)
            throw std::runtime_error("memfd");
    }
    ~text_fd() { ::close(fd); }
    const int fd;
};

TEST(MapLoaderReader, StopsForGoodAfterAFailure)
{
    text_fd file("7 x 8");
    depth_reader in(file.fd);
    int a = -1, b = -1, c = -1;
    in.read(a);
    in.read(b);
    in.read(c);
    EXPECT_EQ(a, 7);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(c, -1);
    EXPECT_TRUE(in.stopped());
    EXPECT_FALSE(in.failed());
}

// The file is read in chunks: values, signs, whitespace runs and overlong
// numbers split at every possible place must read as the stream reads them.
TEST(MapLoaderReader, ChunkBoundariesChangeNothing)
{
    const std::string texts[] = {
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
    for (const std::string& text : texts) {
        for (std::size_t chunk = 1; chunk <= 9; ++chunk) {
            text_fd file(text);
            depth_reader in(file.fd, chunk);
            std::istringstream ref(text);
            for (int i = 0; i < 12; ++i) {
                int got = 12345, want = 12345;
                in.read(got);
                ref >> want;
                ASSERT_EQ(got, want) << "read " << i << " of \"" << text << "\" in chunks of " << chunk;
            }
        }
    }
}

// A file that cannot be read past its opening (here the process's own
// memory, whose first page is unmapped) is reported as unreadable.
TEST(MapLoaderReader, ReadErrorsReportTheFileUnreadable)
{
    temp_dir dir;
    ASSERT_EQ(symlink("/proc/self/mem", (dir.path() + "/terkep.txt").c_str()), 0);
    const working_dir cd(dir.path());
    testing::internal::CaptureStdout();
    Map m;
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(m.status(), Map::load_status::unreadable);
    EXPECT_TRUE(m.points().empty());
    EXPECT_EQ(out, "The file cannot be read\n");
}

TEST(MapLoaderSizes, UnsupportedSizesLeaveTheGridEmpty)
{
    for (const char* text : {"0 400", "400 0", "-5 3", "16384 2", "2 16384", "2147483647 2147483647"}) {
        const loaded got = load(text);
        EXPECT_EQ(got.status, Map::load_status::bad_size) << text;
        EXPECT_TRUE(got.grid.empty()) << text;
    }
    EXPECT_EQ(load("16383 1").status, Map::load_status::ok);
}

TEST(MapRender, ColoursFollowTheDepthTable)
{
    struct row {
        int depth;
        rgb want;
    };
    const row table[] = {{-200, {0, 181, 255}},  {-126, {0, 255, 255}},   {-125, {0, 0, 255}},
                         {-10, {0, 115, 255}},   {-9, {0, 116, 255}},     {-1, {0, 124, 255}},
                         {0, {0, 125, 0}},       {20, {0, 145, 0}},       {21, {0, 146, 0}},
                         {130, {0, 255, 0}},     {131, {0, 0, 0}},        {200, {0, 69, 0}},
                         {INT_MAX, {0, 124, 0}}, {INT_MIN, {0, 125, 255}}};
    std::string text = std::to_string(std::size(table)) + " 1";
    for (const row& r : table)
        text += " " + std::to_string(r.depth);
    temp_dir dir;
    dir.write("terkep.txt", text);
    const working_dir cd(dir.path());
    Map m;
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
    const int row0[] = {1, 3, 5}, row1[] = {2, 4, 6};
    for (int x = 0; x < 3; ++x) {
        EXPECT_EQ(pixel(bg, x, 0), rgb(0, 125 + row0[x], 0));
        EXPECT_EQ(pixel(bg, x, 1), rgb(0, 125 + row1[x], 0));
    }
}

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

// The program's answers to files it cannot use, as a user meets them.
struct bad_file_case {
    const char* name;
    const char* content; // nullptr: no file at all
    std::string out, err;
};
inline void PrintTo(const bad_file_case& c, std::ostream* os) { *os << c.name; }

class MapBadFile : public ::testing::TestWithParam<bad_file_case> {};

TEST_P(MapBadFile, EndsWithItsMessageAndStatusOne)
{
    const bad_file_case& t = GetParam();
    temp_dir dir;
    if (t.content) dir.write("terkep.txt", t.content);
    // The display is unusable on purpose: none of these may open a window.
    const run_result r = run({DRONE_REACH}, dir.path(), {{"SDL_VIDEODRIVER", "dummy"}}, 30);
    ASSERT_TRUE(r.exited) << "signal " << r.signal;
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, t.out);
    EXPECT_EQ(r.err, t.err);
}

INSTANTIATE_TEST_SUITE_P(
    Program, MapBadFile,
    ::testing::Values(
        bad_file_case{"missing", nullptr, "The file cannot be read\n", ""},
        bad_file_case{"zero_width", "0 400", "",
                      "terkep.txt: unsupported map size 0 x 400 (width and height must be 1 to 16383)\n"},
        bad_file_case{"negative", "-3 -4", "",
                      "terkep.txt: unsupported map size -3 x -4 (width and height must be 1 to 16383)\n"},
        bad_file_case{"too_wide", "16384 10", "",
                      "terkep.txt: unsupported map size 16384 x 10 (width and height must be 1 to 16383)\n"},
        bad_file_case{"not_a_number", "abc", "",
                      "terkep.txt: unsupported map size 0 x 400 (width and height must be 1 to 16383)\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MapBadFileDirectory, ADirectoryCannotBeRead)
{
    temp_dir dir;
    ASSERT_EQ(mkdir(dir.file("terkep.txt").c_str(), 0755), 0);
    const run_result r = run({DRONE_REACH}, dir.path(), {{"SDL_VIDEODRIVER", "dummy"}}, 30);
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "The file cannot be read\n");
}
