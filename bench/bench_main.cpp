// Benchmarks with targets stated as ratios: each target pairs the operation
// with a reference timed in the same run, so that a busy machine moves both.
// bench/run builds this in release mode, runs it and prints the ratios.
#include "drone_reach_app.h"
#include "frame_scene.h"
#include "maps.h"
#include "plain.h"

#include <SDL_ttf.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

#include <unistd.h>

using pixo_test::depth_map;
using pixo_test::read_map_with_stream;

namespace {

// A map file made by drone-mapgen, loaded once per size and kept.
struct loaded_map {
    std::string dir;
    int w, h;
    std::unique_ptr<Map> map;
};

std::string scratch_dir()
{
    static std::string dir;
    if (dir.empty()) {
        char templ[] = "/tmp/pixo_bench_XXXXXX";
        if (!mkdtemp(templ)) std::abort();
        dir = templ;
    }
    return dir;
}

std::string map_dir(int w, int h, const char* style)
{
    const std::string dir = scratch_dir() + "/" + style + std::to_string(w) + "x" + std::to_string(h);
    const std::string file = dir + "/terkep.txt";
    if (access(file.c_str(), R_OK) != 0) {
        const std::string cmd = "mkdir -p '" + dir + "' && '" DRONE_MAPGEN "' --seed 7 --width " +
                                std::to_string(w) + " --height " + std::to_string(h) + " --style " + style +
                                " -o '" + file + "'";
        if (std::system(cmd.c_str()) != 0) std::abort();
    }
    return dir;
}

loaded_map& get_map(int w, int h, const char* style)
{
    static std::map<std::string, loaded_map> maps;
    const std::string key = std::string(style) + std::to_string(w) + "x" + std::to_string(h);
    auto it = maps.find(key);
    if (it == maps.end()) {
        loaded_map m{map_dir(w, h, style), w, h, nullptr};
        if (chdir(m.dir.c_str()) != 0) std::abort();
        m.map = std::make_unique<Map>();
        it = maps.emplace(key, std::move(m)).first;
    }
    XX = it->second.w;
    YY = it->second.h;
    return it->second;
}

// The reference reader, on the working directory's map file.
depth_map read_with_stream()
{
    std::ifstream in("terkep.txt");
    return read_map_with_stream(in);
}

// Times the program's side of a target and its reference in turns, `calls`
// calls of each per turn, the order of the two swapped every iteration, so
// that both sides meet the same spells of a busy or throttled machine.
// Reports the mean time per call of each side and the ratio of the totals.
template <class Program, class Reference>
void paired(benchmark::State& state, int calls, Program&& program, Reference&& reference)
{
    using clock = std::chrono::steady_clock;
    auto turn = [calls](auto& side) {
        const clock::time_point start = clock::now();
        for (int i = 0; i < calls; ++i)
            side();
        return std::chrono::duration<double>(clock::now() - start).count();
    };
    double program_s = 0, reference_s = 0;
    bool program_first = true;
    for (auto _ : state) {
        if (program_first) {
            program_s += turn(program);
            reference_s += turn(reference);
        } else {
            reference_s += turn(reference);
            program_s += turn(program);
        }
        program_first = !program_first;
    }
    const double n = static_cast<double>(state.iterations()) * calls;
    state.counters["program_s"] = program_s / n;
    state.counters["reference_s"] = reference_s / n;
    state.counters["ratio"] = program_s / reference_s;
}

// Loading a large map: the program's loader against the reference reader.
void load(benchmark::State& state)
{
    const std::string dir = map_dir(3840, 2160, "lake");
    if (chdir(dir.c_str()) != 0) std::abort();
    {
        // The two must read the same grid.
        Map m;
        const depth_map ref = read_with_stream();
        if (grid_columns(m) != ref.d || XX != ref.w || YY != ref.h) state.SkipWithError("the grids differ");
    }
    paired(
        state, 1,
        [] {
            Map m;
            benchmark::DoNotOptimize(m.at(0, 0));
        },
        [] {
            const depth_map ref = read_with_stream();
            benchmark::DoNotOptimize(ref.d.data());
        });
}

// Rendering: drawMap through the drawing operators against a plain loop
// storing the same pixel words straight into a surface of the same size.
void draw(benchmark::State& state)
{
    loaded_map& m = get_map(3840, 2160, "lake");
    canvas bg(m.w, m.h);
    SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, m.w, m.h, 32, 0, 0, 0, 0);
    const Map& grid = *m.map;
    paired(
        state, 1, [&] { m.map->drawMap(bg); },
        [&] {
            auto* px = static_cast<std::uint32_t*>(s->pixels);
            for (int y = 0; y < m.h; ++y)
                for (int x = 0; x < m.w; ++x) {
                    const int d = grid.at(x, y);
                    px[y * m.w + x] =
                        ((static_cast<std::uint32_t>(d) + 125u) & 0xffu) << 8 | (d < 0 ? 0xffu : 0u);
                }
            benchmark::DoNotOptimize(s->pixels);
            benchmark::ClobberMemory();
        });
    SDL_FreeSurface(s);
}

