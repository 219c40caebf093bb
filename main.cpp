// drone-reach: shows a depth map from "terkep.txt" (or the file named on the
// command line) colour-coded in a window, one pixel per cell, and on a
// left-button press on a deep enough cell paints the shallow cells a drone
// launched there can reach.
//
// Depths: the more negative, the deeper. Below -9 a drone may be launched;
// up to 20 it may fly over a cell; from 1 to 20 a reached cell is painted
// black; above 20 a cell blocks it. The drone stays closer than 50 cells to
// its launch cell and moves between edge-adjacent cells only.
//
// The window is the only copy of the picture. There is no second canvas
// holding the rendered map for a press to stamp back: a press paints the
// area the previous response drew over again from the grid (see
// respond_to_press). That saves 4 bytes a cell (peak memory 0.79 instead
// of 1.12 times 12 bytes a cell at 3840 x 2160, measured) and a copy of the
// whole map at start-up; the pictures presented are the same.
#include "graphics"
#include "tools/printable.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include <sys/stat.h>

// The program's only system-specific steps, each with a portable fallback.
#ifndef _WIN32
#include <csignal>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {
// Opens a file for reading without waiting: open() on a FIFO would wait for
// a writer, and O_NONBLOCK makes it return at once. Reads then block as
// usual; the caller checks what was opened before reading.
std::FILE* open_without_waiting(const char* path)
{
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    std::FILE* file =
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0 ? ::fdopen(fd, "rb") : nullptr;
    if (!file) ::close(fd);
    return file;
}

// A write to a closed pipe fails with an error (the message is lost) instead
// of ending the program by SIGPIPE, so the exit status is the one the
// program chose.
void ignore_closed_pipes() { std::signal(SIGPIPE, SIG_IGN); }

// Offers a block that has not been touched yet to the kernel for
// transparent huge pages, where it takes them on request: its first touch
// then costs a page fault per 2 MiB instead of one per 4 KiB, which for a
// 3840 x 2160 grid saves some 8000 faults, 0.1 to 0.2 s of start-up on a
// virtual machine where a fault costs 10 us or more.
void advise_huge_pages(const void* block, std::size_t bytes)
{
#if defined(MADV_HUGEPAGE) && defined(__linux__) // transparent huge pages are Linux's
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<std::uintptr_t>(block) & ~(page - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(block) + bytes + page - 1) & ~(page - 1);
    ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)block;
    (void)bytes;
#endif
}
} // namespace
#else
namespace {
// Opening a named pipe does not wait for its other end here.
std::FILE* open_without_waiting(const char* path) { return std::fopen(path, "rb"); }
// Writes to a closed pipe fail with an error; there is no signal.
void ignore_closed_pipes() {}
// Pages are the system's business.
void advise_huge_pages(const void*, std::size_t) {}
} // namespace
#endif

#ifndef DRONE_REACH_VERSION
#define DRONE_REACH_VERSION "1.0.0" // the build passes the project's version
#endif

using namespace pixo;
using std::vector;

// Grid width and height in cells, equal to the window's size in pixels. Set
// once by the map loader before anything else reads them.
int XX = 400;
int YY = 400;

namespace {

const char* const default_map_file = "terkep.txt";
const char* const refusal_message = "A valasztott pont nem eleg mely";

constexpr int reach_radius = 50;       // the drone stays closer than this
constexpr int max_passable_depth = 20; // deeper values block the drone
constexpr int min_painted_depth = 1;   // reached cells from here to 20 are painted
constexpr int max_launch_depth = -10;  // launches need at least this deep

// Runs f; false when it ran out of memory (std::bad_alloc). Built without
// exceptions (the playground's target), a shortage ends the program at the
// allocation instead, with the playground's message.
template <typename F> bool with_enough_memory(F f)
{
#if defined(__cpp_exceptions)
    try {
        f();
    } catch (const std::bad_alloc&) {
        return false;
    }
#else
    f();
#endif
    return true;
}

// Reads decimal ints from a file exactly as `std::istream >> int` reads them
// in the classic locale, one value per read:
// - leading whitespace is skipped;
// - at the end of the text the target is left unchanged and reading stops;
// - where no number stands (a letter, a point, a lone sign) the target
//   becomes 0 and reading stops;
// - a number beyond the 32-bit range gives the nearer limit and stops;
// - once stopped, every later read leaves its target unchanged.
// The file is read in chunks; a read error ends the text there and is
// reported by failed().
class depth_reader {
public:
    explicit depth_reader(std::FILE* file) : file(file) {}

