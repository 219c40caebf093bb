#!/usr/bin/env bash
# Installs the browser build into a temporary prefix, checks that nothing
# installed names the source or build tree, builds a consumer against it
# under emcmake with CMAKE_PREFIX_PATH alone, and runs its page in headless
# Chromium (consumer_test.js).
# Usage: web_install_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

cmake --install "$build" --prefix "$tmp/prefix" >/dev/null
for f in include/pixo/graphics include/pixo/SDL/SDL.h include/pixo/SDL/SDL_config.h lib/libpixo.a \
  lib/cmake/pixo/pixoConfig.cmake lib/cmake/pixo/PixoPage.cmake share/pixo/exit_status.js \
  share/pixo/pixo-page.js share/pixo/pixo-page.css share/pixo/pixo-page.html.in; do
  test -f "$tmp/prefix/$f" || { echo "not installed: $f" >&2; exit 1; }
done
if grep -rl -e "$src" -e "$build" "$tmp/prefix" --include='*.cmake' --include='*.js' --include='*.in' \
  --include='*.h' --include='graphics'; then
  echo "the files above name the source or build tree" >&2
  exit 1
fi

echo "-- emcmake, find_package(pixo) with CMAKE_PREFIX_PATH alone, pixo_add_page"
emcmake cmake -S "$src/tests/install/web_consumer" -B "$tmp/consumer" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_PREFIX_PATH="$tmp/prefix" >/dev/null
cmake --build "$tmp/consumer" >/dev/null
ls "$tmp/consumer"/consumer.html "$tmp/consumer"/consumer.js "$tmp/consumer"/consumer.wasm >/dev/null
node "$src/tests/web/consumer_test.js" "$tmp/consumer"
echo "browser install test passed"
