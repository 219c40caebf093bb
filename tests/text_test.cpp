// Text: the built-in 8 by 17 font, its table, metrics, and TrueType text.
#include "font_table.h"
#include "maps.h"
#include "process.h"
#include "test_util.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace pixo;
using namespace pixo_test;

namespace {

const char* const dejavu = PIXO_TEST_FONT;
const char* const message = "A valasztott pont nem eleg mely";

// Folds the code to a byte, so a plain char, a char literal or a number up to 255 all select a
// glyph. Column 0 is the cell's left edge and row 0 its top.
bool ink(unsigned code, int col, int row) { return glyph_ink(static_cast<unsigned char>(code), col, row); }

// What drawing str at (x, y) must leave on a copy of bg, from the table
// alone: each inked cell pixel in the pen colour, everything else as it was.
canvas expected_text(const canvas& bg, int x, int y, const std::string& str, std::uint32_t pen_colour)
{
    canvas want(bg);
    // The shift binds tighter than the mask, so green is (pen_colour >> 8) & 0xff. Red is not
    // masked, so pen_colour must have a zero high byte.
    want.set_color(int(pen_colour >> 16), int(pen_colour >> 8 & 0xff), int(pen_colour & 0xff));
    // Each byte takes the next 8-pixel cell, and glyph row 13 falls on y: with y = 20 the cell
    // covers rows 7 to 23. Line feeds, edge cuts and the room check are not modelled, so callers
    // pass one line at a time, at a place where it is drawn whole.
    for (std::size_t i = 0; i < str.size(); ++i)
        for (int col = 0; col < 8; ++col)
            for (int row = 0; row < 17; ++row)
                if (ink(static_cast<unsigned char>(str[i]), col, row))
                    want << move_to(x + 8 * int(i) + col, y - 13 + row) << dot;
    return want;
}

} // namespace

TEST(FontTable, GlyphAIsTheSample)
{
    const char* sample[] = {"....#...", "...###..", "...#.#..", "...#.#..", "..#...#.",
                            "..#...#.", "..#####.", ".##...##", ".#.....#"};
    for (int row = 0; row < 17; ++row) {
        std::string got;
        for (int col = 0; col < 8; ++col)
            got += ink('A', col, row) ? '#' : '.';
        // The sample covers only rows 4 to 12, so row 4 reads sample[0] and row 12 reads
        // sample[8]; the other rows must be blank.
        EXPECT_EQ(got, row >= 4 && row <= 12 ? sample[row - 4] : "........") << "row " << row;
    }
    // A table word holds one row, four bits per pixel with the lowest nibble leftmost. Here
    // nibbles 1 and 7 are set, which is the last sample row, ".#.....#".
    EXPECT_EQ(charfaces[17 * 'A' + 12], 0xf00000f0u);
}

TEST(FontTable, LayoutHolds)
{
    for (unsigned code = 0; code < 256; ++code) {
        // Space, the control codes and 0x7f to 0xa0 must have blank cells; every other code must
        // have some ink.
        const bool printable = (code >= 0x21 && code <= 0x7e) || code >= 0xa1;
        bool any = false;
        for (int row = 0; row < 17; ++row) {
            const std::uint32_t w = charfaces[17 * code + row];
            for (int col = 0; col < 8; ++col) {
                // The table uses only no coverage and full coverage, although glyph_blend also
                // accepts the steps between. expected_text relies on this, as it draws each inked
                // pixel in the plain pen colour.
                const unsigned nibble = (w >> (4 * col)) & 0xf;
                ASSERT_TRUE(nibble == 0 || nibble == 15) << "code " << code << " row " << row;
            }
            any = any || w != 0;
        }
        EXPECT_EQ(charfaces[17 * code + 16], 0u) << "row 16 of code " << code;
        EXPECT_EQ(any, printable) << "code " << code;
    }
    // Letters stand on row 12; descenders use rows 13 to 15.
    for (unsigned code : {'H', 'x', 'E'})
        EXPECT_NE(charfaces[17 * code + 12], 0u);
    for (unsigned code : {'H', 'x', 'E'})
        EXPECT_EQ(charfaces[17 * code + 13], 0u);
    for (unsigned code : {0x67u /* g */, 0x6Au /* j */, 0x70u /* p */, 0x71u /* q */, 0x79u /* y */,
                          0xB1u /* a with ogonek */, 0xBAu /* s with cedilla */})
        for (int row = 13; row <= 15; ++row)
            EXPECT_NE(charfaces[17 * code + row], 0u) << "code " << code << " row " << row;
}

