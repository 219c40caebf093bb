#include "process.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace pixo_test {

namespace {

std::vector<std::string> make_env(const std::map<std::string, std::string>& changes)
{
    std::map<std::string, std::string> all;
    for (char** e = environ; *e; ++e) {
        const std::string kv = *e;
        const auto eq = kv.find('=');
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

int spawn(const std::vector<std::string>& argv, const std::string& dir,
          const std::map<std::string, std::string>& env, const std::string& out_file,
          const std::string& err_file, int closed_pipe)
{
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
        if (closed_pipe >= 0 && (pipe(no_reader) != 0 || close(no_reader[0]) != 0 ||
                                 dup2(no_reader[1], closed_pipe) < 0 || signal(SIGPIPE, SIG_DFL) == SIG_ERR))
            _exit(126);
        if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(126);
        setpgid(0, 0);
        execve(cargv[0], cargv.data(), cenv.data());
        _exit(127);
    }
    return pid;
}

std::string scratch_name(const char* what)
{
    static int counter = 0;
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp && *tmp ? tmp : "/tmp") + "/pixo_" + std::to_string(getpid()) + "_" +
           std::to_string(counter++) + "." + what;
}

} // namespace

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
    pid_ = spawn(argv, dir, env, out_file_, err_file_, closed_pipe);
}

child::~child()
{
    kill_now();
    unlink(out_file_.c_str());
    unlink(err_file_.c_str());
}

void child::reap(int wstatus)
{
    done_ = true;
    if (WIFEXITED(wstatus)) {
        result_.exited = true;
        result_.status = WEXITSTATUS(wstatus);
    } else if (WIFSIGNALED(wstatus)) {
        result_.signal = WTERMSIG(wstatus);
    }
    result_.out = read_file(out_file_);
    result_.err = read_file(err_file_);
}

bool child::running()
{
    if (done_) return false;
    int ws = 0;
    if (waitpid(pid_, &ws, WNOHANG) == pid_) reap(ws);
    return !done_;
}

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
    if (!running()) return;
    kill(-pid_, SIGKILL);
    kill(pid_, SIGKILL);
    int ws = 0;
    if (waitpid(pid_, &ws, 0) == pid_) reap(ws);
    result_.timed_out = true;
}

std::string child::out() const { return done_ ? result_.out : read_file(out_file_); }
std::string child::err() const { return done_ ? result_.err : read_file(err_file_); }

run_result run(const std::vector<std::string>& argv, const std::string& dir,
               const std::map<std::string, std::string>& env, double timeout_s, int closed_pipe)
{
    child c(argv, dir, env, closed_pipe);
    if (!c.wait(timeout_s)) c.kill_now();
    return c.result();
}

temp_dir::temp_dir()
{
    const char* tmp = std::getenv("TMPDIR");
    std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/pixo_test_XXXXXX";
    if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
    path_ = templ;
}

temp_dir::~temp_dir()
{
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

working_dir::working_dir(const std::string& path)
{
    std::error_code ec;
    old_ = std::filesystem::current_path(ec).string();
    if (ec || chdir(path.c_str()) != 0) throw std::runtime_error("cannot change to " + path);
}

working_dir::~working_dir()
{
    if (chdir(old_.c_str()) != 0) std::abort(); // later tests would run in the wrong place
}

void temp_dir::write(const std::string& name, const std::string& content) const
{
    std::ofstream out(file(name), std::ios::binary);
    out << content;
}

} // namespace pixo_test
