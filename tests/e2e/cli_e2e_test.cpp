// The command lines of drone-reach and drone-mapgen, end to end on each
// launcher: the real binaries, their output streams, statuses, and for
// drone-reach the window's pixels and title under a private Xvfb.
#include "launcher.h"
#include "maps.h"
#include "x_harness.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace pixo_test;

namespace {

// Rows that expect a usage error (status 2) append this hint to their own message; rows that fail
// with status 1 do without it.
const std::string try_help = "Try 'drone-reach --help' for more information.\n";

// A 6 by 4 map in the working directory as terkep.txt (unless a case says
// there is none) and as sub/other.txt (with other depths), a map with an
// unusable size as sub/bad.txt.
depth_map default_map()
{
    depth_map m(6, 4, 7);
    m.at(1, 1) = -20;
    return m;
}
depth_map other_map()
{
    depth_map m(9, 5, -3);
    m.at(4, 2) = 25;
    return m;
}
void prepare(temp_dir& d, bool with_default_map)
{
    if (with_default_map) d.write("terkep.txt", default_map().text());
    mkdir(d.file("sub").c_str(), 0755);
    d.write("sub/other.txt", other_map().text());
    d.write("sub/bad.txt", "0 5");
}

struct cli_case {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::string out, err;
    const depth_map* shown = nullptr; // the map in the window, for runs that open one
    std::string title;
    bool without_terkep = false; // no terkep.txt in the working directory
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// cli_case. Without it a failing row is printed as raw bytes.
void PrintTo(const cli_case& c, std::ostream* os) { *os << c.name; }

// The rows keep pointers to these two maps, so they need static storage to outlive the running of
// the tests.
const depth_map default_shown = default_map();
const depth_map other_shown = other_map();

} // namespace

class DroneReachCommandLine : public ::testing::TestWithParam<on_launcher<cli_case>> {};

TEST_P(DroneReachCommandLine, PrintsShowsAndEndsAsDocumented)
{
    // Named, not bound: a lambda cannot capture a structured binding in C++17.
    const launcher& l = std::get<0>(GetParam());
    const cli_case& t = std::get<1>(GetParam());
    xserver x;
    const auto started = l.start(
        x, [&](temp_dir& d) { prepare(d, !t.without_terkep); }, l.drone_reach, t.args);
    app& prog = *started;
    if (t.shown) {
        ASSERT_NE(prog.wait_window(l.s(20)), 0u) << "no window; stderr: " << prog.process().err();
        image shown;
        const image want = render(*t.shown);
        ASSERT_TRUE(prog.wait_for(want, 20, &shown)) << first_difference(shown, want);
        EXPECT_TRUE(prog.wait_for([&](const image&) { return prog.title() == t.title; }, 20)) << prog.title();
        prog.tap("Escape");
    } else {
        EXPECT_EQ(prog.wait_window(l.s(20)), 0u) << "a window was shown";
    }
    ASSERT_TRUE(prog.process().wait(l.s(20))) << "still running";
    const run_result& r = prog.process().result();
    ASSERT_TRUE(r.exited) << "signal " << r.signal;
    EXPECT_EQ(r.status, t.status);
    const std::string out = l.lines(t.out);
    if (out.size() > 1 && out.back() == '*')
        EXPECT_EQ(r.out.substr(0, out.size() - 1), out.substr(0, out.size() - 1)) << r.out;
    else
        EXPECT_EQ(r.out, out);
    EXPECT_EQ(r.err, l.lines(t.err));
}

INSTANTIATE_TEST_SUITE_P(
    Table, DroneReachCommandLine,
    ::testing::ValuesIn(on_each_launcher<cli_case>(
        {cli_case{"none", {}, 0, "", "", &default_shown, "drone-reach - terkep.txt"},
         cli_case{"none_and_no_terkep", {}, 1, "The file cannot be read\n", "", nullptr, "", true},
         cli_case{"a_path", {"sub/other.txt"}, 0, "", "", &other_shown, "drone-reach - sub/other.txt"},
         cli_case{"a_path_after_dashes",
                  {"--", "sub/other.txt"},
                  0,
                  "",
                  "",
                  &other_shown,
                  "drone-reach - sub/other.txt"},
         cli_case{"missing_path", {"nowhere.txt"}, 1, "The file cannot be read\n", "", nullptr, ""},
         cli_case{"directory", {"sub"}, 1, "The file cannot be read\n", "", nullptr, ""},
         cli_case{"bad_size_names_the_file",
                  {"sub/bad.txt"},
                  1,
                  "",
                  "sub/bad.txt: unsupported map size 0 x 5 (width and height must be 1 to 16383)\n",
                  nullptr,
                  ""},
         cli_case{"help", {"--help"}, 0, "Usage: drone-reach [MAP]\n*", "", nullptr, ""},
         cli_case{"h", {"-h"}, 0, "Usage: drone-reach [MAP]\n*", "", nullptr, ""},
         cli_case{"help_wins_over_a_path",
                  {"sub/other.txt", "--help"},
                  0,
                  "Usage: drone-reach [MAP]\n*",
                  "",
                  nullptr,
                  ""},
         cli_case{"version", {"--version"}, 0, "drone-reach " DRONE_REACH_VERSION "\n", "", nullptr, ""},
         cli_case{"unknown_short_option",
                  {"-x"},
                  2,
                  "",
                  "drone-reach: unknown option '-x'\n" + try_help,
                  nullptr,
                  ""},
         cli_case{"unknown_long_option",
                  {"--frobnicate"},
                  2,
                  "",
                  "drone-reach: unknown option '--frobnicate'\n" + try_help,
                  nullptr,
                  ""},
         cli_case{"two_paths",
                  {"terkep.txt", "sub/other.txt"},
                  2,
                  "",
                  "drone-reach: more than one map file given\n" + try_help,
                  nullptr,
                  ""}})),
    row_name<cli_case>([](const cli_case& c) { return std::string(c.name); }));

class DroneReachHelp : public ::testing::TestWithParam<launcher> {};

TEST_P(DroneReachHelp, NamesTheArgumentTheControlsAndTheStatuses)
{
    const launcher& l = GetParam();
    const run_result r =
        run(l.command(l.drone_reach, {"--help"}), "", {{"SDL_VIDEODRIVER", "dummy"}}, l.s(20));
    ASSERT_TRUE(r.exited);
    for (const char* part : {"MAP", "terkep.txt", "--version", "left-click", "Escape", "closing the window",
                             "Exit status", "0 after", "1 when", "2 for"})
        EXPECT_NE(r.out.find(part), std::string::npos) << part;
}

INSTANTIATE_TEST_SUITE_P(On, DroneReachHelp, launcher_rows(), launcher_name);

class DroneMapgenCommandLine : public ::testing::TestWithParam<launcher> {};

TEST_P(DroneMapgenCommandLine, HelpAndBadValues)
{
    const launcher& l = GetParam();
    struct row {
        std::vector<std::string> args;
        int status;
        std::string out_start, err;
    };
    const std::string hint = "Try 'drone-mapgen --help' for more information.\n";
    for (const row& t : {
             row{{"--help"}, 0, "Usage: drone-mapgen ", ""},
             row{{"-h"}, 0, "Usage: drone-mapgen ", ""},
             row{{"--width", "0"},
                 2,
                 "",
                 "drone-mapgen: bad value for --width: '0' (a whole number from 1 to 16383)\n" + hint},
             row{{"--width", "abc"},
                 2,
                 "",
                 "drone-mapgen: bad value for --width: 'abc' (a whole number from 1 to 16383)\n" + hint},
             row{{"--width", " 5"},
                 2,
                 "",
                 "drone-mapgen: bad value for --width: ' 5' (a whole number from 1 to 16383)\n" + hint},
             row{{"--height", "+5"},
                 2,
                 "",
                 "drone-mapgen: bad value for --height: '+5' (a whole number from 1 to 16383)\n" + hint},
             row{{"--width", "5x"},
                 2,
                 "",
                 "drone-mapgen: bad value for --width: '5x' (a whole number from 1 to 16383)\n" + hint},
             row{{"--seed", "99999999999999999999"},
                 2,
                 "",
                 "drone-mapgen: bad value for --seed: '99999999999999999999' (a whole number from 0 to "
                 "2147483647)\n" +
                     hint},
             row{{"-o", ""},
                 2,
                 "",
                 "drone-mapgen: -o needs a file name (without -o the map goes to standard output)\n" + hint},
             row{{"-o", "no-such-folder/map.txt"},
                 1,
                 "",
                 "drone-mapgen: cannot write no-such-folder/map.txt: No such file or directory\n"},
             row{{"--style", "sea"},
                 2,
                 "",
                 "drone-mapgen: unknown style 'sea' (lake, coast or shallow)\n" + hint},
             row{{"--frobnicate"}, 2, "", "drone-mapgen: unknown option '--frobnicate'\n" + hint},
             row{{"--seed"}, 2, "", "drone-mapgen: missing value for --seed\n" + hint},
         }) {
        const run_result r = run(l.command(l.drone_mapgen, t.args), "", {}, l.s(20));
        ASSERT_TRUE(r.exited) << t.args[0];
        EXPECT_EQ(r.status, t.status) << t.args[0];
        EXPECT_EQ(r.out.substr(0, t.out_start.size()), t.out_start) << t.args[0];
        if (t.status != 0) {
            EXPECT_EQ(r.out, "");
        }
        EXPECT_EQ(r.err, l.lines(t.err)) << t.args[0];
    }
}

INSTANTIATE_TEST_SUITE_P(On, DroneMapgenCommandLine, launcher_rows(), launcher_name);
