// Running a program as a user would: in a given directory, with a given
// environment, with a time limit, capturing both output streams.
#ifndef PIXO_TEST_PROCESS_H
#define PIXO_TEST_PROCESS_H

#include <map>
#include <string>
#include <vector>

namespace pixo_test {

struct run_result {
    bool exited = false; // ended by exit(); false when killed by a signal
    int status = -1;     // exit status when exited
    int signal = 0;      // the signal when not exited
    bool timed_out = false;
    std::string out, err;
};

// Starts argv[0] with the given arguments in dir, the current environment
// changed by env (an empty value unsets a variable), and waits at most
// timeout_s seconds before killing it. closed_pipe 1 or 2 makes standard
// output or error a pipe whose reading end is closed, as in `program | true`
// once true has ended; that stream is then not captured.
run_result run(const std::vector<std::string>& argv, const std::string& dir,
               const std::map<std::string, std::string>& env, double timeout_s, int closed_pipe = -1);

// A child process left running (for the end-to-end tests). Killed and reaped
// on destruction if still alive.
class child {
public:
    child(const std::vector<std::string>& argv, const std::string& dir,
          const std::map<std::string, std::string>& env, int closed_pipe = -1);
    ~child();
    child(const child&) = delete;
    child& operator=(const child&) = delete;

    int pid() const { return pid_; }
    // Waits at most timeout_s for the child to end; true when it did.
    bool wait(double timeout_s);
    bool running();
    const run_result& result() const { return result_; }
    // Output so far, read from the files the child writes.
    std::string out() const;
    std::string err() const;
    void kill_now();

private:
    int pid_ = -1;
#ifdef _WIN32
    void* handle_ = nullptr; // the process
#endif
    bool done_ = false;
    run_result result_;
    std::string out_file_, err_file_;
    void reap(int wstatus);
};

// A fresh temporary directory, removed with everything in it on destruction.
class temp_dir {
public:
    temp_dir();
    ~temp_dir();
    temp_dir(const temp_dir&) = delete;
    temp_dir& operator=(const temp_dir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    void write(const std::string& name, const std::string& content) const;

private:
    std::string path_;
};

// Makes path the working directory until destruction, then returns to the
// previous one. Throws std::runtime_error when either change fails.
class working_dir {
public:
    explicit working_dir(const std::string& path);
    ~working_dir();
    working_dir(const working_dir&) = delete;
    working_dir& operator=(const working_dir&) = delete;

private:
    std::string old_;
};

std::string read_file(const std::string& path);

} // namespace pixo_test

#endif
