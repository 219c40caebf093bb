// The output window under SDL's dummy video driver.
#include "test_util.h"

#include <SDL.h>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <algorithm>
#include <functional>
#include <vector>

using namespace pixo;
using namespace pixo_test;

namespace {

// What the window sent to the screen: SDL's presentation call is wrapped
// here (this program's definition comes before SDL's; on Windows, before
// SDL.dll's) and recorded.
std::vector<SDL_Rect> sent; // one per rectangle of SDL_UpdateRects

#ifdef _WIN32
template <class F> F next_definition(const char* name)
{
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("SDL.dll"), name)));
}
#else
template <class F> F next_definition(const char* name) { return reinterpret_cast<F>(dlsym(RTLD_NEXT, name)); }
#endif

} // namespace

extern "C" void SDL_UpdateRects(SDL_Surface* s, int n, SDL_Rect* rects)
{
    sent.insert(sent.end(), rects, rects + n);
    next_definition<void (*)(SDL_Surface*, int, SDL_Rect*)>("SDL_UpdateRects")(s, n, rects);
}

TEST(Window, OneObjectReachedThroughInstanceAndGout)
{
    EXPECT_EQ(&groutput::instance(), &gout);
    EXPECT_EQ(&grinput::instance(), &gin);
    EXPECT_NE(SDL_WasInit(SDL_INIT_VIDEO), 0u);
}

TEST(Window, OpenCentresThePenAndReopenReplacesTheSurface)
{
    gout << color(12, 34, 56);
    ASSERT_TRUE(gout.open(400, 400, false));
    EXPECT_EQ(pen(gout), (point{200, 200}));
    EXPECT_EQ(gout.width(), 400);
    EXPECT_EQ(gout.height(), 400);
    EXPECT_EQ(SDL_GetVideoSurface()->format->BitsPerPixel, 32);

    ASSERT_TRUE(gout.open(401, 301, false));
    EXPECT_EQ(pen(gout), (point{200, 150}));
    EXPECT_EQ(gout.width(), 401);
    EXPECT_EQ(gout.height(), 301);
    EXPECT_EQ(rgb(gout.get_color()), rgb(12, 34, 56));
}

TEST(Window, DrawingAndRefreshWorkOnTheWindowAsOnACanvas)
{
    ASSERT_TRUE(gout.open(64, 48, false));
    canvas bg(64, 48);
    fill_pattern(bg);
    gout << stamp(bg, 0, 0) << refresh;
    EXPECT_TRUE(same_pixels(gout, bg));
    gout << move_to(10, 10) << color(255, 0, 0) << box(3, 2) << refresh;
    EXPECT_EQ(pixel(gout, 12, 11), rgb(255, 0, 0));
    EXPECT_EQ(pen(gout), (point{12, 11}));
    // A copy of the window is a plain canvas holding a snapshot.
    canvas snap(gout);
    EXPECT_TRUE(same_pixels(snap, gout));
    gout << move_to(0, 0) << dot;
    EXPECT_NE(pixel(snap, 0, 0), pixel(gout, 0, 0));
}

TEST(Window, RefusedOpenLeavesNoSurfaceButCentresThePen)
{
    struct row {
        unsigned w, h;
    };
    for (const row& r : {row{0, 0}, row{0, 100}, row{16384, 10}, row{10, 16384}}) {
        EXPECT_FALSE(gout.open(r.w, r.h, false)) << r.w << "x" << r.h;
        EXPECT_EQ(pen(gout), (point{int(r.w / 2), int(r.h / 2)}));
        EXPECT_EQ(gout.width(), 0);
        // Nothing may touch a surface that is not there.
        gout << move_to(0, 0) << dot << box(2, 2) << text("x") << refresh;
        gout.draw_line(3, 3);
    }
    EXPECT_TRUE(gout.open(20, 10, false));
}

TEST(Window, CursorAndCaptionCallsAreAccepted)
{
    ASSERT_TRUE(gout.open(20, 20, false));
    gout.showmouse(false);
    gout.showmouse(true);
    gout.movemouse(5, 5);
    gout.set_title("pixo test");
    char* title = nullptr;
    SDL_WM_GetCaption(&title, nullptr);
    ASSERT_NE(title, nullptr);
    EXPECT_STREQ(title, "pixo test");
}

// Through a canvas reference the window keeps its display surface: nothing
// is assigned into it, a move out of it copies, and open opens the window.
TEST(Window, ACanvasReferenceCannotTakeTheDisplaySurface)
{
    ASSERT_TRUE(gout.open(40, 30, false));
    canvas bg(40, 30);
    fill_pattern(bg);
    gout << stamp(bg, 0, 0);
    canvas& as_canvas = gout;

    canvas other(8, 8);
    as_canvas = other;
    as_canvas = canvas(5, 5);
    EXPECT_EQ(SDL_GetVideoSurface()->w, 40);
    EXPECT_EQ(gout.width(), 40);
    EXPECT_TRUE(same_pixels(gout, bg));

    canvas moved(std::move(as_canvas));
    canvas assigned;
    assigned = std::move(as_canvas);
    EXPECT_EQ(gout.width(), 40);
    EXPECT_TRUE(same_pixels(moved, bg));
    EXPECT_TRUE(same_pixels(assigned, bg));
    moved << move_to(0, 0) << color(1, 2, 3) << dot;
    EXPECT_NE(pixel(gout, 0, 0), rgb(1, 2, 3)) << "the moved-to canvas shares the window's pixels";

    ASSERT_TRUE(as_canvas.open(50, 20));
    EXPECT_EQ(SDL_GetVideoSurface()->w, 50);
    EXPECT_EQ(gout.width(), 50);
    gout << move_to(3, 3) << color(9, 9, 9) << dot;
    Uint32* px = static_cast<Uint32*>(SDL_GetVideoSurface()->pixels);
    EXPECT_EQ(px[3 * SDL_GetVideoSurface()->pitch / 4 + 3] & 0xffffffu, 0x090909u);
}