    void read(int& v)
    {
        if (stopped_) return;
        // The common case first: a number of at most nine digits (no range
        // to check) that ends before the bytes read so far do. The scans stop
        // at the zero byte kept after those bytes (neither space nor digit),
        // so they need no end check; anything else takes the general path.
        const char* q = p;
        while (*q == ' ' || (*q >= '\t' && *q <= '\r'))
            ++q;
        const bool negative = *q == '-';
        q += *q == '-' || *q == '+';
        if (*q >= '0' && *q <= '9') {
            std::uint32_t magnitude = static_cast<unsigned>(*q++ - '0');
            for (int digits = 1; digits < 9 && *q >= '0' && *q <= '9'; ++digits)
                magnitude = magnitude * 10 + static_cast<unsigned>(*q++ - '0');
            if (q != end && !(*q >= '0' && *q <= '9')) {
                p = q;
                v = negative ? -static_cast<int>(magnitude) : static_cast<int>(magnitude);
                return;
            }
        }
        read_any(v);
    }

    bool stopped() const { return stopped_; }
    bool failed() const { return failed_; }

private:
    // Any number, split across chunks anywhere, from the cursor.
    void read_any(int& v)
    {
        int c = peek();
        while (c == ' ' || (c >= '\t' && c <= '\r'))
            c = next();
        if (c < 0) {
            stopped_ = true;
            return;
        }
        const bool negative = c == '-';
        if (c == '-' || c == '+') c = next();
        if (c < '0' || c > '9') {
            v = 0;
            stopped_ = true;
            return;
        }
        // Digits past the range are consumed, as the stream does, but the
        // magnitude stops growing once it is out of range.
        constexpr std::uint64_t limit = 2147483648u; // the magnitude of INT_MIN
        std::uint64_t magnitude = 0;
        do {
            if (magnitude <= limit) magnitude = magnitude * 10 + static_cast<unsigned>(c - '0');
            c = next();
        } while (c >= '0' && c <= '9');
        if (magnitude > (negative ? limit : limit - 1)) {
            v = negative ? INT_MIN : INT_MAX;
            stopped_ = true;
            return;
        }
        v = static_cast<int>(negative ? -static_cast<std::int64_t>(magnitude)
                                      : static_cast<std::int64_t>(magnitude));
    }

    // The byte at the cursor, or -1 at the end of the text.
    int peek()
    {
        if (p == end && !refill()) return -1;
        return static_cast<unsigned char>(*p);
    }
    // Steps past the byte at the cursor and returns the next one.
    int next()
    {
        ++p;
        return peek();
    }
    bool refill()
    {
        const std::size_t n = std::fread(buffer.data(), 1, buffer.size() - 1, file);
        if (n == 0) failed_ = failed_ || std::ferror(file);
        p = buffer.data();
        end = p + n;
        buffer[n] = '\0';
        return n != 0;
    }

    std::FILE* file;
    // The bytes read so far, then a zero byte.
    vector<char> buffer = vector<char>((std::size_t(1) << 16) + 1);
    const char* p = buffer.data();   // next unread byte
    const char* end = buffer.data(); // end of the bytes read so far
    bool stopped_ = false;
    bool failed_ = false;
};

// d + 125 without signed overflow: the two's-complement sum, whose low 8 bits
// are the green component.
int green_of(int d) { return static_cast<int>(static_cast<std::uint32_t>(d) + 125u); }

} // namespace

