// pixo-demo: a tour of the pixo layer, covering what drone-reach does not use.
//
// Usage: pixo-demo [FONT.ttf]
//   - the heading is drawn with the TrueType font given on the command line,
//     or with the built-in font when there is none or it cannot be opened;
//   - typed keys are echoed in the built-in font (Backspace erases, Enter
//     starts a new line). Keys arrive as Windows-1250 bytes and the font draws
//     ISO 8859-2. ASCII and most Central European letters (á é í ó ö ő ú ü ű
//     č ď ě ň ř ů ł ń ż and their capitals, among others) have the same byte
//     in both and show as typed; Ą ą Ľ ľ Š š Ś ś Ť ť Ž ž Ź ź and µ do not, and
//     show as other glyphs;
//   - drag with the left button to draw lines, with the right button to draw
//     boxes;
//   - a square runs along the bottom strip, one step per timer tick;
//   - S saves the window to pixo-demo.bmp, Escape or closing the window quits.
#include <graphics>

#include <string>

using namespace pixo;

namespace {

constexpr int width = 480, height = 320;
constexpr int strip_top = 290; // the animation's strip: rows 290 to 319
constexpr int typed_left = 10, typed_top = 70;
constexpr int square = 16;

struct demo {
    canvas heading_font{1, 1}; // holds the TrueType font, if any
    int typed_x = typed_left, typed_y = typed_top;
    int square_x = 0;
    bool left_held = false;
    int last_x = 0, last_y = 0;
    int box_x = 0, box_y = 0;

    void status(const std::string& s)
    {
        gout << color(0, 0, 0) << move_to(0, strip_top - 22) << box(width, 18) << move_to(10, strip_top - 8)
             << color(160, 160, 160) << text(s);
    }

    void heading(const std::string& font_path)
    {
        const std::string title = "pixo demo";
        if (!font_path.empty() && gout.load_font(font_path, 28, true)) {
            gout << move_to(10, 6) << color(255, 220, 0) << text(title);
            // A load that fails leaves no font: the rest uses the built-in one.
            gout.load_font("", 0, false);
        } else {
            gout << move_to(10, 30) << color(255, 220, 0) << text(title + " (built-in font)");
        }
        gout << move_to(10, 52) << color(160, 160, 160)
             << text("type; drag the left or right button; S saves; Esc quits");
    }

    void type(int code)
    {
        if (code == key_backspace) {
            if (typed_x - 8 < typed_left) return;
            typed_x -= 8;
            gout << move_to(typed_x, typed_y - 13) << color(0, 0, 0) << box(8, 17);
        } else if (code == key_enter) {
            typed_x = typed_left;
            typed_y += 17;
        } else if (code > 0 && code < 256 && code != key_escape && code != key_tab) {
            if (typed_x + 8 > width - typed_left) {
                typed_x = typed_left;
                typed_y += 17;
            }
            gout << move_to(typed_x, typed_y) << color(255, 255, 255) << text(static_cast<char>(code));
            typed_x += 8;
        }
    }

    void tick()
    {
        gout << color(0, 0, 0) << move_to(0, strip_top) << box(width, height - strip_top);
        square_x = (square_x + 4) % (width - square);
        gout << move_to(square_x, strip_top + 7) << color(0, 200, 255) << box(square, square);
    }

    void mouse(const event& ev)
    {
        if (ev.button == btn_left) {
            left_held = true;
            last_x = ev.pos_x;
            last_y = ev.pos_y;
        } else if (ev.button == -btn_left) {
            left_held = false;
        } else if (ev.button == btn_right) {
            box_x = ev.pos_x;
            box_y = ev.pos_y;
        } else if (ev.button == -btn_right) {
            const int w = ev.pos_x - box_x, h = ev.pos_y - box_y;
            gout << move_to(box_x, box_y) << color(255, 80, 80)
                 << box(w + (w >= 0 ? 1 : -1), h + (h >= 0 ? 1 : -1));
        } else if (ev.button == 0 && left_held && ev.pos_y < strip_top - 22) {
            gout << move_to(last_x, last_y) << color(255, 255, 0);
            gout.draw_line(ev.pos_x - last_x, ev.pos_y - last_y);
            last_x = ev.pos_x;
            last_y = ev.pos_y;
        }
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (!gout.open(width, height, false)) return 1;
    gout.set_title("pixo demo");
    demo d;
    d.heading(argc > 1 ? argv[1] : "");
    d.status("ready");
    gout << refresh;
    gin.timer(40);

    event ev{};
    while (gin >> ev && ev.keycode != key_escape) {
        if (ev.type == evt_key && (ev.keycode == 's' || ev.keycode == 'S'))
            d.status(gout.save("pixo-demo.bmp") ? "saved pixo-demo.bmp" : "could not save pixo-demo.bmp");
        else if (ev.type == evt_key)
            d.type(ev.keycode);
        else if (ev.type == evt_mouse)
            d.mouse(ev);
        else if (ev.type == evt_timer)
            d.tick();
        gout << refresh;
    }
    gin.timer(0);
    return 0;
}