TEST(FontTable, GHasItsBowlAboveTheBaselineAndItsTailBelow)
{
    for (int row = 0; row < 17; ++row)
        EXPECT_EQ(charfaces[17 * 'g' + row] != 0, row >= 6 && row <= 15) << "row " << row;
    // The bowl is closed on the left from row 7 to 11 and open between its
    // top and bottom strokes; the tail is on the right.
    for (int row = 7; row <= 11; ++row)
        EXPECT_TRUE(ink('g', 1, row)) << row;
    EXPECT_TRUE(ink('g', 6, 13));
    EXPECT_FALSE(ink('g', 1, 13));
}

TEST(FontTable, OnlyTheTwoTallestAccentedLettersUseRowZero)
{
    std::vector<unsigned> row0;
    for (unsigned code = 0; code < 256; ++code)
        if (charfaces[17 * code] != 0) row0.push_back(code);
    // Row 0 matters for the room needed above the pen: at pen row 13 it lands on y = 0, so these
    // glyphs would show a cell placed one row too high.
    EXPECT_EQ(row0, (std::vector<unsigned>{0xD9, 0xE5}));
}

TEST(TextBuiltin, GlyphCellSitsOnThePenRow)
{
    canvas c(400, 400);
    c << move_to(10, 20) << text("A");
    EXPECT_EQ(pen(c), (point{18, 20}));
    std::set<point> row19;
    for (const point& p : lit(c)) {
        EXPECT_TRUE(p.x >= 10 && p.x <= 17 && p.y >= 7 && p.y <= 23) << p.x << ", " << p.y;
        if (p.y == 19) row19.insert(p);
    }
    // y = 19 is glyph row 12 (20 - 13 + 12), where A has ink in columns 1 and 7, hence x = 11 and
    // 17.
    EXPECT_EQ(row19, (std::set<point>{{11, 19}, {17, 19}}));
    EXPECT_TRUE(same_pixels(c, expected_text(canvas(400, 400), 10, 20, "A", 0xffffff)));
}

// text of a char draws that one character (a number does not compile,
// tests/compile_fail/number_as_text.cpp).
TEST(TextBuiltin, ACharIsThatOneCharacter)
{
    for (const char ch : {'A', 'g', '\xf5'}) {
        canvas c(40, 40), want(40, 40);
        c << move_to(4, 20) << text(ch);
        want << move_to(4, 20) << text(std::string(1, ch));
        EXPECT_FALSE(lit(c).empty()) << int(ch);
        EXPECT_TRUE(same_pixels(c, want)) << int(ch);
        EXPECT_EQ(pen(c), (point{12, 20}));
    }
}

TEST(TextBuiltin, PenRowNeedsRoomAboveAndBelow)
{
    struct row {
        int pen_row;
        bool draws;
    };
    const int h = 60;
    // Text is drawn for pen rows 13 to h - 5, here 13 to 55; the cases take both ends and the
    // first row outside each.
    for (const row& t :
         {row{12, false}, row{13, true}, row{h - 5, true}, row{h - 4, false}, row{h - 1, false}}) {
        canvas c(100, h);
        c << move_to(3, t.pen_row) << text("\xd9H"); // U with ring uses row 0
        EXPECT_EQ(!lit(c).empty(), t.draws) << "pen row " << t.pen_row;
        // Refused text leaves the pen alone, while two drawn glyphs move it from 3 to 3 + 2 * 8 =
        // 19.
        EXPECT_EQ(pen(c), (point{t.draws ? 19 : 3, t.pen_row}));
        if (t.draws) {
            EXPECT_TRUE(same_pixels(c, expected_text(canvas(100, h), 3, t.pen_row, "\xd9H", 0xffffff)));
        }
    }
}

TEST(TextBuiltin, EmptyAndBlankGlyphs)
{
    canvas c(100, 40);
    fill_pattern(c);
    const canvas before(c);
    c << move_to(5, 20) << text("");
    EXPECT_EQ(pen(c), (point{5, 20}));
    // The explicit length 4 keeps the zero byte, which would otherwise end the string. Blank
    // glyphs still advance the pen: 5 + 4 * 8 + 8 = 45.
    c << text(std::string(" \x00\x7f\xa0", 4)) << text(' ');
    EXPECT_EQ(pen(c), (point{45, 20}));
    EXPECT_TRUE(same_pixels(c, before));
}

