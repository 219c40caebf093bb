// Checking programs without a screen: scripts of input (PIXO_SCRIPT) as the
// programs read them, malformed scripts refused before the program starts,
// what a script cannot do said and skipped, a script of any length in
// bounded memory, and pixo-check's table. No display is used.
#include "image.h"
#include "process.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using pixo_test::run;
using pixo_test::run_result;
using pixo_test::temp_dir;

namespace {

const std::map<std::string, std::string> no_display{{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}};

run_result run_script(const std::string& program, const temp_dir& dir, const std::string& script,
                      double timeout_s = 60)
{
    dir.write("script.txt", script);
    auto env = no_display;
    env["PIXO_SCRIPT"] = dir.file("script.txt");
    return run({program}, dir.path(), env, timeout_s);
}

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        out.push_back(l);
    return out;
}

struct malformed {
    const char* what;
    std::string script;
    const char* says; // what the one line of standard error holds, after "line N: "
};

void PrintTo(const malformed& m, std::ostream* os) { *os << m.what; }

class MalformedScript : public testing::TestWithParam<malformed> {};

// The program is not started: status 2, no event read, one line naming the
// script, the line and what is wrong.
TEST_P(MalformedScript, StopsTheProgramBeforeItStartsWithOneLine)
{
    const malformed& m = GetParam();
    temp_dir dir;
    const run_result r = run_script(EVENT_PROBE, dir, m.script);
    ASSERT_TRUE(r.exited) << m.what;
    EXPECT_EQ(r.status, 2) << m.what;
    EXPECT_EQ(r.out, "") << m.what << ": the program read no event";
    const auto err = lines_of(r.err);
    ASSERT_EQ(err.size(), 1u) << m.what << ": " << r.err;
    EXPECT_NE(err[0].find("pixo: script " + dir.file("script.txt")), std::string::npos) << err[0];
    EXPECT_NE(err[0].find(m.says), std::string::npos) << m.what << ": " << err[0];
}

INSTANTIATE_TEST_SUITE_P(
    Table, MalformedScript,
    testing::Values(
        malformed{"an unknown step", "move 1 2\nclik 3 4\n", "line 2: unknown step 'clik'"},
        malformed{"a position cut short", "# a comment\n\nmove 1\n", "line 3: move needs a position"},
        malformed{"a number that is not one", "click 1 2x\n", "line 1: click needs a position"},
        malformed{"an unknown key", "key Esc\n", "line 1: unknown key 'Esc'"},
        malformed{"a button that is none", "press left\n", "line 1: press needs a position"},
        malformed{"words too many", "click 1 2 left now\n", "line 1: unexpected 'now' after click"},
        malformed{"a tick count of 0", "tick 0\n", "line 1: tick's count is a whole number"},
        malformed{"a shot that is not a BMP", "shot picture.png\n",
                  "line 1: shot needs a file name ending in .bmp"},
        malformed{"binary bytes", std::string("move 1 2\n\x01\x02\x03\n", 12),
                  "line 2: control character 0x01"},
        malformed{"bytes that are not UTF-8", "type caf\xe9\n", "line 1: byte 0xE9 is not text"},
        malformed{"a line longer than 4096 bytes", "type " + std::string(5000, 'a') + "\n",
                  "line 1: the line is longer than 4096 bytes"},
        malformed{"a character SDL 1.2 cannot carry", "key \xf0\x9f\x98\x80\n",
                  "line 1: a character beyond U+FFFF"}),
    [](const testing::TestParamInfo<malformed>& info) { return "Case" + std::to_string(info.index); });

TEST(Script, MissingScriptFileStopsTheProgram)
{
    temp_dir dir;
    auto env = no_display;
    env["PIXO_SCRIPT"] = dir.file("nothing-here.txt");
    const run_result r = run({EVENT_PROBE}, dir.path(), env, 30);
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("nothing-here.txt cannot be read"), std::string::npos) << r.err;
}

// A program that forgot to open its window reads nothing under a script, as
// on the desktop, where no input reaches it: the stream ends, in words.
TEST(Script, AProgramWithoutItsWindowReadsNothing)
{
    temp_dir dir;
    dir.write("script.txt", "key a\nkey Escape\n");
    auto env = no_display;
    env["PIXO_SCRIPT"] = dir.file("script.txt");
    const run_result r = run({EVENT_PROBE, "--no-window"}, dir.path(), env, 30);
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("waiting for input with no window open and no timer running"), std::string::npos)
        << r.err;
}

