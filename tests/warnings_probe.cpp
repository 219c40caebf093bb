// One mistake a student makes, per run, for the warnings the layer prints
// with PIXO_WARNINGS=1 (tests/warnings_test.cpp reads what it printed).
// Usage: warnings_probe CASE FONT.ttf   Exits 0; 2 for an unknown case.
#include <graphics>

#include <SDL.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>

using namespace pixo;

namespace {

std::string font;

void push_motion(int x, int y)
{
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = static_cast<Uint16>(x);
    e.motion.y = static_cast<Uint16>(y);
    SDL_PushEvent(&e);
}

const std::map<std::string, std::function<void()>> cases = {
    {"move_to",
     [] {
         gout.open(400, 400);
         gout << move_to(450, 20) << box(10, 10);
     }},
    {"move_point",
     [] {
         canvas c(12, 10);
         c << move_to(6, 5);
         c.move_point(7, 0);
     }},
    {"box",
     [] {
         gout.open(400, 400);
         gout << move_to(390, 10) << box(30, 30);
     }},
    {"text_top",
     [] {
         gout.open(400, 400);
         gout << move_to(10, 5) << text("Score");
     }},
    {"text_bottom",
     [] {
         gout.open(400, 400);
         gout << move_to(10, 398) << text("Score");
     }},
    {"text_right",
     [] {
         gout.open(400, 400);
         gout << move_to(380, 100) << text("Hello");
     }},
    {"text_below_a_line_feed",
     [] {
         gout.open(400, 30);
         gout << move_to(2, 20) << text("one\ntwo");
     }},
    {"text_line_too_low",
     [] {
         gout.open(400, 40);
         gout << move_to(2, 20) << text("one\ntwo");
     }},
    {"font", [] { canvas(10, 10).load_font("no/such/font.ttf", 16); }},
    {"save", [] { canvas(10, 10).save("no/such/folder/shot.bmp"); }},
    {"before_open", [] { gout << color(255, 0, 0) << box(5, 5) << text("hi"); }},
    {"open", [] { gout.open(0, 0); }},
    {"line",
     [] {
         canvas c(20, 10);
         c << move_to(5, 5);
         c.draw_line(30, 0);
     }},
    {"stamp",
     [] {
         canvas sprite(8, 8), c(40, 30);
         c << stamp(sprite, 50, 10);
     }},
    {"dot_after_truetype",
     [] {
         canvas c(60, 40);
         c.load_font(font, 16);
         c << move_to(30, 2) << text("long enough") << dot;
     }},
    {"motion_at_exit",
     [] {
         gout.open(100, 100);
         push_motion(5, 6);
         event ev;
         gin >> ev;
     }},
    {"many_moves",
     [] {
         canvas c(10, 10);
         for (int i = 0; i < 100; ++i)
             c << move_to(10 + i, 0);
         for (int i = 0; i < 3; ++i)
             c << move_to(0, 0) << box(20, 1);
     }},
    {"fine",
     [] {
         // Nothing refused or cut: nothing to tell.
         gout.open(100, 60);
         canvas c(20, 20);
         c.load_font(font, 12);
         gout << move_to(0, 0) << color(1, 2, 3) << box(100, 60) << move_to(10, 20) << text("ok")
              << stamp(c, 5, 5) << refresh;
         gout.draw_line(50, 30);
         c << move_to(0, 0) << text("x");
     }},
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || !cases.count(argv[1])) return 2;
    if (argc > 2) font = argv[2];
    cases.at(argv[1])();
    return 0;
}
