/* SDL 1.2's configuration for the browser build of pixo (wasm32 with
   Emscripten's C library), used with SDL 1.2's own headers in place of the
   host's SDL_config.h, which describes the host (X11, pthreads, assembly).
   No SDL library is built from it: it only tells the headers which C types
   and C library functions exist, so that SDL's types, event records, key
   symbols and constants are SDL 1.2's. */
#ifndef _SDL_config_h
#define _SDL_config_h

#include "SDL_platform.h"

#define SDL_HAS_64BIT_TYPE 1
#define SDL_BYTEORDER 1234

#define HAVE_LIBC 1
#define HAVE_SYS_TYPES_H 1
#define HAVE_STDIO_H 1
#define STDC_HEADERS 1
#define HAVE_STDLIB_H 1
#define HAVE_STDARG_H 1
#define HAVE_STRING_H 1
#define HAVE_INTTYPES_H 1
#define HAVE_STDINT_H 1
#define HAVE_CTYPE_H 1
#define HAVE_MALLOC 1
#define HAVE_CALLOC 1
#define HAVE_REALLOC 1
#define HAVE_FREE 1
#define HAVE_GETENV 1
#define HAVE_MEMSET 1
#define HAVE_MEMCPY 1
#define HAVE_MEMMOVE 1
#define HAVE_MEMCMP 1
#define HAVE_STRLEN 1
#define HAVE_STRCMP 1
#define HAVE_STRNCMP 1
#define HAVE_SNPRINTF 1
#define HAVE_VSNPRINTF 1

#endif /* _SDL_config_h */