// The depth grid, read once from "terkep.txt". at(x, y) is the depth of
// column x, row y, shown by pixel (x, y) of the window.
class Map {
public:
    enum class load_status { ok, unreadable, bad_size, no_memory };

    // Loads the map file (by default "terkep.txt" in the working directory):
    // width (into XX), height (into YY), then the depths column by column,
    // read as `std::istream >> int` would read them. Reports a file that
    // cannot be read, or that breaks off with a read error, on standard
    // output ("The file cannot be read") and an unusable size on standard
    // error, naming the file; the grid is then empty and status() says why.
    explicit Map(const std::string& file = default_map_file);

    load_status status() const { return status_; }
    // The grid's size in cells, 0 by 0 when the map did not load, and the
    // depth of a cell on it.
    int width() const { return static_cast<int>(width_); }
    int height() const { return static_cast<int>(height_); }
    int at(int x, int y) const { return column(static_cast<std::size_t>(x))[y]; }

    // Paints every cell at pixel (x, y) of bg: green = low 8 bits of d + 125,
    // blue 255 for d < 0. bg must be at least XX by YY; its pen ends on
    // (XX - 1, YY - 1) in the colour of that cell.
    void drawMap(canvas& bg) { drawMap(bg, 0, 0, XX, YY); }
    // The same for the w by h cells whose top-left cell is (x, y), cut to the
    // grid; the pen ends on the last cell painted, the bottom-right one.
    void drawMap(canvas& bg, int x, int y, int w, int h);

    // Deep enough to launch: depth below -9. False outside the grid.
    bool ifdeep(int x, int y);

    // Paints black on gout every cell from depth 1 to 20 that a drone
    // launched at (x, y) reaches, without presenting. Requires (x, y) on the
    // grid.
    void inreach(int x, int y);

    // The flood from (x, y) over the open cells of checked (false = inside
    // the reach disc and not visited yet): visits every open cell of depth 20
    // or less that edge-adjacent open cells of depth 20 or less connect to
    // (x, y), closes it and paints it when its depth is from 1 to 20. Steps
    // off the grid wrap to large unsigned values and are rejected.
    void dronemovement(unsigned x, unsigned y, vector<vector<bool>>& checked);

private:
    const int* column(std::size_t x) const { return mapPoints.data() + x * height_; }

    // The depths column after column: cell (x, y) is mapPoints[x * height_ +
    // y]. One block rather than a vector per column, so that a large grid can
    // be put on huge pages.
    vector<int> mapPoints;
    std::size_t width_ = 0, height_ = 0;
    vector<vector<bool>> closed_flags; // inreach's flags, made with the grid, all true between launches
    load_status status_ = load_status::ok;
};

Map::Map(const std::string& file_name)
{
    auto unreadable = [this] {
        mapPoints = vector<int>();
        width_ = height_ = 0;
        std::cout << "The file cannot be read" << std::endl;
        status_ = load_status::unreadable;
    };
    // Only a regular file is read: a directory cannot be, and a FIFO or a
    // device could keep the program waiting or reading for ever. What was
    // opened is checked, not the name, so nothing swapped in between the
    // check and the open can be read.
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(open_without_waiting(file_name.c_str()),
                                                               &std::fclose);
    struct stat opened {};
    if (!file || fstat(fileno(file.get()), &opened) != 0 || !S_ISREG(opened.st_mode)) {
        unreadable();
        return;
    }
    depth_reader in(file.get());
    in.read(XX);
    in.read(YY);
    if (in.failed()) {
        unreadable();
        return;
    }
    const int max = static_cast<int>(max_side);
    if (XX < 1 || YY < 1 || XX > max || YY > max) {
        std::cerr << drone::printable(file_name) << ": unsupported map size " << XX << " x " << YY
                  << " (width and height must be 1 to " << max << ")" << std::endl;
        status_ = load_status::bad_size;
        return;
    }
    const bool enough_memory = with_enough_memory([&] {
        const auto width = static_cast<std::size_t>(XX), height = static_cast<std::size_t>(YY);
        // Everything a launch needs is allocated here, so that a shortage
        // shows now and a click never allocates in proportion to the map.
        closed_flags.assign(width, vector<bool>(height, true));
        const std::size_t cells = width * height;
        mapPoints.reserve(cells);
        advise_huge_pages(mapPoints.data(), cells * sizeof(int));
        // Each cell is written once: the values read, then 0 for the cells
        // never read (the grid is not zeroed first only to be overwritten).
        while (mapPoints.size() < cells && !in.stopped()) {
            int cell = 0;
            in.read(cell);
            mapPoints.push_back(cell);
        }
        mapPoints.resize(cells);
        width_ = width;
        height_ = height;
    });
    if (!enough_memory) {
        mapPoints = vector<int>();
        closed_flags = vector<vector<bool>>();
        std::cerr << drone::printable(file_name) << ": not enough memory for a map of " << XX << " x " << YY
                  << " cells" << std::endl;
        status_ = load_status::no_memory;
        return;
    }
    if (in.failed()) unreadable(); // the file broke off while it was read
}

