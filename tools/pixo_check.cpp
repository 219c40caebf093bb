// pixo-check: runs pixo programs under a script of input (PIXO_SCRIPT, see
// docs/checking.md), each in a folder of its own with a time limit, and
// compares the shots they take with expected BMP files: for a teacher with
// thirty programs, or a test.
//
// Usage: pixo-check [OPTIONS] PROGRAM|FOLDER SCRIPT [EXPECTED-DIR]
//   --time-limit SECONDS  how long a program may run (default 10)
//   --file FILE           put FILE in each program's working folder (again
//                         for more files)
//   --out DIR             where each program's folder goes (default
//                         pixo-check-out): its shots, output.txt, and a
//                         NAME.diff.bmp for each shot that differs
// A FOLDER stands for every executable file in it, and gives one table.
// Exit status 0 only when every program ended with 0 within the limit and
// every expected shot matched; 1 otherwise; 2 for a wrong command line or
// a malformed script.
//
// What it may touch: each program's folder under DIR, which it makes and
// marks as its own; a folder found there is emptied only when it bears that
// mark (or is empty), so no --out can make it delete anything else, the
// programs themselves included. A program and everything it starts end
// with it: its process group is killed when it ends, at the time limit, and
// when pixo-check is interrupted. Each file a program writes is limited to
// 64 MB (a program printing without end would fill the disk).
#include "printable.h"
#include "script_steps.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char* const usage = R"(Usage: pixo-check [OPTIONS] PROGRAM|FOLDER SCRIPT [EXPECTED-DIR]
Runs a pixo program (or every program in FOLDER) under a script of input
(PIXO_SCRIPT), without a display, and compares the shots it takes with the
BMP files of the same names in EXPECTED-DIR.

  --time-limit SECONDS  how long a program may run (default 10)
  --file FILE           put FILE in each program's working folder (repeatable)
  --out DIR             where each program's folder goes (default pixo-check-out):
                        its shots, output.txt, and NAME.diff.bmp where a shot differs
  -h, --help            show this text and exit

Each program's files are limited to 64 MB each; a program that writes more
is ended (killed by SIGXFSZ).

Exit status: 0 when every program ended with status 0 within the time limit
and every expected shot matched; 1 otherwise; 2 for a wrong command line or
a malformed script.
)";

// Each file a program writes, its output included, at most this many bytes.
constexpr rlim_t file_limit = 64u << 20;

// --- pictures ----------------------------------------------------------------------

struct picture {
    int w = 0, h = 0;
    std::vector<std::uint32_t> px; // 0x00RRGGBB, top row first
};

std::uint32_t le(const std::vector<unsigned char>& b, std::size_t at, int bytes)
{
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | b[at + static_cast<std::size_t>(i)];
    return v;
}

// A BMP of 24 or 32 bits a pixel, uncompressed, as SDL writes them.
std::optional<picture> read_bmp(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return std::nullopt;
    const std::uint32_t offset = le(b, 10, 4);
    const auto w = static_cast<std::int32_t>(le(b, 18, 4));
    const auto h = static_cast<std::int32_t>(le(b, 22, 4));
    const unsigned bpp = le(b, 28, 2), compression = le(b, 30, 4);
    if (w <= 0 || h == 0 || w > 16383 || h < -16383 || h > 16383 || (bpp != 24 && bpp != 32) ||
        (compression != 0 && compression != 3))
        return std::nullopt;
    const int rows = std::abs(h);
    const std::size_t pitch = (static_cast<std::size_t>(w) * (bpp / 8) + 3) & ~std::size_t(3);
    if (offset + pitch * static_cast<std::size_t>(rows) > b.size()) return std::nullopt;
    picture p{w, rows, std::vector<std::uint32_t>(static_cast<std::size_t>(w) * rows)};
    for (int y = 0; y < rows; ++y) {
        const std::size_t row = offset + pitch * static_cast<std::size_t>(h > 0 ? rows - 1 - y : y);
        for (int x = 0; x < w; ++x) {
            const std::size_t at = row + static_cast<std::size_t>(x) * (bpp / 8);
            p.px[static_cast<std::size_t>(y) * w + x] = b[at] | (b[at + 1] << 8) | (b[at + 2] << 16);
        }
    }
    return p;
}

