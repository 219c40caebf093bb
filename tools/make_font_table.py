#!/usr/bin/env python3
"""Generates src/font_table.cpp, the built-in 8 by 17 font, from the
public-domain misc-fixed 8x13 ISO 8859-2 font of Debian's xfonts-base.

Usage: tools/make_font_table.py [PCF] > src/font_table.cpp
(needs pcf2bdf; PCF defaults to Debian's 8x13-ISO8859-2.pcf.gz)

Layout of the result: the 8x13 cell moved down two rows, so capitals stand on
rows 4 to 12; the source's two descender rows are stretched to three (its
first descender row doubled), so descenders use rows 13 to 15, and row 16
stays empty. The source squeezes accented capitals (and l with acute) into
its 11-row ascent; here they are rebuilt from the plain letter with the
accent above it, which the 17-row cell has room for, one blank row under the
accent; l with acute keeps two, so that exactly two glyphs reach row 0: U
with ring above and l with acute. The capital A
(with feet) and a single-storey g (bowl on rows 6 to 12, tail on rows 13 to
15) are drawn here; everything else comes from the source.
"""
import gzip
import subprocess
import sys
import tempfile
import unicodedata

ROWS = 17
SHIFT = 2  # source cell row 0 lands on row 2
BASELINE = 12  # last row of a letter without descender
DEFAULT_PCF = "/usr/share/fonts/X11/misc/8x13-ISO8859-2.pcf.gz"

A_GLYPH = [
    "........", "........", "........", "........",
    "....#...", "...###..", "...#.#..", "...#.#..", "..#...#.",
    "..#...#.", "..#####.", ".##...##", ".#.....#",
    "........", "........", "........", "........",
]

G_GLYPH = [
    "........", "........", "........", "........", "........", "........",
    "..###.#.", ".#...##.", ".#....#.", ".#....#.", ".#....#.", ".#...##.", "..###.#.",
    "......#.", ".#....#.", "..####..",
    "........",
]

DESCENDER = BASELINE + 1  # first row below the baseline
HIGH_ACCENT = {0xE5}  # l with acute: its accent starts on row 0


