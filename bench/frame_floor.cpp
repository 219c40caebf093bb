// The floor pixo-frame is measured against: the student's frame
// (frame_scene.h) in plain SDL 1.2 and SDL_ttf, without the layer, the way
// one writes it knowing that everything lies on the window: SDL_FillRect
// for the clear and the boxes, raw stores for dots, lines and built-in text
// (plain.h), the TrueType font opened once and each line rendered blended
// and blitted, the sprite keyed once, one SDL_Flip. Waits on the display connection, as pixo-floor does.
// Shows frame 0; each Space draws and presents FRAMES more frames; Escape ends it. Usage: pixo-frame-floor W
// H FRAMES FONT.ttf
#include "frame_scene.h"
#include "plain.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include <poll.h>

namespace {

void fill(SDL_Surface* s, int x, int y, int w, int h, std::uint32_t rgb)
{
    SDL_Rect r{static_cast<Sint16>(x), static_cast<Sint16>(y), static_cast<Uint16>(w),
               static_cast<Uint16>(h)};
    SDL_FillRect(s, &r, rgb);
}

void draw_frame(SDL_Surface* screen, const frame_scene::scene& sc, SDL_Surface* sprite, TTF_Font* font)
{
    SDL_FillRect(screen, nullptr, 0);
    for (const auto& b : sc.boxes)
        fill(screen, b.x, b.y, b.w, b.h, b.rgb);
    for (const auto& d : sc.dots)
        plain::row(screen, d.y)[d.x] = d.rgb;
    for (const auto& l : sc.lines)
        plain::line(screen, l.x, l.y, l.dx, l.dy, l.rgb);
    plain::builtin_text(screen, sc.builtin_x, sc.builtin_y, frame_scene::builtin_line, frame_scene::text_rgb);
    const SDL_Color white{0xff, 0xff, 0xff, 0};
    if (SDL_Surface* img = TTF_RenderUTF8_Blended(font, frame_scene::truetype_line, white)) {
        SDL_Rect at{static_cast<Sint16>(sc.truetype_x), static_cast<Sint16>(sc.truetype_y), 0, 0};
        SDL_BlitSurface(img, nullptr, screen, &at);
        SDL_FreeSurface(img);
    }
    for (const auto& p : sc.stamps) {
        SDL_Rect at{static_cast<Sint16>(p.x), static_cast<Sint16>(p.y), 0, 0};
        SDL_BlitSurface(sprite, nullptr, screen, &at);
    }
    SDL_Flip(screen);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5) return 2;
    const int w = std::atoi(argv[1]), h = std::atoi(argv[2]), frames = std::atoi(argv[3]);
    if (w < 320 || h < 200 || frames < 1 || SDL_Init(SDL_INIT_VIDEO) < 0 || TTF_Init() < 0) return 2;
    SDL_Surface* screen = SDL_SetVideoMode(w, h, 32, SDL_SWSURFACE);
    TTF_Font* font = TTF_OpenFont(argv[4], frame_scene::font_size);
    if (!screen || screen->format->BytesPerPixel != 4 || SDL_MUSTLOCK(screen) || !font) return 2;

    const int side = frame_scene::sprite_side;
    SDL_Surface* sprite = SDL_CreateRGBSurface(SDL_SWSURFACE, side, side, 32, 0, 0, 0, 0);
    fill(sprite, 0, 0, side, side, 0x00c878);
    fill(sprite, 8, 8, 16, 16, 0);
    fill(sprite, 12, 0, 8, side, 0xffc800);
    SDL_SetColorKey(sprite, SDL_SRCCOLORKEY | SDL_RLEACCEL, 0);

    std::vector<frame_scene::scene> scenes;
    for (int t = 0; t < 8; ++t)
        scenes.push_back(frame_scene::make_scene(w, h, t));
    int t = 0;
    draw_frame(screen, scenes[0], sprite, font);

    SDL_SysWMinfo wm;
    SDL_VERSION(&wm.version);
    const int fd = SDL_GetWMInfo(&wm) == 1 ? ConnectionNumber(wm.info.x11.display) : -1;
    for (;;) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_QUIT || (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE)) {
                TTF_CloseFont(font);
                SDL_FreeSurface(sprite);
                SDL_Quit();
                TTF_Quit();
                return 0;
            }
            if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_SPACE)
                for (int i = 0; i < frames; ++i)
                    draw_frame(screen, scenes[++t % 8], sprite, font);
        }
        pollfd p{fd, POLLIN, 0};
        if (fd < 0 || poll(&p, 1, -1) < 0) SDL_Delay(10);
    }
}
