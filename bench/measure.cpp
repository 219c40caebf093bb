// End-to-end targets of the real program under private Xvfb servers, each a
// ratio against a floor a user can feel, both sides measured in one run in
// turns. The floor program (pixo-floor) reads the same map file's bytes,
// opens a window of its size, presents one prepared picture, and presents
// the whole window again on every event: one full-window flip.
//   - mouse motion over an unchanged 3840 x 2160 picture: processor time of
//     the program and its X server per event / per full-window flip;
//   - a left press at 3840 x 2160 and at 400 x 400, from the press to the
//     response presented: processor time per press / per full-window flip;
//   - idle: the program's share of a core over 30 s;
//   - start-up: exec to the first frame presented, 3840 x 2160, program /
//     floor;
//   - peak resident memory / 12 bytes per cell (grid, map image, window).
// Processor time is read from /proc/PID/task/*/schedstat (nanoseconds).
// Prints each target against its limit; exits non-zero when one is missed.
// Usage: pixo_measure BUILD_DIR
// PIXO_MEASURE_PROGRAM, when set, names another drone-reach to measure (one
// that takes the map file as its argument), for before-and-after figures.
#include "maps.h"
#include "x_harness.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <thread>
#include <unistd.h>

using namespace pixo_test;
using clock_type = std::chrono::steady_clock;

namespace {

std::string build_dir;
std::string program; // the drone-reach measured

// Nanoseconds on a processor, all threads of the process.
long long cpu_ns(long pid)
{
    long long total = 0;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* dir = opendir(tasks.c_str());
    if (!dir) return -1;
    while (const dirent* e = readdir(dir)) {
        if (e->d_name[0] == '.') continue;
        std::ifstream in(tasks + "/" + e->d_name + "/schedstat");
        long long ns = 0;
        if (in >> ns) total += ns;
    }
    closedir(dir);
    return total;
}

long status_kb(long pid, const std::string& field)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(field.size()));
    return -1;
}

[[noreturn]] void fail(const std::string& why)
{
    std::fprintf(stderr, "pixo_measure: %s\n", why.c_str());
    std::exit(1);
}

// A program on a map under its own X server, its window showing the map.
struct side {
    xserver x;
    app prog;
    side(int w, int h, const std::string& binary, const std::string& map_file,
         const std::function<bool(const image&)>& shown)
        : x(w, h), prog(x, [](temp_dir&) {}, binary, {map_file})
    {
        if (!prog.wait_window(120)) fail(binary + ": no window: " + prog.process().err());
        if (!prog.wait_for(shown, 120)) fail(binary + ": the picture was not shown");
    }
    long long cpu() { return cpu_ns(prog.process().pid()) + cpu_ns(x.pid()); }
    // Waits until the program and its server have been idle for 200 ms.
    void settle()
    {
        const auto end = clock_type::now() + std::chrono::seconds(60);
        long long last = cpu();
        auto quiet_since = clock_type::now();
        while (clock_type::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            const long long now = cpu();
            if (now != last) {
                last = now;
                quiet_since = clock_type::now();
            } else if (clock_type::now() - quiet_since > std::chrono::milliseconds(200)) {
                return;
            }
        }
        fail("the program never went idle");
    }
    // Processor time per action, for n actions done by act.
    double per_action(int n, const std::function<void(int)>& act)
    {
        settle();
        const long long before = cpu();
        for (int i = 0; i < n; ++i)
            act(i);
        settle();
        // The 200 ms of quiet at the end hold no work.
        return double(cpu() - before) / n;
    }
    void end()
    {
        prog.tap("Escape");
        if (!prog.process().wait(60) || prog.process().result().status != 0)
            fail("a program did not end cleanly");
    }
};

depth_map load(const std::string& file)
{
    std::ifstream in(file);
    return read_map_with_stream(in);
}

