// The part of SDL_ttf 2.0's interface that the layer calls, for platforms
// without SDL_ttf; ttf_freetype.cpp implements it over FreeType. The names,
// signatures and C linkage are SDL_ttf's, so the layer's sources include
// <SDL_ttf.h> unchanged.
#ifndef PIXO_SDL_TTF_H
#define PIXO_SDL_TTF_H

#include <SDL.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct _TTF_Font TTF_Font;

// 0 on success, -1 with SDL_GetError set on failure. Calls nest: the library
// runs until as many TTF_Quit calls.
int TTF_Init(void);
void TTF_Quit(void);
// Non-zero between TTF_Init and the TTF_Quit that matches it.
int TTF_WasInit(void);

// A font file at a point size (72 dots per inch), or null with SDL_GetError
// set. Only scalable (outline) fonts are taken.
TTF_Font* TTF_OpenFont(const char* file, int ptsize);
// The same from the whole of src, from its current position on; src is
// closed by the call when freesrc is non-zero.
TTF_Font* TTF_OpenFontRW(SDL_RWops* src, int freesrc, int ptsize);
// Null is allowed.
void TTF_CloseFont(TTF_Font* font);

// Pixels from the baseline up to the top of the font's tallest glyphs, and
// down to the bottom (negative).
int TTF_FontAscent(const TTF_Font* font);
int TTF_FontDescent(const TTF_Font* font);

// The size of the surface that rendering the UTF-8 text would give. 0 on
// success, -1 with SDL_GetError set when a glyph cannot be loaded.
int TTF_SizeUTF8(TTF_Font* font, const char* text, int* w, int* h);

// The UTF-8 text on a new surface of TTF_SizeUTF8's size, or null with
// SDL_GetError set (text of zero width, among others). Solid: 8 bits, palette
// entry 1 the colour, entry 0 its inverse and the colour key. Blended: 32-bit
// 0xAARRGGBB, every pixel the colour with the glyphs' coverage as alpha.
SDL_Surface* TTF_RenderUTF8_Solid(TTF_Font* font, const char* text, SDL_Color fg);
SDL_Surface* TTF_RenderUTF8_Blended(TTF_Font* font, const char* text, SDL_Color fg);

#define TTF_SetError SDL_SetError
#define TTF_GetError SDL_GetError

#ifdef __cplusplus
}
#endif

#endif
