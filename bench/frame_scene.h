// The student's game frame the frame benchmarks draw: a window clear, 200
// boxes, 500 dots, 50 lines, a line of built-in text, a line of TrueType
// text and 20 stamps of a 32 by 32 sprite with black transparency, then one
// presentation. pixo-frame draws it with the layer as a student writes it,
// pixo-frame-floor in plain SDL 1.2 and SDL_ttf; both must show the same
// pixels. Frame t moves everything a little, so that no two frames are
// alike. Everything lies on the window: the plain side needs no clipping.
#ifndef PIXO_FRAME_SCENE_H
#define PIXO_FRAME_SCENE_H

#include <cstdint>
#include <vector>

namespace frame_scene {

struct box_item {
    int x, y, w, h; // top-left corner and size, all on the window
    std::uint32_t rgb;
};
struct dot_item {
    int x, y;
    std::uint32_t rgb;
};
struct line_item {
    int x, y, dx, dy; // from (x, y) to (x + dx, y + dy), both on the window
    std::uint32_t rgb;
};
struct stamp_item {
    int x, y;
};

constexpr int sprite_side = 32;
constexpr int font_size = 20;
constexpr const char* builtin_line = "A valasztott pont nem eleg mely"; // 31 glyphs
constexpr const char* truetype_line = "Score 12345  Level 3  Lives 2";
constexpr std::uint32_t text_rgb = 0xffffff;

struct scene {
    std::vector<box_item> boxes;
    std::vector<dot_item> dots;
    std::vector<line_item> lines;
    std::vector<stamp_item> stamps;
    int builtin_x, builtin_y;   // the built-in line's pen (its baseline)
    int truetype_x, truetype_y; // the TrueType line's top-left corner
};

// A small generator of its own, so that both programs draw the same scene
// whatever their standard library.
class numbers {
public:
    explicit numbers(std::uint32_t seed) : state(seed * 2654435761u + 1u) {}
    // 0 to n - 1.
    int below(int n)
    {
        state = state * 1664525u + 1013904223u;
        return static_cast<int>((state >> 8) % static_cast<std::uint32_t>(n));
    }
    std::uint32_t colour() { return static_cast<std::uint32_t>(below(1 << 24)) | 0x202020u; }

private:
    std::uint32_t state;
};

// Frame t of a w by h window (at least 320 by 200).
inline scene make_scene(int w, int h, int t)
{
    numbers n(7);
    const int shift = (t * 3) % 24; // the motion from frame to frame
    scene s;
    for (int i = 0; i < 200; ++i) {
        const int bw = 4 + n.below(40), bh = 4 + n.below(30);
        s.boxes.push_back({n.below(w - bw - 24) + shift, n.below(h - bh), bw, bh, n.colour()});
    }
    for (int i = 0; i < 500; ++i)
        s.dots.push_back({(n.below(w - 24) + shift), n.below(h), n.colour()});
    for (int i = 0; i < 50; ++i) {
        const int x = n.below(w - 24) + shift, y = n.below(h);
        const int dx = n.below(161) - 80, dy = n.below(161) - 80;
        // Reflected back onto the window where the far end would leave it.
        s.lines.push_back(
            {x, y, x + dx < 0 || x + dx >= w ? -dx : dx, y + dy < 0 || y + dy >= h ? -dy : dy, n.colour()});
    }
    for (int i = 0; i < 20; ++i)
        s.stamps.push_back({n.below(w - sprite_side - 24) + shift, n.below(h - sprite_side)});
    s.builtin_x = 16 + shift;
    s.builtin_y = 40;
    s.truetype_x = 16 + shift;
    s.truetype_y = 60;
    return s;
}

} // namespace frame_scene

#endif