std::string make_map(temp_dir& dir, int w, int h)
{
    const std::string file = dir.file("map" + std::to_string(w) + "x" + std::to_string(h) + ".txt");
    const std::string gen = build_dir + "/drone-mapgen --seed 7 --style lake --width " + std::to_string(w) +
                            " --height " + std::to_string(h) + " -o " + file;
    if (std::system(gen.c_str()) != 0) fail("drone-mapgen failed");
    return file;
}

// Cells worth a press: deep ones spread over the map, and shallow ones.
std::vector<std::pair<int, int>> press_spots(const depth_map& m, bool deep)
{
    std::vector<std::pair<int, int>> spots;
    for (int i = 1; i < 400 && spots.size() < 12; ++i) {
        const int x = static_cast<int>((i * 7919L) % m.w), y = static_cast<int>((i * 104729L) % m.h);
        if ((m.at(x, y) < -9) == deep) spots.emplace_back(x, y);
    }
    if (spots.size() < 4) fail("no place to press");
    return spots;
}

struct row {
    std::string what;
    double value, limit;
    std::string detail;
};
std::vector<row> rows;

void report(const std::string& what, double value, double limit, const std::string& detail)
{
    rows.push_back({what, value, limit, detail});
}

std::string ms(double ns) { return std::to_string(ns / 1e6).substr(0, 6) + " ms"; }