TEST(TextBuiltin, RightEdgeCutsAndEndsTheCall)
{
    canvas c(20, 40);
    c << move_to(4, 20) << text("HEL");
    // H fills columns 4 to 11 and E 12 to 19. The pen would then be at 20, off the surface, so it
    // stops at 19 and the L is dropped.
    EXPECT_EQ(pen(c), (point{19, 20}));
    canvas want(20, 40);
    want << move_to(4, 20) << text("H") << text("E");
    EXPECT_TRUE(same_pixels(c, want));
    EXPECT_EQ(pen(want), (point{19, 20}));
}

TEST(TextBuiltin, LineFeeds)
{
    struct row {
        const char* name;
        int h;
        std::string str;
        point pen_after;
        std::vector<std::pair<point, std::string>> drawn; // pen and string drawn there
    };
    for (const row& t : {
             // A feed returns to the column where the call began and goes down 17 rows, 20 to 37.
             // At height 37 that row is off the surface, so the pen stays after "AB" and the rest
             // is dropped. At height 40 the feed is made, but row 37 lacks the room a glyph needs
             // below it, so B is not drawn.
             row{"two_lines", 80, "AB\nCD", {21, 37}, {{{5, 20}, "AB"}, {{5, 37}, "CD"}}},
             row{"feed_off_bottom", 37, "AB\nCD", {21, 20}, {{{5, 20}, "AB"}}},
             row{"feed_at_end", 60, "A\n", {5, 37}, {{{5, 20}, "A"}}},
             row{"feed_too_low_for_glyphs", 40, "A\nB", {5, 37}, {{{5, 20}, "A"}}},
         }) {
        canvas c(60, t.h);
        c << move_to(5, 20) << text(t.str);
        EXPECT_EQ(pen(c), t.pen_after) << t.name;
        canvas want(60, t.h);
        for (const auto& [at, s] : t.drawn)
            want = expected_text(want, at.x, at.y, s, 0xffffff);
        EXPECT_TRUE(same_pixels(c, want)) << t.name;
    }
}

TEST(TextBuiltin, BlendingIsProportionalAndKeepsTheHighByte)
{
    struct row {
        std::uint32_t old, pen, h, want;
    };
    // Each component moves h fifteenths of the way from old to pen: 255 * 8 / 15 = 136 = 0x88
    // rising, and 255 * 7 / 15 = 119 = 0x77 falling. The top byte comes from old even at h = 15.
    for (const row& t :
         {row{0x12345678u, 0xffffffu, 0, 0x12345678u}, row{0xab000000u, 0xffffffu, 15, 0xabffffffu},
          row{0x00000000u, 0x0000ffu, 8, 0x00000088u}, row{0x7f00ff00u, 0xff0000u, 8, 0x7f887700u},
          row{0x00102030u, 0x00102030u, 5, 0x00102030u}}) {
        EXPECT_EQ(rgb(glyph_blend(t.old, t.pen, t.h)), rgb(t.want)) << std::hex << t.old << " " << t.h;
    }
}

TEST(TextBuiltin, TheRefusalMessageStaysInItsBoxAndInksOnlyGlyphPixels)
{
    // A patterned background shows pixels that are wrongly cleared, which a black canvas would
    // hide.
    canvas bg(400, 400);
    fill_pattern(bg);
    canvas c(bg);
    c << move_to(80, 380) << color(255, 255, 255) << text(message);
    EXPECT_TRUE(same_pixels(c, expected_text(bg, 80, 380, message, 0xffffff)));
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 400; ++x)
            if (c.get_pixel(x, y) != bg.get_pixel(x, y)) {
                // The message has 31 characters, so its cells span x from 80 to 80 + 248 - 1 = 327
                // and y from 380 - 13 = 367 to 383.
                ASSERT_TRUE(x >= 80 && x <= 327 && y >= 367 && y <= 383)
                    << "changed (" << x << ", " << y << ")";
            }
    EXPECT_EQ(pen(c), (point{80 + 8 * 31, 380}));
}

