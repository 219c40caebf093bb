// The Windows build under wine against the Linux build, side by side on one
// map, each under a private Xvfb (bench/windows_vs_linux):
//   - start-up: exec to the map on the screen (the harness's first snapshot
//     that shows it), the first start and the median of the next four;
//   - idle: processor time over 20 s once the map is shown, of the program,
//     of wine's other processes (wineserver and the prefix's services: every
//     process whose environment names the WINEPREFIX this one is given, so
//     that another build's wine is not counted) and of the X server.
// Processor time is read from /proc/PID/task/*/schedstat (nanoseconds).
// Usage: WINEPREFIX=DIR pixo_wine_measure MAP_FILE NAME=PROGRAM[,ARG...] ...
// Each program is started with its arguments and then the map file.
#include "maps.h"
#include "x_harness.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

using namespace pixo_test;
using clock_type = std::chrono::steady_clock;
namespace fs = std::filesystem;

namespace {

std::string prefix_entry; // "WINEPREFIX=..." and its terminating zero byte

bool names_our_wine_prefix(const std::string& pid)
{
    std::ifstream in("/proc/" + pid + "/environ", std::ios::binary);
    const std::string env = std::string(1, '\0') + std::string(std::istreambuf_iterator<char>(in), {});
    return env.find(std::string(1, '\0') + prefix_entry) != std::string::npos;
}

// Wine's processes but the program's own.
long long wine_cpu_ns(long program)
{
    long long total = 0;
    for (const auto& p : fs::directory_iterator("/proc")) {
        const std::string pid = p.path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos || pid == std::to_string(program))
            continue;
        if (names_our_wine_prefix(pid)) total += cpu_ns(std::stol(pid));
    }
    return total;
}

double ms(clock_type::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

[[noreturn]] void fail(const std::string& why)
{
    std::fprintf(stderr, "pixo_wine_measure: %s\n", why.c_str());
    std::exit(1);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) fail("usage: pixo_wine_measure MAP_FILE NAME=PROGRAM[,ARG...] ...");
    const char* prefix = std::getenv("WINEPREFIX");
    if (!prefix || !*prefix) fail("WINEPREFIX names no wine prefix");
    prefix_entry = std::string("WINEPREFIX=") + prefix + '\0';
    const std::string map_file = argv[1];
    std::ifstream in(map_file);
    const depth_map m = read_map_with_stream(in);
    if (m.d.empty()) fail("cannot read " + map_file);
    for (int i = 2; i < argc; ++i) {
        const std::string entry = argv[i];
        const auto eq = entry.find('=');
        if (eq == std::string::npos) fail("not NAME=PROGRAM: " + entry);
        const std::string name = entry.substr(0, eq);
        std::vector<std::string> args;
        std::istringstream parts(entry.substr(eq + 1));
        for (std::string part; std::getline(parts, part, ',');)
            args.push_back(part);
        if (args.empty() || args.front().empty()) fail("no program in " + entry);
        const std::string program = args.front();
        args.erase(args.begin());
        args.push_back(map_file);

        xserver x;
        std::vector<double> starts;
        for (int run = 0; run < 5; ++run) {
            const auto t0 = clock_type::now();
            app a(
                x, [](temp_dir&) {}, program, args);
            if (!a.wait_window(120) || !a.wait_for(render(m), 120)) {
                a.process().kill_now();
                fail(name + ": the map was not shown: " + a.process().err());
            }
            starts.push_back(ms(clock_type::now() - t0));
            if (run < 4) {
                a.tap("Escape");
                if (!a.process().wait(60)) {
                    a.process().kill_now();
                    fail(name + ": Escape did not end it");
                }
                continue;
            }
            std::this_thread::sleep_for(std::chrono::seconds(2));
            const long pid = a.process().pid();
            const long server = x.pid();
            const long long p0 = cpu_ns(pid), w0 = wine_cpu_ns(a.process().pid()), x0 = cpu_ns(server);
            std::this_thread::sleep_for(std::chrono::seconds(20));
            const long long p1 = cpu_ns(pid), w1 = wine_cpu_ns(a.process().pid()), x1 = cpu_ns(server);
            a.tap("Escape");
            a.process().wait(60);
            std::vector<double> later(starts.begin() + 1, starts.end());
            std::sort(later.begin(), later.end());
            std::printf("%s: start-up to the map shown: first %.0f ms, then median %.0f ms; idle over 20 s: "
                        "program %.1f ms, wine's other processes %.1f ms, X server %.1f ms\n",
                        name.c_str(), starts.front(), later[later.size() / 2], (p1 - p0) / 1e6,
                        (w1 - w0) / 1e6, (x1 - x0) / 1e6);
        }
    }
}
