// drone-mapgen: writes depth maps in the exact format of "terkep.txt" (width,
// height, then the depths column by column, one column per line).
// Deterministic: the same options give the same file on every machine.
//
// Usage: drone-mapgen [--width N] [--height N] [--seed N] [--style S] [-o FILE]
// Styles:
//   lake     a basin: deep water in the middle (launch sites), shallow shelves
//            (painted by the drone), islands and reefs above depth 20 that
//            block it, deep channels it crosses, land around the edge
//   coast    deep sea on the left rising to a coast with bays and islands
//   shallow  depth 10 everywhere except one launch cell of -10 in the middle
//            (the worst case for the reach: its whole disc is painted)
#include "printable.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::uint64_t mix(std::uint64_t z)
{
    z += 0x9e3779b97f4a7c15ull;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

// A value in [0, 1) for a lattice point; the same on every platform.
double lattice(std::uint64_t seed, int octave, long x, long y)
{
    const std::uint64_t h = mix(
        seed ^ mix(static_cast<std::uint64_t>(octave) * 0x100000001b3ull ^
                   mix(static_cast<std::uint64_t>(x) * 0x9e3779b1ull ^ mix(static_cast<std::uint64_t>(y)))));
    return static_cast<double>(h >> 11) / 9007199254740992.0;
}

double smooth(double t) { return t * t * (3 - 2 * t); }

// Value noise in [0, 1), features about `scale` cells across, three octaves.
double noise(std::uint64_t seed, double x, double y, double scale)
{
    double sum = 0, weight = 0, amp = 1;
    for (int o = 0; o < 3; ++o, scale /= 2, amp /= 2) {
        const double fx = x / scale, fy = y / scale;
        const long ix = static_cast<long>(std::floor(fx)), iy = static_cast<long>(std::floor(fy));
        const double tx = smooth(fx - ix), ty = smooth(fy - iy);
        const double a = lattice(seed, o, ix, iy), b = lattice(seed, o, ix + 1, iy);
        const double c = lattice(seed, o, ix, iy + 1), d = lattice(seed, o, ix + 1, iy + 1);
        sum += amp * ((a * (1 - tx) + b * tx) * (1 - ty) + (c * (1 - tx) + d * tx) * ty);
        weight += amp;
    }
    return sum / weight;
}

struct options {
    int width = 400, height = 400;
    std::uint64_t seed = 1;
    std::string style = "lake", out;
};

const char* const usage_text =
    "Usage: drone-mapgen [--width N] [--height N] [--seed N] [--style lake|coast|shallow] [-o FILE]\n"
    "Writes a depth map for drone-reach: width, height, then the depths column by column.\n"
    "\n"
    "  --width N, --height N   the map's size in cells, 1 to 16383 (default 400 by 400)\n"
    "  --seed N                picks the map, 0 to 2147483647 (default 1)\n"
    "  --style S               lake (default), coast, or shallow (a shallow map with one\n"
    "                          launch cell in the middle)\n"
    "  -o FILE                 write to FILE instead of standard output\n"
    "  -h, --help              show this text and exit\n"
    "\n"
    "Exit status: 0 when the map is written; 1 when it cannot be (a closed pipe\n"
    "included); 2 for a wrong command line.\n";

// A one-line error and the usage hint on standard error; status 2.
[[noreturn]] void usage(const std::string& why)
{
    std::fprintf(stderr, "drone-mapgen: %s\nTry 'drone-mapgen --help' for more information.\n", why.c_str());
    std::exit(2);
}

int depth_at(const options& o, int x, int y)
{
    const double w = o.width, h = o.height;
    const double s = std::min(w, h);
    if (o.style == "shallow") return (x == o.width / 2 && y == o.height / 2) ? -10 : 10;

    const double n = noise(o.seed, x, y, s / 4) - 0.5;         // broad shape
    const double fine = noise(o.seed + 7, x, y, s / 14) - 0.5; // islands, reefs
    double d;
    if (o.style == "coast") {
        // Deep on the left, land on the right, a wavy coastline between.
        const double t = x / w + 0.35 * n;
        d = -90 + 160 * t;
    } else {
        // A bowl: deepest in the middle, land beyond the rim.
        const double nx = (x - w / 2) / (w / 2), ny = (y - h / 2) / (h / 2);
        const double r = std::sqrt(nx * nx + ny * ny) + 0.45 * n;
        d = -75 + 115 * r * r;
    }
    // Islands and reefs rise out of the shallows and the deep alike.
    if (fine > 0.17) d = std::max(d, 22 + 140 * (fine - 0.17));
    // Deep channels: two wavy bands cut through shelves and islands.
    for (int k = 0; k < 2; ++k) {
        const double phase = lattice(o.seed, 9, k, 0) * 6.28;
        const double cy = h * (0.3 + 0.4 * k) + s * 0.06 * std::sin(x / s * 9 + phase);
        if (std::fabs(y - cy) < s * 0.012 + 1 && d > -15) d = -15 - 10 * fine;
    }
    // Land stays below 131, where the colour's green would wrap to black.
    return static_cast<int>(std::lround(std::min(d, 120.0)));
}

} // namespace

