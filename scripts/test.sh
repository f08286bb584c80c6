#!/usr/bin/env bash
# Installs what is missing, builds, runs the unit and render tests again
# under the sanitizers, briefly fuzzes the loaders, runs every test, and
# checks the Windows release under Wine (build-windows/).
# What does not wait on a clock runs side by side, so that no core idles
# while one step ends: the Windows release and its unit tests under Wine
# beside the Linux build, the sanitizer tests and the fuzzers; ctest (whose
# end-to-end scripts drive the real game) and the Windows game's own runs
# come after, on their own. Each step's output is shown whole when it ends.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/deps.sh"
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT

# The Windows release with its unit tests, cross-built (SDL2 and libxmp from
# their sources the first time only), and the unit tests run under Wine.
echo "test.sh: building the Windows release and running its unit tests under Wine, beside the Linux steps"
(bash "$top/scripts/windows.sh" tests &&
   bash "$top/tests/windows/unit_tests.sh" "$top/build-windows/game") >"$logs/windows" 2>&1 &
windows_pid=$!
# ended NAME STATUS: shows the step's output; a step that failed fails the run
# (after the steps running beside it have ended, so that their reports show).
failed=()
ended() {
  cat "$logs/$1"
  [ "$2" = 0 ] || failed+=("$1")
}

echo "test.sh: building build/"
status=0
bash "$top/scripts/build.sh" >"$logs/build" 2>&1 || status=$?
ended build "$status"
if [ "$status" = 0 ]; then
  # The sanitizer build (build-check/), then its unit and render tests and
  # the loader fuzzers from the same build: any crash or report fails.
  echo "test.sh: building build-check/ with the sanitizers"
  status=0
  bash "$top/scripts/check_build.sh" >"$logs/check-build" 2>&1 || status=$?
  ended check-build "$status"
  if [ "$status" = 0 ]; then
    echo "test.sh: the sanitizer tests and the fuzzers"
    bash "$top/scripts/fuzz.sh" --built >"$logs/fuzz" 2>&1 &
    fuzz_pid=$!
    status=0
    bash "$top/scripts/sanitize.sh" >"$logs/sanitize" 2>&1 || status=$?
    ended sanitize "$status"
    status=0
    wait "$fuzz_pid" || status=$?
    ended fuzz "$status"
  fi
fi
status=0
wait "$windows_pid" || status=$?
ended windows "$status"
if [ ${#failed[@]} -gt 0 ]; then
  echo "test.sh: failed: ${failed[*]} (above)" >&2
  exit 1
fi

(cd "$top/build" && ctest --output-on-failure -j"$(nproc)" "$@")
# The Windows tools against the Linux ones, and the Windows game played.
bash "$top/tests/windows/test_windows_solve.sh" "$top/build-windows" "$top/build"
bash "$top/tests/windows/test_windows_play.sh" "$top/build-windows" "$top/build"
bash "$top/tests/windows/test_windows_display.sh" "$top/build-windows" "$top/build"