def read_bdf(path):
    with open(path, "rb") as f:
        data = f.read()
    if path.endswith(".gz"):
        data = gzip.decompress(data)
    with tempfile.NamedTemporaryFile(suffix=".pcf") as tmp:
        tmp.write(data)
        tmp.flush()
        bdf = subprocess.run(["pcf2bdf", tmp.name], check=True, capture_output=True, text=True).stdout
    ascent = None
    glyphs = {}
    lines = iter(bdf.splitlines())
    for line in lines:
        if line.startswith("FONT_ASCENT"):
            ascent = int(line.split()[1])
        if not line.startswith("STARTCHAR"):
            continue
        enc = bbx = None
        for line in lines:
            if line.startswith("ENCODING"):
                enc = int(line.split()[1])
            elif line.startswith("BBX"):
                bbx = [int(v) for v in line.split()[1:]]
            elif line.startswith("BITMAP"):
                break
        w, h, xoff, yoff = bbx
        cell = [[0] * 8 for _ in range(ROWS)]
        top = ascent - (yoff + h) + SHIFT
        for i in range(h):
            bits = int(next(lines), 16)
            nbits = ((w + 7) // 8) * 8
            for c in range(w):
                if bits >> (nbits - 1 - c) & 1 and 0 <= xoff + c < 8:
                    cell[top + i][xoff + c] = 1
        glyphs[enc] = cell
    return glyphs


def ink_rows(cell):
    return [r for r in range(ROWS) if any(cell[r])]


# Combining marks drawn above a letter, and a lowercase letter of the source
# that carries each one with room to spare (above the x-height).
ACCENT_SOURCE = {
    "\u0301": "\u00e1", "\u0306": "\u0103", "\u0302": "\u00e2", "\u0308": "\u00e4",
    "\u030a": "\u016f", "\u030b": "\u0151", "\u0307": "\u017c", "\u030c": "\u010d",
}


def latin2(ch):
    return ch.encode("iso8859-2")[0]


def rebuild_accented(glyphs):
    """Puts accents above full-height letters where the source squeezed them."""
    x_height_top = ink_rows(glyphs[ord("x")])[0]
    accents = {}
    for mark, carrier in ACCENT_SOURCE.items():
        cell = glyphs[latin2(carrier)]
        accents[mark] = [cell[r] for r in range(ROWS) if r < x_height_top and any(cell[r])]
    for code in range(0xA1, 0x100):
        ch = bytes([code]).decode("iso8859-2")
        parts = unicodedata.decomposition(ch).split()
        if len(parts) != 2 or chr(int(parts[1], 16)) not in accents:
            continue
        base = glyphs[latin2(chr(int(parts[0], 16)))]
        base_top = ink_rows(base)[0]
        # Only tall letters whose accent the source put above them; l and L
        # with caron carry it beside the stem, and short letters have room.
        if base_top > x_height_top - 2 or ink_rows(glyphs[code])[0] >= base_top:
            continue
        accent = accents[chr(int(parts[1], 16))]
        # One blank row between accent and letter; two for l with acute.
        gap = 2 if code in HIGH_ACCENT else 1
        start = max(0, base_top - gap - len(accent))
        new = [row[:] for row in base]
        for i, row in enumerate(accent):
            for c in range(8):
                new[start + i][c] |= row[c]
        glyphs[code] = new


def stretch_descenders(glyphs):
    """Doubles the first descender row of glyphs that use two, so that
    descenders reach the third row below the baseline."""
    for code, cell in glyphs.items():
        if any(cell[DESCENDER + 1]) and not any(cell[DESCENDER + 2]):
            cell[DESCENDER + 2] = cell[DESCENDER + 1]
            cell[DESCENDER + 1] = cell[DESCENDER][:]


def from_picture(rows):
    return [[1 if ch == "#" else 0 for ch in row] for row in rows]


def main():
    glyphs = read_bdf(sys.argv[1] if len(sys.argv) > 1 else DEFAULT_PCF)
    stretch_descenders(glyphs)
    glyphs[0x41] = from_picture(A_GLYPH)
    glyphs[0x67] = from_picture(G_GLYPH)
    rebuild_accented(glyphs)
    printable = set(range(0x21, 0x7F)) | set(range(0xA1, 0x100))
    out = sys.stdout
    out.write("// Generated by tools/make_font_table.py from the misc-fixed 8x13 ISO 8859-2\n"
              "// font of Debian's xfonts-base (\"Public domain font. Share and enjoy.\").\n"
              "// Regenerate (needs Debian's xfonts-base and pcf2bdf):\n"
              "//   python3 tools/make_font_table.py > src/font_table.cpp\n"
              "//\n"
              "// 256 glyphs of 17 rows, one word per row; column k (0 = leftmost) is the\n"
              "// coverage nibble at bits 4k to 4k + 3 (0 or 15). Pen row = cell row 13.\n"
              "#include \"font_table.h\"\n\nnamespace pixo {\n\n"
              "// clang-format off\n"
              "const std::uint32_t charfaces[256 * 17] = {\n")
    for code in range(256):
        cell = glyphs.get(code) if code in printable else None
        if cell is None:
            cell = [[0] * 8 for _ in range(ROWS)]
        assert not any(cell[16]), hex(code)
        words = []
        for row in cell:
            w = 0
            for c in range(8):
                if row[c]:
                    w |= 0xF << (4 * c)
            words.append("0x%08x" % w)
        name = unicodedata.name(bytes([code]).decode("iso8859-2")).lower() if code in printable else "blank"
        out.write("    // 0x%02x %s\n" % (code, name))
        for i in range(0, ROWS, 6):
            out.write("    " + ", ".join(words[i:i + 6]) + ",\n")
    out.write("};\n// clang-format on\n\n} // namespace pixo\n")


if __name__ == "__main__":
    main()
