// Benchmarks with targets stated as ratios: each target pairs the operation
// with a reference timed in the same run, so that a busy machine moves both.
// bench/run builds this in release mode, runs it and prints the ratios.
//
// The application is compiled in from main.cpp with its entry renamed.
#define main drone_reach_main
#include "../main.cpp"
#undef main

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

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

// The reference reader: std::ifstream >> int into a grid of the loader's
// shape.
vector<vector<int>> read_with_stream(int& w, int& h)
{
    std::ifstream in("terkep.txt");
    w = 400;
    h = 400;
    in >> w >> h;
    vector<vector<int>> grid(static_cast<std::size_t>(w), vector<int>(static_cast<std::size_t>(h), 0));
    for (auto& column : grid)
        for (int& cell : column)
            in >> cell;
    return grid;
}

// Loading a large map: the program's loader against the reference reader.
void load_program(benchmark::State& state)
{
    const std::string dir = map_dir(3840, 2160, "lake");
    if (chdir(dir.c_str()) != 0) std::abort();
    {
        // The two must read the same grid.
        Map m;
        int w, h;
        const vector<vector<int>> grid = read_with_stream(w, h);
        if (m.points() != grid || XX != w || YY != h) state.SkipWithError("the grids differ");
    }
    for (auto _ : state) {
        Map m;
        benchmark::DoNotOptimize(m.points().data());
    }
}

void load_ifstream(benchmark::State& state)
{
    const std::string dir = map_dir(3840, 2160, "lake");
    if (chdir(dir.c_str()) != 0) std::abort();
    for (auto _ : state) {
        int w, h;
        const vector<vector<int>> grid = read_with_stream(w, h);
        benchmark::DoNotOptimize(grid.data());
    }
}

// Rendering: drawMap through the drawing operators against a plain loop
// storing the same pixel words straight into the surface.
void draw_program(benchmark::State& state)
{
    loaded_map& m = get_map(3840, 2160, "lake");
    canvas bg(m.w, m.h);
    for (auto _ : state)
        m.map->drawMap(bg);
}

void draw_plain(benchmark::State& state)
{
    loaded_map& m = get_map(3840, 2160, "lake");
    SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, m.w, m.h, 32, 0, 0, 0, 0);
    const auto& grid = m.map->points();
    for (auto _ : state) {
        auto* px = static_cast<std::uint32_t*>(s->pixels);
        for (int y = 0; y < m.h; ++y)
            for (int x = 0; x < m.w; ++x) {
                const int d = grid[x][y];
                px[y * m.w + x] =
                    ((static_cast<std::uint32_t>(d) + 125u) & 0xffu) << 8 | (d < 0 ? 0xffu : 0u);
            }
        benchmark::DoNotOptimize(s->pixels);
        benchmark::ClobberMemory();
    }
    SDL_FreeSurface(s);
}

// One left press at the centre of a map whose disc is all shallow: restore,
// marker and reach, without the presentation; against the restore alone.
struct press_setup {
    loaded_map& m;
    canvas background, marker;
    explicit press_setup(int w, int h) : m(get_map(w, h, "shallow")), background(w, h), marker(2, 2)
    {
        if (!gout.open(static_cast<unsigned>(w), static_cast<unsigned>(h), false)) std::abort();
        m.map->drawMap(background);
    }
};

void press_program(benchmark::State& state)
{
    press_setup p(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const int cx = XX / 2, cy = YY / 2;
    if (!p.m.map->ifdeep(cx, cy)) std::abort();
    for (auto _ : state) {
        clearing();
        gout << stamp(p.background, 0, 0);
        drawDot(p.marker);
        gout << stamp(p.marker, cx, cy);
        p.m.map->inreach(cx, cy);
    }
}

void press_restore(benchmark::State& state)
{
    press_setup p(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        clearing();
        gout << stamp(p.background, 0, 0);
    }
}

// The refusal message in the built-in font against one stamp of a canvas of
// the message's size.
void message_program(benchmark::State& state)
{
    canvas c(400, 400);
    for (auto _ : state)
        c << move_to(80, 380) << color(255, 255, 255) << text(refusal_message);
}

void message_stamp(benchmark::State& state)
{
    canvas c(400, 400);
    canvas block(248, 17);
    for (auto _ : state)
        c << stamp(block, 80, 367);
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

void events_program(benchmark::State& state)
{
    for (auto _ : state) {
        event ev{};
        long sum = 0;
        for (int done = 0; done < events_total; done += batch) {
            for (int i = 0; i < batch; ++i) {
                SDL_Event e = key_event(done + i);
                SDL_PushEvent(&e);
            }
            for (int i = 0; i < batch; ++i) {
                gin >> ev;
                sum += ev.keycode;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
}

void events_sdl(benchmark::State& state)
{
    for (auto _ : state) {
        SDL_Event got;
        long sum = 0;
        for (int done = 0; done < events_total; done += batch) {
            for (int i = 0; i < batch; ++i) {
                SDL_Event e = key_event(done + i);
                SDL_PushEvent(&e);
            }
            for (int i = 0; i < batch; ++i) {
                SDL_WaitEvent(&got);
                sum += got.key.keysym.sym;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
}

} // namespace

BENCHMARK(load_program)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(load_ifstream)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(draw_program)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(draw_plain)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(press_program)->Args({3840, 2160})->Args({400, 400})->Unit(benchmark::kMicrosecond)->MinTime(1);
BENCHMARK(press_restore)->Args({3840, 2160})->Args({400, 400})->Unit(benchmark::kMicrosecond)->MinTime(1);
BENCHMARK(message_program)->Unit(benchmark::kMicrosecond)->MinTime(0.5);
BENCHMARK(message_stamp)->Unit(benchmark::kMicrosecond)->MinTime(0.5);
BENCHMARK(events_program)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(events_sdl)->Unit(benchmark::kMillisecond)->MinTime(1);

// Before the layer's static initialisation: the benchmarks run under SDL's
// dummy video driver.
__attribute__((constructor(101))) static void default_to_dummy_driver()
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
}

int main(int argc, char** argv)
{
    pixo::gout.refresh(); // a real use, so the window object is linked in
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const std::string cmd = "rm -rf '" + scratch_dir() + "'";
    return std::system(cmd.c_str()) == 0 ? 0 : 1;
}
