// The student's frame (frame_scene.h) drawn with the layer the way a
// student writes it: the TrueType line between load_font and
// use_builtin_font, every step on gout. Shows frame 0; each Space draws
// and presents FRAMES more frames back to back; Escape ends it.
// Usage: pixo-frame W H FRAMES FONT.ttf
#include "frame_scene.h"

#include <graphics>

#include <cstdlib>
#include <string>

using namespace pixo;

namespace {

color colour_of(std::uint32_t rgb) { return color(int(rgb >> 16), int(rgb >> 8 & 0xff), int(rgb & 0xff)); }

void draw_frame(const frame_scene::scene& s, canvas& sprite, const std::string& font)
{
    gout << move_to(0, 0) << color(0, 0, 0) << box(gout.width(), gout.height());
    for (const auto& b : s.boxes)
        gout << move_to(b.x, b.y) << colour_of(b.rgb) << box(b.w, b.h);
    for (const auto& d : s.dots)
        gout << move_to(d.x, d.y) << colour_of(d.rgb) << dot;
    for (const auto& l : s.lines) {
        gout << move_to(l.x, l.y) << colour_of(l.rgb);
        gout.draw_line(l.dx, l.dy);
    }
    gout << move_to(s.builtin_x, s.builtin_y) << colour_of(frame_scene::text_rgb)
         << text(frame_scene::builtin_line);
    gout.load_font(font, frame_scene::font_size);
    gout << move_to(s.truetype_x, s.truetype_y) << text(frame_scene::truetype_line);
    gout.use_builtin_font();
    for (const auto& p : s.stamps)
        gout << stamp(sprite, p.x, p.y);
    gout << refresh;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5) return 2;
    const int w = std::atoi(argv[1]), h = std::atoi(argv[2]), frames = std::atoi(argv[3]);
    const std::string font = argv[4];
    if (w < 320 || h < 200 || frames < 1 || !gout.open(w, h)) return 2;

    const int side = frame_scene::sprite_side;
    canvas sprite(side, side);
    sprite << move_to(0, 0) << color(0, 200, 120) << box(side, side) << move_to(8, 8) << color(0, 0, 0)
           << box(16, 16) << move_to(12, 0) << color(255, 200, 0) << box(8, side);
    sprite.set_black_transparent(true);

    // The motion repeats every 8 frames.
    std::vector<frame_scene::scene> scenes;
    for (int t = 0; t < 8; ++t)
        scenes.push_back(frame_scene::make_scene(w, h, t));
    int t = 0;
    draw_frame(scenes[0], sprite, font);
    event ev{};
    while (gin >> ev && ev.keycode != key_escape) {
        if (ev.keycode != key_space) continue;
        for (int i = 0; i < frames; ++i)
            draw_frame(scenes[++t % 8], sprite, font);
    }
    return 0;
}
