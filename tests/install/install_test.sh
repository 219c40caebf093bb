#!/usr/bin/env bash
# Installs the built project into a temporary prefix and builds a consumer
# against it twice: with find_package(pixo) and with pkg-config.
# Usage: install_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
src=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

cmake --install "$build" --prefix "$tmp/prefix" >/dev/null
test -f "$tmp/prefix/include/pixo/graphics"

echo "-- find_package(pixo)"
cmake -S "$src/tests/install/consumer" -B "$tmp/cmake-build" -DCMAKE_PREFIX_PATH="$tmp/prefix" >/dev/null
cmake --build "$tmp/cmake-build" >/dev/null
SDL_VIDEODRIVER=dummy "$tmp/cmake-build/consumer"

echo "-- pkg-config pixo"
pc_dir=$(dirname "$(find "$tmp/prefix" -name pixo.pc)")
flags=$(PKG_CONFIG_PATH="$pc_dir" pkg-config --cflags --libs pixo)
# shellcheck disable=SC2086
g++ -std=c++17 "$src/tests/install/consumer/main.cpp" -o "$tmp/pc-consumer" $flags
SDL_VIDEODRIVER=dummy "$tmp/pc-consumer"
echo "install test passed"
