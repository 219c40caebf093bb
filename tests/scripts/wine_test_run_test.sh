#!/usr/bin/env bash
# wine-test-run starts a test program once more only when it ended non-zero
# having written nothing, logs each such start, and otherwise passes the
# program's output and status through unchanged. A stand-in for wine-run
# plays the program: each start takes the next line of a script, "status"
# or "status text" (the text written before ending).
# Usage: wine_test_run_test.sh SOURCE_DIR
set -euo pipefail
src=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
sed "s|@CMAKE_BINARY_DIR@|$tmp|g" "$src/tests/platform/windows/wine-test-run.in" >"$tmp/wine-test-run"
cat >"$tmp/wine-run" <<'STANDIN'
#!/usr/bin/env bash
n=$(cat "$(dirname "$0")/starts")
echo $((n + 1)) >"$(dirname "$0")/starts"
read -r status text < <(sed -n "$((n + 1))p" "$(dirname "$0")/plays")
[ -z "$text" ] || echo "$text"
exit "$status"
STANDIN
chmod +x "$tmp/wine-test-run" "$tmp/wine-run"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# case: the plays (one per start, ";" between), expected status, starts,
# standard output, lines in wine-restarts.log
cases=(
  "0 [  PASSED  ] 1 test.|0|1|[  PASSED  ] 1 test.|0"
  "1 [  FAILED  ] 1 test.;0 never reached|1|1|[  FAILED  ] 1 test.|0"
  "53;0 [  PASSED  ] 1 test.|0|2|[  PASSED  ] 1 test.|1"
  "53;5|5|2||1"
  "0;53|0|1||0"
)
for c in "${cases[@]}"; do
  IFS='|' read -r plays want_status want_starts want_out want_logged <<<"$c"
  tr ';' '\n' <<<"$plays" >"$tmp/plays"
  echo 0 >"$tmp/starts"
  rm -f "$tmp/wine-restarts.log"
  status=0
  "$tmp/wine-test-run" prog.exe --gtest_filter=X >"$tmp/out" 2>"$tmp/err" || status=$?
  [ "$status" = "$want_status" ] || fail "[$plays] status $status, expected $want_status"
  [ "$(cat "$tmp/starts")" = "$want_starts" ] || fail "[$plays] started $(cat "$tmp/starts") times"
  [ "$(cat "$tmp/out")" = "$want_out" ] || fail "[$plays] standard output: $(cat "$tmp/out")"
  logged=0
  [ ! -f "$tmp/wine-restarts.log" ] || logged=$(wc -l <"$tmp/wine-restarts.log")
  [ "$logged" = "$want_logged" ] || fail "[$plays] $logged lines logged"
  if [ "$want_logged" = 1 ]; then
    grep -q "status 53, nothing written, started again: prog.exe --gtest_filter=X" "$tmp/wine-restarts.log" ||
      fail "[$plays] log: $(cat "$tmp/wine-restarts.log")"
    grep -q "starting it again" "$tmp/err" || fail "[$plays] nothing said on standard error"
  fi
  echo "ok: [$plays] status $status, $want_starts start(s)"
done
