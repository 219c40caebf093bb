// The same script runs the program built for Windows (under wine, without a
// display) and the Linux build's: the same shots, byte for byte.
#include "process.h"

#include <gtest/gtest.h>

#include <string>

using namespace pixo_test;

namespace {

struct scripted {
    const char* name;       // its script: tests/checking/scripts/NAME.txt
    const char* windows;    // the program built for Windows
    const char* linux_twin; // the same program built for Linux
    std::vector<const char*> shots;
};

class WineScript : public testing::TestWithParam<scripted> {};

void PrintTo(const scripted& s, std::ostream* os) { *os << s.name; }

TEST_P(WineScript, ShotsAreTheLinuxBuilds)
{
    const scripted& s = GetParam();
    const std::string script = std::string(SCRIPTS_DIR) + "/" + s.name + ".txt";
    const std::string lake = read_file(std::string(EXAMPLE_MAPS) + "/lake/terkep.txt");
    temp_dir on_windows, on_linux;
    for (temp_dir* d : {&on_windows, &on_linux})
        d->write("terkep.txt", lake);
    const std::map<std::string, std::string> env{{"DISPLAY", ""}, {"PIXO_SCRIPT", script}};
    const run_result w = run({WINE_RUN, s.windows}, on_windows.path(), env, 120);
    ASSERT_TRUE(w.exited && w.status == 0) << "under wine: " << w.status << " " << w.err;
    const run_result l = run({s.linux_twin}, on_linux.path(), env, 60);
    ASSERT_EQ(l.status, 0) << l.err;
    for (const char* shot : s.shots) {
        const std::string got = read_file(on_windows.file(shot)), want = read_file(on_linux.file(shot));
        ASSERT_FALSE(want.empty()) << shot;
        EXPECT_TRUE(got == want) << shot << ": the Windows build's shot differs";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Programs, WineScript,
    testing::Values(
        scripted{"drone-reach", DRONE_REACH_EXE, DRONE_REACH, {"drone-launch.bmp", "drone-refused.bmp"}},
        scripted{"fonts", EXAMPLES_EXE "/fonts.exe", EXAMPLE_FONTS, {"fonts-1.bmp", "fonts-2.bmp"}},
        scripted{"game", EXAMPLES_EXE "/game.exe", EXAMPLE_GAME, {"game-0.bmp", "game-1.bmp"}}),
    [](const testing::TestParamInfo<scripted>& info) {
        std::string n = info.param.name;
        for (char& c : n)
            if (c == '-') c = '_';
        return n;
    });

} // namespace