// A program that moves the pointer under a script gets the motion a desktop
// reports for it, after what was queued, and the script's pointer is there.
TEST(Script, AProgramMovingThePointerGetsTheMotion)
{
    temp_dir dir;
    dir.write("script.txt", "key m\nkey x\nclick 50 40\n");
    auto env = no_display;
    env["PIXO_SCRIPT"] = dir.file("script.txt");
    const run_result r = run({EVENT_PROBE, "--move-on-m"}, dir.path(), env, 30);
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.status, 0) << r.err;
    // The click finds the pointer there already: no motion before its press.
    EXPECT_EQ(lines_of(r.out),
              (std::vector<std::string>{"1 109 0 0 0", "1 -109 0 0 0", "2 0 50 40 0", "1 120 0 0 0",
                                        "1 -120 0 0 0", "2 0 50 40 1", "2 0 50 40 -1"}));
}

// The script is read twice (checked whole, then played), so it must be a
// regular file: a pipe is refused in words, not played as an empty script.
TEST(Script, APipeIsRefusedInWords)
{
    temp_dir dir;
    const std::string fifo = dir.file("script.fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    auto env = no_display;
    env["PIXO_SCRIPT"] = fifo;
    const run_result r = run({EVENT_PROBE}, dir.path(), env, 30);
    ASSERT_TRUE(r.exited) << (r.timed_out ? "waited on the pipe" : "killed");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("script.fifo cannot be read: not a regular file"), std::string::npos) << r.err;
}

// Recording into the script being played would empty it before a line is
// read: the recording is refused, and the script plays.
TEST(Script, RecordingOverTheScriptIsRefused)
{
    temp_dir dir;
    const std::string script = "key x\nkey Escape\n";
    dir.write("script.txt", script);
    auto env = no_display;
    env["PIXO_SCRIPT"] = dir.file("script.txt");
    env["PIXO_RECORD"] = dir.file("script.txt");
    const run_result r = run({EVENT_PROBE}, dir.path(), env, 30);
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(lines_of(r.out),
              (std::vector<std::string>{"1 120 0 0 0", "1 -120 0 0 0", "1 27 0 0 0", "1 -27 0 0 0"}));
    EXPECT_NE(r.err.find("cannot record to " + dir.file("script.txt") + ": it is the script being played"),
              std::string::npos)
        << r.err;
    std::ifstream in(dir.file("script.txt"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), script);
}

struct keyed {
    const char* script;
    std::vector<const char*> events; // "type keycode x y button", as the probe prints them
};

void PrintTo(const keyed& k, std::ostream* os) { *os << k.script; }

class ScriptEvents : public testing::TestWithParam<keyed> {};

