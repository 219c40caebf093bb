#!/usr/bin/env bash
# Installs the Windows build into a temporary prefix and builds a consumer
# against it with mingw-w64, with find_package(pixo) and with pkg-config, as
# the README says someone who builds their own programs would, and with
# pkg-config and the toolchain file's runtime flags added by hand, which
# must take nothing twice. Each .exe is run under wine as it would be on a
# Windows machine: in a folder of its own with the prefix's SDL.dll beside
# it and nothing on wine's search path (a DLL of the compiler's that it
# needs makes it fail to start), on SDL's dummy driver; it loads a TrueType font and saves a BMP in
# a student's folder whose name has letters beyond any one code page, which
# it must find and write under that name. The build machine's g++ and CMake
# without the toolchain file are refused with a message naming the compiler.
# Usage: install_test.sh BUILD_DIR SOURCE_DIR FONT.ttf WINE_PREFIX
set -euo pipefail
build=$1
src=$2
font=$3
wine_prefix=$4
host=x86_64-w64-mingw32
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

cmake --install "$build" --prefix "$tmp/prefix" >/dev/null
test -f "$tmp/prefix/include/pixo/graphics"
test -f "$tmp/prefix/bin/SDL.dll"

folder="Dokumentumok/Ádám ő日本"
run() { # program: alone in a folder with SDL.dll, the font and the BMP in $folder there
  local dir
  dir=$(dirname "$1")
  cp "$tmp/prefix/bin/SDL.dll" "$dir/"
  mkdir -p "$dir/$folder"
  cp "$font" "$dir/$folder/betű.ttf"
  (cd "$dir" && env -u WINEPATH WINEPREFIX="$wine_prefix" WINEDEBUG=-all,err+module WINEDLLOVERRIDES="mscoree,mshtml=" \
    SDL_VIDEODRIVER=dummy wine "$(basename "$1")" "$folder/betű.ttf" "$folder/kép.bmp") ||
    { echo "$1 did not run to its end (status $?)" >&2; return 1; }
  test "$(head -c 2 "$dir/$folder/kép.bmp")" = BM
  test "$(ls "$dir/$folder")" = "$(printf 'betű.ttf\nkép.bmp')"
}

# The project's toolchain file looks for Windows libraries in
# PIXO_WINDOWS_DEPS, which the installed tree can be.
echo "-- find_package(pixo)"
cmake -S "$src/tests/install/consumer" -B "$tmp/cmake-build" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$src/cmake/mingw-w64-x86_64.cmake" -DPIXO_WINDOWS_DEPS="$tmp/prefix" >/dev/null
cmake --build "$tmp/cmake-build" >/dev/null
run "$tmp/cmake-build/consumer.exe"

echo "-- pkg-config pixo, as the README writes it"
mkdir "$tmp/pc-build"
export PKG_CONFIG_PATH="$tmp/prefix/lib/pkgconfig"
# shellcheck disable=SC2046
$host-g++-posix -std=c++17 -O2 "$src/tests/install/consumer/main.cpp" -o "$tmp/pc-build/consumer.exe" \
  $(pkg-config --cflags --libs pixo)
run "$tmp/pc-build/consumer.exe"

echo "-- pkg-config pixo, and the flags the toolchain file links the runtimes with"
mkdir "$tmp/pc-flags-build"
# shellcheck disable=SC2046
$host-g++-posix -std=c++17 -O2 "$src/tests/install/consumer/main.cpp" -o "$tmp/pc-flags-build/consumer.exe" \
  $(pkg-config --cflags --libs pixo) \
  -static-libgcc -static-libstdc++ -Wl,-Bstatic,--whole-archive -lwinpthread -Wl,--no-whole-archive,-Bdynamic
run "$tmp/pc-flags-build/consumer.exe"

echo "-- the build machine's compiler is told which one to use"
# shellcheck disable=SC2046
if g++ -std=c++17 "$src/tests/install/consumer/main.cpp" -o "$tmp/pc-build/consumer" \
  $(pkg-config --cflags --libs pixo) >"$tmp/gxx.log" 2>&1; then
  echo "g++ built a program with the Windows pixo" >&2
  exit 1
fi
grep -q "this pixo was built for 64-bit Windows: compile with x86_64-w64-mingw32-g++-posix" "$tmp/gxx.log" ||
  { cat "$tmp/gxx.log" >&2; exit 1; }
if cmake -S "$src/tests/install/consumer" -B "$tmp/native-build" -DCMAKE_PREFIX_PATH="$tmp/prefix" \
  >"$tmp/cmake.log" 2>&1; then
  echo "CMake for the build machine took the Windows pixo" >&2
  exit 1
fi
# CMake wraps the message's lines.
tr -s ' \n' '  ' <"$tmp/cmake.log" | grep -q "was built for 64-bit Windows: configure with -DCMAKE_TOOLCHAIN_FILE=" ||
  { cat "$tmp/cmake.log" >&2; exit 1; }
echo "install test passed"
