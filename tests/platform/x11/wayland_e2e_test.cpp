// End to end on a Wayland-only desktop (WAYLAND_DISPLAY set, no DISPLAY, no
// Xwayland): the real program under a headless Weston of its own, with a
// seat that the test drives (weston_seat.c), pixels read back from the
// compositor. Over the SDL 1.2 compatibility library (scripts/test-compat)
// the program must start there, show the map, answer clicks and keys, and
// end with 0 on Escape, on closing, on SIGTERM and on SIGINT; classic SDL
// 1.2 has no Wayland driver, and the program must say so and end with 1.
#include "maps.h"
#include "process.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace pixo_test;

namespace {

using clock_type = std::chrono::steady_clock;

bool over_sdl2() { return SDL_Linked_Version()->patch >= 50; }

// A headless Weston with its socket in a runtime folder of its own, and the
// seat module taking commands from a FIFO there.
class weston {
public:
    weston()
    {
        chmod(dir_.path().c_str(), 0700); // as Wayland wants XDG_RUNTIME_DIR
        control_ = dir_.file("control");
        if (mkfifo(control_.c_str(), 0600) != 0) throw std::runtime_error("mkfifo " + control_);
        proc_ = std::make_unique<child>(
            std::vector<std::string>{WESTON, "--backend=headless-backend.so", "--use-pixman", "--no-config",
                                     "--idle-time=0", "--socket=" + socket_,
                                     std::string("--modules=") + WESTON_SEAT_MODULE,
                                     "--log=" + dir_.file("weston.log")},
            dir_.path(),
            std::map<std::string, std::string>{{"XDG_RUNTIME_DIR", dir_.path()},
                                               {"PIXO_WESTON_CONTROL", control_},
                                               {"DISPLAY", ""},
                                               {"WAYLAND_DISPLAY", ""}});
        const auto until = clock_type::now() + std::chrono::seconds(20);
        struct stat st {};
        while (clock_type::now() < until && proc_->running()) {
            if (stat(dir_.file(socket_).c_str(), &st) == 0 &&
                read_file(dir_.file("weston.log")).find("pixo seat: ready") != std::string::npos)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        throw std::runtime_error("weston did not start: " + read_file(dir_.file("weston.log")));
    }
    ~weston()
    {
        if (proc_->running()) ::kill(proc_->pid(), SIGTERM);
        proc_->wait(10);
    }
    weston(const weston&) = delete;
    weston& operator=(const weston&) = delete;

    // The environment of a program on this desktop alone.
    std::map<std::string, std::string> desktop() const
    {
        return {{"XDG_RUNTIME_DIR", dir_.path()},
                {"WAYLAND_DISPLAY", socket_},
                {"DISPLAY", ""},
                {"SDL_VIDEODRIVER", ""}};
    }
    const std::string& socket() const { return socket_; }

    void send(const std::string& line) const
    {
        const int fd = open(control_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        const std::string text = line + "\n";
        const bool sent = fd >= 0 && write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
        if (fd >= 0) close(fd);
        if (!sent) throw std::runtime_error("cannot send '" + line + "' to weston");
    }
    void click(int x, int y) const
    {
        send("move " + std::to_string(x) + " " + std::to_string(y));
        send("button 272 1"); // BTN_LEFT
        send("button 272 0");
    }
    void tap_key(int linux_code) const
    {
        send("key " + std::to_string(linux_code) + " 1");
        send("key " + std::to_string(linux_code) + " 0");
    }

    // The application window's pixels; empty while there is none.
    image shot()
    {
        const std::string path = dir_.file("shot-" + std::to_string(++shots_) + ".ppm");
        send("shot " + path);
        const auto until = clock_type::now() + std::chrono::seconds(10);
        struct stat st {};
        while (stat(path.c_str(), &st) != 0) {
            if (clock_type::now() > until) throw std::runtime_error("weston wrote no shot");
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        image img;
        std::istringstream in(read_file(path));
        unlink(path.c_str());
        std::string magic;
        int maxval = 0;
        if (!(in >> magic >> img.w >> img.h >> maxval) || magic != "P6") return image{};
        in.get();
        std::string rgb(static_cast<std::size_t>(img.w) * img.h * 3, '\0');
        if (!in.read(rgb.data(), static_cast<std::streamsize>(rgb.size()))) return image{};
        img.px.resize(static_cast<std::size_t>(img.w) * img.h);
        for (std::size_t i = 0; i < img.px.size(); ++i) {
            const auto c = [&](std::size_t k) {
                return static_cast<std::uint32_t>(static_cast<unsigned char>(rgb[k]));
            };
            img.px[i] = c(3 * i) << 16 | c(3 * i + 1) << 8 | c(3 * i + 2);
        }
        return img;
    }

    // Polls the window until it shows want; the last picture in last. False
    // on timeout, or once the program has ended.
    bool wait_for(const image& want, child& program, double timeout_s, image* last = nullptr)
    {
        const auto until = clock_type::now() + std::chrono::duration<double>(timeout_s);
        for (;;) {
            image got = shot();
            const bool same = got == want;
            if (last) *last = std::move(got);
            if (same) return true;
            if (clock_type::now() > until || !program.running()) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

private:
    temp_dir dir_;
    std::string socket_ = "pixo-wayland";
    std::string control_;
    std::unique_ptr<child> proc_;
    int shots_ = 0;
};

depth_map lake()
{
    std::ifstream in(MAPS_DIR "/lake/terkep.txt");
    return read_map_with_stream(in);
}

// drone-reach on the lake map, started on the desktop, its map shown.
struct shown_program {
    weston& w;
    temp_dir dir;
    std::unique_ptr<child> proc;
    explicit shown_program(weston& desktop, const depth_map& m) : w(desktop)
    {
        dir.write("terkep.txt", m.text());
        proc = std::make_unique<child>(std::vector<std::string>{DRONE_REACH}, dir.path(), w.desktop());
    }
};

class WaylandOnly : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!over_sdl2())
            GTEST_SKIP() << "classic SDL 1.2 has no Wayland driver (scripts/test-compat runs these)";
    }
};

TEST_F(WaylandOnly, ShowsTheMapAnswersClicksAndEndsOnEscape)
{
    weston w;
    const depth_map m = lake();
    shown_program p(w, m);
    image last;
    ASSERT_TRUE(w.wait_for(render(m), *p.proc, 30, &last))
        << "the map never showed: " << first_difference(last, render(m))
        << "; standard error: " << p.proc->err();
    w.click(345, 260);
    EXPECT_TRUE(w.wait_for(after_press(m, 345, 260), *p.proc, 20, &last))
        << first_difference(last, after_press(m, 345, 260));
    w.click(200, 200);
    EXPECT_TRUE(w.wait_for(after_press(m, 200, 200), *p.proc, 20, &last))
        << first_difference(last, after_press(m, 200, 200));
    w.tap_key(1); // KEY_ESC
    ASSERT_TRUE(p.proc->wait(20)) << "still running 20 s after Escape";
    ASSERT_TRUE(p.proc->result().exited) << "killed by signal " << p.proc->result().signal;
    EXPECT_EQ(p.proc->result().status, 0) << p.proc->err();
}

// How the program is told to end: closing the window, SIGTERM, SIGINT.
struct ending {
    const char* name;
    int signal; // 0: the window is closed
};
void PrintTo(const ending& e, std::ostream* os) { *os << e.name; }

class WaylandOnlyEnding : public WaylandOnly, public ::testing::WithParamInterface<ending> {};

TEST_P(WaylandOnlyEnding, EndsWithStatusZero)
{
    weston w;
    const depth_map m(120, 80, -15);
    shown_program p(w, m);
    ASSERT_TRUE(w.wait_for(render(m), *p.proc, 30))
        << "the map never showed; standard error: " << p.proc->err();
    if (GetParam().signal)
        ASSERT_EQ(::kill(p.proc->pid(), GetParam().signal), 0);
    else
        w.send("close");
    ASSERT_TRUE(p.proc->wait(20)) << "still running 20 s later";
    ASSERT_TRUE(p.proc->result().exited) << "killed by signal " << p.proc->result().signal;
    EXPECT_EQ(p.proc->result().status, 0) << p.proc->err();
}

INSTANTIATE_TEST_SUITE_P(Table, WaylandOnlyEnding,
                         ::testing::Values(ending{"close", 0}, ending{"SIGTERM", SIGTERM},
                                           ending{"SIGINT", SIGINT}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WaylandOnlyClassicSdl, SaysNoDriverStartedAndEndsWithStatusOne)
{
    if (over_sdl2()) GTEST_SKIP() << "the compatibility library has a Wayland driver";
    weston w;
    temp_dir dir;
    dir.write("terkep.txt", "3 2 1 2 3 4 5 6");
    const run_result r = run({DRONE_REACH}, dir.path(), w.desktop(), 20);
    ASSERT_TRUE(r.exited) << "signal " << r.signal << (r.timed_out ? ", timed out" : "");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "pixo: no window can open: no video driver started (DISPLAY unset, WAYLAND_DISPLAY " +
                         w.socket() + ")\n");
}

} // namespace
