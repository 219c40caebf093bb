// The program's peak memory and idle processor use on a 3840 by 2160 map,
// under a private Xvfb with a screen as large as the window, measured with
// /usr/bin/time -v and /proc. Prints both against their targets; exits
// non-zero when one is missed.
// Usage: pixo_measure BUILD_DIR
#include "maps.h"
#include "x_harness.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>
#include <unistd.h>

using namespace pixo_test;

namespace {

// User plus system time of a process, in clock ticks.
long cpu_ticks(long pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto close = s.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(s.substr(close + 2));
    std::string f;
    long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> f; ++i) {
        if (i == 14) utime = std::stol(f);
        if (i == 15) stime = std::stol(f);
    }
    return utime + stime;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: pixo_measure BUILD_DIR\n");
        return 2;
    }
    const int w = 3840, h = 2160;
    temp_dir maps;
    const std::string file = maps.file("terkep.txt");
    const std::string gen =
        std::string(argv[1]) + "/drone-mapgen --seed 7 --style lake --width 3840 --height 2160 -o " + file;
    if (std::system(gen.c_str()) != 0) return 1;
    std::ifstream in(file);
    const depth_map m = read_map_with_stream(in);
    if (m.w != w || m.h != h) return 1;

    xserver x(w, h);
    app prog(x, read_file(file), "/usr/bin/time", {"-v", std::string(argv[1]) + "/drone-reach"});
    if (!prog.wait_window(60, true)) {
        std::fprintf(stderr, "pixo_measure: no window: %s\n", prog.process().err().c_str());
        return 1;
    }
    image shown;
    const image clean = render(m);
    if (!prog.wait_for(clean, 60, &shown)) {
        std::fprintf(stderr, "pixo_measure: the map was not shown: %s\n",
                     first_difference(shown, clean).c_str());
        return 1;
    }
    // A few presses: launches in the middle and a refusal on the shore.
    for (const auto& [cx, cy] : {std::pair{1920, 1080}, std::pair{1900, 1000}, std::pair{5, 5}}) {
        const image want = after_press(m, cx, cy);
        prog.click(cx, cy);
        if (!prog.wait_for(want, 60, &shown)) {
            std::fprintf(stderr, "pixo_measure: press (%d, %d): %s\n", cx, cy,
                         first_difference(shown, want).c_str());
            return 1;
        }
    }

    // Idle: no events for a few seconds, after the last presentation has
    // settled.
    const long pid = prog.window_pid();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const long before = cpu_ticks(pid);
    const double idle_s = 3;
    std::this_thread::sleep_for(std::chrono::duration<double>(idle_s));
    const long after = cpu_ticks(pid);
    const double idle_ms = double(after - before) * 1000.0 / double(sysconf(_SC_CLK_TCK));

    prog.tap("Escape");
    if (!prog.process().wait(60) || prog.process().result().status != 0) {
        std::fprintf(stderr, "pixo_measure: the program did not end cleanly\n");
        return 1;
    }
    std::smatch match;
    const std::string report = prog.process().result().err;
    if (!std::regex_search(report, match, std::regex("Maximum resident set size \\(kbytes\\): (\\d+)"))) {
        std::fprintf(stderr, "pixo_measure: no report from /usr/bin/time:\n%s\n", report.c_str());
        return 1;
    }
    const double peak = std::stod(match[1]) * 1024.0;
    const double budget = 12.0 * w * h; // grid + map image + window surface
    const double ratio = peak / budget;
    const double idle_share = idle_ms / (idle_s * 1000.0);
    // Columns as in bench/ratios.py's table.
    std::printf("%-52s %7.3f %6.2f %-4s %.1f MB for %d x %d cells\n", "peak memory / (12 bytes per cell)",
                ratio, 1.3, ratio <= 1.3 ? "ok" : "MISS", peak / 1048576.0, w, h);
    std::printf("%-52s %7.3f %6.2f %-4s %.0f ms of processor time in %.0f s\n", "processor share while idle",
                idle_share, 0.01, idle_share <= 0.01 ? "ok" : "MISS", idle_ms, idle_s);
    return ratio <= 1.3 && idle_share <= 0.01 ? 0 : 1;
}
