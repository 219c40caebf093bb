// Depth maps for the end-to-end tests, and the pictures the program must show
// for them, computed here from the rules rather than from the program's code.
#ifndef PIXO_TEST_MAPS_H
#define PIXO_TEST_MAPS_H

#include "image.h"

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

namespace pixo_test {

// depths[x][y], as the map file lists them.
struct depth_map {
    int w, h;
    std::vector<std::vector<int>> d;
    depth_map(int width, int height, int fill) : w(width), h(height), d(width, std::vector<int>(height, fill))
    {}
    int& at(int x, int y) { return d[x][y]; }
    int at(int x, int y) const { return d[x][y]; }
    // The file text: width, height, then the depths column by column.
    std::string text() const;
};

// The reference reader: what `std::istream >> int` makes of a map file's
// text: width and height (400 each unless the file replaces them), then the
// depths column by column, cells never read 0. The grid is left empty when a
// size lies outside 1 to 16383.
depth_map read_map_with_stream(std::istream& in);

// Whether the built-in font inks pixel (col, row) of the glyph for code,
// row 0 the glyph's top (13 rows above the baseline), read from the font
// table alone.
bool glyph_ink(unsigned char code, int col, int row);

// Red 0, green the low 8 bits of d + 125, blue 255 for negative depths.
std::uint32_t map_colour(int d);
image render(const depth_map& m);

// The picture after a launch at (x, y): the marker, then every cell of depth
// 1 to 20 that a breadth-first search from (x, y) over cells of depth 20 or
// less inside the disc of squared radius below 2500 reaches, painted black.
image after_launch(const depth_map& m, int x, int y);
// The picture after a left press at (x, y): a launch below depth -9, the
// refusal message otherwise.
image after_press(const depth_map& m, int x, int y);
// The cells a launch at (x, y) paints black.
std::vector<std::pair<int, int>> reach(const depth_map& m, int x, int y);
// The picture after a refused press: the message "A valasztott pont nem eleg
// mely" in white over the map, its first glyph at column 80 and its baseline
// on row h - 20, drawn glyph by glyph from the font table up to the right
// edge; nothing when the map is narrower than 81 or lower than 33 cells.
image after_refusal(const depth_map& m);

} // namespace pixo_test

#endif
