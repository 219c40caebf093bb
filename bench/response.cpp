// The desktop side of the browser comparison (bench/web_vs_desktop): the
// program on the lake map under Xvfb, timed the way the browser page is.
//   - first frame: exec to the first presentation;
//   - press response: the XTest press sent to the last presentation of its
//     response, for launches at (345, 260) and refusals at (10, 10) in turns.
// Prints one line per figure, medians in milliseconds.
// Usage: pixo_response BUILD_DIR MAP_FILE
#include "maps.h"
#include "x_harness.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>
#include <vector>

using namespace pixo_test;

namespace {

long long now_ns()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

std::vector<long long> frames(const std::string& file)
{
    std::vector<long long> v;
    std::ifstream in(file);
    for (long long t; in >> t;)
        v.push_back(t);
    return v;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

[[noreturn]] void fail(const std::string& why)
{
    std::fprintf(stderr, "pixo_response: %s\n", why.c_str());
    std::exit(1);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) fail("usage: pixo_response BUILD_DIR MAP_FILE");
    const std::string build = argv[1], map_file = argv[2];
    std::ifstream in(map_file);
    const depth_map m = read_map_with_stream(in);
    const std::string probe = build + "/bench/libpixo_first_frame.so";
    xserver x(1280, 1024);
    temp_dir scratch;
    std::vector<double> first, press;
    for (int run = 0; run < 5; ++run) {
        const std::string log = scratch.file("frames" + std::to_string(run));
        const long long t0 = now_ns();
        app a(x, [](temp_dir&) {}, "/bin/sh",
              {"-c", "LD_PRELOAD='" + probe + "' PIXO_FRAMES_FILE='" + log + "' exec \"$0\" \"$1\"",
               build + "/drone-reach", map_file});
        if (!a.wait_window(60) || !a.wait_for(render(m), 60)) fail("no map shown");
        first.push_back((frames(log).at(0) - t0) / 1e6);
        for (int i = 0; i < 6; ++i) {
            const int px = i % 2 ? 10 : 345, py = i % 2 ? 10 : 260;
            const std::size_t before = frames(log).size();
            const long long t = now_ns();
            a.click(px, py);
            if (!a.wait_for(after_press(m, px, py), 20)) fail("press not answered");
            // Let any later presentation of the response land.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            const std::vector<long long> f = frames(log);
            if (f.size() <= before) fail("no presentation after a press");
            press.push_back((f.back() - t) / 1e6);
        }
        a.tap("Escape");
        a.process().wait(60);
    }
    std::printf("desktop first frame: %.1f ms\n", median(first));
    std::printf("desktop press response: %.1f ms\n", median(press));
}