bool write_bmp(const fs::path& file, const picture& p)
{
    const std::size_t pitch = (static_cast<std::size_t>(p.w) * 3 + 3) & ~std::size_t(3);
    const std::size_t image = pitch * static_cast<std::size_t>(p.h);
    std::vector<unsigned char> b(54 + image);
    auto put = [&](std::size_t at, std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            b[at + static_cast<std::size_t>(i)] = static_cast<unsigned char>(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put(2, static_cast<std::uint32_t>(b.size()), 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, static_cast<std::uint32_t>(p.w), 4);
    put(22, static_cast<std::uint32_t>(p.h), 4);
    put(26, 1, 2);
    put(28, 24, 2);
    put(34, static_cast<std::uint32_t>(image), 4);
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x)
            put(54 + pitch * static_cast<std::size_t>(p.h - 1 - y) + static_cast<std::size_t>(x) * 3,
                p.px[static_cast<std::size_t>(y) * p.w + x], 3);
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    return static_cast<bool>(out);
}

// How a shot compares with the expected picture: the pixels that differ,
// and a picture of where (the expected picture dimmed, differing pixels
// red).
struct comparison {
    std::string verdict; // empty when it matches
    std::optional<picture> difference;
};

comparison compare(const fs::path& shot, const fs::path& expected)
{
    const auto want = read_bmp(expected);
    if (!want) return {"the expected picture cannot be read", std::nullopt};
    if (!fs::exists(shot)) return {"no shot was taken", std::nullopt};
    const auto got = read_bmp(shot);
    if (!got) return {"the shot cannot be read", std::nullopt};
    if (got->w != want->w || got->h != want->h)
        return {std::to_string(got->w) + " x " + std::to_string(got->h) + " pixels, expected " +
                    std::to_string(want->w) + " x " + std::to_string(want->h),
                std::nullopt};
    picture diff = *want;
    std::size_t differing = 0;
    for (std::size_t i = 0; i < want->px.size(); ++i) {
        if (got->px[i] != want->px[i]) {
            ++differing;
            diff.px[i] = 0xff0000;
        } else {
            diff.px[i] = (want->px[i] >> 2) & 0x3f3f3f;
        }
    }
    if (differing == 0) return {};
    return {std::to_string(differing) + " pixels differ", diff};
}

// --- running -------------------------------------------------------------------------

struct run_result {
    std::string status; // "0", "3", "killed by SIGSEGV", "time limit (10 s)", ...
    bool ok = false;    // ended with 0 within the limit
    double seconds = 0;
};

// The running program's process group, for the interruption handler; 0
// while none runs.
volatile sig_atomic_t running_group = 0;

// Ctrl+C, a closed terminal or a kill of pixo-check ends the program it
// runs, and all it started, with it.
extern "C" void on_interrupt(int sig)
{
    if (running_group > 0) kill(-static_cast<pid_t>(running_group), SIGKILL);
    signal(sig, SIG_DFL);
    raise(sig);
}

run_result run(const fs::path& program, const fs::path& script, const fs::path& dir, double limit)
{
    run_result r;
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child < 0) {
        r.status = std::string("cannot start: ") + std::strerror(errno);
        return r;
    }
    if (child == 0) {
        // In the program's folder, its output in output.txt, no display.
        if (chdir(dir.c_str()) != 0) _exit(126);
        const int out = open("output.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int nothing = open("/dev/null", O_RDONLY);
        if (out < 0 || nothing < 0) _exit(126);
        dup2(nothing, 0);
        dup2(out, 1);
        dup2(out, 2);
        setenv("PIXO_SCRIPT", script.c_str(), 1);
        unsetenv("PIXO_RECORD");
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        setpgid(0, 0);
        const rlimit files{file_limit, file_limit};
        setrlimit(RLIMIT_FSIZE, &files);
        signal(SIGINT, SIG_DFL);
        signal(SIGTERM, SIG_DFL);
        signal(SIGHUP, SIG_DFL);
        const std::string path = program.string();
        execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    setpgid(child, child);
    running_group = child;
    int status = 0;
    bool timed_out = false;
    for (;;) {
        // Seen ended but not reaped yet, so that its process group's number
        // cannot have gone to another process when the group is ended below.
        siginfo_t info{};
        if (waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
            info.si_pid == child)
            break;
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!timed_out && elapsed > limit) {
            // The program and whatever it started.
            kill(-child, SIGKILL);
            timed_out = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Whatever the program started and left running ends with it.
    kill(-child, SIGKILL);
    waitpid(child, &status, 0);
    running_group = 0;
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    char buf[64];
    if (timed_out) {
        std::snprintf(buf, sizeof buf, "time limit (%g s)", limit);
        r.status = buf;
    } else if (WIFSIGNALED(status)) {
        const int sig = WTERMSIG(status);
        const char* name = sigabbrev_np(sig);
        r.status =
            std::string("killed by ") + (name ? std::string("SIG") + name : "signal " + std::to_string(sig));
        if (sig == SIGXFSZ) r.status += " (a file over 64 MB)";
    } else {
        const int code = WEXITSTATUS(status);
        r.status = code == 127 ? "127 (cannot be run)" : std::to_string(code);
        r.ok = code == 0;
    }
    return r;
}

bool executable_file(const fs::path& p)
{
    std::error_code ec;
    return fs::is_regular_file(p, ec) && access(p.c_str(), X_OK) == 0;
}

struct options {
    double time_limit = 10;
    std::vector<fs::path> files;
    fs::path out = "pixo-check-out";
    fs::path target, script, expected;
};

[[noreturn]] void wrong(const std::string& why)
{
    std::cerr << "pixo-check: " << why << "\nTry 'pixo-check --help' for more information." << std::endl;
    std::exit(2);
}

options parse(int argc, char** argv)
{
    options o;
    std::vector<std::string> rest;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "-h" || a == "--help") {
            std::cout << usage;
            std::exit(0);
        }
        if (a == "--time-limit" || a == "--file" || a == "--out") {
            if (i + 1 >= argc) wrong(a + " needs a value");
            const std::string v = argv[++i];
            if (a == "--time-limit") {
                char* end = nullptr;
                // Plain decimal seconds: strtod alone would take 0x10 and inf.
                const bool decimal = !v.empty() && v.find_first_not_of("0123456789.") == std::string::npos;
                o.time_limit = std::strtod(v.c_str(), &end);
                if (!decimal || !end || *end || !(o.time_limit > 0) || o.time_limit > 86400)
                    wrong("--time-limit takes a number of seconds, not '" + drone::printable(v) + "'");
            } else if (a == "--file") {
                o.files.emplace_back(v);
            } else {
                o.out = v;
            }
            continue;
        }
        if (a.size() > 1 && a[0] == '-') wrong("unknown option '" + drone::printable(a) + "'");
        rest.push_back(a);
    }
    if (rest.size() < 2 || rest.size() > 3) wrong("give a program (or a folder of them) and a script");
    o.target = rest[0];
    o.script = fs::absolute(rest[1]);
    if (rest.size() == 3) o.expected = rest[2];
    if (!fs::is_regular_file(o.script)) wrong("the script " + drone::printable(rest[1]) + " is not a file");
    if (!o.expected.empty() && !fs::is_directory(o.expected))
        wrong("the expected pictures' folder " + drone::printable(rest[2]) + " is not a folder");
    for (const fs::path& f : o.files)
        if (!fs::is_regular_file(f)) wrong("--file " + drone::printable(f.string()) + " is not a file");
    if (fs::exists(o.out) && !fs::is_directory(o.out))
        wrong("--out " + drone::printable(o.out.string()) + " is a file, not a folder");
    return o;
}

// The characters of UTF-8 text s, for lining up the table's columns.
std::size_t characters_in(const std::string& s)
{
    return static_cast<std::size_t>(std::count_if(
        s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string pad(std::string s, std::size_t n)
{
    const std::size_t len = characters_in(s);
    return len >= n ? s + " " : s + std::string(n - len, ' ');
}

// The mark of a folder pixo-check made for a program's run.
constexpr const char* own_mark = ".pixo-check";

const char* const not_ours =
    "it exists and pixo-check did not make it (pixo-check only replaces the folders it made: choose another "
    "--out)";

// Whether a program's run may have dir: nothing stands there, or a folder
// that is empty or bears pixo-check's mark.
bool replaceable(const fs::path& dir)
{
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(dir, ec);
    if (!fs::exists(st)) return true;
    return fs::is_directory(st) && (fs::exists(dir / own_mark, ec) || fs::is_empty(dir, ec));
}

// dir made ready for a run: made, or emptied when replaceable; false with
// why when something else stands there.
bool ready_folder(const fs::path& dir, std::string& why)
{
    if (!replaceable(dir)) {
        why = not_ours;
        return false;
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir, ec);
    if (!ec)
        std::ofstream(dir / own_mark) << "made by pixo-check for a program's run; replaced by the next\n";
    if (ec) why = ec.message();
    return !ec;
}

// The script checked as the layer will check it; a malformed one ends
// pixo-check with 2 before any program runs, since it would be every
// program's fault.
void check_script(const fs::path& script)
{
    std::FILE* f = std::fopen(script.c_str(), "rb");
    long line = 0;
    std::string why = "it cannot be read";
    if (f && pixo::detail::script_steps::check_all(f, line, why)) {
        std::fclose(f);
        return;
    }
    if (f) std::fclose(f);
    std::cerr << "pixo-check: the script cannot be used, no program was checked:\npixo: script "
              << drone::printable(script.string());
    if (line > 0) std::cerr << ", line " << line;
    std::cerr << ": " << why << std::endl;
    std::exit(2);
}

// The .bmp files of a folder, by name; a case of the extension other than
// .bmp counts too.
std::vector<fs::path> pictures_in(const fs::path& folder)
{
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(folder)) {
        std::string ext = e.path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
        if (ext == ".bmp") out.push_back(e.path().filename());
    }
    std::sort(out.begin(), out.end());
    return out;
}

int check(const options& o)
{
    check_script(o.script);
    std::vector<fs::path> programs;
    if (fs::is_directory(o.target)) {
        for (const auto& e : fs::directory_iterator(o.target)) {
            if (executable_file(e.path()))
                programs.push_back(e.path());
            else if (std::error_code ec; fs::is_regular_file(e.path(), ec) && !e.path().has_extension())
                // Most likely a program that lost its execute permission (a
                // copy, a download); a source or a text file has an extension.
                std::cerr << "pixo-check: " << drone::printable(e.path().string())
                          << " is not executable, so it is not checked" << std::endl;
        }
        std::sort(programs.begin(), programs.end());
        if (programs.empty())
            wrong("no executable program in the folder " + drone::printable(o.target.string()));
    } else if (executable_file(o.target)) {
        programs.push_back(o.target);
    } else {
        wrong(drone::printable(o.target.string()) + " is not an executable program or a folder of them");
    }
    std::vector<fs::path> expected;
    if (!o.expected.empty()) {
        expected = pictures_in(o.expected);
        if (expected.empty())
            wrong("the expected pictures' folder " + drone::printable(o.expected.string()) +
                  " holds no .bmp picture");
    }
    // Every program's folder is checked before any runs, so that a wrong
    // --out stops the check before it starts.
    for (const fs::path& program : programs)
        if (const fs::path dir = o.out / program.filename(); !replaceable(dir))
            wrong("will not replace " + drone::printable(dir.string()) + ": " + not_ours);
    signal(SIGINT, on_interrupt);
    signal(SIGTERM, on_interrupt);
    signal(SIGHUP, on_interrupt);

    bool all_ok = true;
    std::cout << pad("program", 24) << pad("status", 24) << pad("shots matching", 16) << "time" << std::endl;
    for (const fs::path& program : programs) {
        const fs::path dir = o.out / program.filename();
        std::string why;
        if (!ready_folder(dir, why)) {
            std::cerr << "pixo-check: cannot make " << drone::printable(dir.string()) << ": " << why
                      << std::endl;
            return 1;
        }
        std::error_code ec;
        for (const fs::path& f : o.files)
            fs::copy_file(f, dir / f.filename(), fs::copy_options::overwrite_existing, ec);
        const run_result r = run(fs::absolute(program), o.script, dir, o.time_limit);
        std::size_t matching = 0;
        std::vector<std::string> notes;
        for (const fs::path& name : expected) {
            const comparison c = compare(dir / name, o.expected / name);
            if (c.verdict.empty()) {
                ++matching;
                continue;
            }
            notes.push_back(name.string() + ": " + c.verdict);
            if (c.difference) write_bmp(dir / (name.stem().string() + ".diff.bmp"), *c.difference);
        }
        const bool ok = r.ok && matching == expected.size();
        all_ok = all_ok && ok;
        char time[32];
        std::snprintf(time, sizeof time, "%.1f s", r.seconds);
        const std::string shots =
            expected.empty() ? "-" : std::to_string(matching) + " of " + std::to_string(expected.size());
        std::cout << pad(drone::printable(program.filename().string()), 24) << pad(r.status, 24)
                  << pad(shots, 16) << time << std::endl;
        for (const std::string& n : notes)
            std::cout << "    " << n << std::endl;
    }
    std::cout << "(each program's shots, output.txt and the pictures of differences: "
              << drone::printable(o.out.string()) << "/)" << std::endl;
    return all_ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    const options o = parse(argc, argv);
    try {
        return check(o);
    } catch (const fs::filesystem_error& e) {
        // A folder that cannot be read, mostly.
        std::cerr << "pixo-check: " << drone::printable(e.path1().string()) << ": " << e.code().message()
                  << std::endl;
        return 2;
    }
}