// The events a program reads for each step: the desktop's codes (releases
// negated, Shift around what is typed with it on a US keyboard), the
// pointer moved before a click, nothing after the window is closed.
TEST_P(ScriptEvents, AreTheDesktopsForTheSameActions)
{
    const keyed& k = GetParam();
    temp_dir dir;
    const run_result r = run_script(EVENT_PROBE, dir, k.script);
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> want(k.events.begin(), k.events.end());
    EXPECT_EQ(lines_of(r.out), want) << k.script;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ScriptEvents,
    testing::Values(
        keyed{"key a\n", {"1 97 0 0 0", "1 -97 0 0 0"}},
        keyed{"key A\n", {"1 65546 0 0 0", "1 65 0 0 0", "1 -97 0 0 0", "1 -65546 0 0 0"}},
        keyed{"key !\n", {"1 65546 0 0 0", "1 33 0 0 0", "1 -49 0 0 0", "1 -65546 0 0 0"}},
        keyed{"key \xc5\x91\n", {"1 245 0 0 0", "1 -245 0 0 0"}}, // ő: Windows-1250 0xF5
        keyed{"key \xc3\xa4\n", {"1 228 0 0 0", "1 -228 0 0 0"}}, // ä
        keyed{"key \xe2\x82\xac\n", {"1 128 0 0 0"}},             // €: no key symbol to release
        keyed{"key Escape\nkey F1\n", {"1 27 0 0 0", "1 -27 0 0 0", "1 131073 0 0 0", "1 -131073 0 0 0"}},
        keyed{"down Left\nup Left\n", {"1 65539 0 0 0", "1 -65539 0 0 0"}},
        keyed{"type hi \n",
              {"1 104 0 0 0", "1 -104 0 0 0", "1 105 0 0 0", "1 -105 0 0 0", "1 32 0 0 0", "1 -32 0 0 0"}},
        keyed{"click 5 6 right\nclick 5 6\n",
              {"2 0 5 6 0", "2 0 5 6 3", "2 0 5 6 -3", "2 0 5 6 1", "2 0 5 6 -1"}},
        keyed{"press left 1 2\nmove 3 4\nrelease left 3 4\n",
              {"2 0 1 2 0", "2 0 1 2 1", "2 0 3 4 0", "2 0 3 4 -1"}},
        keyed{"wheel down 7 8\n", {"2 0 7 8 0", "2 0 7 8 5", "2 0 7 8 -5"}},
        keyed{"key x\nclose\nkey y\n", {"1 120 0 0 0", "1 -120 0 0 0"}},
        // Ctrl+C types 3 (the release is the key's), Ctrl+Shift+A types 1.
        keyed{"down LeftCtrl\nkey c\nkey A\nup LeftCtrl\nkey c\n",
              {"1 65548 0 0 0", "1 3 0 0 0", "1 -99 0 0 0", "1 65546 0 0 0", "1 1 0 0 0", "1 -97 0 0 0",
               "1 -65546 0 0 0", "1 -65548 0 0 0", "1 99 0 0 0", "1 -99 0 0 0"}},
        // The keypad with NumLock on: a digit, then the key's own symbol on release.
        keyed{"key Keypad1\nkey KeypadEnter\n", {"1 49 0 0 0", "1 -257 0 0 0", "1 13 0 0 0", "1 -271 0 0 0"}},
        // A byte-order mark, as Windows editors save UTF-8, before the first step.
        keyed{"\xef\xbb\xbfkey x\n", {"1 120 0 0 0", "1 -120 0 0 0"}}),
    [](const testing::TestParamInfo<keyed>& info) { return "Case" + std::to_string(info.index); });

// What a script cannot do on this window is said, and the run goes on.
TEST(Script, WhatCannotBeDoneIsSaidAndTheRunGoesOn)
{
    temp_dir dir;
    // A shot into a FIFO would wait for a reader for ever; a step after close
    // is never played.
    ASSERT_EQ(mkfifo(dir.file("pipe.bmp").c_str(), 0644), 0);
    const run_result r = run_script(
        EVENT_PROBE, dir,
        "click 500 10\nshot no-such-folder/x.bmp\ntick\nshot pipe.bmp\nclick 5 5\nkey Escape\nclose\n"
        "# the end\n\nshot late.bmp\n",
        30);
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(lines_of(r.out), (std::vector<std::string>{"2 0 5 5 0", "2 0 5 5 1", "2 0 5 5 -1", "1 27 0 0 0",
                                                         "1 -27 0 0 0"}));
    const auto err = lines_of(r.err);
    ASSERT_EQ(err.size(), 5u) << r.err;
    EXPECT_NE(err[0].find("line 1: (500, 10) lies outside the 120 x 90 window; the click is skipped"),
              std::string::npos)
        << err[0];
    EXPECT_NE(err[1].find("line 2: the shot cannot be written to no-such-folder/x.bmp"), std::string::npos)
        << err[1];
    EXPECT_NE(err[2].find("line 3: the program's timer is not running; no tick"), std::string::npos)
        << err[2];
    EXPECT_NE(err[3].find("line 4: the shot cannot be written to pipe.bmp (not a regular file)"),
              std::string::npos)
        << err[3];
    EXPECT_NE(err[4].find("line 7: the window is closed here, so the steps from line 10 on are not played"),
              std::string::npos)
        << err[4];
}

