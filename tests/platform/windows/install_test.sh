#!/usr/bin/env bash
# Installs the Windows build into a temporary prefix and builds a consumer
# against it with mingw-w64 twice, with find_package(pixo) and with
# pkg-config, as someone who builds their own programs would; each runs
# under wine on SDL's dummy driver with SDL.dll from the prefix beside it,
# draws TrueType text and saves a BMP.
# Usage: install_test.sh BUILD_DIR SOURCE_DIR FONT.ttf
set -euo pipefail
build=$1
src=$2
font=$3
host=x86_64-w64-mingw32
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

cmake --install "$build" --prefix "$tmp/prefix" >/dev/null
test -f "$tmp/prefix/include/pixo/graphics"
test -f "$tmp/prefix/bin/SDL.dll"

run() { # program, bmp: the program under wine, SDL.dll beside it
  cp "$tmp/prefix/bin/SDL.dll" "$(dirname "$1")/"
  SDL_VIDEODRIVER=dummy "$build/wine-run" "$1" "Z:$font" "Z:$2"
  test "$(head -c 2 "$2")" = BM
}

# The project's toolchain file looks for Windows libraries in
# PIXO_WINDOWS_DEPS, which the installed tree can be.
echo "-- find_package(pixo)"
cmake -S "$src/tests/install/consumer" -B "$tmp/cmake-build" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$src/cmake/mingw-w64-x86_64.cmake" -DPIXO_WINDOWS_DEPS="$tmp/prefix" >/dev/null
cmake --build "$tmp/cmake-build" >/dev/null
run "$tmp/cmake-build/consumer.exe" "$tmp/cmake.bmp"

echo "-- pkg-config pixo"
mkdir "$tmp/pc-build"
flags=$(PKG_CONFIG_LIBDIR="$tmp/prefix/lib/pkgconfig" pkg-config --cflags --libs pixo)
# shellcheck disable=SC2086
$host-g++-posix -std=c++17 -O1 "$src/tests/install/consumer/main.cpp" -o "$tmp/pc-build/consumer.exe" $flags \
  -static-libgcc -static-libstdc++ -Wl,-Bstatic,--whole-archive -lwinpthread -Wl,--no-whole-archive,-Bdynamic
run "$tmp/pc-build/consumer.exe" "$tmp/pc.bmp"
echo "install test passed"