void Map::drawMap(canvas& bg, int x, int y, int w, int h)
{
    const int x_end = static_cast<int>(std::min<long long>(XX, static_cast<long long>(x) + w));
    const int y_end = static_cast<int>(std::min<long long>(YY, static_cast<long long>(y) + h));
    x = std::max(x, 0);
    y = std::max(y, 0);
    // The grid is stored column by column and the canvas row by row, so a
    // walk down the columns would put every cell on another row of the
    // canvas (a page apart on a large map). The cells are painted in square
    // tiles instead, row by row within a tile: a tile reads a few cache lines
    // of each of its columns and writes a few of each of its rows, and both
    // stay in the cache. Tiles go left to right, then top to bottom, so the
    // last cell painted is the bottom-right one.
    constexpr int tile = 64;
    const int* columns[tile];
    for (int top = y; top < y_end; top += tile) {
        const int bottom = std::min(y_end, top + tile);
        for (int left = x; left < x_end; left += tile) {
            const int right = std::min(x_end, left + tile);
            for (int i = left; i < right; ++i)
                columns[i - left] = column(static_cast<std::size_t>(i));
            for (int j = top; j < bottom; ++j)
                for (int i = left; i < right; ++i) {
                    const int d = columns[i - left][j];
                    bg << move_to(static_cast<unsigned>(i), static_cast<unsigned>(j))
                       << color(0, green_of(d), d < 0 ? 255 : 0) << dot;
                }
        }
    }
}

bool Map::ifdeep(int x, int y)
{
    if (x < 0 || y < 0 || x >= XX || y >= YY) return false;
    return at(x, y) <= max_launch_depth;
}

void Map::inreach(int x, int y)
{
    // The flags were made with the map and are all true between launches,
    // so only the disc needs work, not the whole map.
    vector<vector<bool>>& checked = closed_flags;

    // Open the disc quarter by quarter; offsets on an axis are opened twice,
    // which is harmless.
    const int r = reach_radius;
    for (int i = 0; i < r; ++i) {
        for (int j = 0; j < r; ++j) {
            if (i * i + j * j >= r * r) continue;
            const int xs[2] = {x + i, x - i};
            const int ys[2] = {y + j, y - j};
            for (const int u : xs)
                for (const int v : ys)
                    if (u >= 0 && v >= 0 && u < XX && v < YY)
                        checked[static_cast<std::size_t>(u)][static_cast<std::size_t>(v)] = false;
        }
    }
    dronemovement(static_cast<unsigned>(x), static_cast<unsigned>(y), checked);

    // Close the disc's bounding box again for the next launch.
    for (int u = std::max(0, x - r + 1); u < std::min(XX, x + r); ++u) {
        vector<bool>& column = checked[static_cast<std::size_t>(u)];
        std::fill(column.begin() + std::max(0, y - r + 1), column.begin() + std::min(YY, y + r), true);
    }
}

