#include "image.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <zlib.h>

namespace pixo_test {

std::string first_difference(const image& got, const image& want)
{
    // Sizes come first, because the loop reads both pictures at the same coordinates.
    if (got.w != want.w || got.h != want.h)
        return "size " + std::to_string(got.w) + "x" + std::to_string(got.h) + ", want " +
               std::to_string(want.w) + "x" + std::to_string(want.h);
    long count = 0;
    std::string first;
    for (int y = 0; y < got.h; ++y)
        for (int x = 0; x < got.w; ++x)
            if (got.at(x, y) != want.at(x, y)) {
                // Only the first difference in row order is described; later ones are just
                // counted.
                if (count++ == 0) {
                    char buf[160];
                    std::snprintf(buf, sizeof buf, "first difference at (%d, %d): got #%06x, want #%06x", x,
                                  y, got.at(x, y), want.at(x, y));
                    first = buf;
                }
            }
    return count ? first + " (" + std::to_string(count) + " pixels differ)" : "";
}

void save_png(const image& img, const std::string& path)
{
    auto be32 = [](std::string& s, std::uint32_t v) {
        for (int i = 3; i >= 0; --i)
            s += char(v >> (8 * i));
    };
    // The length counts the data alone, while the checksum covers the type as well.
    auto chunk = [&](std::string& out, const char* type, const std::string& data) {
        be32(out, static_cast<std::uint32_t>(data.size()));
        std::string body = std::string(type, 4) + data;
        out += body;
        be32(out,
             static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size())));
    };
    std::string raw;
    for (int y = 0; y < img.h; ++y) {
        // Each PNG row starts with a filter byte; 0 means unfiltered.
        raw += '\0';
        for (int x = 0; x < img.w; ++x) {
            const std::uint32_t p = img.at(x, y);
            raw += char(p >> 16);
            raw += char(p >> 8);
            raw += char(p);
        }
    }
    // zlen goes in as the buffer's capacity and comes back as the compressed length, hence the
    // resize.
    uLongf zlen = compressBound(raw.size());
    std::string z(zlen, '\0');
    compress2(reinterpret_cast<Bytef*>(z.data()), &zlen, reinterpret_cast<const Bytef*>(raw.data()),
              raw.size(), 9);
    z.resize(zlen);
    std::string ihdr;
    be32(ihdr, static_cast<std::uint32_t>(img.w));
    be32(ihdr, static_cast<std::uint32_t>(img.h));
    // The explicit length keeps the zero bytes, at which the literal would otherwise end.
    ihdr += std::string("\x08\x02\x00\x00\x00", 5);
    std::string png = "\x89PNG\r\n\x1a\n";
    chunk(png, "IHDR", ihdr);
    chunk(png, "IDAT", z);
    chunk(png, "IEND", "");
    std::ofstream(path, std::ios::binary) << png;
}

image load_bmp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto le = [&](std::size_t at, int bytes) {
        std::uint32_t v = 0;
        for (int i = bytes - 1; i >= 0; --i)
            v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
        return v;
    };
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M' || le(28, 2) != 24) return {};
    const int w = static_cast<int>(le(18, 4)), h = static_cast<int>(le(22, 4));
    const std::size_t pitch = (static_cast<std::size_t>(w) * 3 + 3) & ~std::size_t(3), offset = le(10, 4);
    if (w <= 0 || h <= 0 || offset + pitch * static_cast<std::size_t>(h) > b.size()) return {};
    image img{w, h, std::vector<std::uint32_t>(static_cast<std::size_t>(w) * h)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::size_t at =
                offset + pitch * static_cast<std::size_t>(h - 1 - y) + 3 * static_cast<std::size_t>(x);
            img.at(x, y) = le(at, 3);
        }
    return img;
}

} // namespace pixo_test
