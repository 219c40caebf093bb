// Smoke test of the layer's demo under a real X server: typed keys, a drag,
// timer ticks, saving and the caption; the wait woken by a timer tick, and
// typed characters beyond ASCII. On each launcher.
#include "drone_fixture.h"
#include "maps.h"
#include "x_harness.h"

#include <gtest/gtest.h>

#include <SDL.h>

using namespace pixo_test;

namespace {

// The demo's layout.
constexpr int typed_left = 10, typed_baseline = 70, strip_top = 290;

bool glyph_shown(const image& img, unsigned char ch, int x, int baseline, std::uint32_t colour)
{
    for (int col = 0; col < 8; ++col)
        for (int row = 0; row < 17; ++row) {
            const bool ink = glyph_ink(ch, col, row);
            if ((img.at(x + col, baseline - 13 + row) == colour) != ink) return false;
        }
    return true;
}

struct DemoE2E : OnLauncher {};
struct WaitE2E : OnLauncher {};
struct KeysE2E : OnLauncher {};

} // namespace

INSTANTIATE_TEST_SUITE_P(On, DemoE2E, launcher_rows(), launcher_name);
INSTANTIATE_TEST_SUITE_P(On, WaitE2E, launcher_rows(), launcher_name);
INSTANTIATE_TEST_SUITE_P(On, KeysE2E, launcher_rows(), launcher_name);

TEST_P(DemoE2E, KeysDragTimerSaveAndCaption)
{
    const auto started = l.start(x, "", l.demo, {l.path(PIXO_TEST_FONT)});
    app& demo = *started;
    ASSERT_NE(demo.wait_window(l.s(20)), 0u) << demo.process().err();
    EXPECT_EQ(demo.width(), 480);
    EXPECT_EQ(demo.height(), 320);
    // The caption is set right after the window opens.
    EXPECT_TRUE(demo.wait_for([&](const image&) { return demo.title() == "pixo demo"; }, 20)) << demo.title();

    // The TrueType heading has anti-aliased ink near the top.
    image shown;
    ASSERT_TRUE(demo.wait_for(
        [](const image& img) {
            for (int y = 0; y < 40; ++y)
                for (int xx = 0; xx < 200; ++xx)
                    if (img.at(xx, y) != 0) return true;
            return false;
        },
        20, &shown));

    // Typed keys are echoed in the built-in font.
    demo.tap("a");
    demo.tap("b");
    EXPECT_TRUE(demo.wait_for(
        [](const image& img) {
            return glyph_shown(img, 'a', typed_left, typed_baseline, 0xffffff) &&
                   glyph_shown(img, 'b', typed_left + 8, typed_baseline, 0xffffff);
        },
        20, &shown));

    // A left drag draws a yellow line while the button is held. (Wine
    // gives the program a motion directly followed by a button event only
    // as that event's position: the button goes up once the line shows.)
    demo.move(100, 150);
    demo.button(1, true);
    demo.move(200, 150);
    EXPECT_TRUE(demo.wait_for(
        [](const image& img) {
            for (int xx = 100; xx <= 200; ++xx)
                if (img.at(xx, 150) != 0xffff00u) return false;
            return true;
        },
        20, &shown));
    demo.button(1, false);

    // The timer moves the square along the strip.
    auto square_left = [](const image& img) {
        for (int xx = 0; xx < img.w; ++xx)
            if (img.at(xx, strip_top + 10) != 0) return xx;
        return -1;
    };
    ASSERT_TRUE(demo.wait_for([&](const image& img) { return square_left(img) >= 0; }, 20, &shown));
    const int first = square_left(shown);
    EXPECT_TRUE(demo.wait_for(
        [&](const image& img) { return square_left(img) != first && square_left(img) >= 0; }, 20, &shown));

    // S saves a BMP in the working directory.
    demo.tap("s");
    const std::string bmp = demo.dir().file("pixo-demo.bmp");
    EXPECT_TRUE(demo.wait_for([&](const image&) { return read_file(bmp).substr(0, 2) == "BM"; }, 20));

    demo.tap("Escape");
    ASSERT_TRUE(demo.process().wait(l.s(20)));
    EXPECT_EQ(demo.process().result().status, 0);
}

// Under X the wait sleeps until the display or another thread has something:
// a timer tick, posted on SDL's timer thread, arrives at once although no
// input follows it.
TEST_P(WaitE2E, TimerTickWakesTheSleepingWait)
{
    const auto probe = l.start(x, "", l.tick_probe);
    ASSERT_NE(probe->wait_window(l.s(20)), 0u) << probe->process().err();
    ASSERT_TRUE(probe->process().wait(l.s(20))) << "the tick never arrived";
    EXPECT_TRUE(probe->process().result().exited);
    EXPECT_EQ(probe->process().result().status, 0);
}

// Characters typed on a real keyboard, beyond ASCII: key codes are
// Windows-1250 bytes where the code page has the character.
TEST_P(KeysE2E, CentralEuropeanLettersAndTheEuroSignArriveAsTyped)
{
    // On the keyboard before the program starts, as with a layout that has
    // them.
    for (const char* k : {"odoubleacute", "adiaeresis", "EuroSign"})
        ASSERT_NE(x.map_key(k), 0) << k;
    const auto started = l.start(x, "", l.key_probe);
    app& probe = *started;
    ASSERT_NE(probe.wait_window(l.s(20)), 0u) << probe.process().err();
    // Until the window takes keys: 'a' until it shows.
    probe.tap("a");
    ASSERT_TRUE(probe.wait_for(
        [&](const image&) {
            if (probe.process().out().empty()) probe.tap("a");
            return !probe.process().out().empty();
        },
        l.s(20)));
    for (const char* k : {"odoubleacute", "adiaeresis", "EuroSign", "Escape"})
        probe.tap(k);
    ASSERT_TRUE(probe.process().wait(l.s(20))) << "Escape did not arrive";
    // The 'a's of the first step, however many of them were still on their
    // way when the first arrived, do not count.
    std::string out = probe.process().result().out;
    const std::string a = l.lines("97\n");
    ASSERT_EQ(out.substr(0, a.size()), a);
    while (out.compare(0, a.size(), a) == 0)
        out.erase(0, a.size());
    // The SDL 1.2 compatibility library over SDL2 (1.2.50 and up, loaded
    // here as in the native program) decodes a typed character of three
    // UTF-8 bytes wrongly: € (U+20AC) arrives as U+2082, which the layer
    // cannot tell from a typed U+2082. The README lists it.
    if (l.native() && SDL_Linked_Version()->patch >= 50 && out == "245\n228\n8322\n27\n") return;
    EXPECT_EQ(out, l.lines("245\n228\n128\n27\n"));
}
