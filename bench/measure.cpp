// End-to-end targets of the real program under private Xvfb servers, each a
// ratio against a floor a user can feel, both sides measured in one run in
// turns. The floor program (pixo-floor, plain SDL 1.2) reads the same map
// file, parses it, writes the picture straight into the window and presents
// it once, and presents the whole window again on every event: one
// full-window flip.
//   - start-up at 3840 x 2160 and 8000 x 8000, program / floor: processor
//     time of the program and its X server from exec until both are idle
//     after the first frame (the target), and wall time from exec to the
//     first frame presented; 5 rounds, median and range;
//   - peak resident memory at start-up / 12 bytes per cell (grid, map image,
//     window), at both sizes;
//   - mouse motion over an unchanged 3840 x 2160 picture: processor time of
//     the program and its X server per event / per full-window flip;
//   - a left press at 3840 x 2160 and at 400 x 400, from the press to the
//     response presented: processor time per press / per full-window flip;
//   - idle: the program's share of a core over 30 s;
//   - the student's frame (bench/frame_scene.h) at 640 x 480 and 1280 x 720:
//     pixo-frame, drawn with the layer as a student writes it, against
//     pixo-frame-floor, the same picture in plain SDL 1.2 and SDL_ttf;
//     processor time of the program and its X server per frame, 200 frames
//     a turn, 5 rounds; both windows must show the same picture.
// Processor time is read from /proc/PID/task/*/schedstat (nanoseconds).
// Prints each target against its limit; exits non-zero when one is missed.
// Usage: pixo_measure BUILD_DIR [--startup WxH ... | --frame] [--rounds N]
//   --startup: only the start-up and memory figures, at the sizes given
//   (16383x16383, say); --frame: only the frame figures; --rounds: rounds
//   per start-up size or frame size (5).
// PIXO_MEASURE_PROGRAM, when set, names another drone-reach to measure (one
// that takes the map file as its argument), PIXO_FRAME_PROGRAM another
// pixo-frame, for before-and-after figures.
#include "maps.h"
#include "x_harness.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <unistd.h>

using namespace pixo_test;
using clock_type = std::chrono::steady_clock;