// A script of ten million steps runs through in the memory of one line.
TEST(Script, TenMillionLinesRunInBoundedMemory)
{
    temp_dir dir;
    {
        std::ofstream out(dir.file("script.txt"));
        for (int i = 0; i < 5000000; ++i)
            out << "move 1 1\nmove 2 2\n";
    }
    auto env = no_display;
    env["PIXO_SCRIPT"] = dir.file("script.txt");
    const run_result r = run({"/usr/bin/time", "-f", "peak %M kB", DRAIN}, dir.path(), env, 300);
    ASSERT_TRUE(r.exited) << (r.timed_out ? "timed out" : "killed");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "10000000\n");
#ifndef PIXO_SANITIZED_BUILD
    // AddressSanitizer keeps freed blocks in quarantine (up to 256 MB), so
    // memory is measured in plain builds only.
    std::smatch m;
    ASSERT_TRUE(std::regex_search(r.err, m, std::regex("peak (\\d+) kB"))) << r.err;
    EXPECT_LT(std::stol(m[1]), 64L * 1024) << "peak resident memory, for a 90 MB script";
#endif
}

// A malformed script is the script's fault, not every program's: pixo-check
// says so once, checks no program and ends with 2.
TEST(Checker, AMalformedScriptIsSaidOnceAndNoProgramIsChecked)
{
    temp_dir dir;
    dir.write("script.txt", "click 12 12\nclik 5 5\n");
    const std::string programs = dir.file("programs");
    ASSERT_EQ(mkdir(programs.c_str(), 0755), 0);
    for (const char* name : {"alice", "bob"})
        ASSERT_EQ(symlink(CHECK_GOOD, (programs + "/" + name).c_str()), 0);
    // First in the table, a program that is no pixo program: it never reads
    // the script, so only pixo-check itself can find the fault.
    ASSERT_EQ(symlink("/bin/true", (programs + "/aaa").c_str()), 0);
    const run_result r = run({PIXO_CHECK, "--out", dir.file("out"), programs, dir.file("script.txt")},
                             dir.path(), no_display, 60);
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.status, 2) << r.out << r.err;
    EXPECT_EQ(r.out, "") << "no table";
    EXPECT_NE(r.err.find("line 2: unknown step 'clik'"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("no program was checked"), std::string::npos) << r.err;
}

// pixo-check over a folder of a passing, a failing, a crashing and a hanging
// program: the table, the difference picture, and the exit status.
TEST(Checker, TableOfAFolderOfPrograms)
{
    temp_dir dir;
    dir.write("script.txt", "click 12 12\nshot box.bmp\nkey Escape\n");
    const std::string programs = dir.file("programs"), expected = dir.file("expected");
    ASSERT_EQ(mkdir(programs.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(expected.c_str(), 0755), 0);
    for (const auto& [name, binary] : std::vector<std::pair<std::string, std::string>>{
             {"good", CHECK_GOOD}, {"bad", CHECK_BAD}, {"crash", CHECK_CRASH}, {"hang", CHECK_HANG}})
        ASSERT_EQ(symlink(binary.c_str(), (programs + "/" + name).c_str()), 0);
    // The expected picture: the passing program's own shot.
    const run_result made =
        run({PIXO_CHECK, "--out", dir.file("made"), programs + "/good", dir.file("script.txt")}, dir.path(),
            no_display, 60);
    ASSERT_EQ(made.status, 0) << made.out << made.err;
    std::ifstream from(dir.file("made/good/box.bmp"), std::ios::binary);
    std::ofstream(expected + "/box.bmp", std::ios::binary) << from.rdbuf();

    auto env = no_display;
#ifdef PIXO_SANITIZED_BUILD
    // AddressSanitizer would turn the crash into a report and status 1.
    env["ASAN_OPTIONS"] = "handle_segv=0";
#endif
    const run_result r = run({PIXO_CHECK, "--time-limit", "3", "--out", dir.file("out"), programs,
                              dir.file("script.txt"), expected},
                             dir.path(), env, 120);
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.status, 1) << r.out;
    const auto table = lines_of(r.out);
    auto row = [&](const std::string& name) {
        for (const std::string& l : table)
            if (l.rfind(name + " ", 0) == 0) return l;
        return std::string();
    };
    EXPECT_TRUE(std::regex_search(row("good"), std::regex("^good +0 +1 of 1 "))) << r.out;
    EXPECT_TRUE(std::regex_search(row("bad"), std::regex("^bad +0 +0 of 1 "))) << r.out;
    EXPECT_TRUE(std::regex_search(row("crash"), std::regex("^crash +killed by SIGSEGV +0 of 1 "))) << r.out;
    EXPECT_TRUE(std::regex_search(row("hang"), std::regex("^hang +time limit \\(3 s\\) +0 of 1 "))) << r.out;
    EXPECT_NE(r.out.find("box.bmp: 100 pixels differ"), std::string::npos) << r.out;
    // The difference picture: the differing box red, the rest dimmed.
    const pixo_test::image diff = pixo_test::load_bmp(dir.file("out/bad/box.diff.bmp"));
    ASSERT_EQ(diff.w, 40);
    EXPECT_EQ(diff.at(7, 7), 0xff0000u);
    EXPECT_EQ(diff.at(30, 20), 0u);

    const run_result one =
        run({PIXO_CHECK, "--out", dir.file("out2"), programs + "/good", dir.file("script.txt"), expected},
            dir.path(), no_display, 60);
    EXPECT_EQ(one.status, 0) << one.out;
}

