// On Windows (the cross-built tests, run under wine) children are started
// with CreateProcess and their text-mode output has its CR LF line ends read
// as LF.
#include "process.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves this declaration to the program; make_env walks the array up to its null end.
extern char** environ;
#endif

namespace pixo_test {

namespace {

// Starts from this process's own environment and lays the changes over it. An empty value removes
// the variable, so a child cannot be given one that is set but empty: {"A": "1", "B": ""} sets A
// and drops B.
std::vector<std::string> make_env(const std::map<std::string, std::string>& changes)
{
    std::map<std::string, std::string> all;
    for (char** e = environ; *e; ++e) {
        const std::string kv = *e;
        const auto eq = kv.find('=');
        // Split at the first '=', since a value may hold more: "A=b=c" is A with "b=c".
        if (eq != std::string::npos) all[kv.substr(0, eq)] = kv.substr(eq + 1);
    }
    for (const auto& [k, v] : changes) {
        if (v.empty())
            all.erase(k);
        else
            all[k] = v;
    }
    std::vector<std::string> out;
    for (const auto& [k, v] : all)
        out.push_back(k + "=" + v);
    return out;
}

#ifdef _WIN32
// One argument as the C runtime splits a command line: quoted when it has
// blanks or quotes, backslashes doubled before a quote.
std::string quoted(const std::string& arg)
{
    // An empty argument needs its quotes, or it would vanish from the command line.
    if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) return arg;
    std::string q = "\"";
    std::size_t backslashes = 0;
    for (const char c : arg) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // The backslashes held back are written once the next character is known: before a quote,
        // one of them becomes 2 * 1 + 1 = 3, the last escaping the quote; before any other
        // character they stay as they are.
        q.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
        backslashes = 0;
        q += c;
    }
    // The closing quote follows, so trailing backslashes are doubled too, or the last would escape
    // it.
    q.append(2 * backslashes, '\\');
    return q + "\"";
}