namespace {

std::string build_dir;
std::string program; // the drone-reach measured

[[noreturn]] void fail(const std::string& why)
{
    std::fprintf(stderr, "pixo_measure: %s\n", why.c_str());
    std::exit(1);
}

// Waits until the processor time cpu() reports has not grown for 200 ms.
void wait_idle(const std::function<long long()>& cpu, const std::string& who)
{
    const auto end = clock_type::now() + std::chrono::seconds(120);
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
    fail(who + " never went idle");
}

// A program on a map under its own X server, its window showing the map.
struct side {
    xserver x;
    app prog;
    side(int w, int h, const std::string& binary, const std::vector<std::string>& args,
         const std::function<bool(const image&)>& shown)
        : x(w, h), prog(
                       x, [](temp_dir&) {}, binary, args)
    {
        if (!prog.wait_window(120)) fail(binary + ": no window: " + prog.process().err());
        if (!prog.wait_for(shown, 120)) fail(binary + ": the picture was not shown");
    }
    long long cpu() { return cpu_ns(prog.process().pid()) + cpu_ns(x.pid()); }
    // Waits until the program and its server have been idle for 200 ms.
    void settle()
    {
        wait_idle([this] { return cpu(); }, "the program");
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

// A limit of 0 marks a figure reported beside the targets, not one.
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

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// "median (lowest to highest)", each through format.
std::string spread(const std::vector<double>& v, const std::function<std::string(double)>& format)
{
    const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
    return format(median(v)) + " (" + format(*lo) + " to " + format(*hi) + ")";
}

std::string fixed(double v, int decimals)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    return text;
}

// One start-up, exec to idle, of a program on a map under the server x.
struct start_up {
    double cpu_ns;  // the program and the server, exec until both are idle after the first frame
    double wall_ns; // exec to the first frame presented
    double peak_bytes;
};

start_up run_start_up(xserver& x, const std::string& binary, const std::string& map_file, const image* want,
                      const temp_dir& scratch)
{
    const std::string probe = build_dir + "/bench/libpixo_first_frame.so";
    const std::string stamp = scratch.file("first-frame");
    unlink(stamp.c_str());
    wait_idle([&] { return cpu_ns(x.pid()); }, "the X server");
    const long long server_before = cpu_ns(x.pid());
    const long long t0 =
        std::chrono::duration_cast<std::chrono::nanoseconds>(clock_type::now().time_since_epoch()).count();
    app a(x, [](temp_dir&) {}, "/bin/sh",
          {"-c", "LD_PRELOAD='" + probe + "' PIXO_FIRST_FRAME_FILE='" + stamp + "' exec \"$0\" \"$1\"",
           binary, map_file});
    long long t1 = 0;
    const auto end = clock_type::now() + std::chrono::seconds(600);
    while (clock_type::now() < end && !(std::ifstream(stamp) >> t1) && a.process().running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (t1 == 0) fail(binary + ": no first frame: " + a.process().err());
    const long pid = a.process().pid();
    wait_idle([&] { return cpu_ns(pid) + cpu_ns(x.pid()); }, binary + " after its first frame");
    start_up r{double(cpu_ns(pid) + cpu_ns(x.pid()) - server_before), double(t1 - t0),
               double(status_kb(pid, "VmHWM:")) * 1024.0};
    if (!a.wait_window(60)) fail(binary + ": no window");
    image shown;
    if (want && !a.wait_for(*want, 60, &shown))
        fail(binary + ": start-up picture differs: " + first_difference(shown, *want));
    a.tap("Escape");
    if (!a.process().wait(60) || a.process().result().status != 0) fail(binary + ": did not end cleanly");
    return r;
}

// Start-up at w by h: the program against the floor, in turns (the order
// swapped every round); the pictures are checked in the first two rounds.
void start_up_targets(int w, int h, const std::string& map_file, int rounds, double limit)
{
    const image clean = render(load(map_file));
    const std::string floor_binary = build_dir + "/bench/pixo-floor";
    xserver x(w, h);
    temp_dir scratch;
    std::vector<double> cpu_ratio, wall_ratio, prog_cpu, floor_cpu, prog_wall, floor_wall, peak;
    for (int round = 0; round < rounds; ++round) {
        const image* want = round < 2 ? &clean : nullptr;
        start_up p{}, f{};
        if (round % 2) {
            p = run_start_up(x, program, map_file, want, scratch);
            f = run_start_up(x, floor_binary, map_file, want, scratch);
        } else {
            f = run_start_up(x, floor_binary, map_file, want, scratch);
            p = run_start_up(x, program, map_file, want, scratch);
        }
        cpu_ratio.push_back(p.cpu_ns / f.cpu_ns);
        wall_ratio.push_back(p.wall_ns / f.wall_ns);
        prog_cpu.push_back(p.cpu_ns);
        floor_cpu.push_back(f.cpu_ns);
        prog_wall.push_back(p.wall_ns);
        floor_wall.push_back(f.wall_ns);
        peak.push_back(p.peak_bytes / (12.0 * w * h));
        std::fprintf(stderr, "start-up %d x %d, round %d: processor %s / %s, wall %s / %s\n", w, h, round + 1,
                     ms(p.cpu_ns).c_str(), ms(f.cpu_ns).c_str(), ms(p.wall_ns).c_str(),
                     ms(f.wall_ns).c_str());
    }
    const std::string size = std::to_string(w) + " x " + std::to_string(h);
    const std::string n = std::to_string(rounds);
    auto in_ms = [](double ns) { return fixed(ns / 1e6, 0); };
    auto ratio = [](double v) { return fixed(v, 2); };
    report("start-up " + size + ", processor time / floor", median(cpu_ratio), limit,
           spread(cpu_ratio, ratio) + "; " + spread(prog_cpu, in_ms) + " / " + spread(floor_cpu, in_ms) +
               " ms, medians of " + n);
    report("start-up " + size + ", wall time to first frame / floor", median(wall_ratio), 0,
           spread(wall_ratio, ratio) + "; " + spread(prog_wall, in_ms) + " / " + spread(floor_wall, in_ms) +
               " ms");
    report("peak resident memory at " + size + " / 12 bytes per cell", median(peak), 1.15,
           fixed(median(peak) * 12.0 * w * h / 1048576.0, 0) + " MiB");
}

int print_rows()
{
    bool ok = true;
    for (const row& r : rows) {
        const bool target = r.limit > 0;
        const bool met = !target || r.value <= r.limit;
        ok = ok && met;
        std::printf("%-56s %9.5f %7s %-4s %s\n", r.what.c_str(), r.value,
                    target ? fixed(r.limit, 4).c_str() : "-", target ? (met ? "ok" : "MISS") : "",
                    r.detail.c_str());
    }
    return ok ? 0 : 1;
}

// Press targets at one size: the program's press against the floor's flip,
// in turns.
void presses(int w, int h, const std::string& map_file, double limit)
{
    const depth_map m = load(map_file);
    const image clean = render(m);
    side prog(w, h, program, {map_file}, [&](const image& img) { return img == clean; });
    side floor(w, h, build_dir + "/bench/pixo-floor", {map_file},
               [&](const image& img) { return img == clean; });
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

// The student's frame at w by h: pixo-frame against pixo-frame-floor, each
// under its own server, 200 frames a turn, in turns (the order swapped
// every round). Both windows must show the same picture after the first
// frame and after the last.
void frame_targets(int w, int h, int rounds, double limit)
{
    const int frames = 200;
    const char* other = std::getenv("PIXO_FRAME_PROGRAM");
    const std::string pixo_frame = other && *other ? other : build_dir + "/bench/pixo-frame";
    const std::vector<std::string> args{std::to_string(w), std::to_string(h), std::to_string(frames),
                                        PIXO_TEST_FONT};
    auto drawn = [](const image& img) {
        return std::any_of(img.px.begin(), img.px.end(), [](std::uint32_t p) { return p != 0; });
    };
    side prog(w, h, pixo_frame, args, drawn);
    side floor(w, h, build_dir + "/bench/pixo-frame-floor", args, drawn);
    auto same_pictures = [&](const std::string& when) {
        prog.settle();
        floor.settle();
        const image a = prog.prog.snapshot(), b = floor.prog.snapshot();
        if (!(a == b)) fail("the frames' pictures differ " + when + ": " + first_difference(a, b));
    };
    same_pictures("at the first frame");
    std::vector<double> ratio, prog_ns, floor_ns;
    for (int round = 0; round < rounds; ++round) {
        double p = 0, f = 0;
        auto run_prog = [&] { p = prog.per_action(1, [&](int) { prog.prog.tap("space"); }) / frames; };
        auto run_floor = [&] { f = floor.per_action(1, [&](int) { floor.prog.tap("space"); }) / frames; };
        if (round % 2) {
            run_prog();
            run_floor();
        } else {
            run_floor();
            run_prog();
        }
        ratio.push_back(p / f);
        prog_ns.push_back(p);
        floor_ns.push_back(f);
        std::fprintf(stderr, "frame %d x %d, round %d: %s / %s per frame\n", w, h, round + 1, ms(p).c_str(),
                     ms(f).c_str());
    }
    same_pictures("after the last frame");
    auto in_ms = [](double ns) { return fixed(ns / 1e6, 3); };
    report("the student's frame " + std::to_string(w) + " x " + std::to_string(h) + " / plain SDL",
           median(ratio), limit,
           spread(ratio, [](double v) { return fixed(v, 2); }) + "; " + spread(prog_ns, in_ms) + " / " +
               spread(floor_ns, in_ms) + " ms per frame, medians of " + std::to_string(rounds));
    prog.end();
    floor.end();
}

} // namespace

int main(int argc, char** argv)
{
    auto usage = [] {
        std::fprintf(stderr, "usage: pixo_measure BUILD_DIR [--startup WxH ... | --frame] [--rounds N]\n");
        return 2;
    };
    if (argc < 2) return usage();
    std::vector<std::pair<int, int>> only_sizes;
    bool only_frames = false;
    int rounds = 5;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        int w = 0, h = 0;
        char x = 0;
        if (a == "--rounds" && i + 1 < argc && (rounds = std::atoi(argv[++i])) > 0) continue;
        if (a == "--frame") {
            only_frames = true;
            continue;
        }
        if (a == "--startup") {
            while (i + 1 < argc && std::sscanf(argv[i + 1], "%d%c%d", &w, &x, &h) == 3 && x == 'x' && w > 0 &&
                   h > 0) {
                only_sizes.emplace_back(w, h);
                ++i;
            }
            if (!only_sizes.empty()) continue;
        }
        return usage();
    }
    char* absolute = realpath(argv[1], nullptr);
    if (!absolute) fail(std::string("no build directory ") + argv[1]);
    build_dir = absolute;
    std::free(absolute);
    const char* other = std::getenv("PIXO_MEASURE_PROGRAM");
    program = other && *other ? other : build_dir + "/drone-reach";
    temp_dir maps;

    if (only_frames) {
        frame_targets(640, 480, rounds, 1.3);
        frame_targets(1280, 720, rounds, 1.3);
        return print_rows();
    }
    if (!only_sizes.empty()) {
        for (const auto& [w, h] : only_sizes)
            start_up_targets(w, h, make_map(maps, w, h), rounds, 1.5);
        return print_rows();
    }

    const int w = 3840, h = 2160;
    const std::string big = make_map(maps, w, h);
    const std::string small = make_map(maps, 400, 400);
    start_up_targets(w, h, big, rounds, 1.3);
    {
        temp_dir huge_map; // removed right after: 219 MB
        start_up_targets(8000, 8000, make_map(huge_map, 8000, 8000), rounds, 1.5);
    }
    const depth_map m = load(big);
    const image clean = render(m);

    // Motion over an unchanged picture, idle.
    {
        side prog(w, h, program, {big}, [&](const image& img) { return img == clean; });
        side floor(w, h, build_dir + "/bench/pixo-floor", {big},
                   [&](const image& img) { return img == clean; });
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
        prog.end();
        floor.end();
    }

    presses(w, h, big, 1.5);
    presses(400, 400, small, 3);
    frame_targets(640, 480, rounds, 1.3);
    frame_targets(1280, 720, rounds, 1.3);
    return print_rows();
}