TEST(Checker, WrongCommandLinesSayWhyWithStatus2)
{
    temp_dir dir;
    dir.write("script.txt", "key Escape\n");
    ASSERT_EQ(mkdir(dir.file("empty").c_str(), 0755), 0);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{PIXO_CHECK},
          {PIXO_CHECK, CHECK_GOOD, dir.file("none.txt")},
          {PIXO_CHECK, dir.file("script.txt"), dir.file("script.txt")},
          {PIXO_CHECK, "--time-limit", "soon", CHECK_GOOD, dir.file("script.txt")},
          {PIXO_CHECK, "--time-limit", "0x10", CHECK_GOOD, dir.file("script.txt")},
          {PIXO_CHECK, "--out", dir.file("script.txt"), CHECK_GOOD, dir.file("script.txt")},
          // No picture to compare with would pass every program.
          {PIXO_CHECK, CHECK_GOOD, dir.file("script.txt"), dir.file("empty")}}) {
        const run_result r = run(args, dir.path(), no_display, 30);
        EXPECT_EQ(r.status, 2) << args.back();
        EXPECT_EQ(r.err.rfind("pixo-check: ", 0), 0u) << r.err;
    }
}

// pixo-check replaces only the folders it made: an --out that names the
// programs' own folder (or the current one, holding them) is refused before
// anything runs, and every program is still there.
TEST(Checker, NeverReplacesWhatItDidNotMake)
{
    temp_dir dir;
    dir.write("script.txt", "key Escape\n");
    const std::string programs = dir.file("programs");
    ASSERT_EQ(mkdir(programs.c_str(), 0755), 0);
    ASSERT_EQ(symlink(CHECK_GOOD, (programs + "/alice").c_str()), 0);
    for (const std::string& out : {programs, std::string(".")}) {
        const run_result r = run({PIXO_CHECK, "--out", out, programs, dir.file("script.txt")},
                                 out == "." ? programs : dir.path(), no_display, 60);
        ASSERT_TRUE(r.exited);
        EXPECT_EQ(r.status, 2) << out << ": " << r.out << r.err;
        EXPECT_NE(r.err.find("pixo-check did not make it"), std::string::npos) << r.err;
        struct stat st;
        ASSERT_EQ(lstat((programs + "/alice").c_str(), &st), 0) << out << ": the program is gone";
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << out;
    }
    // Its own folders it replaces, run after run.
    for (int i = 0; i < 2; ++i) {
        const run_result r = run({PIXO_CHECK, "--out", dir.file("out"), programs, dir.file("script.txt")},
                                 dir.path(), no_display, 60);
        EXPECT_EQ(r.status, 0) << r.out << r.err;
    }
}

bool alive(pid_t pid) { return kill(pid, 0) == 0; }

// The pid a program's shell wrote into file, once it is there.
pid_t pid_in(const std::string& file, double timeout_s)
{
    for (int i = 0; i < timeout_s * 100; ++i) {
        std::ifstream in(file);
        pid_t pid = 0;
        if (in >> pid && pid > 0) return pid;
        usleep(10000);
    }
    return 0;
}