HANDLE open_inheritable(const std::string& path, bool write)
{
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    // Shared for reading and writing, so that out() and err() can read the file while the child
    // still has it open.
    return CreateFileA(path.c_str(), write ? GENERIC_WRITE : GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       &sa, write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Returns the process handle, which the caller must close. Failing to start throws here, whereas
// the POSIX version reports it as the child's exit status.
HANDLE spawn(const std::vector<std::string>& argv, const std::string& dir,
             const std::map<std::string, std::string>& env, const std::string& out_file,
             const std::string& err_file, int closed_pipe)
{
    if (closed_pipe >= 0) throw std::runtime_error("a closed pipe as a stream is not offered on Windows");
    std::string cmdline;
    for (const auto& a : argv)
        cmdline += (cmdline.empty() ? "" : " ") + quoted(a);
    std::string block;
    // Each entry ends with a null character, and one more ends the block.
    for (const auto& e : make_env(env))
        block += e + '\0';
    block += '\0';
    const HANDLE in = open_inheritable("NUL", false);
    const HANDLE out = open_inheritable(out_file, true);
    const HANDLE err = open_inheritable(err_file, true);
    STARTUPINFOA si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = in;
    si.hStdOutput = out;
    si.hStdError = err;
    PROCESS_INFORMATION pi{};
    const bool started = in != INVALID_HANDLE_VALUE && out != INVALID_HANDLE_VALUE &&
                         err != INVALID_HANDLE_VALUE &&
                         CreateProcessA(argv[0].c_str(), cmdline.data(), nullptr, nullptr, TRUE, 0,
                                        block.data(), dir.empty() ? nullptr : dir.c_str(), &si, &pi);
    // The child has inherited its own copies; these are closed whether or not it started, before
    // the throw below.
    for (const HANDLE h : {in, out, err})
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    if (!started) throw std::runtime_error("cannot start " + argv[0]);
    CloseHandle(pi.hThread);
    return pi.hProcess;
}

// Drops a CR only when an LF comes right after it: "a\r\r\n" becomes "a\r\n", and a CR at the very
// end stays.
std::string text_mode_lines(std::string s)
{
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i)
        if (!(s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n')) out += s[i];
    return out;
}
#else
// Once forked, the child can report trouble only by its exit status: 126 when its streams or
// directory cannot be set up, 127 when the program cannot be executed.
int spawn(const std::vector<std::string>& argv, const std::string& dir,
          const std::map<std::string, std::string>& env, const std::string& out_file,
          const std::string& err_file, int closed_pipe)
{
    // Built before the fork, so that the child allocates no memory between fork and execve. The
    // pointers below lead into envs and argv, which must stay unchanged until then.
    const std::vector<std::string> envs = make_env(env);
    std::vector<char*> cargv, cenv;
    for (const auto& a : argv)
        cargv.push_back(const_cast<char*>(a.c_str()));
    cargv.push_back(nullptr);
    for (const auto& e : envs)
        cenv.push_back(const_cast<char*>(e.c_str()));
    cenv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        const int in = open("/dev/null", O_RDONLY);
        const int out = open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0)
            _exit(126);
        // As a shell starts a pipeline's program: SIGPIPE at its default.
        int no_reader[2];
        // A pipe whose only read end is closed replaces the stream, so writing to it raises
        // SIGPIPE. This must follow the dup2 calls above, which would otherwise put the file back.
        // The signal is reset because an ignored one stays ignored across execve.
        if (closed_pipe >= 0 && (pipe(no_reader) != 0 || close(no_reader[0]) != 0 ||
                                 dup2(no_reader[1], closed_pipe) < 0 || signal(SIGPIPE, SIG_DFL) == SIG_ERR))
            _exit(126);
        if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(126);
        // A process group of its own lets kill_now reach the processes the child starts as well.
        setpgid(0, 0);
        // No PATH search: argv[0] must be a path, and a relative one is resolved after the chdir.
        execve(cargv[0], cargv.data(), cenv.data());
        // _exit rather than exit, which would flush the stdio buffers copied from the parent and
        // run its exit handlers.
        _exit(127);
    }
    return pid;
}

std::string text_mode_lines(std::string s) { return s; }
#endif

// The process id keeps test programs running side by side apart, the counter the files within one:
// pixo_4711_0.out, then pixo_4711_1.err.
std::string scratch_name(const char* what)
{
#ifdef _WIN32
    const unsigned long own_pid = GetCurrentProcessId();
#else
    const long own_pid = getpid();
#endif
    static int counter = 0;
    return (std::filesystem::temp_directory_path() /
            ("pixo_" + std::to_string(own_pid) + "_" + std::to_string(counter++) + "." + what))
        .string();
}

} // namespace

// A file that cannot be opened reads as empty, with no error.
std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

child::child(const std::vector<std::string>& argv, const std::string& dir,
             const std::map<std::string, std::string>& env, int closed_pipe)
    : out_file_(scratch_name("out")), err_file_(scratch_name("err"))
{
#ifdef _WIN32
    handle_ = spawn(argv, dir, env, out_file_, err_file_, closed_pipe);
    pid_ = static_cast<int>(GetProcessId(handle_));
#else
    pid_ = spawn(argv, dir, env, out_file_, err_file_, closed_pipe);
#endif
}

child::~child()
{
    // The child must have ended before its files go: Windows does not delete a file held open
    // without delete sharing.
    kill_now();
#ifdef _WIN32
    CloseHandle(handle_);
#endif
    std::error_code ignored;
    std::filesystem::remove(out_file_, ignored);
    std::filesystem::remove(err_file_, ignored);
}

// Runs once, after the process has ended, and keeps its output in result_. wstatus is the exit
// code on Windows and waitpid's undecoded status elsewhere.
void child::reap(int wstatus)
{
    done_ = true;
#ifdef _WIN32
    // A process ended by an exception (an access violation, say) has the
    // exception's code, an NTSTATUS error, as its exit code.
    const auto code = static_cast<unsigned>(wstatus);
    if (code < 0xC0000000u) {
        result_.exited = true;
        result_.status = wstatus;
    } else {
        result_.signal = wstatus;
    }
#else
    if (WIFEXITED(wstatus)) {
        result_.exited = true;
        result_.status = WEXITSTATUS(wstatus);
    } else if (WIFSIGNALED(wstatus)) {
        result_.signal = WTERMSIG(wstatus);
    }
#endif
    result_.out = text_mode_lines(read_file(out_file_));
    result_.err = text_mode_lines(read_file(err_file_));
}