// Translating key events: pushed in batches that fit SDL's queue, read
// through wait_event, against pushing and draining them with SDL alone.
constexpr int events_total = 1000000;
constexpr int batch = 120;

SDL_Event key_event(int i)
{
    SDL_Event e{};
    e.type = (i & 1) ? SDL_KEYUP : SDL_KEYDOWN;
    e.key.state = (i & 1) ? SDL_RELEASED : SDL_PRESSED;
    static const SDLKey syms[] = {SDLK_a, SDLK_UP, SDLK_F5, SDLK_LSHIFT, SDLK_z, SDLK_DELETE, SDLK_WORLD_5};
    static const Uint16 chars[] = {'a', 0, 0, 0, 'z', 127, 0x151};
    e.key.keysym.sym = syms[(i / 2) % 7];
    e.key.keysym.unicode = (i & 1) ? 0 : chars[(i / 2) % 7];
    return e;
}

// Pushes events_total key events in batches, draining each batch with
// drain_one before the next is pushed; returns the sum drain_one gives.
template <class Drain> long through_the_queue(Drain&& drain_one)
{
    long sum = 0;
    for (int done = 0; done < events_total; done += batch) {
        for (int i = 0; i < batch; ++i) {
            SDL_Event e = key_event(done + i);
            SDL_PushEvent(&e);
        }
        for (int i = 0; i < batch; ++i)
            sum += drain_one();
    }
    return sum;
}

void events(benchmark::State& state)
{
    paired(
        state, 1,
        [] {
            event ev{};
            benchmark::DoNotOptimize(through_the_queue([&] {
                gin >> ev;
                return ev.keycode;
            }));
        },
        [] {
            SDL_Event got;
            benchmark::DoNotOptimize(through_the_queue([&] {
                SDL_WaitEvent(&got);
                return static_cast<int>(got.key.keysym.sym);
            }));
        });
}

// The drawing steps of the student's frame (frame_scene.h), each on the
// window as a frame draws them, against plain code making the same pixels
// on a surface of the window's size (plain.h). The window is opened once
// and cleared with a box, as a frame starts.
constexpr int window_w = 640, window_h = 480;

SDL_Surface* plain_surface()
{
    static SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, window_w, window_h, 32, 0, 0, 0, 0);
    return s;
}

canvas& cleared_window()
{
    static const bool opened = gout.open(window_w, window_h);
    if (!opened) std::abort();
    gout << move_to(0, 0) << color(0, 0, 0) << box(window_w, window_h);
    SDL_FillRect(plain_surface(), nullptr, 0);
    return gout;
}

// False, with the benchmark skipped, when the window and the plain surface
// hold different pixels.
bool same_pixels(benchmark::State& state)
{
    SDL_Surface* s = plain_surface();
    for (int y = 0; y < window_h; ++y)
        for (int x = 0; x < window_w; ++x)
            if (gout.get_pixel(x, y) != (plain::row(s, y)[x] & 0xffffffu)) {
                static std::string why;
                why = "the pixels differ at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
                state.SkipWithError(why.c_str());
                return false;
            }
    return true;
}

const frame_scene::scene& scene()
{
    static const frame_scene::scene s = frame_scene::make_scene(window_w, window_h, 0);
    return s;
}

// 31 glyphs of the built-in font against the plain glyph loop.
void builtin_text(benchmark::State& state)
{
    canvas& w = cleared_window();
    const frame_scene::scene& s = scene();
    auto program = [&] {
        w << move_to(s.builtin_x, s.builtin_y) << color(255, 255, 255) << text(frame_scene::builtin_line);
    };
    auto reference = [&] {
        plain::builtin_text(plain_surface(), s.builtin_x, s.builtin_y, frame_scene::builtin_line, 0xffffff);
        benchmark::ClobberMemory();
    };
    program();
    reference();
    if (!same_pixels(state)) return;
    paired(state, 2000, program, reference);
}

