// Scripts of input against real input, on each launcher: the same actions
// made by a script (PIXO_SCRIPT, no display) and by real X input on a
// private Xvfb give the same events and the same pictures; a session
// recorded on the desktop (PIXO_RECORD) replays to the same shots. Off the
// native launcher a script's shots are also those of this build's program,
// byte for byte.
#include "image.h"
#include "launcher.h"
#include "x_harness.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace pixo_test;

namespace {

std::vector<std::string> words(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

// The lines of a program's text output, however it ends them.
std::vector<std::string> lines_of(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        if (!l.empty()) out.push_back(l);
    }
    return out;
}

// The names of the BMP files in a folder.
std::vector<std::string> bmp_files(const std::string& dir)
{
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().extension() == ".bmp") names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Real input at a person's pace. Input made faster than that is not what a
// script stands for: classic SDL takes a key's release and press in the same
// millisecond for its auto-repeat, and the compatibility library over SDL2
// loses some of the input sent with no gap at all.
void pause() { std::this_thread::sleep_for(std::chrono::milliseconds(15)); }

// Waits until the program has shown its first picture and holds it: input
// made before its window is ready is not what a script's first step stands
// for (the compatibility library over SDL2 loses it).
void settle(app& a)
{
    image shown;
    for (int i = 0; i < 100; ++i) {
        shown = a.snapshot();
        if (a.stays(shown, 0.2)) return;
    }
}

// The X key symbol names that type a script's key, and whether Shift is held
// for it, as a person types it (for the characters the scripts here use).
struct x_key {
    std::string keysym;
    bool shifted;
};

x_key x_key_of(const std::string& name)
{
    static const std::map<std::string, x_key> named = {
        {"Escape", {"Escape", false}},
        {"Enter", {"Return", false}},
        {"Space", {"space", false}},
        {"Backspace", {"BackSpace", false}},
        {"Tab", {"Tab", false}},
        {"Left", {"Left", false}},
        {"Right", {"Right", false}},
        {"Up", {"Up", false}},
        {"Down", {"Down", false}},
        {"F1", {"F1", false}},
        {"LeftShift", {"Shift_L", false}},
        {"LeftCtrl", {"Control_L", false}},
        {"!", {"1", true}},
        {" ", {"space", false}},
        {"\xc3\xa1", {"aacute", false}},
        {"\xc3\x81", {"aacute", true}},
        {"\xc3\xa9", {"eacute", false}},
        {"\xc3\xad", {"iacute", false}},
        {"\xc3\xb3", {"oacute", false}},
        {"\xc3\xb6", {"odiaeresis", false}},
        {"\xc3\xba", {"uacute", false}},
        {"\xc3\xbc", {"udiaeresis", false}},
        {"\xc5\x91", {"odoubleacute", false}},
        {"\xc5\xb1", {"udoubleacute", false}},
        {"\xe2\x82\xac", {"EuroSign", false}},
    };
    if (auto it = named.find(name); it != named.end()) return it->second;
    if (name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z')
        return {std::string(1, char(name[0] - 'A' + 'a')), true};
    return {name, false};
}

void type_key(app& a, const std::string& name)
{
    const x_key k = x_key_of(name);
    if (k.shifted) a.key("Shift_L", true);
    a.tap(k.keysym.c_str());
    if (k.shifted) a.key("Shift_L", false);
    // As a person types: a release and the next press of the same key in the
    // same millisecond are what classic SDL takes for the key's auto-repeat,
    // and drops.
    pause();
}

// The characters of a UTF-8 line, each as its own string.
std::vector<std::string> characters(const std::string& s)
{
    std::vector<std::string> out;
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        const std::size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        out.push_back(s.substr(i, n));
        i += n;
    }
    return out;
}

int button_number(const std::string& w) { return w == "left" ? 1 : w == "middle" ? 2 : 3; }

// Plays a script's steps as real X input; at each shot the window must come
// to show the picture the script's run saved under that name in shots_dir.
void play_for_real(app& a, const std::string& script_file, const std::string& shots_dir)
{
    std::ifstream in(script_file);
    for (std::string line; std::getline(in, line);) {
        const auto w = words(line);
        if (w.empty() || w[0][0] == '#') continue;
        const std::string& step = w[0];
        pause();
        if (step == "move") {
            a.move(std::stoi(w[1]), std::stoi(w[2]));
        } else if (step == "click") {
            a.click(std::stoi(w[1]), std::stoi(w[2]), w.size() > 3 ? button_number(w[3]) : 1);
        } else if (step == "press" || step == "release") {
            a.move(std::stoi(w[2]), std::stoi(w[3]));
            a.button(button_number(w[1]), step == "press");
        } else if (step == "wheel") {
            a.click(std::stoi(w[2]), std::stoi(w[3]), w[1] == "up" ? 4 : 5);
        } else if (step == "key") {
            type_key(a, w[1]);
        } else if (step == "down" || step == "up") {
            a.key(x_key_of(w[1]).keysym.c_str(), step == "down");
        } else if (step == "type") {
            for (const std::string& c : characters(line.substr(line.find("type") + 5)))
                type_key(a, c);
        } else if (step == "shot") {
            const image want = load_bmp(shots_dir + "/" + w[1]);
            ASSERT_GT(want.w, 0) << "the script's run took " << w[1];
            image last;
            EXPECT_TRUE(a.wait_for(want, 20, &last)) << w[1] << ": " << first_difference(last, want);
        } else {
            FAIL() << "no real input plays '" << step << "'";
        }
    }
}

// Why real input under wine gives other events than a script does.
const char* const real_input_under_wine =
    "under wine real input differs from a script's events: a key's release carries the bare key's code "
    "(-91 for an o with double acute typed on the [ key; SDL 1.2 for Windows gives no character on release), "
    "and wine gives the program a motion directly followed by a button event only as that event's position";

struct example {
    const char* name;  // its script, tests/checking/scripts/NAME.txt; an example's name, or drone-reach
    bool timer_driven; // a real timer's ticks come when they come, a script's when it says
    std::string program(const launcher& l) const
    {
        return std::string(name) == "drone-reach" ? l.drone_reach : l.example(name);
    }
};
void PrintTo(const example& e, std::ostream* os) { *os << e.name; }

class ExampleScript : public testing::TestWithParam<on_launcher<example>> {};

// The picture at every shot of the script, made by real input, is the
// script's shot, for the examples that no timer drives and drone-reach; off
// the native launcher the script's shots are those of this build's program
// too, byte for byte.
TEST_P(ExampleScript, ShotsAreWhatRealInputShows)
{
    const launcher& l = std::get<0>(GetParam());
    const example& e = std::get<1>(GetParam());
    const std::string script = std::string(SCRIPTS_DIR) + "/" + e.name + ".txt";
    const std::string lake = read_file(std::string(MAPS_DIR) + "/lake/terkep.txt");
    const bool with_map = std::string(e.name) == "drone-reach"; // it reads the lake map as terkep.txt
    const std::map<std::string, std::string> env{{"PIXO_SCRIPT", script}};
    temp_dir scripted;
    if (with_map) scripted.write("terkep.txt", lake);
    const run_result r = l.run_without_display({e.program(l)}, scripted.path(), env, 120);
    ASSERT_TRUE(r.exited && r.status == 0) << r.status << " " << r.err;

    if (!l.native()) {
        const launcher& native = native_launcher();
        temp_dir on_native;
        if (with_map) on_native.write("terkep.txt", lake);
        const run_result n = native.run_without_display({e.program(native)}, on_native.path(), env, 60);
        ASSERT_EQ(n.status, 0) << n.err;
        const std::vector<std::string> shots = bmp_files(on_native.path());
        ASSERT_FALSE(shots.empty());
        EXPECT_EQ(bmp_files(scripted.path()), shots);
        for (const std::string& shot : shots) {
            const std::string got = read_file(scripted.file(shot)), want = read_file(on_native.file(shot));
            ASSERT_FALSE(want.empty()) << shot;
            EXPECT_TRUE(got == want) << shot << ": the " << l.name << " program's shot differs";
        }
    }
    if (e.timer_driven) return;
    if (!l.native() && std::string(e.name) == "keys") GTEST_SKIP() << real_input_under_wine;

    xserver x;
    const auto a = l.start(
        x,
        [&](temp_dir& d) {
            if (with_map) d.write("terkep.txt", lake);
        },
        e.program(l));
    ASSERT_NE(a->wait_window(l.s(20)), 0u) << a->process().err();
    settle(*a);
    play_for_real(*a, script, scripted.path());
}

// A timer-driven example has nothing to compare its script's shots with but
// another launcher's.
std::vector<on_launcher<example>> example_rows()
{
    std::vector<on_launcher<example>> rows;
    for (const auto& row : on_each_launcher<example>({{"pen", false},
                                                      {"keys", false},
                                                      {"fonts", false},
                                                      {"paint", false},
                                                      {"drone-reach", false},
                                                      {"game", true}}))
        if (!std::get<1>(row).timer_driven || !std::get<0>(row).native()) rows.push_back(row);
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Examples, ExampleScript, testing::ValuesIn(example_rows()),
                         row_name<example>([](const example& e) { return std::string(e.name); }));

// The same actions, made by a script and by real input: the same events,
// the same codes, in the same order.
class ScriptEvents : public testing::TestWithParam<launcher> {};

TEST_P(ScriptEvents, AreTheEventsOfRealInput)
{
    const launcher& l = GetParam();
    if (!l.native()) GTEST_SKIP() << real_input_under_wine;
    const char* given = std::getenv("PIXO_TEST_STEPS");
    const std::string steps =
        given ? std::string(given)
              : "move 10 10\nclick 20 30\nkey a\nkey A\nkey !\nkey \xc5\x91\nkey \xe2\x82\xac\n"
                "key \xc3\xa9\nkey Left\nkey F1\nwheel up 20 30\nclick 40 50 right\nkey Escape\n";
    temp_dir scripted;
    scripted.write("script.txt", steps);
    const run_result r = l.run_without_display({l.event_probe}, scripted.path(),
                                               {{"PIXO_SCRIPT", scripted.file("script.txt")}}, 60);
    ASSERT_EQ(r.status, 0) << r.err;

    xserver x;
    const auto started = l.start(
        x, [](temp_dir&) {}, l.event_probe);
    app& a = *started;
    ASSERT_NE(a.wait_window(l.s(20)), 0u) << a.process().err();
    settle(a);
    temp_dir unused;
    unused.write("script.txt", steps);
    play_for_real(a, unused.file("script.txt"), unused.path());
    a.close();
    ASSERT_TRUE(a.process().wait(l.s(20)));
    auto real = lines_of(a.process().out());
    // The compatibility library over SDL2 (1.2.50 and up) gives € (U+20AC) as
    // U+2082 to the native program, which the layer cannot tell from the
    // event.
    if (l.native() && SDL_Linked_Version()->patch >= 50)
        std::replace(real.begin(), real.end(), std::string("1 8322 0 0 0"), std::string("1 128 0 0 0"));
    const auto from_script = lines_of(r.out);
    // Real input may bring the pointer's position as the window appears,
    // before anything is done: only what follows the first action counts.
    auto from = std::find(real.begin(), real.end(), "2 0 10 10 0");
    ASSERT_NE(from, real.end()) << a.process().out();
    std::vector<std::string> acted(from, real.end());
    EXPECT_EQ(acted, from_script);
}

INSTANTIATE_TEST_SUITE_P(On, ScriptEvents, testing::ValuesIn(launchers()), launcher_name);

// A session recorded on the desktop, with F12 for the shots, replays under
// its script to the same shots.
class Recording : public testing::TestWithParam<launcher> {};

TEST_P(Recording, ReplaysToTheSameShots)
{
    const launcher& l = GetParam();
    xserver x;
    const auto started =
        l.start(x, [](temp_dir&) {}, l.example("paint"), {}, {{"PIXO_RECORD", "session.txt"}});
    app& a = *started;
    ASSERT_NE(a.wait_window(l.s(20)), 0u) << a.process().err();
    settle(a);
    for (const std::function<void()>& act : std::vector<std::function<void()>>{
             [&] { a.move(100, 100); }, [&] { a.button(1, true); }, [&] { a.move(150, 120); },
             [&] { a.move(200, 150); }, [&] { a.button(1, false); }, [&] { a.tap("3"); },
             [&] { a.click(300, 200, 3); }, [&] { a.tap("F12"); }, [&] { a.tap("c"); },
             [&] { a.click(60, 60, 3); }, [&] { a.tap("F12"); }, [&] { a.tap("Escape"); }}) {
        act();
        pause();
    }
    ASSERT_TRUE(a.process().wait(l.s(20)));
    ASSERT_EQ(a.process().result().status, 0) << a.process().err();
    const std::string session = read_file(a.dir().file("session.txt"));
    EXPECT_NE(session.find(l.lines("shot shot-1.bmp\n")), std::string::npos) << session;
    EXPECT_EQ(session.find("F12"), session.rfind("F12")) << "F12 reached only the comment line: " << session;

    temp_dir replay;
    const run_result r = l.run_without_display({l.example("paint")}, replay.path(),
                                               {{"PIXO_SCRIPT", a.dir().file("session.txt")}}, 60);
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* shot : {"shot-1.bmp", "shot-2.bmp"}) {
        const image recorded = load_bmp(a.dir().file(shot)), replayed = load_bmp(replay.file(shot));
        ASSERT_GT(recorded.w, 0) << shot << " recorded";
        EXPECT_EQ(first_difference(replayed, recorded), "") << shot;
    }
}

INSTANTIATE_TEST_SUITE_P(On, Recording, testing::ValuesIn(launchers()), launcher_name);

} // namespace
