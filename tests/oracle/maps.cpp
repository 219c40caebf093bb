/*
 * Works out, apart from the program, what a map file means and which picture should follow a
 * press. A map is read from a stream and rendered to colours; a press then either adds the marker
 * and the cells found by the search, or writes the refusal message over the map. Each picture
 * starts from a fresh render, so no state passes between calls.
 */
#include "maps.h"

#include "font_table.h"

#include <deque>

namespace pixo_test {

std::string depth_map::text() const
{
    std::string s = std::to_string(w) + " " + std::to_string(h) + "\n";
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y) {
            s += std::to_string(d[x][y]);
            s += y + 1 < h ? ' ' : '\n';
        }
    }
    return s;
}

depth_map read_map_with_stream(std::istream& in)
{
    // Input that has run out leaves the 400, but a word in place of a number stores 0, which makes
    // the size unusable.
    int w = 400, h = 400;
    in >> w >> h;
    const bool usable = w >= 1 && h >= 1 && w <= 16383 && h <= 16383;
    depth_map m(usable ? w : 0, usable ? h : 0, 0);
    m.w = w;
    m.h = h;
    for (auto& column : m.d)
        for (int& cell : column)
            in >> cell;
    return m;
}

bool glyph_ink(unsigned char code, int col, int row)
{
    // Each glyph takes 17 words, one a row, with 4 bits a column from the lowest up; column 3 is
    // bits 12 to 15.
    return (pixo::charfaces[17 * code + row] >> (4 * col)) & 0xf;
}

std::uint32_t map_colour(int d)
{
    // Unsigned addition wraps, so INT_MAX + 125 is well defined and gives 124.
    const std::uint32_t green = (static_cast<std::uint32_t>(d) + 125u) & 0xffu;
    return (green << 8) | (d < 0 ? 0xffu : 0u);
}

image render(const depth_map& m)
{
    image img;
    img.w = m.w;
    img.h = m.h;
    img.px.resize(static_cast<std::size_t>(m.w) * m.h);
    for (int x = 0; x < m.w; ++x)
        for (int y = 0; y < m.h; ++y)
            img.at(x, y) = map_colour(m.at(x, y));
    return img;
}

std::vector<std::pair<int, int>> reach(const depth_map& m, int x0, int y0)
{
    auto inside = [&](int x, int y) {
        // The limit is strict: (30, 40) away gives 2500 and is outside.
        const long dx = x - x0, dy = y - y0;
        return x >= 0 && y >= 0 && x < m.w && y < m.h && dx * dx + dy * dy < 2500;
    };
    std::vector<std::vector<char>> seen(m.w, std::vector<char>(m.h, 0));
    std::vector<std::pair<int, int>> painted;
    std::deque<std::pair<int, int>> q;
    if (inside(x0, y0) && m.at(x0, y0) <= 20) {
        seen[x0][y0] = 1;
        q.emplace_back(x0, y0);
    }
    while (!q.empty()) {
        const auto [x, y] = q.front();
        q.pop_front();
        // Cells of depth 0 or less carry the search on but are not painted.
        if (m.at(x, y) >= 1) painted.emplace_back(x, y);
        const int nx[4] = {x + 1, x - 1, x, x};
        const int ny[4] = {y, y, y + 1, y - 1};
        for (int k = 0; k < 4; ++k)
            if (inside(nx[k], ny[k]) && !seen[nx[k]][ny[k]] && m.at(nx[k], ny[k]) <= 20) {
                // Marked when queued, so no cell enters the queue twice.
                seen[nx[k]][ny[k]] = 1;
                q.emplace_back(nx[k], ny[k]);
            }
    }
    return painted;
}

image after_launch(const depth_map& m, int x, int y)
{
    image img = render(m);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            if (x + i < m.w && y + j < m.h) img.at(x + i, y + j) = 0xff0000u;
    // Painted after the marker, so reached cells cover it.
    for (const auto& [px, py] : reach(m, x, y))
        img.at(px, py) = 0;
    return img;
}

image after_refusal(const depth_map& m)
{
    image img = render(m);
    const std::string msg = "A valasztott pont nem eleg mely";
    const int base = m.h - 20;
    if (m.w <= 80 || base < 13 || base + 4 >= m.h) return img;
    int x = 80;
    for (const char ch : msg) {
        for (int col = 0; col < 8; ++col) {
            for (int row = 0; row < 17; ++row)
                if (glyph_ink(static_cast<unsigned char>(ch), col, row))
                    img.at(x, base - 13 + row) = 0xffffffu;
            // The 31 glyphs fill columns 80 to 327; a narrower map cuts the text here.
            if (x == m.w - 1) return img;
            ++x;
        }
    }
    return img;
}

image after_press(const depth_map& m, int x, int y)
{
    return m.at(x, y) < -9 ? after_launch(m, x, y) : after_refusal(m);
}

} // namespace pixo_test
