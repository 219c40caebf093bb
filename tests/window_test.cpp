// The output window under SDL's dummy video driver.
#include "test_util.h"

#include <SDL.h>

#include <dlfcn.h>

#include <vector>

using namespace pixo;
using namespace pixo_test;

namespace {

// What the window sent to the screen: SDL's presentation calls are wrapped
// here (this program's definitions come before SDL's) and recorded.
struct presented {
    int flips = 0;
    std::vector<SDL_Rect> rects; // one per rectangle of SDL_UpdateRect(s)
};
presented sent;

template <class F> F next_definition(const char* name) { return reinterpret_cast<F>(dlsym(RTLD_NEXT, name)); }

point corner(const SDL_Rect& r) { return {r.x, r.y}; }
point size(const SDL_Rect& r) { return {r.w, r.h}; }

} // namespace

extern "C" {
int SDL_Flip(SDL_Surface* s)
{
    ++sent.flips;
    return next_definition<int (*)(SDL_Surface*)>("SDL_Flip")(s);
}
void SDL_UpdateRects(SDL_Surface* s, int n, SDL_Rect* rects)
{
    sent.rects.insert(sent.rects.end(), rects, rects + n);
    next_definition<void (*)(SDL_Surface*, int, SDL_Rect*)>("SDL_UpdateRects")(s, n, rects);
}
void SDL_UpdateRect(SDL_Surface* s, Sint32 x, Sint32 y, Uint32 w, Uint32 h)
{
    sent.rects.push_back(
        {static_cast<Sint16>(x), static_cast<Sint16>(y), static_cast<Uint16>(w), static_cast<Uint16>(h)});
    next_definition<void (*)(SDL_Surface*, Sint32, Sint32, Uint32, Uint32)>("SDL_UpdateRect")(s, x, y, w, h);
}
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

// refresh sends the screen what was drawn since the last refresh, and nothing
// when nothing was.
TEST(WindowPresentation, OnlyWhatWasDrawnIsSent)
{
    ASSERT_TRUE(gout.open(300, 200, false));
    sent = {};
    gout << refresh;
    ASSERT_EQ(sent.rects.size(), 1u) << "open draws the whole window";
    EXPECT_EQ(corner(sent.rects[0]), (point{0, 0}));
    EXPECT_EQ(size(sent.rects[0]), (point{300, 200}));

    sent = {};
    gout << refresh << refresh;
    EXPECT_TRUE(sent.rects.empty());
    EXPECT_EQ(sent.flips, 0);

    // One box: its rectangle alone.
    gout << move_to(10, 20) << color(255, 0, 0) << box(30, 5) << refresh;
    ASSERT_EQ(sent.rects.size(), 1u);
    EXPECT_EQ(corner(sent.rects[0]), (point{10, 20}));
    EXPECT_EQ(size(sent.rects[0]), (point{30, 5}));

    // Things drawn far apart are sent as separate rectangles; touching ones
    // grow one rectangle.
    sent = {};
    canvas sprite(8, 8);
    gout << move_to(200, 150) << dot << move_to(201, 150) << dot << stamp(sprite, 50, 100);
    gout.draw_line(5, 5);
    gout << refresh;
    std::vector<std::pair<point, point>> got;
    for (const SDL_Rect& r : sent.rects)
        got.push_back({corner(r), size(r)});
    EXPECT_EQ(got, (std::vector<std::pair<point, point>>{{{200, 150}, {7, 6}}, {{50, 100}, {8, 8}}}));
    EXPECT_EQ(sent.flips, 0);

    // Stamps and text cut at the edges send only what lies on the window.
    sent = {};
    gout << stamp(sprite, 296, -3) << move_to(290, 100) << text("xy") << refresh;
    got.clear();
    for (const SDL_Rect& r : sent.rects)
        got.push_back({corner(r), size(r)});
    EXPECT_EQ(got, (std::vector<std::pair<point, point>>{{{296, 0}, {4, 5}}, {{290, 87}, {10, 17}}}));

    // Past a few separate rectangles, one covers them all.
    sent = {};
    for (int i = 0; i < 5; ++i)
        gout << move_to(10 + 40 * i, 10 + 30 * i) << dot;
    gout << refresh;
    ASSERT_EQ(sent.rects.size(), 1u);
    EXPECT_EQ(corner(sent.rects[0]), (point{10, 10}));
    EXPECT_EQ(size(sent.rects[0]), (point{161, 121}));
}