TEST(TextMetrics, BuiltinFont)
{
    canvas c(10, 10);
    EXPECT_FALSE(c.has_font());
    EXPECT_EQ(c.cascent(), 13);
    EXPECT_EQ(c.cdescent(), 4);
    EXPECT_EQ(c.twidth(""), 0);
    // The width is that of the longest line, 5 * 8 = 40, not the sum; a trailing line feed adds
    // nothing.
    EXPECT_EQ(c.twidth("abc\nabcde"), 40);
    EXPECT_EQ(c.twidth("abc\n"), 24);
    EXPECT_EQ(c.twidth("\xf5\xe1"), 16);
}

TEST(TextTrueType, LoadSucceedsOrLeavesNoFont)
{
    canvas c(200, 100);
    ASSERT_TRUE(c.load_font(dejavu, 20, true));
    EXPECT_TRUE(c.has_font());
    EXPECT_GT(c.cascent(), 10);
    EXPECT_GT(c.cdescent(), 0);
    EXPECT_GT(c.twidth("Hello"), 20);

    canvas at16(10, 10);
    ASSERT_TRUE(at16.load_font(dejavu, 16, true));
    // Size -1 must give the same metrics as size 16, and loading over an open font replaces it.
    ASSERT_TRUE(c.load_font(dejavu, -1, true)); // replaces the first font
    EXPECT_EQ(c.cascent(), at16.cascent());
    EXPECT_EQ(c.twidth("Hello, world"), at16.twidth("Hello, world"));

    // A failed load does not keep the earlier font: the canvas falls back to the built-in one and
    // its ascent of 13.
    EXPECT_FALSE(c.load_font("/nonexistent/font.ttf", 12, true));
    EXPECT_FALSE(c.has_font());
    EXPECT_EQ(c.cascent(), 13);
}

TEST(TextTrueType, UseBuiltinFontGoesBackToTheBuiltInFont)
{
    canvas c(100, 40);
    ASSERT_TRUE(c.load_font(dejavu, 20, true));
    c.use_builtin_font();
    EXPECT_FALSE(c.has_font());
    EXPECT_EQ(c.cascent(), 13);
    EXPECT_EQ(c.twidth("Ag"), 16);
    c << move_to(4, 20) << color(255, 255, 255) << text("Ag");
    EXPECT_TRUE(same_pixels(c, expected_text(canvas(100, 40), 4, 20, "Ag", 0xffffff)));
    c.use_builtin_font(); // without a font it changes nothing
    EXPECT_FALSE(c.has_font());
}

TEST(TextTrueType, TopLeftAtThePenInThePenColourAndThePenAdvances)
{
    canvas c(300, 100);
    ASSERT_TRUE(c.load_font(dejavu, 24, false)); // solid: ink is exactly the colour
    c << move_to(40, 30) << color(10, 20, 30);
    // Measured before drawing, because the pen must advance by exactly this width.
    const int w = c.twidth("Ink");
    c << text("Ink");
    EXPECT_EQ(pen(c), (point{40 + w, 30}));
    const auto inked = lit(c);
    ASSERT_FALSE(inked.empty());
    for (const point& p : inked) {
        ASSERT_EQ(pixel(c, p.x, p.y), rgb(10, 20, 30));
        // TrueType text hangs down from the pen, whereas built-in glyphs stand around the pen row.
        // The 2 is slack for ink below the font's stated height.
        ASSERT_TRUE(p.x >= 40 && p.x < 40 + w && p.y >= 30 && p.y < 30 + c.cascent() + c.cdescent() + 2)
            << p.x << ", " << p.y;
    }
    // Empty text renders nothing and leaves the pen.
    c << text("");
    EXPECT_EQ(pen(c), (point{40 + w, 30}));
}

TEST(TextTrueType, PenMayRunPastTheRightEdge)
{
    canvas c(30, 40);
    ASSERT_TRUE(c.load_font(dejavu, 20, true));
    c << move_to(10, 5) << text("Wide text");
    // Unlike built-in text, which stops the pen at the last column, TrueType text lets it go
    // beyond the surface.
    EXPECT_GT(c.x(), 30);
    EXPECT_EQ(c.y(), 5);
    // Off the surface, dots and built-in text write nothing; a move brings
    // the pen back.
    const auto before = lit(c);
    c << dot;
    c.draw_line(0, 3);
    EXPECT_EQ(lit(c), before);
    c << move_to(1, 1) << dot;
    EXPECT_EQ(pen(c), (point{1, 1}));
}