namespace {

bool covered(const point& p)
{
    for (const SDL_Rect& r : sent)
        if (p.x >= r.x && p.y >= r.y && p.x < r.x + r.w && p.y < r.y + r.h) return true;
    return false;
}

} // namespace

// refresh sends the screen every pixel drawn since the last refresh (all of
// them after open), in rectangles on the window, and nothing when nothing was
// drawn.
TEST(WindowPresentation, EveryDrawnPixelIsSentAndNothingElseIsAsked)
{
    struct step {
        const char* name;
        std::function<void()> draw;
    };
    canvas sprite(8, 8);
    sprite << move_to(0, 0) << color(0, 255, 0) << box(8, 8);
    const step steps[] = {
        {"a box", [] { gout << move_to(10, 20) << color(255, 0, 0) << box(30, 5); }},
        {"dots on the box presented before",
         [] { gout << color(0, 9, 9) << move_to(15, 22) << dot << move_to(39, 24) << dot; }},
        {"dots and a stamp far apart",
         [&] {
             gout << color(0, 0, 255) << move_to(200, 150) << dot << move_to(201, 150) << dot
                  << stamp(sprite, 50, 100);
         }},
        {"a line",
         [] {
             gout << color(255, 255, 0) << move_to(5, 190);
             gout.draw_line(120, -90);
         }},
        {"a stamp cut at the edges", [&] { gout << stamp(sprite, 296, -3) << stamp(sprite, -4, 196); }},
        {"text cut at the right edge",
         [] { gout << color(255, 255, 255) << move_to(290, 100) << text("xy\nz"); }},
        {"many separate dots",
         [] {
             for (int i = 0; i < 9; ++i)
                 gout << color(10 * i, 99, 1) << move_to(7 + 31 * i, 3 + 21 * i) << dot;
         }},
    };
    ASSERT_TRUE(gout.open(300, 200, false));
    sent.clear();
    gout << refresh;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x)
            ASSERT_TRUE(covered({x, y})) << "after open, pixel (" << x << ", " << y << ") was not sent";
    for (const step& st : steps) {
        SCOPED_TRACE(st.name);
        const canvas before(gout);
        sent.clear();
        st.draw();
        gout << refresh;
        for (const SDL_Rect& r : sent) {
            EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.w > 0 && r.h > 0 && r.x + r.w <= 300 && r.y + r.h <= 200)
                << "(" << r.x << ", " << r.y << ") " << r.w << " x " << r.h;
        }
        int drawn = 0;
        int x0 = 300, y0 = 200, x1 = -1, y1 = -1; // the changed pixels' bounds
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 300; ++x)
                if (pixel(before, x, y) != pixel(gout, x, y)) {
                    ++drawn;
                    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
                    EXPECT_TRUE(covered({x, y})) << "pixel (" << x << ", " << y << ") drawn but not sent";
                }
        EXPECT_GT(drawn, 0) << "the step drew nothing";
        // Only about what changed goes to the screen, not the window: a
        // step may send its drawing's own boxes (a glyph's cell, a stamp's
        // rectangle), so the bound is a few times the changed area's box.
        long sent_area = 0;
        for (const SDL_Rect& r : sent)
            sent_area += long(r.w) * r.h;
        EXPECT_LE(sent_area, 4L * (x1 - x0 + 1) * (y1 - y0 + 1) + 256) << "more sent than was drawn";

        sent.clear();
        gout << refresh << refresh;
        EXPECT_TRUE(sent.empty()) << "nothing drawn, yet something was sent";
    }
}

// The window system asking for the window again while the program waits
// (an expose) has the whole window presented, drawn or not, and the program
// sees no event for it.
TEST(WindowPresentation, AnExposeWhileWaitingPresentsTheWholeWindow)
{
    ASSERT_TRUE(gout.open(40, 30, false));
    gout << refresh;
    sent.clear();
    SDL_Event e{};
    e.type = SDL_VIDEOEXPOSE;
    ASSERT_EQ(SDL_PushEvent(&e), 0);
    e = SDL_Event{};
    e.type = SDL_USEREVENT;
    e.user.code = 77;
    ASSERT_EQ(SDL_PushEvent(&e), 0);
    event ev{};
    ASSERT_TRUE(gin >> ev);
    EXPECT_EQ(ev.type, evt_timer);
    EXPECT_EQ(ev.time, 77);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_TRUE(covered({x, y})) << "after the expose, pixel (" << x << ", " << y << ") was not sent";
    sent.clear();
    gout << refresh;
    EXPECT_TRUE(sent.empty()) << "the expose left something recorded";
}
