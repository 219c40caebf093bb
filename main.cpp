// drone-reach: shows a depth map from "terkep.txt" colour-coded in a window,
// one pixel per cell, and on a left-button press on a deep enough cell paints
// the shallow cells a drone launched there can reach.
//
// Depths: the more negative, the deeper. Below -9 a drone may be launched;
// up to 20 it may fly over a cell; from 1 to 20 a reached cell is painted
// black; above 20 a cell blocks it. The drone stays closer than 50 cells to
// its launch cell and moves between edge-adjacent cells only.
#include "graphics"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <iostream>
#include <new>
#include <string>
#include <utility>
#include <vector>

using namespace pixo;
using std::vector;

// Grid width and height in cells, equal to the window's size in pixels. Set
// once by the map loader before anything else reads them.
int XX = 400;
int YY = 400;

namespace {

const char* const map_file = "terkep.txt";
const char* const refusal_message = "A valasztott pont nem eleg mely";

constexpr int reach_radius = 50;       // the drone stays closer than this
constexpr int max_passable_depth = 20; // deeper values block the drone
constexpr int min_painted_depth = 1;   // reached cells from here to 20 are painted
constexpr int max_launch_depth = -10;  // launches need at least this deep

// Reads decimal ints from text exactly as `std::istream >> int` reads them in
// the classic locale, one value per read:
// - leading whitespace is skipped;
// - at the end of the text the target is left unchanged and reading stops;
// - where no number stands (a letter, a point, a lone sign) the target
//   becomes 0 and reading stops;
// - a number beyond the 32-bit range gives the nearer limit and stops;
// - once stopped, every later read leaves its target unchanged.
class depth_reader {
public:
    depth_reader(const char* begin, const char* end) : p(begin), end(end) {}

    void read(int& v)
    {
        if (stopped_) return;
        while (p != end && is_space(*p))
            ++p;
        if (p == end) {
            stopped_ = true;
            return;
        }
        bool negative = false;
        if (*p == '+' || *p == '-') {
            negative = *p == '-';
            ++p;
        }
        if (p == end || !is_digit(*p)) {
            v = 0;
            stopped_ = true;
            return;
        }
        // Digits past the range are still consumed, as the stream does.
        constexpr std::uint64_t limit = 2147483648u;
        std::uint64_t magnitude = 0;
        while (p != end && is_digit(*p)) {
            if (magnitude <= limit) magnitude = magnitude * 10 + static_cast<unsigned>(*p - '0');
            ++p;
        }
        if (magnitude > limit || (!negative && magnitude == limit)) {
            v = negative ? INT_MIN : INT_MAX;
            stopped_ = true;
            return;
        }
        v = negative ? static_cast<int>(-static_cast<std::int64_t>(magnitude)) : static_cast<int>(magnitude);
    }

    bool stopped() const { return stopped_; }

private:
    static bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
    static bool is_digit(char c) { return c >= '0' && c <= '9'; }

    const char* p;
    const char* end;
    bool stopped_ = false;
};

// The whole content of a regular file, or false when it cannot be opened or
// read (a directory named like the file cannot be read either).
bool read_whole_file(const char* name, std::string& out)
{
    const int fd = ::open(name, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode);
    if (ok && S_ISREG(st.st_mode)) out.reserve(static_cast<std::size_t>(st.st_size));
    char buf[1 << 16];
    while (ok) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0)
            out.append(buf, static_cast<std::size_t>(n));
        else if (n == 0)
            break;
        else if (errno != EINTR)
            ok = false;
    }
    ::close(fd);
    return ok;
}

// d + 125 without signed overflow: the two's-complement sum, whose low 8 bits
// are the green component.
int green_of(int d) { return static_cast<int>(static_cast<std::uint32_t>(d) + 125u); }

} // namespace

// The depth grid, read once from "terkep.txt". mapPoints[x][y] is the depth of
// column x, row y, shown by pixel (x, y) of the window.
class Map {
public:
    enum class load_status { ok, unreadable, bad_size, no_memory };

    // Loads "terkep.txt" from the working directory: width (into XX), height
    // (into YY), then the depths column by column, read as `std::istream >>
    // int` would read them. Reports a file that cannot be read on standard
    // output ("The file cannot be read") and an unusable size on standard
    // error; the grid is then empty and status() says why.
    Map();

    load_status status() const { return status_; }
    const vector<vector<int>>& points() const { return mapPoints; }

    // Paints every cell at pixel (x, y) of bg: green = low 8 bits of d + 125,
    // blue 255 for d < 0. bg must be at least XX by YY; its pen ends on
    // (XX - 1, YY - 1) in the colour of that cell.
    void drawMap(canvas& bg);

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
    vector<vector<int>> mapPoints;
    load_status status_ = load_status::ok;
};

