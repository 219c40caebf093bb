// Shared helpers for the in-process tests: readable colours and points in
// failure messages, and pixel probes.
#ifndef PIXO_TEST_UTIL_H
#define PIXO_TEST_UTIL_H

#include "graphics"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <ostream>
#include <set>
#include <utility>
#include <vector>

namespace pixo_test {

// A pixel word that prints as its colour components.
struct rgb {
    std::uint32_t v;
    rgb(std::uint32_t word) : v(word) {}
    rgb(int r, int g, int b) : v((std::uint32_t(r) << 16) | (std::uint32_t(g) << 8) | std::uint32_t(b)) {}
    bool operator==(const rgb& o) const { return v == o.v; }
    bool operator!=(const rgb& o) const { return v != o.v; }
};
inline void PrintTo(const rgb& c, std::ostream* os)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "rgb(%u, %u, %u)", (c.v >> 16) & 0xff, (c.v >> 8) & 0xff, c.v & 0xff);
    *os << buf;
    if (c.v >> 24) *os << " high byte " << (c.v >> 24);
}

struct point {
    int x, y;
    bool operator==(const point& o) const { return x == o.x && y == o.y; }
    bool operator<(const point& o) const { return x != o.x ? x < o.x : y < o.y; }
};
inline void PrintTo(const point& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ")"; }

inline point pen(const pixo::canvas& c) { return {c.x(), c.y()}; }
inline rgb pixel(const pixo::canvas& c, int x, int y) { return c.get_pixel(x, y); }

// Every pixel of c that is not black.
inline std::set<point> lit(const pixo::canvas& c)
{
    std::set<point> out;
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x)
            if (c.get_pixel(x, y) != 0) out.insert({x, y});
    return out;
}

// Fills c with a pattern that differs at every pixel.
inline void fill_pattern(pixo::canvas& c)
{
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x)
            c << pixo::move_to(x, y) << pixo::color(x * 7 + 1, y * 5 + 1, x + y) << pixo::dot;
}

// First pixel where a and b differ, as a readable failure; success when equal.
inline ::testing::AssertionResult same_pixels(const pixo::canvas& a, const pixo::canvas& b)
{
    if (a.width() != b.width() || a.height() != b.height())
        return ::testing::AssertionFailure() << "sizes differ: " << a.width() << "x" << a.height() << " vs "
                                             << b.width() << "x" << b.height();
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.get_pixel(x, y) != b.get_pixel(x, y))
                return ::testing::AssertionFailure()
                       << "first difference at (" << x << ", " << y
                       << "): " << ::testing::PrintToString(rgb(a.get_pixel(x, y))) << " vs "
                       << ::testing::PrintToString(rgb(b.get_pixel(x, y)));
    return ::testing::AssertionSuccess();
}

} // namespace pixo_test

#endif