// A box whose far corner is on the surface is cut at the right edge when the
// pen lies beyond it.
TEST(TextTrueType, BoxFromAPenBeyondTheRightEdgeIsCutAtTheEdge)
{
    canvas c(30, 40);
    ASSERT_TRUE(c.load_font(dejavu, 20, true));
    c << move_to(14, 5) << text("Wide text") << color(255, 0, 0);
    const int from_x = c.x();
    ASSERT_GE(from_x, 30);
    // Copied after the text is drawn, so both canvases hold the same glyph pixels and only the box
    // can make them differ.
    canvas want(c);
    // draw_box takes the offset to the far corner, here (24, 7). Cut at column 29, the box covers
    // columns 24 to 29 and rows 5 to 7, the same as box(6, 3) from (24, 5).
    c.draw_box(24 - from_x, 2);
    EXPECT_EQ(pen(c), (point{24, 7}));
    want << move_to(24, 5) << color(255, 0, 0) << box(6, 3);
    EXPECT_TRUE(same_pixels(c, want));
    // A far corner off the surface still draws nothing.
    canvas off(c);
    c.draw_box(-10, 40);
    EXPECT_TRUE(same_pixels(c, off));
}

TEST(TextTrueType, LineFromAPenOffTheSurfaceDrawsOnlyItsVisiblePart)
{
    canvas c(30, 40);
    ASSERT_TRUE(c.load_font(dejavu, 20, true));
    c << move_to(10, 30) << text("Wide text");
    // This first canvas only finds where the text leaves the pen; the second repeats the text and
    // draws the line back by that distance, to column 0.
    const int off_x = c.x();
    ASSERT_GE(off_x, 30);
    canvas lines(30, 40);
    lines.load_font(dejavu, 20, true);
    lines << move_to(10, 30) << text("Wide text");
    lines.draw_line(-off_x, 0); // back across the whole row
    std::set<point> row;
    for (const point& p : lit(lines))
        if (p.y == 30) row.insert(p);
    for (int x = 0; x < 30; ++x)
        EXPECT_TRUE(row.count({x, 30})) << x;
    EXPECT_EQ(pen(lines), (point{0, 30}));
}

TEST(TextTrueType, CopiesOpenTheirOwnFont)
{
    temp_dir dir;
    const std::string path = dir.file("font.ttf");
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // load_font opens it.
    std::ofstream(path, std::ios::binary) << read_file(dejavu);
    auto src = std::make_unique<canvas>(100, 50);
    ASSERT_TRUE(src->load_font(path, 18, true));
    canvas copy(*src);
    EXPECT_TRUE(copy.has_font());
    EXPECT_EQ(copy.cascent(), src->cascent());
    src.reset(); // the copy's font outlives its source
    copy << move_to(2, 2) << text("ok");
    EXPECT_FALSE(lit(copy).empty());

    // Copying a canvas opens the font again from its path, so once the file is gone a new copy
    // comes out with the built-in font.
    ASSERT_EQ(std::remove(path.c_str()), 0);
    canvas orphan(copy);
    EXPECT_FALSE(orphan.has_font());
    EXPECT_EQ(orphan.cascent(), 13);
}

// Fonts are opened once per file and size and shared: one canvas letting go
// of a font (or being destroyed) leaves it working for every other canvas
// holding it, and a later load_font of it draws the same.
TEST(TextTrueType, ASharedFontOutlivesEachCanvasLettingGoOfIt)
{
    canvas want(120, 40);
    ASSERT_TRUE(want.load_font(dejavu, 20, true));
    want << move_to(3, 4) << color(200, 120, 40) << text("Shared");
    auto first = std::make_unique<canvas>(120, 40);
    canvas second(120, 40);
    ASSERT_TRUE(first->load_font(dejavu, 20, true));
    ASSERT_TRUE(second.load_font(dejavu, 20, true));
    ASSERT_TRUE(second.load_font(dejavu, 21, true)); // another size between
    ASSERT_TRUE(second.load_font(dejavu, 20, true));
    first->use_builtin_font();
    first.reset();
    want.use_builtin_font(); // no canvas holds it now; the next load finds it
    second << move_to(3, 4) << color(200, 120, 40) << text("Shared");
    canvas later(120, 40);
    ASSERT_TRUE(later.load_font(dejavu, 20, true));
    later << move_to(3, 4) << color(200, 120, 40) << text("Shared");
    EXPECT_TRUE(same_pixels(second, want));
    EXPECT_TRUE(same_pixels(later, want));
    EXPECT_EQ(later.twidth("Shared"), second.twidth("Shared"));
}

