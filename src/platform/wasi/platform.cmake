# The playground (web/playground): programs built for wasm32-wasip1 in the
# page and run by its program worker, which supplies WASI and the functions
# of host.h. The layer brings its SDL 1.2 subset over wasm memory
# (../sdl_subset) and SDL_ttf over FreeType (../freetype), with FreeType
# built for the same target from its source (Debian's source package, as
# the Windows build takes it), so that text has the desktop's pixels.
# Built with cmake/wasi.cmake; the playground links it with each program.
include(${CMAKE_CURRENT_LIST_DIR}/../sdl_subset/sdl_subset.cmake)
set(PIXO_FREETYPE_SOURCE "" CACHE PATH "FreeType's source tree (apt-get source freetype)")
if(NOT EXISTS "${PIXO_FREETYPE_SOURCE}/include/ft2build.h")
  message(FATAL_ERROR "FreeType's source not found in PIXO_FREETYPE_SOURCE='${PIXO_FREETYPE_SOURCE}'"
    " (bash scripts/web fetches it)")
endif()
# FreeType's own build, outline fonts only, nothing it could load beside.
foreach(dep ZLIB BZIP2 PNG HARFBUZZ BROTLI)
  set(FT_DISABLE_${dep} ON CACHE BOOL "" FORCE)
endforeach()
add_subdirectory(${PIXO_FREETYPE_SOURCE} ${CMAKE_BINARY_DIR}/freetype)
# Its rasteriser splits a glyph too large for its cell pool by longjmp, which
# wasm32 has through the exception handling proposal (libsetjmp links it);
# its headers refuse to be read without that.
target_compile_options(freetype PRIVATE -mllvm -wasm-enable-sjlj)
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/../freetype/ttf_freetype.cpp PROPERTIES
  COMPILE_OPTIONS "-mllvm;-wasm-enable-sjlj")
set(PIXO_PLATFORM_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/video.cpp
  ${CMAKE_CURRENT_LIST_DIR}/events.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../event_core.cpp
  ${CMAKE_CURRENT_LIST_DIR}/memory.cpp
  ${PIXO_SDL_SUBSET_SOURCES}
  ${CMAKE_CURRENT_LIST_DIR}/../freetype/ttf_freetype.cpp)
# SDL_ttf.h (the layer's) before SDL's copied headers, which hold the real
# one too.
set(PIXO_PLATFORM_INCLUDES ${CMAKE_CURRENT_LIST_DIR}/../freetype/include ${PIXO_SDL_SUBSET_INCLUDE})
set(PIXO_PLATFORM_LIBS $<BUILD_INTERFACE:freetype> setjmp)
