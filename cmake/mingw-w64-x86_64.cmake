# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (the POSIX
# threads variant, for std::thread and std::mutex).
#
# PIXO_WINDOWS_DEPS names the folder that SDL 1.2 and FreeType for Windows
# were installed into (scripts/windows builds them there); libraries, headers
# and pkg-config files are looked up there and nowhere on the build machine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(PIXO_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${PIXO_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${PIXO_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${PIXO_MINGW}-windres)

# try_compile projects read the toolchain file again; pass the folder on.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES PIXO_WINDOWS_DEPS)
if(NOT PIXO_WINDOWS_DEPS AND DEFINED ENV{PIXO_WINDOWS_DEPS})
  set(PIXO_WINDOWS_DEPS "$ENV{PIXO_WINDOWS_DEPS}")
endif()

set(CMAKE_FIND_ROOT_PATH /usr/${PIXO_MINGW} ${PIXO_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config answers for Windows only: the folder's .pc files and the
# compiler's, never the build machine's.
set(ENV{PKG_CONFIG_LIBDIR} "${PIXO_WINDOWS_DEPS}/lib/pkgconfig:/usr/${PIXO_MINGW}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# The programs need no DLLs of the compiler's beside them: its C and C++
# runtimes and its threads library are linked in (the installed pixo.pc
# links them in too, for programs built with pkg-config).
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++ -Wl,-Bstatic,--whole-archive -lwinpthread -Wl,--no-whole-archive,-Bdynamic")
