// How the end-to-end tests start the programs they test. Every table of
// them has a row for each launcher its executable is built for: native, the
// programs of this build, in the desktop's executables; wine, a Windows
// build's programs under its wine-run (the zip's drone-reach.exe,
// drone-mapgen.exe and pixo-demo.exe, the build's test programs and
// examples), in drone_wine_e2e_tests, which is built from the same test
// sources with PIXO_WINDOWS_BUILD_DIR (that build's folder) and
// PIXO_WINDOWS_PROGRAMS_DIR (the folder of the zip's programs) defined.
#ifndef PIXO_E2E_LAUNCHER_H
#define PIXO_E2E_LAUNCHER_H

#include "x_harness.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace pixo_test {

struct launcher {
    std::string name;                // the row's name in test names
    std::vector<std::string> runner; // what a program's command line starts with
    std::string drone_reach, drone_mapgen, demo;
    std::string tick_probe, key_probe, quit_probe, event_probe;
    std::string examples_dir, exe_suffix; // the examples: examples_dir/NAME + exe_suffix
    std::string drive;                    // what the programs see before a path of this machine
    std::string newline;                  // how the programs end a line of text output
    double patience = 1;                  // how many times a native bound a wait may take
    std::vector<std::string> session_end; // waits until what the programs started has ended

    bool native() const { return runner.empty(); }
    std::string example(const std::string& name) const { return examples_dir + "/" + name + exe_suffix; }
    // This machine's absolute path as the programs name it.
    std::string path(const std::string& p) const { return drive + p; }
    // text, written with '\n', as the programs write it.
    std::string lines(const std::string& text) const;
    // A bound of native_s seconds for a native program, for these.
    double s(double native_s) const { return native_s * patience; }
    std::vector<std::string> command(const std::string& program,
                                     const std::vector<std::string>& args = {}) const;

    // Runs program with args to its end in dir without a display (as a
    // script of input runs, PIXO_SCRIPT), env added to its environment; then
    // waits for the session's end, for a program with a window may follow:
    // wine's desktop process, started by a program without a display, opens
    // no window for the programs that come while it lasts.
    run_result run_without_display(const std::vector<std::string>& program_and_args, const std::string& dir,
                                   const std::map<std::string, std::string>& env,
                                   double native_timeout_s) const;

    // The program started in a fresh directory under the X server, as
    // app's constructors do.
    std::unique_ptr<app> start(xserver& x, const std::function<void(temp_dir&)>& prepare,
                               const std::string& program, const std::vector<std::string>& args = {},
                               const std::map<std::string, std::string>& env = {}) const;
    std::unique_ptr<app> start(xserver& x, const std::string& map_text, const std::string& program,
                               const std::vector<std::string>& args = {}, bool write_map = true) const;
};

inline void PrintTo(const launcher& l, std::ostream* os) { *os << l.name; }

// This build's programs.
const launcher& native_launcher();
// A Windows build's under wine: windows_build its folder (with wine-run),
// programs_dir the folder of the drone-reach.exe to test and the
// drone-mapgen.exe and pixo-demo.exe beside it.
launcher wine_launcher(const std::string& windows_build, const std::string& programs_dir);

// The launchers of this executable's rows.
inline std::vector<launcher> launchers()
{
#ifdef PIXO_WINDOWS_BUILD_DIR
    return {wine_launcher(PIXO_WINDOWS_BUILD_DIR, PIXO_WINDOWS_PROGRAMS_DIR)};
#else
    return {native_launcher()};
#endif
}

// Rows for a table of launchers alone, named by them.
inline auto launcher_rows() { return ::testing::ValuesIn(launchers()); }
inline std::string launcher_name(const ::testing::TestParamInfo<launcher>& info) { return info.param.name; }

// Rows for a table of cases: each case on each launcher, named by the
// case's name (case_name(c), '-' made '_') and the launcher's.
template <class Case> using on_launcher = std::tuple<launcher, Case>;
template <class Case> std::vector<on_launcher<Case>> on_each_launcher(const std::vector<Case>& cases)
{
    std::vector<on_launcher<Case>> rows;
    for (const launcher& l : launchers())
        for (const Case& c : cases)
            rows.emplace_back(l, c);
    return rows;
}
template <class Case, class Name> auto row_name(Name case_name)
{
    return [case_name](const ::testing::TestParamInfo<on_launcher<Case>>& info) {
        std::string n = case_name(std::get<1>(info.param));
        for (char& c : n)
            if (c == '-') c = '_';
        return n + "_" + std::get<0>(info.param).name;
    };
}

} // namespace pixo_test

#endif
