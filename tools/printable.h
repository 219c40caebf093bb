// A file name or argument as drone-reach and drone-mapgen show it in a
// window title or a message: one line that names exactly the bytes given.
#ifndef DRONE_PRINTABLE_H
#define DRONE_PRINTABLE_H

#include <cstddef>
#include <string>
#include <string_view>

namespace drone {

// The bytes of s with everything a terminal or a title bar would act on or
// lose written as an escape: backslash as \\, tab, line feed and carriage
// return as \t, \n, \r, every other control character (C0, DEL, C1) and
// every byte that is not part of well-formed UTF-8 as \xHH, and the
// characters that break a line or reorder text around them (U+2028, U+2029,
// and every bidirectional control: U+061C, U+200E, U+200F, U+202A to
// U+202E, U+2066 to U+2069) as the \xHH of their bytes. Every other UTF-8
// character is kept, so the result is valid UTF-8, holds no control
// character, and s can be read back from it.
inline std::string printable(std::string_view s)
{
    static const char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(s.size());
    auto escape = [&](std::size_t from, std::size_t n) {
        for (std::size_t k = from; k < from + n; ++k) {
            const unsigned char b = static_cast<unsigned char>(s[k]);
            out += "\\x";
            out += hex[b >> 4];
            out += hex[b & 15];
        }
    };
    auto byte = [&](std::size_t k) { return k < s.size() ? static_cast<unsigned char>(s[k]) : 0u; };
    std::size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = byte(i);
        if (c >= 0x20 && c < 0x7f) {
            if (c == '\\') out += '\\';
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        if (c == '\t' || c == '\n' || c == '\r') {
            out += c == '\t' ? "\\t" : c == '\n' ? "\\n" : "\\r";
            ++i;
            continue;
        }
        // The length of a well-formed UTF-8 sequence starting here (the
        // ranges of its second byte exclude overlong forms, surrogates and
        // code points above U+10FFFF), or 0.
        std::size_t n = 0;
        unsigned lo = 0x80, hi = 0xbf;
        if (c >= 0xc2 && c <= 0xdf) {
            n = 2;
        } else if (c >= 0xe0 && c <= 0xef) {
            n = 3;
            lo = c == 0xe0 ? 0xa0 : 0x80;
            hi = c == 0xed ? 0x9f : 0xbf;
        } else if (c >= 0xf0 && c <= 0xf4) {
            n = 4;
            lo = c == 0xf0 ? 0x90 : 0x80;
            hi = c == 0xf4 ? 0x8f : 0xbf;
        }
        bool well_formed = n != 0 && byte(i + 1) >= lo && byte(i + 1) <= hi;
        for (std::size_t k = 2; well_formed && k < n; ++k)
            well_formed = byte(i + k) >= 0x80 && byte(i + k) <= 0xbf;
        if (!well_formed) { // a control character or a stray byte
            escape(i, 1);
            ++i;
            continue;
        }
        unsigned cp = c & (0x7f >> n);
        for (std::size_t k = 1; k < n; ++k)
            cp = cp << 6 | (byte(i + k) & 0x3f);
        const bool hidden = (cp >= 0x80 && cp <= 0x9f) || cp == 0x2028 || cp == 0x2029 || cp == 0x061c ||
                            cp == 0x200e || cp == 0x200f || (cp >= 0x202a && cp <= 0x202e) ||
                            (cp >= 0x2066 && cp <= 0x2069);
        if (hidden)
            escape(i, n);
        else
            out.append(s.substr(i, n));
        i += n;
    }
    return out;
}

} // namespace drone

#endif
