// Windows-only cases, under wine on a private Xvfb with the X harness of the
// desktop's end-to-end tests (wine's windows are X windows): file names with
// letters beyond the system's code page. The cases the desktop shares run
// from their own tables with the wine launcher (tests/e2e/launcher.h).
#include "launcher.h"
#include "maps.h"
#include "x_harness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace pixo_test;

namespace {

const launcher wine = wine_launcher(PIXO_WINDOWS_BUILD_DIR, PIXO_WINDOWS_PROGRAMS_DIR);

} // namespace

// Names with letters beyond the system's code page (wine's is Windows-1252,
// which lacks ő; no single-byte one has 日本), on the command line: the
// program opens the file named, never a best-fit lookalike beside it (ő.txt
// read as o.txt), and says it cannot read one that is not there.
TEST(WineE2E, NamesWithAnyLettersOpenTheFileNamedAndNoOther)
{
    xserver x;
    const depth_map named(40, 30, -20), lookalike(50, 20, 5);
    const std::vector<std::string> names{"ő.txt", "日本.txt", "ő日本/terkep.txt",
                                         "Dokumentumok/Ádám ő/terkep.txt"};
    const auto prepare = [&](temp_dir& d) {
        for (const std::string& name : names) {
            std::filesystem::create_directories(std::filesystem::path(d.file(name)).parent_path());
            d.write(name, named.text());
        }
        // What the best-fit conversion of the names above and below reads.
        std::filesystem::create_directories(d.file("o"));
        std::filesystem::create_directories(d.file("Dokumentumok/Ádám o"));
        for (const char* name : {"o.txt", "o2.txt", "o/terkep.txt", "Dokumentumok/Ádám o/terkep.txt"})
            d.write(name, lookalike.text());
    };
    for (const std::string& arg : names) {
        SCOPED_TRACE(arg);
        const auto started = wine.start(x, prepare, wine.drone_reach, {arg});
        app& p = *started;
        ASSERT_NE(p.wait_window(wine.s(20)), 0u)
            << "no window; out: " << p.process().out() << " err: " << p.process().err();
        EXPECT_EQ(p.width(), named.w);
        EXPECT_EQ(p.height(), named.h);
        image got;
        EXPECT_TRUE(p.wait_for(render(named), 20, &got)) << first_difference(got, render(named));
        EXPECT_EQ(p.title(), "drone-reach - " + arg);
        p.tap("Escape");
        ASSERT_TRUE(p.process().wait(wine.s(20))) << "still running";
        EXPECT_EQ(p.process().result().status, 0);
    }
    for (const std::string arg : {"ő2.txt", "ő/terkep.txt"}) {
        SCOPED_TRACE(arg);
        const auto p = wine.start(x, prepare, wine.drone_reach, {arg});
        ASSERT_TRUE(p->process().wait(wine.s(20))) << "still running: it opened another file";
        EXPECT_EQ(p->process().result().status, 1);
        EXPECT_EQ(p->process().result().out, wine.lines("The file cannot be read\n"));
    }
}

// drone-mapgen -o with such a name writes that file, and only that: the
// best-fit lookalike beside it (o.txt for ő.txt) stays as it was.
TEST(WineMapgen, WritesTheFileNamedAndNoOther)
{
    for (const std::string name : {"ő.txt", "日本.txt", "Ádám ő日本.txt"}) {
        SCOPED_TRACE(name);
        temp_dir d;
        d.write("o.txt", "precious\n");
        const run_result r =
            run(wine.command(wine.drone_mapgen, {"--width", "5", "--height", "4", "-o", name}), d.path(), {},
                wine.s(20));
        ASSERT_TRUE(r.exited && !r.timed_out) << "signal " << r.signal;
        EXPECT_EQ(r.status, 0) << r.err;
        std::ifstream written(d.file(name));
        int w = 0, h = 0;
        EXPECT_TRUE(written >> w >> h) << name << " not written";
        EXPECT_EQ(w, 5);
        EXPECT_EQ(h, 4);
        std::ifstream lookalike(d.file("o.txt"));
        std::string line;
        EXPECT_TRUE(std::getline(lookalike, line) && line == "precious") << "o.txt now begins: " << line;
        std::size_t files = 0;
        for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(d.path()))
            ++files;
        EXPECT_EQ(files, 2u) << "o.txt and the map, nothing else";
    }
}