// Press targets at one size: the program's press against the floor's flip,
// in turns.
void presses(int w, int h, const std::string& map_file, double limit)
{
    const depth_map m = load(map_file);
    const image clean = render(m);
    side prog(w, h, program, map_file, [&](const image& img) { return img == clean; });
    side floor(w, h, build_dir + "/bench/pixo-floor", map_file,
               [](const image& img) { return !img.px.empty() && img.px[0] != 0; });
    std::vector<std::pair<int, int>> spots = press_spots(m, true);
    const auto shallow = press_spots(m, false);
    spots.insert(spots.end(), shallow.begin(), shallow.begin() + 4);
    double press_ns = 0, flip_ns = 0;
    for (int round = 0; round < 4; ++round) {
        auto do_presses = [&] {
            press_ns += prog.per_action(static_cast<int>(spots.size()), [&](int i) {
                prog.prog.click(spots[static_cast<std::size_t>(i)].first,
                                spots[static_cast<std::size_t>(i)].second);
            });
        };
        auto do_flips = [&] {
            flip_ns += floor.per_action(20, [&](int i) { floor.prog.move(10 + i, 10 + i); });
        };
        if (round % 2) {
            do_presses();
            do_flips();
        } else {
            do_flips();
            do_presses();
        }
    }
    // The last press's picture: the presses were handled as they should be.
    const auto [lx, ly] = spots.back();
    image shown;
    if (program == build_dir + "/drone-reach" && !prog.prog.wait_for(after_press(m, lx, ly), 20, &shown))
        fail("press pictures differ: " + first_difference(shown, after_press(m, lx, ly)));
    report("a press at " + std::to_string(w) + " x " + std::to_string(h) + " / one full-window flip",
           press_ns / flip_ns, limit, ms(press_ns / 4) + " / " + ms(flip_ns / 4) + " of processor time");
    prog.end();
    floor.end();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: pixo_measure BUILD_DIR\n");
        return 2;
    }
    char* absolute = realpath(argv[1], nullptr);
    if (!absolute) fail(std::string("no build directory ") + argv[1]);
    build_dir = absolute;
    std::free(absolute);
    const char* other = std::getenv("PIXO_MEASURE_PROGRAM");
    program = other && *other ? other : build_dir + "/drone-reach";
    const int w = 3840, h = 2160;
    temp_dir maps;
    const std::string big = make_map(maps, w, h);
    const std::string small = make_map(maps, 400, 400);
    const depth_map m = load(big);
    const image clean = render(m);

    // Start-up: exec to the first frame, in turns.
    {
        xserver x(w, h);
        const std::string probe = build_dir + "/bench/libpixo_first_frame.so";
        auto startup_ns = [&](const std::string& binary) {
            const std::string stamp = maps.file("first-frame");
            unlink(stamp.c_str());
            const long long t0 =
                std::chrono::duration_cast<std::chrono::nanoseconds>(clock_type::now().time_since_epoch())
                    .count();
            app a(x, [](temp_dir&) {}, "/bin/sh",
                  {"-c",
                   "LD_PRELOAD='" + probe + "' PIXO_FIRST_FRAME_FILE='" + stamp + "' exec \"$0\" \"$1\"",
                   binary, big});
            long long t1 = 0;
            const auto end = clock_type::now() + std::chrono::seconds(120);
            while (clock_type::now() < end && !(std::ifstream(stamp) >> t1))
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (t1 == 0) fail(binary + ": no first frame");
            if (!a.wait_window(60)) fail("no window");
            a.tap("Escape");
            a.process().wait(60);
            return double(t1 - t0);
        };
        std::vector<double> prog_ns, floor_ns;
        for (int round = 0; round < 5; ++round) {
            if (round % 2) {
                prog_ns.push_back(startup_ns(program));
                floor_ns.push_back(startup_ns(build_dir + "/bench/pixo-floor"));
            } else {
                floor_ns.push_back(startup_ns(build_dir + "/bench/pixo-floor"));
                prog_ns.push_back(startup_ns(program));
            }
        }
        std::sort(prog_ns.begin(), prog_ns.end());
        std::sort(floor_ns.begin(), floor_ns.end());
        report("start-up to the first frame, 3840 x 2160 / floor", prog_ns[2] / floor_ns[2], 1.5,
               ms(prog_ns[2]) + " / " + ms(floor_ns[2]) + " (medians of 5)");
    }

    // Motion over an unchanged picture, idle, peak memory.
    {
        side prog(w, h, program, big, [&](const image& img) { return img == clean; });
        side floor(w, h, build_dir + "/bench/pixo-floor", big,
                   [](const image& img) { return !img.px.empty() && img.px[0] != 0; });
        double motion_ns = 0, flip_ns = 0;
        const int n = 100;
        for (int round = 0; round < 4; ++round) {
            auto moves = [&](side& s, double& total) {
                total += s.per_action(
                    n, [&](int i) { s.prog.move(100 + (i * 37) % 3000, 100 + (i * 53) % 1900); });
            };
            if (round % 2) {
                moves(prog, motion_ns);
                moves(floor, flip_ns);
            } else {
                moves(floor, flip_ns);
                moves(prog, motion_ns);
            }
        }
        report("mouse motion, 3840 x 2160 / one full-window flip", motion_ns / flip_ns, 0.05,
               ms(motion_ns / 4) + " / " + ms(flip_ns / 4) + " of processor time per event");

        prog.settle();
        const long pid = prog.prog.process().pid();
        const long long before = cpu_ns(pid);
        const double idle_s = 30;
        std::this_thread::sleep_for(std::chrono::duration<double>(idle_s));
        const long long idle_ns = cpu_ns(pid) - before;
        report("processor share while idle over 30 s", double(idle_ns) / (idle_s * 1e9), 0.0002,
               ms(double(idle_ns)) + " of processor time");

        const double peak = double(status_kb(pid, "VmHWM:")) * 1024.0;
        report("peak resident memory / 12 bytes per cell", peak / (12.0 * w * h), 1.3,
               std::to_string(static_cast<int>(peak / 1048576.0)) + " MB for 3840 x 2160 cells");
        prog.end();
        floor.end();
    }

    presses(w, h, big, 1.5);
    presses(400, 400, small, 3);

    bool ok = true;
    for (const row& r : rows) {
        const bool met = r.value <= r.limit;
        ok = ok && met;
        std::printf("%-52s %9.5f %7.4f %-4s %s\n", r.what.c_str(), r.value, r.limit, met ? "ok" : "MISS",
                    r.detail.c_str());
    }
    return ok ? 0 : 1;
}