void Map::dronemovement(unsigned x, unsigned y, vector<vector<bool>>& checked)
{
    // A scanline fill in place of the cell-by-cell recursion, which would
    // nest thousands of levels deep. Only the painted set is observable, and
    // it is the same: the cells connected to (x, y) through edge-adjacent
    // cells that are on the grid, open and passable. Each such cell is closed
    // and painted once.
    auto takes = [&](unsigned cx, unsigned cy) {
        return cx < width_ && cy < height_ && !checked[cx][cy] && column(cx)[cy] <= max_passable_depth;
    };
    vector<std::pair<unsigned, unsigned>> seeds;
    if (takes(x, y)) seeds.emplace_back(x, y);
    while (!seeds.empty()) {
        const auto [cx, cy] = seeds.back();
        seeds.pop_back();
        if (!takes(cx, cy)) continue; // a run filled since it was seeded
        const int* depth = column(cx);
        vector<bool>& closed = checked[cx];
        auto passable = [&](std::size_t v) { return !closed[v] && depth[v] <= max_passable_depth; };
        // The run of takeable cells through (cx, cy) in this column.
        std::size_t top = cy, bottom = cy;
        while (top > 0 && passable(top - 1))
            --top;
        while (bottom + 1 < height_ && passable(bottom + 1))
            ++bottom;
        for (std::size_t v = top; v <= bottom; ++v) {
            closed[v] = true;
            if (depth[v] >= min_painted_depth)
                gout << move_to(cx, static_cast<unsigned>(v)) << color(0, 0, 0) << dot;
        }
        // One seed for each run of takeable cells beside it, left and right.
        for (const unsigned nx : {cx - 1, cx + 1}) {
            if (nx >= width_) continue; // left of column 0 wraps to a large value
            const int* side_depth = column(nx);
            const vector<bool>& side_closed = checked[nx];
            bool in_run = false;
            for (std::size_t v = top; v <= bottom; ++v) {
                const bool ok = !side_closed[v] && side_depth[v] <= max_passable_depth;
                if (ok && !in_run) seeds.emplace_back(nx, static_cast<unsigned>(v));
                in_run = ok;
            }
        }
    }
}

// Paints the 2 by 2 marker canvas red.
void drawDot(canvas& d)
{
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            d << move_to(i, j) << color(255, 0, 0) << dot;
}

// The part of the window a press's response drew on, cut to the grid; empty
// before the first press.
struct response_area {
    int x = 0, y = 0, w = 0, h = 0;
};

response_area cut_to_grid(int x0, int y0, int x1, int y1)
{
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, XX - 1);
    y1 = std::min(y1, YY - 1);
    if (x1 < x0 || y1 < y0) return {};
    return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

// A left-button press at (px, py): restore the clean map, then launch from
// the cell or show why not. Presses outside the grid (a window manager may
// make the window larger than asked) are ignored.
//
// The window shows the clean map but for what the previous response drew,
// so restoring paints only that area (last) again from the grid instead of
// clearing the window and copying back a whole image of the map, which
// would cost a second copy of the map in memory and at start-up: the
// pictures presented are the same, and a press costs what it changes rather
// than a full window.
void respond_to_press(Map& mp, canvas& marker, response_area& last, int px, int py)
{
    if (px < 0 || py < 0 || px >= XX || py >= YY) return;
    if (last.w > 0) mp.drawMap(gout, last.x, last.y, last.w, last.h);
    // The pen and colour a whole-window clear (a black box from (0, 0))
    // would leave, so that a refused move below leaves the message where it
    // always went.
    gout << color(0, 0, 0) << move_to(static_cast<unsigned>(XX - 1), static_cast<unsigned>(YY - 1));
    gout << refresh;
    if (mp.ifdeep(px, py)) {
        drawDot(marker);
        gout << stamp(marker, px, py) << refresh;
        mp.inreach(px, py);
        // The marker and every reached cell lie in the disc's bounding box.
        last = cut_to_grid(px - reach_radius + 1, py - reach_radius + 1, px + reach_radius - 1,
                           py + reach_radius - 1);
    } else {
        const std::string message = refusal_message;
        const int left = 80, baseline = YY - 20;
        gout << move_to(left, static_cast<unsigned>(baseline)) << color(255, 255, 255) << text(message)
             << refresh;
        // The text's cells: the font's ascent above the baseline, its descent
        // on and below it.
        last = cut_to_grid(left, baseline - gout.cascent(), left + gout.twidth(message) - 1,
                           baseline + gout.cdescent() - 1);
    }
}