// A font file removed, or replaced by something that is no font, while its
// font is open (held by one canvas, and kept for the next load_font after
// another let go of it): the holder keeps drawing as before, also glyphs it
// had not drawn yet; load_font sees what the file is now; a font put back
// loads again.
TEST(TextTrueType, FontFileRemovedOrReplacedWhileOpen)
{
    const std::string font_bytes = read_file(dejavu);
    canvas want(160, 40);
    ASSERT_TRUE(want.load_font(dejavu, 18, true));
    want << move_to(2, 2) << text("Ag") << move_to(2, 20) << text("new glyphs: xyzQ");
    struct row {
        const char* name;
        bool (*change)(const std::string& path, const temp_dir& dir); // false when it could not
    };
    for (const row& t : {
             row{"removed",
                 [](const std::string&path, const temp_dir&) { return std::remove(path.c_str()) == 0; }},
             row{"rewritten_in_place",
                 [](const std::string&path, const temp_dir&) {
                     return bool(std::ofstream(path, std::ios::binary | std::ios::trunc) << "not a font");
                 }},
             row{"renamed_over",
                 [](const std::string&path, const temp_dir&dir) {
                     std::ofstream(dir.file("other"), std::ios::binary) << "not a font either";
                     std::error_code ec;
                     std::filesystem::rename(dir.file("other"), path, ec);
                     return !ec;
                 }},
         }) {
        temp_dir dir;
        const std::string path = dir.file("font.ttf");
        std::ofstream(path, std::ios::binary) << font_bytes;
        canvas holder(160, 40), switcher(10, 10);
        ASSERT_TRUE(holder.load_font(path, 18, true)) << t.name;
        ASSERT_TRUE(switcher.load_font(path, 18, true)) << t.name;
        switcher.use_builtin_font();
        holder << move_to(2, 2) << text("Ag");
        ASSERT_TRUE(t.change(path, dir)) << t.name;

        holder << move_to(2, 20) << text("new glyphs: xyzQ");
        EXPECT_TRUE(same_pixels(holder, want)) << t.name;
        EXPECT_EQ(holder.twidth("xyzQ"), want.twidth("xyzQ")) << t.name;
        EXPECT_FALSE(switcher.load_font(path, 18, true)) << t.name;
        EXPECT_FALSE(switcher.has_font()) << t.name;
        EXPECT_FALSE(canvas(holder).has_font()) << t.name; // a copy takes the font from the file

        std::ofstream(path, std::ios::binary | std::ios::trunc) << font_bytes;
        ASSERT_TRUE(switcher.load_font(path, 18, true)) << t.name;
        EXPECT_EQ(switcher.twidth("xyzQ"), want.twidth("xyzQ")) << t.name;
    }
}

// TrueType text that is not well-formed UTF-8 is drawn and measured with
// one U+FFFD for each maximal ill-formed part, as a browser shows it (SDL_ttf
// itself would take a lead byte's length on trust, swallow what follows it
// and read past the end of the text).
TEST(TextTrueType, MalformedUtf8DrawsAsReplacementCharacters)
{
    const std::string fffd = "\xef\xbf\xbd";
    struct row {
        const char* what;
        std::string given, drawn_as;
    };
    const row rows[] = {
        {"a lead cut short before a letter", "a\xc3(b", "a" + fffd + "(b"},
        {"a lead cut short at the end", "x\xf0\x9f", "x" + fffd},
        {"two bytes of three at the end", "\xe2\x82", fffd},
        {"a lone lead", "\xc3", fffd},
        {"bytes that start nothing",
         "\xff\xfe"
         "A",
         fffd + fffd + "A"},
        {"a stray continuation",
         "A\x80"
         "B",
         "A" + fffd + "B"},
        {"an overlong slash", "\xc0\xaf", fffd + fffd},
        {"a surrogate", "\xed\xa0\x80z", fffd + fffd + fffd + "z"},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80", fffd + fffd + fffd + fffd},
        {"a Windows-1250 byte", std::string(1, '\xf5') + "r", fffd + "r"},
        {"text after a 0 byte is not text", std::string("ok\0\xc3", 4), "ok"},
        {"well-formed text stays", "t\xc3\xa9rk\xc3\xa9p \xc5\x91 \xe2\x82\xac",
         "t\xc3\xa9rk\xc3\xa9p \xc5\x91 \xe2\x82\xac"},
    };
    for (const bool smooth : {true, false})
        for (const row& r : rows) {
            SCOPED_TRACE(std::string(r.what) + (smooth ? ", blended" : ", solid"));
            canvas c(300, 40), want(300, 40);
            ASSERT_TRUE(c.load_font(dejavu, 16, smooth));
            ASSERT_TRUE(want.load_font(dejavu, 16, smooth));
            c << move_to(2, 2) << text(r.given);
            want << move_to(2, 2) << text(r.drawn_as);
            EXPECT_TRUE(same_pixels(c, want));
            EXPECT_EQ(pen(c), pen(want));
            EXPECT_EQ(c.twidth(r.given), want.twidth(r.drawn_as));
        }
}