int main(int argc, char** argv)
{
#ifdef SIGPIPE
    // A closed pipe makes the write fail (status 1, "cannot write") instead
    // of ending the program by a signal.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) usage("missing value for " + a);
            return argv[++i];
        };
        // Decimal digits only: no sign, no blanks, nothing after them.
        auto number = [&](long lo, long hi) {
            const std::string v = value();
            long n = -1;
            const char* end = v.data() + v.size();
            const bool digits = !v.empty() && v[0] >= '0' && v[0] <= '9';
            const auto [stop, ec] = std::from_chars(v.data(), end, n);
            if (!digits || ec != std::errc() || stop != end || n < lo || n > hi)
                usage("bad value for " + a + ": '" + drone::printable(v) + "' (a whole number from " +
                      std::to_string(lo) + " to " + std::to_string(hi) + ")");
            return n;
        };
        if (a == "-h" || a == "--help") {
            std::fputs(usage_text, stdout);
            return 0;
        }
        if (a == "--width")
            o.width = static_cast<int>(number(1, 16383));
        else if (a == "--height")
            o.height = static_cast<int>(number(1, 16383));
        else if (a == "--seed")
            o.seed = static_cast<std::uint64_t>(number(0, 2147483647));
        else if (a == "--style")
            o.style = value();
        else if (a == "-o") {
            o.out = value();
            if (o.out.empty()) usage("-o needs a file name (without -o the map goes to standard output)");
        } else
            usage("unknown option '" + drone::printable(a) + "'");
    }
    if (o.style != "lake" && o.style != "coast" && o.style != "shallow")
        usage("unknown style '" + drone::printable(o.style) + "' (lake, coast or shallow)");

    const std::string target = o.out.empty() ? "standard output" : drone::printable(o.out);
    auto cannot_write = [&](int error) {
        std::fprintf(stderr, "drone-mapgen: cannot write %s: %s\n", target.c_str(), std::strerror(error));
        return 1;
    };
    std::FILE* f = o.out.empty() ? stdout : std::fopen(o.out.c_str(), "wb");
    if (!f) return cannot_write(errno);
    int error = 0; // the first write's failure; nothing is written after it
    auto put = [&](const std::string& text) {
        if (!error && std::fwrite(text.data(), 1, text.size(), f) != text.size()) error = errno ? errno : EIO;
    };
    std::string line = std::to_string(o.width) + " " + std::to_string(o.height) + "\n";
    put(line);
    for (int x = 0; x < o.width && !error; ++x) {
        line.clear();
        for (int y = 0; y < o.height; ++y) {
            line += std::to_string(depth_at(o, x, y));
            line += y + 1 < o.height ? ' ' : '\n';
        }
        put(line);
    }
    if (!error && std::fflush(f) != 0) error = errno ? errno : EIO;
    if (f != stdout && std::fclose(f) != 0 && !error) error = errno ? errno : EIO;
    if (error) return cannot_write(error);
    return 0;
}
