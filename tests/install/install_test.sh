#!/usr/bin/env bash
# Installs the built project into a temporary prefix and builds a consumer
# against it twice, with optimisation: with find_package(pixo) and with
# pkg-config. The consumer never names the window, so this also checks that
# the layer starts itself. Then runs the installed program: --help, and an
# installed example map under Xvfb, ended with Escape.
# Usage: install_test.sh BUILD_DIR SOURCE_DIR FONT.ttf RUN_ONCE
set -euo pipefail
build=$1
src=$2
font=$3
run_once=$4
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

cmake --install "$build" --prefix "$tmp/prefix" >/dev/null
test -f "$tmp/prefix/include/pixo/graphics"

echo "-- find_package(pixo), -O2"
cmake -S "$src/tests/install/consumer" -B "$tmp/cmake-build" -DCMAKE_PREFIX_PATH="$tmp/prefix" \
  -DCMAKE_CXX_FLAGS=-O2 >/dev/null
cmake --build "$tmp/cmake-build" >/dev/null
SDL_VIDEODRIVER=dummy "$tmp/cmake-build/consumer" "$font" "$tmp/cmake.bmp"
test "$(head -c 2 "$tmp/cmake.bmp")" = BM

echo "-- pkg-config pixo, -O1"
pc_dir=$(dirname "$(find "$tmp/prefix" -name pixo.pc)")
flags=$(PKG_CONFIG_PATH="$pc_dir" pkg-config --cflags --libs pixo)
# shellcheck disable=SC2086
g++ -std=c++17 -O1 "$src/tests/install/consumer/main.cpp" -o "$tmp/pc-consumer" $flags
SDL_VIDEODRIVER=dummy "$tmp/pc-consumer" "$font" "$tmp/pc.bmp"
test "$(head -c 2 "$tmp/pc.bmp")" = BM
echo "-- the installed program and maps"
# The layer starts before main, so even --help needs a video driver.
SDL_VIDEODRIVER=dummy "$tmp/prefix/bin/drone-reach" --help | grep -q "^Usage: drone-reach"
"$tmp/prefix/bin/drone-mapgen" --help | grep -q "^Usage: drone-mapgen"
test -f "$tmp/prefix/share/drone-reach/maps/lake/terkep.txt"
(cd / && "$run_once" "$tmp/prefix/bin/drone-reach" "$tmp/prefix/share/drone-reach/maps/coast/terkep.txt")
echo "install test passed"
