// A picture as the tests compare it: w by h words 0x00RRGGBB, row by row.
#ifndef PIXO_TEST_IMAGE_H
#define PIXO_TEST_IMAGE_H

#include <cstdint>
#include <string>
#include <vector>

namespace pixo_test {

struct image {
    int w = 0, h = 0;
    std::vector<std::uint32_t> px;
    std::uint32_t at(int x, int y) const { return px[static_cast<std::size_t>(y) * w + x]; }
    std::uint32_t& at(int x, int y) { return px[static_cast<std::size_t>(y) * w + x]; }
    bool operator==(const image& o) const { return w == o.w && h == o.h && px == o.px; }
};

// Describes the first pixel where two pictures differ ("" when equal).
std::string first_difference(const image& got, const image& want);
// Writes a picture as a PNG file.
void save_png(const image& img, const std::string& path);
// Reads a 24-bit BMP as SDL writes it (canvas::save, a script's shot); an
// empty picture when the file is not one.
image load_bmp(const std::string& path);

} // namespace pixo_test

#endif