Map::Map()
{
    std::string text;
    try {
        if (!read_whole_file(map_file, text)) {
            std::cout << "The file cannot be read" << std::endl;
            status_ = load_status::unreadable;
            return;
        }
    } catch (const std::bad_alloc&) {
        std::cerr << map_file << ": the file is too large to read into memory" << std::endl;
        status_ = load_status::no_memory;
        return;
    }

    depth_reader in(text.data(), text.data() + text.size());
    in.read(XX);
    in.read(YY);
    const int max = static_cast<int>(max_side);
    if (XX < 1 || YY < 1 || XX > max || YY > max) {
        std::cerr << map_file << ": unsupported map size " << XX << " x " << YY
                  << " (width and height must be 1 to " << max << ")" << std::endl;
        status_ = load_status::bad_size;
        return;
    }
    try {
        mapPoints.assign(static_cast<std::size_t>(XX), vector<int>(static_cast<std::size_t>(YY), 0));
    } catch (const std::bad_alloc&) {
        mapPoints.clear();
        std::cerr << map_file << ": not enough memory for a map of " << XX << " x " << YY << " cells"
                  << std::endl;
        status_ = load_status::no_memory;
        return;
    }
    // Cells that are never read keep 0.
    for (int x = 0; x < XX && !in.stopped(); ++x) {
        vector<int>& column = mapPoints[static_cast<std::size_t>(x)];
        for (int y = 0; y < YY; ++y)
            in.read(column[static_cast<std::size_t>(y)]);
    }
}

void Map::drawMap(canvas& bg)
{
    for (int x = 0; x < XX; ++x) {
        const vector<int>& column = mapPoints[static_cast<std::size_t>(x)];
        for (int y = 0; y < YY; ++y) {
            const int d = column[static_cast<std::size_t>(y)];
            bg << move_to(x, y) << color(0, green_of(d), d < 0 ? 255 : 0) << dot;
        }
    }
}

bool Map::ifdeep(int x, int y)
{
    if (x < 0 || y < 0 || x >= XX || y >= YY) return false;
    return mapPoints[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)] <= max_launch_depth;
}

void Map::inreach(int x, int y)
{
    const std::size_t rows = mapPoints.empty() ? 0 : mapPoints[0].size();
    vector<vector<bool>> checked(mapPoints.size(), vector<bool>(rows, true));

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
}

void Map::dronemovement(unsigned x, unsigned y, vector<vector<bool>>& checked)
{
    // An explicit stack in place of recursion, which would nest thousands of
    // levels deep; only the painted set is observable, and it is the same.
    vector<std::pair<unsigned, unsigned>> todo;
    todo.emplace_back(x, y);
    while (!todo.empty()) {
        const auto [cx, cy] = todo.back();
        todo.pop_back();
        if (cx >= mapPoints.size() || cy >= mapPoints[cx].size() || checked[cx][cy]) continue;
        const int d = mapPoints[cx][cy];
        if (d > max_passable_depth) continue;
        checked[cx][cy] = true;
        if (d >= min_painted_depth) gout << move_to(cx, cy) << color(0, 0, 0) << dot;
        // Pushed in reverse so that up, right, down, left are tried in order.
        todo.emplace_back(cx - 1, cy);
        todo.emplace_back(cx, cy + 1);
        todo.emplace_back(cx + 1, cy);
        todo.emplace_back(cx, cy - 1);
    }
}

// Fills the whole window canvas black; nothing is presented.
void clearing() { gout << color(0, 0, 0) << move_to(0, 0) << box(XX, YY); }

// Paints the 2 by 2 marker canvas red.
void drawDot(canvas& d)
{
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            d << move_to(i, j) << color(255, 0, 0) << dot;
}

// A left-button press at (px, py): restore the clean map, then launch from
// the cell or show why not. Presses outside the grid (a window manager may
// make the window larger than asked) are ignored.
void respond_to_press(Map& mp, canvas& background, canvas& marker, int px, int py)
{
    if (px < 0 || py < 0 || px >= XX || py >= YY) return;
    clearing();
    gout << stamp(background, 0, 0) << refresh;
    if (mp.ifdeep(px, py)) {
        drawDot(marker);
        gout << stamp(marker, px, py) << refresh;
        mp.inreach(px, py);
    } else {
        gout << move_to(80, static_cast<unsigned>(YY - 20)) << color(255, 255, 255) << text(refusal_message)
             << refresh;
    }
}

int main()
{
    Map mp;
    if (mp.status() != Map::load_status::ok) return 1;

    if (!gout.open(static_cast<unsigned>(XX), static_cast<unsigned>(YY), false)) {
        std::cerr << "drone-reach: cannot open a window of " << XX << " x " << YY << " pixels" << std::endl;
        return 1;
    }
    canvas background(XX, YY);
    canvas dot(2, 2);
    if (background.width() == 0 || dot.width() == 0) {
        std::cerr << "drone-reach: not enough memory for the " << XX << " x " << YY << " map image"
                  << std::endl;
        return 1;
    }
    mp.drawMap(background);
    gout << stamp(background, 0, 0) << refresh;

    event ev{};
    while (gin >> ev) {
        if (ev.keycode == key_escape) break;
        if (ev.button == btn_left) respond_to_press(mp, background, dot, ev.pos_x, ev.pos_y);
        gout << refresh;
    }
    return 0;
}