// What a program leaves running ends with it: a child it started and left
// behind when it exited, and the program itself when pixo-check is
// interrupted (Ctrl+C); a program printing without end ends at the file
// limit instead of filling the disk.
TEST(Checker, WhatAProgramStartsEndsWithIt)
{
    temp_dir dir;
    dir.write("script.txt", "key Escape\n");
    const std::string programs = dir.file("programs");
    ASSERT_EQ(mkdir(programs.c_str(), 0755), 0);
    dir.write("programs/leaves-a-child", "#!/bin/sh\nsleep 300 &\necho $! > child.pid\nexit 0\n");
    ASSERT_EQ(chmod(dir.file("programs/leaves-a-child").c_str(), 0755), 0);
    const run_result left =
        run({PIXO_CHECK, "--out", dir.file("out"), programs + "/leaves-a-child", dir.file("script.txt")},
            dir.path(), no_display, 60);
    EXPECT_EQ(left.status, 0) << left.out << left.err;
    const pid_t child = pid_in(dir.file("out/leaves-a-child/child.pid"), 1);
    ASSERT_GT(child, 0);
    for (int i = 0; i < 200 && alive(child); ++i)
        usleep(10000);
    EXPECT_FALSE(alive(child)) << "the program's child outlived it";
    if (alive(child)) kill(child, SIGKILL);

    dir.write("programs/hangs", "#!/bin/sh\necho $$ > self.pid\nexec sleep 300\n");
    ASSERT_EQ(chmod(dir.file("programs/hangs").c_str(), 0755), 0);
    const pid_t checker = fork();
    ASSERT_GE(checker, 0);
    if (checker == 0) {
        const std::string out = dir.file("out");
        const std::string program = programs + "/hangs", script = dir.file("script.txt");
        execl(PIXO_CHECK, PIXO_CHECK, "--out", out.c_str(), program.c_str(), script.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    const pid_t hung = pid_in(dir.file("out/hangs/self.pid"), 20);
    ASSERT_GT(hung, 0);
    kill(checker, SIGINT);
    int status = 0;
    ASSERT_EQ(waitpid(checker, &status, 0), checker);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
    for (int i = 0; i < 200 && alive(hung); ++i)
        usleep(10000);
    EXPECT_FALSE(alive(hung)) << "the program outlived the interrupted pixo-check";
    if (alive(hung)) kill(hung, SIGKILL);

    ASSERT_EQ(symlink("/usr/bin/yes", (programs + "/prints-for-ever").c_str()), 0);
    const run_result flood =
        run({PIXO_CHECK, "--out", dir.file("out"), programs + "/prints-for-ever", dir.file("script.txt")},
            dir.path(), no_display, 60);
    EXPECT_EQ(flood.status, 1);
    EXPECT_NE(flood.out.find("killed by SIGXFSZ (a file over 64 MB)"), std::string::npos) << flood.out;
    struct stat st;
    ASSERT_EQ(stat(dir.file("out/prints-for-ever/output.txt").c_str(), &st), 0);
    EXPECT_LE(st.st_size, 64 << 20);
}

// An expected picture with a header no BMP has (a height of -2^31) is one
// that cannot be read, said in the table.
TEST(Checker, AnExpectedPictureThatCannotBeReadIsSaid)
{
    temp_dir dir;
    dir.write("script.txt", "click 12 12\nshot box.bmp\nkey Escape\n");
    std::string bmp(54, '\0');
    bmp[0] = 'B';
    bmp[1] = 'M';
    bmp[18] = 40;                      // width 40
    bmp[25] = static_cast<char>(0x80); // height -2^31
    bmp[28] = 24;                      // bits a pixel
    ASSERT_EQ(mkdir(dir.file("expected").c_str(), 0755), 0);
    dir.write("expected/box.bmp", bmp);
    const run_result r =
        run({PIXO_CHECK, "--out", dir.file("out"), CHECK_GOOD, dir.file("script.txt"), dir.file("expected")},
            dir.path(), no_display, 60);
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_NE(r.out.find("box.bmp: the expected picture cannot be read"), std::string::npos) << r.out;
}

} // namespace