// Never blocks, but records the end of the child when it finds it. After that done_ keeps the pid
// from being waited for or signalled again, as the system may reuse it.
bool child::running()
{
    if (done_) return false;
#ifdef _WIN32
    DWORD code = 0;
    if (WaitForSingleObject(handle_, 0) == WAIT_OBJECT_0 && GetExitCodeProcess(handle_, &code))
        reap(static_cast<int>(code));
#else
    int ws = 0;
    if (waitpid(pid_, &ws, WNOHANG) == pid_) reap(ws);
#endif
    return !done_;
}

// Polls every 5 ms. The child is checked before the clock, so even a timeout of 0 notices one that
// has ended. On false it is still running, and the caller decides whether to kill it.
bool child::wait(double timeout_s)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_s);
    while (running()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

void child::kill_now()
{
    // A child that ended by itself keeps its result, with timed_out untouched.
    if (!running()) return;
#ifdef _WIN32
    TerminateProcess(handle_, 1);
    DWORD code = 0;
    if (WaitForSingleObject(handle_, INFINITE) == WAIT_OBJECT_0 && GetExitCodeProcess(handle_, &code))
        reap(static_cast<int>(code));
#else
    // The negative pid means the whole group; the second call covers a child that has not yet
    // reached its setpgid.
    kill(-pid_, SIGKILL);
    kill(pid_, SIGKILL);
    int ws = 0;
    if (waitpid(pid_, &ws, 0) == pid_) reap(ws);
#endif
    // Set after any kill made here. On Windows it is what tells a kill from an ordinary exit with
    // status 1.
    result_.timed_out = true;
}

// While the child runs, this is what it has written so far; afterwards, the text kept by reap.
std::string child::out() const { return done_ ? result_.out : text_mode_lines(read_file(out_file_)); }
std::string child::err() const { return done_ ? result_.err : text_mode_lines(read_file(err_file_)); }

run_result run(const std::vector<std::string>& argv, const std::string& dir,
               const std::map<std::string, std::string>& env, double timeout_s, int closed_pipe)
{
    child c(argv, dir, env, closed_pipe);
    if (!c.wait(timeout_s)) c.kill_now();
    return c.result();
}

temp_dir::temp_dir()
{
#ifdef _WIN32
    std::random_device seed;
    std::mt19937 rng(seed());
    const std::filesystem::path tmp = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
        const std::filesystem::path p = tmp / ("pixo_test_" + std::to_string(rng()));
        std::error_code ec;
        // True only when this call made the directory, so a name already taken leads to another
        // try.
        if (std::filesystem::create_directory(p, ec)) path_ = p.string();
    }
    if (path_.empty()) throw std::runtime_error("cannot make a temporary directory");
#else
    const char* tmp = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset. mkdtemp replaces the X's in place, so templ then holds the
    // real path.
    std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/pixo_test_XXXXXX";
    if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
    path_ = templ;
#endif
}

temp_dir::~temp_dir()
{
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

// The working directory belongs to the whole process, so it changes for every thread until the
// destructor restores it. If the constructor throws, the directory has not changed.
working_dir::working_dir(const std::string& path)
{
    std::error_code ec;
    old_ = std::filesystem::current_path(ec).string();
    if (!ec) std::filesystem::current_path(path, ec);
    if (ec) throw std::runtime_error("cannot change to " + path);
}

working_dir::~working_dir()
{
    std::error_code ec;
    std::filesystem::current_path(old_, ec);
    if (ec) std::abort(); // later tests would run in the wrong place
}

void temp_dir::write(const std::string& name, const std::string& content) const
{
    // Binary, so that the content's line ends reach the file unchanged on Windows too.
    std::ofstream out(file(name), std::ios::binary);
    out << content;
}

} // namespace pixo_test
