#!/usr/bin/env bash
# The unit tests cross-built for Windows (scripts/windows.sh tests), run
# under Wine one executable at a time, each with all its tests but the
# exhaustive and level-wide ones the plain build runs (the list's filters,
# cmake/windows.cmake): every one must pass.
# Usage: unit_tests.sh WINDOWS_BUILD_DIR (build-windows/game).
set -euo pipefail
game=$(cd "${1:?usage: unit_tests.sh WINDOWS_BUILD_DIR}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../e2e/x_server.sh"
. "$here/wine_env.sh"
trap 'wine_stop; [ -n "${QUENDAL_KEEP_LOGS:-}" ] && cp "$work"/*.log "$QUENDAL_KEEP_LOGS"/; cleanup' EXIT
list="$game/windows/unit_tests.txt"
[ -s "$list" ] || { echo "FAIL: no list of unit tests in $game (run scripts/windows.sh tests)"; exit 1; }
need Xvfb
# The tests that make a real window make it on a display of their own; the
# others run without one, as on Linux, so that a run-time error's box never
# waits for a click (SDL's offscreen driver has no OpenGL on Windows).
windowed=" test_screen test_window_proc "
start_server Xvfb -screen 0 1024x768x24 -noreset -nolisten tcp
display=$DISPLAY
wine_start
# The player's application-data folder under a name beyond any code page,
# as a profile named in Greek has it: the options kept there (the test of
# the options' place) must find it by its wide name.
appdata='C:\users\Spieler Γρίφος\AppData\Roaming'
LC_ALL=C.UTF-8 "$wine" reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\User Shell Folders' \
  /v AppData /t REG_EXPAND_SZ /d "$appdata" /f >"$work/reg.log" 2>&1 ||
  { cat "$work/reg.log"; echo "FAIL: the application-data folder could not be set"; exit 1; }
# The tests' own temporary folders go into the test's folder.
export TMP="$work/tmp" TEMP="$work/tmp"
mkdir -p "$TMP"
failed=()
total=0
# Each line: a test's name, and the filter of its cases to run, if any.
while read -r test filter; do
  [ -n "$test" ] || continue
  exe="$game/tests/$test.exe"
  [ -f "$exe" ] || { failed+=("$test (not built)"); continue; }
  shown=""
  [[ "$windowed" == *" $test "* ]] && shown=$display
  if (cd "$game/tests" && DISPLAY=$shown "$wine" "$exe" --gtest_brief=1 \
        ${filter:+"--gtest_filter=$filter"} \
        >"$work/$test.log" 2>&1); then
    passed=$(grep -o '\[  PASSED  \] [0-9]*' "$work/$test.log" | grep -o '[0-9]*$' || echo 0)
    total=$((total + passed))
    echo "ok: $test ($passed tests)"
  else
    failed+=("$test")
    echo "FAILED: $test"
    tail -n 40 "$work/$test.log"
  fi
done <"$list"
kept="$WINEPREFIX/drive_c/users/Spieler Γρίφος/AppData/Roaming/quendal"
[ -d "$kept" ] || failed+=("test_options_place (no options folder made in $appdata)")
if [ ${#failed[@]} -gt 0 ]; then
  echo "FAIL: under Wine: ${failed[*]}"
  exit 1
fi
echo "PASS: $total unit tests under Wine"
