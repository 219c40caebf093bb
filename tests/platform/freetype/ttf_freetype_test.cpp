// The layer's own SDL_ttf functions over FreeType (the Windows build's), built
// here for Linux and compared with the real SDL_ttf: one dump program built
// against each prints the font's metrics and, per string, the size and every
// pixel and format field of the solid and the blended surface; the two must
// agree exactly over a table of fonts, point sizes and strings.
#include "process.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

using namespace pixo_test;

namespace {

struct font_case {
    const char* name;
    const char* path;
    const char* package; // where the font comes from, for the failure message
};

const font_case fonts[] = {
    // Hinted TrueType with a kerning table.
    {"DejaVuSans", PIXO_TEST_FONT, "fonts-dejavu-core"},
    // No kerning table; wide combining marks.
    {"DejaVuSansMono", "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", "fonts-dejavu-core"},
    // Another hinter's TrueType: serifs that overlap their neighbours, kerning.
    {"LiberationSerif", "/usr/share/fonts/truetype/liberation/LiberationSerif-Regular.ttf",
     "fonts-liberation"},
    // CFF outlines: FreeType's other rasteriser input and hinter.
    {"Cantarell", "/usr/share/fonts/opentype/cantarell/Cantarell-Regular.otf", "fonts-cantarell"},
};

// 0 and 1 are the smallest sizes FreeType takes (0 reads as 1).
const int sizes[] = {0, 1, 6, 11, 16, 24, 48};

struct text_case {
    const char* what;
    const char* text;
};

// Split literals keep a hex escape from swallowing the letter after it.
const text_case texts[] = {
    {"ASCII", "Hello, World!"},
    {"a long line", "The quick brown fox jumps over the lazy dog 0123456789"},
    {"a space alone", " "},
    {"kerning pairs", "AVA Ty To WAVE LT Yo"},
    {"accents above the ascent", "ǗǙǛǺḔḖ ẤỖ ǺŐŰ É"},
    {"ink below the descent", "⌠⌡│┌ ҉ a\u0353 e\u0318\u031f gjpqy"},
    {"overlapping glyphs", "o\u0336 l\u0337 O\u20dd i\u20e3l\u20e3 a\u0301\u0301 AV"},
    {"a first glyph left of its pen", "j/ȷ"},
    {"wide marks before and after their base", "\u0361a\u035c\u035ci"},
    {"no ligatures", "fi ff ffi ‰ Å __--——"},
    {"characters the font lacks", "中€"},
    {"control characters", "\t\n"},
    {"beyond U+FFFF, cut to 16 bits", "😀x"},
    {"Windows-1250 bytes", "\xf5r\xe9"},
    {"a lead byte before the end", "x\xc3"},
    {"a truncated sequence", "\xe2\x82"},
    {"an overlong slash", "a\xc0\xaf"
                          "b"},
    {"a surrogate", "\xed\xa0\x80"},
    {"a byte order mark inside", "a\xef\xbb\xbf"
                                 "b"},
    {"a swapped byte order mark, then a native one", "\xef\xbf\xbe"
                                                     "AB\xef\xbb\xbf"
                                                     "AB"},
    {"an overlong zero ends the text", "\xc0\x80"
                                       "ab"},
    {"stray continuation bytes and 0xFE", "\x80\xbf\xfe\x81\x81\x81"
                                          "A"},
    {"a five-byte lead", "\xf8\x88\x80\x80\x80"},
    {"empty (no surface)", ""},
};

std::string hex(const std::string& s)
{
    std::string out;
    char pair[3];
    for (const unsigned char c : s) {
        std::snprintf(pair, sizeof pair, "%02x", c);
        out += pair;
    }
    return out;
}

std::vector<std::string> lines(const std::string& s)
{
    std::vector<std::string> out;
    std::istringstream in(s);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

struct dump {
    std::vector<std::string> head;                // the font's line
    std::vector<std::vector<std::string>> blocks; // one per text, from its "text" line on
};

dump run_dump(const char* program, const std::string& font, int size, const std::vector<std::string>& args)
{
    std::vector<std::string> argv{program, font, std::to_string(size)};
    argv.insert(argv.end(), args.begin(), args.end());
    const run_result r = run(argv, ".", {}, 120);
    EXPECT_TRUE(r.exited && r.status == 0) << program << " failed: " << r.err;
    dump d;
    for (std::string& line : lines(r.out)) {
        if (line.rfind("text ", 0) == 0) d.blocks.emplace_back();
        (d.blocks.empty() ? d.head : d.blocks.back()).push_back(std::move(line));
    }
    return d;
}

// Where two dumps of one text first differ, in words: the field line, or the
// pixel with both values.
std::string first_difference(const std::vector<std::string>& want, const std::vector<std::string>& got)
{
    int digits = 2; // per pixel: 2 in the solid surface, 8 in the blended
    std::string section;
    int row = 0;
    for (std::size_t i = 0; i < want.size() && i < got.size(); ++i) {
        const std::string& a = want[i];
        const std::string& b = got[i];
        const bool pixels = a.find(' ') == std::string::npos;
        if (!pixels) {
            section = a.substr(0, a.find(' '));
            digits = section == "blended" ? 8 : 2;
            row = 0;
        }
        if (a != b) {
            if (!pixels || a.size() != b.size()) return "SDL_ttf: " + a + "\n  own:     " + b;
            std::size_t x = 0;
            while (a.compare(x, digits, b, x, digits) == 0)
                x += digits;
            return section + " pixel (" + std::to_string(x / digits) + ", " + std::to_string(row) +
                   "): SDL_ttf " + a.substr(x, digits) + ", own " + b.substr(x, digits);
        }
        if (pixels) ++row;
    }
    return "SDL_ttf gives " + std::to_string(want.size()) + " lines, own " + std::to_string(got.size());
}

struct compare_case {
    std::string name;
    std::string font;
    const char* package;
    int size;
};

void PrintTo(const compare_case& c, std::ostream* os) { *os << c.name; }

class TtfFreetype : public ::testing::TestWithParam<compare_case> {};

TEST_P(TtfFreetype, MatchesSdlTtf)
{
    const compare_case& c = GetParam();
    std::vector<std::string> args;
    for (const text_case& t : texts)
        args.push_back(hex(t.text));
    const dump want = run_dump(PIXO_TTF_DUMP_SDL_TTF, c.font, c.size, args);
    const dump got = run_dump(PIXO_TTF_DUMP_OWN, c.font, c.size, args);

    ASSERT_FALSE(want.head.empty());
    if (c.package) {
        ASSERT_EQ(want.head[0].rfind("open none", 0), std::string::npos)
            << c.font << " cannot be opened: install " << c.package << " (scripts/setup)";
    }
    ASSERT_EQ(want.head, got.head) << "font metrics or opening differ";
    const bool opened = want.head[0].rfind("open none", 0) != 0;
    ASSERT_EQ(want.blocks.size(), opened ? std::size(texts) : 0u);
    ASSERT_EQ(got.blocks.size(), want.blocks.size());
    for (std::size_t i = 0; i < want.blocks.size(); ++i)
        EXPECT_TRUE(want.blocks[i] == got.blocks[i])
            << c.name << ", " << texts[i].what << " (\"" << texts[i].text
            << "\"): " << first_difference(want.blocks[i], got.blocks[i]);
}

// Text wider than SDL 1.2 makes a surface (16383 pixels) renders to none,
// with SDL's message.
TEST(TtfFreetype, TextTooWideForSdlGivesNoSurface)
{
    const std::vector<std::string> wide{hex(std::string(400, 'W'))}; // about 18800 pixels at 48 points
    const dump want = run_dump(PIXO_TTF_DUMP_SDL_TTF, PIXO_TEST_FONT, 48, wide);
    const dump got = run_dump(PIXO_TTF_DUMP_OWN, PIXO_TEST_FONT, 48, wide);
    ASSERT_EQ(want.blocks.size(), 1u);
    ASSERT_EQ(want.blocks[0].size(), 4u); // text, size, no solid, no blended
    EXPECT_EQ(want.blocks[0][2].rfind("solid none: ", 0), 0u) << want.blocks[0][2];
    EXPECT_EQ(want.head, got.head);
    EXPECT_EQ(want.blocks, got.blocks);
}

std::vector<compare_case> cases()
{
    std::vector<compare_case> out;
    for (const font_case& f : fonts)
        for (const int size : sizes)
            out.push_back({std::string(f.name) + "_" + std::to_string(size), f.path, f.package, size});
    // Fonts that do not open, with SDL_ttf's message.
    out.push_back({"MissingFile", "/nonexistent/font.ttf", nullptr, 12});
    out.push_back({"NotAFont", __FILE__, nullptr, 12});
    out.push_back({"AFolder", "/", nullptr, 12});
    out.push_back({"SizeBeyondFreeType", PIXO_TEST_FONT, nullptr, 100000});
    // A negative size reads as the smallest.
    out.push_back({"NegativeSize", PIXO_TEST_FONT, nullptr, -5});
    return out;
}

INSTANTIATE_TEST_SUITE_P(FontsSizesTexts, TtfFreetype, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<compare_case>& p) { return p.param.name; });

} // namespace
