// Text in both fonts.
//
// Every canvas writes text at its pen in its pen colour. Without a TrueType
// font it uses the built-in 8 by 17 font: the pen row is the baseline, each
// byte is one glyph (ISO 8859-2 above 0xA0) and "\n" starts a new line.
// After load_font it uses the TrueType font: the text is UTF-8 and one line,
// and the pen is its top-left corner. use_builtin_font() goes back to the
// built-in font. The grey lines mark the pen row; after text the pen has
// moved right by the text's width (twidth). Type to change the sample
// (Backspace erases); Escape quits.
//
// Usage: fonts [FONT.ttf]   (default: DejaVu Sans)
#include <graphics>

#include <string>

using namespace pixo;

namespace {

constexpr int width = 480, height = 260;

// The sample with the pen at (x, y), the pen row marked, and below it at
// row label_y what it measured, in the built-in font.
void sample(int x, int y, const std::string& s, int label_y)
{
    gout << move_to(0, y) << color(90, 90, 90) << box(width, 1);
    gout << move_to(x, y) << color(255, 220, 0) << text(s);
    const int after = gout.x();
    const int measured = gout.twidth(s);
    gout.use_builtin_font();
    gout << move_to(x, label_y) << color(150, 150, 150)
         << text("twidth " + std::to_string(measured) + "; the pen moved on to x " + std::to_string(after));
}

void show(const std::string& font_path, const std::string& s)
{
    gout.use_builtin_font();
    gout << color(0, 0, 0) << move_to(0, 0) << box(width, height);
    gout << move_to(10, 20) << color(255, 255, 255) << text("built-in font, pen at (10, 60): the baseline");
    sample(10, 60, s, 84);

    gout << move_to(10, 112) << color(255, 255, 255) << text("TrueType, pen at (10, 130): the top-left");
    if (gout.load_font(font_path, 28)) {
        const int ascent = gout.cascent(), descent = gout.cdescent();
        sample(10, 130, s, 186);
        gout << move_to(10, 206) << color(150, 150, 150)
             << text("ascent " + std::to_string(ascent) + ", descent " + std::to_string(descent) +
                     " (built-in: 13 and 4)");
    } else {
        gout << move_to(10, 150) << color(255, 80, 80) << text("cannot open " + font_path);
    }
    gout.use_builtin_font(); // whatever happened above, the rest is built-in
    gout << move_to(10, 244) << color(170, 170, 170) << text("type to change the text; Escape quits")
         << refresh;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string font = argc > 1 ? argv[1] : "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (!gout.open(width, height)) return 1;
    std::string s = "Hello, pixo";
    show(font, s);
    event ev{};
    while (gin >> ev && ev.keycode != key_escape) {
        if (ev.keycode == key_backspace && !s.empty()) {
            s.pop_back();
        } else if (ev.keycode >= 32 && ev.keycode < 127 && s.size() < 24) {
            s += static_cast<char>(ev.keycode); // ASCII: the same byte in both fonts
        } else {
            continue;
        }
        show(font, s);
    }
    return 0;
}
