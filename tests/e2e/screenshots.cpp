// Makes the README's pictures with the end-to-end harness: the real program
// on the lake example map under a private Xvfb, clicked with real X input.
// Usage: drone-screenshots MAP_FILE OUT_DIR
#include "maps.h"
#include "x_harness.h"

#include <cstdio>
#include <fstream>

using namespace pixo_test;

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: drone-screenshots MAP_FILE OUT_DIR\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    const depth_map m = read_map_with_stream(in);
    if (!in.is_open() || m.d.empty()) {
        std::fprintf(stderr, "drone-screenshots: cannot read %s\n", argv[1]);
        return 1;
    }
    const std::string out = argv[2];

    xserver x;
    app prog(x, m.text());
    if (!prog.wait_window()) {
        std::fprintf(stderr, "drone-screenshots: no window\n");
        return 1;
    }
    struct shot {
        const char* file;
        int cx, cy; // -1: no click
    };
    image shown;
    for (const shot& s :
         {shot{"map.png", -1, -1}, shot{"launch.png", 345, 260}, shot{"refused.png", 200, 200}}) {
        image want = render(m);
        if (s.cx >= 0) {
            want = after_press(m, s.cx, s.cy);
            prog.click(s.cx, s.cy);
        }
        if (!prog.wait_for(want, 20, &shown)) {
            std::fprintf(stderr, "drone-screenshots: %s: %s\n", s.file,
                         first_difference(shown, want).c_str());
            return 1;
        }
        save_png(shown, out + "/" + s.file);
        std::printf("wrote %s/%s\n", out.c_str(), s.file);
    }
    prog.tap("Escape");
    return prog.process().wait(20) && prog.process().result().status == 0 ? 0 : 1;
}
