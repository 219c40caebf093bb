# Windows, cross-built with mingw-w64 (scripts/windows): SDL 1.2 as a DLL and
# FreeType, both built into PIXO_WINDOWS_DEPS; the SDL_ttf functions the
# layer calls, over FreeType (no SDL_ttf for Windows can be had here); the
# wait that sleeps on the thread's message queue.
#
# SDLmain is not linked, and SDL's -Dmain=SDL_main is not taken: the layer
# starts SDL itself before main, so the program's main stays its own (the
# header undoes SDL_main.h's renaming) and the C runtime calls it, with or
# without arguments. Programs are console programs: what they print shows in
# the console they were started from, and one opens beside the window when
# they are started from Explorer.
set(PIXO_WINDOWS_DEPS "" CACHE PATH "Where SDL 1.2 and FreeType for Windows are installed (scripts/windows)")
if(NOT EXISTS "${PIXO_WINDOWS_DEPS}/include/SDL/SDL.h" OR NOT EXISTS "${PIXO_WINDOWS_DEPS}/lib/libfreetype.a")
  message(FATAL_ERROR "SDL 1.2 and FreeType for Windows not found in PIXO_WINDOWS_DEPS='${PIXO_WINDOWS_DEPS}'"
    " (bash scripts/windows builds them)")
endif()
find_library(PIXO_SDL_IMPORT NAMES libSDL.dll.a PATHS ${PIXO_WINDOWS_DEPS}/lib NO_DEFAULT_PATH REQUIRED)
find_library(PIXO_FREETYPE NAMES libfreetype.a PATHS ${PIXO_WINDOWS_DEPS}/lib NO_DEFAULT_PATH REQUIRED)
set(PIXO_SDL_DLL ${PIXO_WINDOWS_DEPS}/bin/SDL.dll)

set(PIXO_PLATFORM_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/windows.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../event_core.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../freetype/ttf_freetype.cpp)
# SDL_ttf.h (the layer's, ../freetype), SDL's headers, FreeType's; installed
# beside the layer's header.
set(PIXO_PLATFORM_INCLUDES
  ${CMAKE_CURRENT_LIST_DIR}/../freetype/include
  ${PIXO_WINDOWS_DEPS}/include/SDL
  ${PIXO_WINDOWS_DEPS}/include/freetype2)
# An installed pixo finds them beside itself, through the target pixo::sdl
# that its package configuration defines.
set(PIXO_PLATFORM_LIBS
  $<BUILD_INTERFACE:${PIXO_SDL_IMPORT}> $<BUILD_INTERFACE:${PIXO_FREETYPE}> $<INSTALL_INTERFACE:pixo::sdl> user32)

# Every program gets the manifest that makes UTF-8 its code page
# (manifest.rc): the project's own through pixo_program_manifest (the layer's
# users through the layer, drone-mapgen directly), an installed pixo's users
# through pixo::sdl and pixo.pc, as the object pixo-manifest.o beside the
# library.
enable_language(RC)
add_library(pixo_manifest_object OBJECT ${CMAKE_CURRENT_LIST_DIR}/manifest.rc)
add_library(pixo_program_manifest INTERFACE)
# Linked into programs only: not into the layer's archive, where it would
# be a second manifest for a program that takes the archive whole.
target_sources(pixo_program_manifest INTERFACE
  $<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:$<TARGET_OBJECTS:pixo_manifest_object>>)
list(APPEND PIXO_PLATFORM_LIBS $<BUILD_INTERFACE:pixo_program_manifest>)
set(PIXO_PLATFORM_PROGRAM_LIBS pixo_program_manifest)
install(FILES $<TARGET_OBJECTS:pixo_manifest_object> DESTINATION ${CMAKE_INSTALL_LIBDIR} RENAME pixo-manifest.o)

# What a program built with pkg-config needs to link and to start: the
# manifest, SDL's import library and FreeType; the compiler's C, C++ and
# threads runtimes linked in, so that SDL.dll is the one DLL a program needs
# beside it. The line ends in -Bstatic: the libraries the compiler adds after
# it (libstdc++, libgcc, winpthread's libpthread, and the import libraries of
# Windows' own DLLs, which mingw-w64 names lib*.a) are then their static
# ones. Unlike a --whole-archive winpthread (the toolchain file's way), this
# takes nothing twice when a program adds those flags itself as well.
# PIXO_BUILT_FOR_WINDOWS lets the header stop a compiler that does not build
# 64-bit Windows programs (the build machine's g++) with a message that
# names the right one, rather than at the link with errors about pixo::gout.
set(PIXO_PC_LIBS " \${libdir}/pixo-manifest.o -lSDL -lfreetype -static-libgcc -Wl,-Bstatic")
set(PIXO_PC_CFLAGS " -I\${includedir}/SDL -DPIXO_BUILT_FOR_WINDOWS")
set(PIXO_PLATFORM_COMPILE_OPTIONS -DPIXO_BUILT_FOR_WINDOWS)

# The installed library for Windows is whole: SDL's import library and DLL,
# and FreeType, go beside the layer.
install(FILES ${PIXO_SDL_IMPORT} ${PIXO_FREETYPE} DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(PROGRAMS ${PIXO_SDL_DLL} DESTINATION ${CMAKE_INSTALL_BINDIR})
