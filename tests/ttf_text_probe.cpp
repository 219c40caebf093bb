// TrueType text that is not well-formed UTF-8, drawn (blended and solid) and
// measured, each string in a heap block of exactly its size: run under
// valgrind, no byte outside the text may be read.
// Usage: ttf_text_probe FONT.ttf   Exits 0; 2 when the font cannot be loaded.
#include <graphics>

#include <cstring>
#include <memory>

using namespace pixo;

int main(int argc, char** argv)
{
    canvas c(300, 60);
    if (argc < 2 || !c.load_font(argv[1], 16)) return 2;
    const char* const bad[] = {
        "\xff\xfe", "\xc3",          "a\xc3(b",  "\xed\xa0\x80", "\xf4\x90\x80\x80",
        "\xc0\xaf", "x\xe2\x82",     "\xe2\x82", "x\xf0\x9f",    "aaaaaaaaaaaaaaaaaaaaaaaaaaaaa\xf5",
        "\xf0",     "ab\xef\xbf\xbd"};
    for (const bool smooth : {true, false}) {
        c.load_font(argv[1], 16, smooth);
        for (const char* s : bad) {
            // The text alone in a block, its terminating 0 its last byte.
            const std::size_t n = std::strlen(s);
            std::unique_ptr<char[]> block(new char[n + 1]);
            std::memcpy(block.get(), s, n + 1);
            c << move_to(0, 0) << text(block.get());
            (void)c.twidth(block.get());
        }
    }
    return 0;
}
