#!/usr/bin/env bash
# The library alone, as the README builds and installs it (programs and
# tests off), into a temporary prefix, and a consumer built against it twice,
# with optimisation: with find_package(pixo) and with pkg-config through
# PKG_CONFIG_PATH=PREFIX/lib/pkgconfig. The consumer never names the window,
# so this also checks that the layer starts itself. Then the built project
# installed into another prefix, and its installed program run: --help, and
# an installed example map under Xvfb, ended with Escape.
# Usage: install_test.sh BUILD_DIR SOURCE_DIR FONT.ttf RUN_ONCE
set -euo pipefail
build=$1
src=$2
font=$3
run_once=$4
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

echo "-- the library alone"
cmake -S "$src" -B "$tmp/lib-build" -DPIXO_BUILD_PROGRAMS=OFF -DPIXO_BUILD_TESTS=OFF >/dev/null
cmake --build "$tmp/lib-build" -j2 >/dev/null
cmake --install "$tmp/lib-build" --prefix "$tmp/lib" >/dev/null
test -f "$tmp/lib/include/pixo/graphics"
# The library's one program is its checker; the application stays out.
installed=$(ls "$tmp/lib/bin")
test "$installed" = pixo-check || { echo "library-only build installed: $installed" >&2; exit 1; }
"$tmp/lib/bin/pixo-check" --help | grep -q "^Usage: pixo-check"

echo "-- find_package(pixo), -O2"
cmake -S "$src/tests/install/consumer" -B "$tmp/cmake-build" -DCMAKE_PREFIX_PATH="$tmp/lib" \
  -DCMAKE_CXX_FLAGS=-O2 >/dev/null
cmake --build "$tmp/cmake-build" >/dev/null
SDL_VIDEODRIVER=dummy "$tmp/cmake-build/consumer" "$font" "$tmp/cmake.bmp"
test "$(head -c 2 "$tmp/cmake.bmp")" = BM

echo "-- pkg-config pixo, -O1"
flags=$(PKG_CONFIG_PATH="$tmp/lib/lib/pkgconfig" pkg-config --cflags --libs pixo)
# shellcheck disable=SC2086
g++ -std=c++17 -O1 "$src/tests/install/consumer/main.cpp" -o "$tmp/pc-consumer" $flags
SDL_VIDEODRIVER=dummy "$tmp/pc-consumer" "$font" "$tmp/pc.bmp"
test "$(head -c 2 "$tmp/pc.bmp")" = BM

cmake --install "$build" --prefix "$tmp/prefix" >/dev/null
echo "-- the installed program and maps"
# The layer starts before main, so even --help needs a video driver.
SDL_VIDEODRIVER=dummy "$tmp/prefix/bin/drone-reach" --help | grep -q "^Usage: drone-reach"
"$tmp/prefix/bin/drone-mapgen" --help | grep -q "^Usage: drone-mapgen"
test -f "$tmp/prefix/share/drone-reach/maps/lake/terkep.txt"
(cd / && "$run_once" "$tmp/prefix/bin/drone-reach" "$tmp/prefix/share/drone-reach/maps/coast/terkep.txt")
echo "install test passed"