// TrueType text wider than SDL can make an image (16383 pixels) is drawn as
// far as it lands on the canvas, exactly as its first part would be, and
// moves the pen by its whole width.
TEST(TextTrueType, TextWiderThanAnImageCanBeDrawsWhatLandsOnTheCanvas)
{
    struct row {
        const char* what;
        std::string repeated;
        int times, from_x;
        bool smooth;
    };
    const row rows[] = {
        {"2000 W, blended", "W", 2000, 0, true},
        {"5000 W, solid", "W", 5000, 0, false},
        {"from the middle of the row", "W", 2000, 700, true},
        {"two-byte characters", "\xc5\x91", 6000, 13, true},
        {"mixed widths", "iW\xe2\x82\xac.", 3000, 5, true},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        std::string s, fitting;
        for (int i = 0; i < r.times; ++i)
            s += r.repeated;
        canvas c(800, 60), want(800, 60);
        ASSERT_TRUE(c.load_font(dejavu, 16, r.smooth));
        ASSERT_TRUE(want.load_font(dejavu, 16, r.smooth));
        const int width = c.twidth(s);
        ASSERT_GT(width, 16383);
        // A first part that reaches past the right edge and still fits an
        // image leaves the same pixels on the canvas.
        while (want.twidth(fitting) < 800 - r.from_x + 40)
            fitting += r.repeated;
        c << move_to(r.from_x, 10) << color(255, 255, 255) << text(s);
        want << move_to(r.from_x, 10) << color(255, 255, 255) << text(fitting);
        EXPECT_FALSE(lit(c).empty());
        EXPECT_TRUE(same_pixels(c, want));
        EXPECT_EQ(pen(c), (point{r.from_x + width, 10}));
        // From beyond the right edge nothing more is drawn; the pen moves on.
        c << text(s);
        EXPECT_TRUE(same_pixels(c, want));
        EXPECT_EQ(pen(c), (point{r.from_x + 2 * width, 10}));
    }
}

