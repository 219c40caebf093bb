#include "launcher.h"

namespace pixo_test {

std::string launcher::lines(const std::string& text) const
{
    std::string out;
    for (const char c : text)
        if (c == '\n')
            out += newline;
        else
            out += c;
    return out;
}

std::vector<std::string> launcher::command(const std::string& program,
                                           const std::vector<std::string>& args) const
{
    std::vector<std::string> argv = runner;
    argv.push_back(program);
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

run_result launcher::run_without_display(const std::vector<std::string>& program_and_args,
                                         const std::string& dir,
                                         const std::map<std::string, std::string>& env,
                                         double native_timeout_s) const
{
    std::map<std::string, std::string> all = env;
    all["DISPLAY"] = "";
    const std::vector<std::string> argv =
        command(program_and_args.at(0), {program_and_args.begin() + 1, program_and_args.end()});
    const run_result r = run(argv, dir, all, s(native_timeout_s));
    if (!session_end.empty()) run(session_end, "", {}, 60);
    return r;
}

std::unique_ptr<app> launcher::start(xserver& x, const std::function<void(temp_dir&)>& prepare,
                                     const std::string& program, const std::vector<std::string>& args,
                                     const std::map<std::string, std::string>& env) const
{
    const std::vector<std::string> argv = command(program, args);
    return std::make_unique<app>(x, prepare, argv[0], std::vector<std::string>(argv.begin() + 1, argv.end()),
                                 env);
}

std::unique_ptr<app> launcher::start(xserver& x, const std::string& map_text, const std::string& program,
                                     const std::vector<std::string>& args, bool write_map) const
{
    return start(
        x,
        [&](temp_dir& d) {
            if (write_map) d.write("terkep.txt", map_text);
        },
        program, args);
}

const launcher& native_launcher()
{
    static const launcher l{"native",
                            {},
                            DRONE_REACH,
                            DRONE_MAPGEN,
                            PIXO_DEMO,
                            PIXO_TICK_PROBE,
                            PIXO_KEY_PROBE,
                            PIXO_QUIT_PROBE,
                            EVENT_PROBE,
                            EXAMPLES_DIR,
                            "",
                            "",
                            "\n",
                            1,
                            {}};
    return l;
}

launcher wine_launcher(const std::string& windows_build, const std::string& programs_dir)
{
    // Wine starts a program in a second or two where a native one takes
    // milliseconds, and ends lines of text output with CR LF; its programs
    // see this machine's files on drive Z:. Its session (the wine server
    // and the desktop process) outlasts the programs for a moment.
    const std::string tests = windows_build + "/tests/";
    return launcher{"wine",
                    {windows_build + "/wine-run"},
                    programs_dir + "/drone-reach.exe",
                    programs_dir + "/drone-mapgen.exe",
                    programs_dir + "/pixo-demo.exe",
                    tests + "pixo_tick_probe.exe",
                    tests + "pixo_key_probe.exe",
                    tests + "pixo_quit_probe.exe",
                    tests + "pixo_event_probe.exe",
                    windows_build + "/examples",
                    ".exe",
                    "Z:",
                    "\r\n",
                    3,
                    {windows_build + "/wine-run", "--wait-for-the-end"}};
}

} // namespace pixo_test
