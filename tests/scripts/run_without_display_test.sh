#!/usr/bin/env bash
# scripts/run on a machine without a display: one line on standard error that
# names the ways on, status 1, before anything is installed or built. With a
# display (or a driver named) it goes on; here it then reaches a stand-in
# for scripts/setup, so nothing is installed or built in either case.
# Usage: run_without_display_test.sh SOURCE_DIR
set -euo pipefail
src=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/scripts"
cp "$src/scripts/run" "$tmp/scripts/run"
printf '#!/usr/bin/env bash\necho "setup reached"\nexit 3\n' >"$tmp/scripts/setup"
chmod +x "$tmp/scripts/setup"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# case: environment, expected status, expected standard error (a regex, or
# empty for none), expected standard output
cases=(
  "|1|^scripts/run: no display .*DISPLAY.*SDL_VIDEODRIVER.*bash scripts/web|"
  "DISPLAY=:0|3||setup reached"
  "WAYLAND_DISPLAY=wayland-0|3||setup reached"
  "SDL_VIDEODRIVER=dummy|3||setup reached"
)
for c in "${cases[@]}"; do
  IFS='|' read -r env_set want_status want_err want_out <<<"$c"
  status=0
  # shellcheck disable=SC2086
  env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER $env_set bash "$tmp/scripts/run" \
    >"$tmp/out" 2>"$tmp/err" </dev/null || status=$?
  [ "$status" = "$want_status" ] || fail "[$env_set] status $status, expected $want_status"
  [ "$(cat "$tmp/out")" = "$want_out" ] || fail "[$env_set] standard output: $(cat "$tmp/out")"
  if [ -z "$want_err" ]; then
    [ ! -s "$tmp/err" ] || fail "[$env_set] standard error: $(cat "$tmp/err")"
  else
    [ "$(wc -l <"$tmp/err")" = 1 ] || fail "[$env_set] not one line: $(cat "$tmp/err")"
    grep -Eq "$want_err" "$tmp/err" || fail "[$env_set] standard error: $(cat "$tmp/err")"
  fi
  echo "ok: [${env_set:-no display}] status $status"
done