TEST(TextTrueType, LoadFontRefusesWhatIsNoRegularFile)
{
    temp_dir dir;
    canvas c(10, 10);
    EXPECT_FALSE(c.load_font(dir.path(), 12, true));
    EXPECT_FALSE(c.load_font("", 12, true));
    EXPECT_FALSE(c.has_font());
#if !defined(_WIN32) && !defined(__EMSCRIPTEN__) // neither has FIFOs
    // Neither a FIFO without a writer, whose opening would wait for one, nor
    // a device that never ends.
    const std::string fifo = dir.file("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    auto loading = std::async(std::launch::async, [&] { return c.load_font(fifo, 12, true); });
    if (loading.wait_for(std::chrono::seconds(10)) == std::future_status::timeout) {
        const int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        close(writer);
        loading.get();
        FAIL() << "load_font waited for a writer to the FIFO";
    }
    EXPECT_FALSE(loading.get());
    EXPECT_FALSE(c.load_font("/dev/zero", 12, true));
    EXPECT_FALSE(c.has_font());
#endif
}

namespace {

// A canvas whose pixel words a test may set whole, bits 24 to 31 included,
// which no drawing step writes.
struct raw_canvas : canvas {
    raw_canvas(int w, int h) : canvas(w, h) {}
    void put(int x, int y, std::uint32_t word) { *pixel(x, y) = word; }
};

// The built-in font's walk as stated, on the words of a w by h picture:
// the pen row's room first, then byte by byte; a glyph column by column,
// each of its 17 rows blended (the table's coverage is 0, which keeps the
// word, or 15, which takes the pen colour and keeps bits 24 to 31); the
// edge column ends the call. Returns the pen after.
point stated_text(std::vector<std::uint32_t>& px, int w, int h, point pen, const std::string& s,
                  std::uint32_t colour)
{
    if (pen.x < 0 || pen.y < 0 || pen.x >= w || pen.y >= h || s.empty() || pen.y < 13 || pen.y + 4 >= h)
        return pen;
    const int line_start = pen.x;
    for (const unsigned char n : s) {
        if (n == '\n') {
            if (pen.y + 17 >= h) return pen;
            pen = {line_start, pen.y + 17};
            continue;
        }
        if (pen.y + 4 >= h) return pen;
        for (int k = 0; k < 8; ++k) {
            for (int r = 0; r < 17; ++r) {
                std::uint32_t& word = px[static_cast<std::size_t>(pen.y - 13 + r) * w + pen.x];
                if (ink(n, k, r)) word = (word & 0xff000000u) | colour;
            }
            if (pen.x == w - 1) return pen;
            ++pen.x;
        }
    }
    return pen;
}

} // namespace

// Built-in text draws each glyph's ink row by row and cuts the glyph that
// reaches the right edge: it must leave exactly what the stated walk
// leaves, over a background whose every word differs and has bits 24 to 31
// set, from every column of canvases around glyph multiples, on pen rows at
// the top, inside and at the bottom, with line feeds, blank glyphs and the
// tallest glyphs.
TEST(TextBuiltin, EveryStartAndCutIsTheStatedWalk)
{
    const int h = 40;
    const std::string strings[] = {"A", "Wg\xd9", "ab\ncd", std::string("\xe5 x\n\nyz\x00q", 10)};
    for (const int w : {1, 7, 8, 9, 16, 17, 23, 24, 25, 40})
        for (int x = 0; x < w; ++x)
            for (const int y : {13, 20, h - 5})
                for (const std::string& s : strings) {
                    raw_canvas c(w, h);
                    std::vector<std::uint32_t> want(static_cast<std::size_t>(w) * h);
                    for (int py = 0; py < h; ++py)
                        for (int px = 0; px < w; ++px) {
                            const std::uint32_t word = (std::uint32_t(0x80 + px + py) << 24) |
                                                       std::uint32_t(px * 2654435761u + py * 40503u) >> 8;
                            c.put(px, py, word);
                            want[static_cast<std::size_t>(py) * w + px] = word;
                        }
                    const point pen_after = stated_text(want, w, h, {x, y}, s, 0x12ab34);
                    c << move_to(x, y) << color(0x12, 0xab, 0x34) << text(s);
                    ASSERT_EQ(pen(c), pen_after) << w << " wide, from " << x << ", " << y << ": " << s;
                    for (int py = 0; py < h; ++py)
                        for (int px = 0; px < w; ++px)
                            ASSERT_EQ(c.get_pixel(px, py), want[static_cast<std::size_t>(py) * w + px])
                                << "(" << px << ", " << py << ") " << w << " wide, from " << x << ", " << y
                                << ": " << s;
                }
    // Every glyph of the table, whole and then cut at the edge.
    std::string all;
    for (int n = 0; n < 256; ++n)
        if (n != '\n') all += static_cast<char>(n);
    for (const int x : {0, 3}) {
        const int w = 8 * 255;
        canvas c(w, 20);
        std::vector<std::uint32_t> want(static_cast<std::size_t>(w) * 20, 0);
        const point pen_after = stated_text(want, w, 20, {x, 14}, all, 0xffffff);
        c << move_to(x, 14) << text(all);
        ASSERT_EQ(pen(c), pen_after);
        for (int py = 0; py < 20; ++py)
            for (int px = 0; px < w; ++px)
                ASSERT_EQ(c.get_pixel(px, py), want[static_cast<std::size_t>(py) * w + px])
                    << "(" << px << ", " << py << ") from " << x;
    }
}
