/*
 * Compares two test pictures and writes a picture out as a PNG file. The writer builds the whole
 * file in memory: the pixels become rows of RGB bytes, zlib compresses them, and each part is
 * wrapped in a chunk with its length and checksum before anything reaches the disk.
 */
#include "image.h"

#include <cstdio>
#include <fstream>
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

} // namespace pixo_test
