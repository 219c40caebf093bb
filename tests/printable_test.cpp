// The escaping of file names and arguments in messages and the window title
// (tools/printable.h): whatever a terminal or a title bar would act on, drop
// or reorder is written out; other UTF-8 is kept.
#include "../tools/printable.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The UTF-8 bytes of code point cp.
std::string utf8(unsigned cp)
{
    std::string s;
    if (cp < 0x80) {
        s += static_cast<char>(cp);
    } else if (cp < 0x800) {
        s += static_cast<char>(0xc0 | cp >> 6);
        s += static_cast<char>(0x80 | (cp & 0x3f));
    } else if (cp < 0x10000) {
        s += static_cast<char>(0xe0 | cp >> 12);
        s += static_cast<char>(0x80 | (cp >> 6 & 0x3f));
        s += static_cast<char>(0x80 | (cp & 0x3f));
    } else {
        s += static_cast<char>(0xf0 | cp >> 18);
        s += static_cast<char>(0x80 | (cp >> 12 & 0x3f));
        s += static_cast<char>(0x80 | (cp >> 6 & 0x3f));
        s += static_cast<char>(0x80 | (cp & 0x3f));
    }
    return s;
}

// Each byte of s as \xhh.
std::string escaped(const std::string& s)
{
    static const char hex[] = "0123456789abcdef";
    std::string out;
    for (const char c : s) {
        const unsigned b = static_cast<unsigned char>(c);
        out += "\\x";
        out += hex[b >> 4];
        out += hex[b & 15];
    }
    return out;
}

} // namespace

// Every bidirectional control (Unicode's Bidi_Control: they reorder the text
// around them, so a name could show as another) and the line and paragraph
// separators are escaped, between letters that are kept.
TEST(Printable, BidirectionalControlsAndSeparatorsAreEscaped)
{
    const unsigned hidden[] = {0x061c, 0x200e, 0x200f, 0x202a, 0x202b, 0x202c, 0x202d,
                               0x202e, 0x2066, 0x2067, 0x2068, 0x2069, 0x2028, 0x2029};
    for (const unsigned cp : hidden) {
        const std::string c = utf8(cp);
        EXPECT_EQ(drone::printable("a" + c + "b.txt"), "a" + escaped(c) + "b.txt") << std::hex << "U+" << cp;
    }
}

// Their neighbours, and letters of other scripts, stay as they are.
TEST(Printable, OtherCharactersAreKept)
{
    const unsigned kept[] = {0x00e9, 0x0151, 0x061b, 0x061f, 0x0627, 0x05d0, 0x200b, 0x200d,
                             0x2010, 0x2027, 0x202f, 0x2065, 0x206a, 0x20ac, 0x1f5fa};
    for (const unsigned cp : kept) {
        const std::string c = utf8(cp);
        EXPECT_EQ(drone::printable("a" + c + "b"), "a" + c + "b") << std::hex << "U+" << cp;
    }
}