const char* const usage_text = R"(Usage: drone-reach [MAP]
Shows a depth map colour-coded in a window, one pixel per cell, and where a
drone launched on a deep enough cell can travel.

  MAP          the map file (default: terkep.txt in the working directory):
               width, height, then the depths column by column
  -h, --help   show this text and exit
  --version    show the version and exit

Controls: left-click a cell of depth -10 or deeper to launch a drone there;
Escape or closing the window ends the program.

Exit status: 0 after Escape or closing the window; 1 when the map cannot be
read or used, or no window can be opened; 2 for a wrong command line.
)";

// The map file named on the command line, or why the program ends before
// opening a window: the exit status, after the text was printed.
struct command_line {
    std::string map = default_map_file;
    int exit_status = -1; // -1: go on
};

command_line parse_command_line(int argc, char** argv)
{
    command_line cl;
    auto wrong = [&](const std::string& why) {
        std::cerr << "drone-reach: " << why << "\nTry 'drone-reach --help' for more information."
                  << std::endl;
        cl.exit_status = 2;
        return cl;
    };
    bool options_done = false;
    int paths = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (!options_done && (a == "-h" || a == "--help")) {
            std::cout << usage_text;
            cl.exit_status = 0;
            return cl;
        }
        if (!options_done && a == "--version") {
            std::cout << "drone-reach " DRONE_REACH_VERSION << std::endl;
            cl.exit_status = 0;
            return cl;
        }
        if (!options_done && a == "--") {
            options_done = true;
            continue;
        }
        if (!options_done && a.size() > 1 && a[0] == '-')
            return wrong("unknown option '" + drone::printable(a) + "'");
        if (++paths > 1) return wrong("more than one map file given");
        cl.map = a;
    }
    return cl;
}

int main(int argc, char** argv)
{
    ignore_closed_pipes();
    const command_line cl = parse_command_line(argc, argv);
    if (cl.exit_status >= 0) return cl.exit_status;

    Map mp(cl.map);
    if (mp.status() != Map::load_status::ok) return 1;

    auto no_memory_for_image = [] {
        std::cerr << "drone-reach: not enough memory for the " << XX << " x " << YY << " map image"
                  << std::endl;
        return 1;
    };
    if (!gout.open(static_cast<unsigned>(XX), static_cast<unsigned>(YY), false)) {
        // Where the window lives in the program's own memory (the browser),
        // a shortage shows here first; an off-screen image of the same size
        // failing too tells it from a window system's refusal.
        if (canvas(XX, YY).width() == 0) return no_memory_for_image();
        std::cerr << "drone-reach: cannot open a window of " << XX << " x " << YY << " pixels" << std::endl;
        return 1;
    }
    gout.set_title("drone-reach - " + drone::printable(cl.map));
    canvas dot(2, 2);
    if (dot.width() == 0) return no_memory_for_image();
    // The map is painted once, straight onto the window; a press paints the
    // part its predecessor drew over again from the grid.
    mp.drawMap(gout);
    gout << refresh;

    event ev{};
    response_area last_response;
    while (gin >> ev) {
        if (ev.keycode == key_escape) break;
        if (ev.button == btn_left) respond_to_press(mp, dot, last_response, ev.pos_x, ev.pos_y);
        gout << refresh;
    }
    return 0;
}