// A 100-pixel line in each of 8 directions against a plain Bresenham loop.
struct line_case {
    int x, y, dx, dy;
};
constexpr line_case hundred_pixel_lines[] = {{270, 240, 99, 0},   {270, 240, 99, 37}, {270, 240, 23, 99},
                                             {270, 240, -99, 99}, {270, 240, -99, 5}, {270, 240, -41, -99},
                                             {270, 240, 0, -99},  {270, 240, 99, -99}};

void line(benchmark::State& state)
{
    canvas& w = cleared_window();
    w << color(255, 255, 255);
    auto program = [&] {
        for (const line_case& l : hundred_pixel_lines) {
            w << move_to(l.x, l.y);
            w.draw_line(l.dx, l.dy);
        }
    };
    auto reference = [&] {
        for (const line_case& l : hundred_pixel_lines)
            plain::line(plain_surface(), l.x, l.y, l.dx, l.dy, 0xffffff);
        benchmark::ClobberMemory();
    };
    program();
    reference();
    if (!same_pixels(state)) return;
    paired(state, 500, program, reference);
}

// The frame's 500 dots, each a move_to and a dot, against raw stores.
void dots(benchmark::State& state)
{
    canvas& w = cleared_window();
    const frame_scene::scene& s = scene();
    w << color(255, 255, 255);
    auto program = [&] {
        for (const auto& d : s.dots)
            w << move_to(d.x, d.y) << dot;
    };
    auto reference = [&] {
        SDL_Surface* p = plain_surface();
        for (const auto& d : s.dots)
            plain::row(p, d.y)[d.x] = 0xffffff;
        benchmark::ClobberMemory();
    };
    program();
    reference();
    if (!same_pixels(state)) return;
    paired(state, 200, program, reference);
}

// A line of TrueType text with load_font and use_builtin_font around it, as
// a student writes it, against the same line with the font kept.
void font_switch(benchmark::State& state)
{
    canvas& w = cleared_window();
    const frame_scene::scene& s = scene();
    canvas kept(window_w, window_h);
    if (!kept.load_font(PIXO_TEST_FONT, frame_scene::font_size)) state.SkipWithError("no font");
    paired(
        state, 20,
        [&] {
            w.load_font(PIXO_TEST_FONT, frame_scene::font_size);
            w << move_to(s.truetype_x, s.truetype_y) << text(frame_scene::truetype_line);
            w.use_builtin_font();
        },
        [&] { kept << move_to(s.truetype_x, s.truetype_y) << text(frame_scene::truetype_line); });
}

// A line of TrueType text with the font kept against SDL_ttf and a blit.
void truetype_text(benchmark::State& state)
{
    canvas& w = cleared_window();
    const frame_scene::scene& s = scene();
    TTF_Font* font = TTF_OpenFont(PIXO_TEST_FONT, frame_scene::font_size);
    if (!font || !w.load_font(PIXO_TEST_FONT, frame_scene::font_size)) {
        state.SkipWithError("no font");
        return;
    }
    w << color(255, 255, 255);
    auto program = [&] { w << move_to(s.truetype_x, s.truetype_y) << text(frame_scene::truetype_line); };
    auto reference = [&] {
        const SDL_Color white{0xff, 0xff, 0xff, 0};
        SDL_Surface* img = TTF_RenderUTF8_Blended(font, frame_scene::truetype_line, white);
        SDL_Rect at{static_cast<Sint16>(s.truetype_x), static_cast<Sint16>(s.truetype_y), 0, 0};
        SDL_BlitSurface(img, nullptr, plain_surface(), &at);
        SDL_FreeSurface(img);
    };
    program();
    reference();
    if (same_pixels(state)) paired(state, 20, program, reference);
    w.use_builtin_font();
    TTF_CloseFont(font);
}

} // namespace

BENCHMARK(load)->Unit(benchmark::kMillisecond)->MinTime(4);
BENCHMARK(draw)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(events)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(builtin_text)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(line)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(dots)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(font_switch)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(truetype_text)->Unit(benchmark::kMillisecond)->MinTime(1);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(scratch_dir(), ec);
    return ec ? 1 : 0;
}
