#!/usr/bin/env bash
# Installs what is missing, builds, runs the unit and render tests again
# under the sanitizers, briefly fuzzes the loaders, runs every test, and
# checks the Windows release under Wine (build-windows/).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/deps.sh"
bash "$top/scripts/build.sh"
# The sanitizer build (build-check/), then its unit and render tests and the
# loader fuzzers from the same build, side by side (neither waits on a clock,
# and each alone leaves cores idle): any crash or report fails the run.
bash "$top/scripts/check_build.sh"
fuzz_log=$(mktemp)
trap 'rm -f "$fuzz_log"' EXIT
bash "$top/scripts/fuzz.sh" --built >"$fuzz_log" 2>&1 &
fuzz_pid=$!
sanitized=0
bash "$top/scripts/sanitize.sh" || sanitized=$?
fuzzed=0
wait "$fuzz_pid" || fuzzed=$?
cat "$fuzz_log"
[ "$sanitized" = 0 ] || { echo "test.sh: the sanitizer tests failed (above)" >&2; exit 1; }
[ "$fuzzed" = 0 ] || { echo "test.sh: a fuzzer failed (above)" >&2; exit 1; }
(cd "$top/build" && ctest --output-on-failure -j"$(nproc)" "$@")
# The Windows release, its unit tests and its tools and game under Wine.
bash "$top/scripts/windows.sh" tests
bash "$top/tests/windows/unit_tests.sh" "$top/build-windows/game"
bash "$top/tests/windows/test_windows_solve.sh" "$top/build-windows" "$top/build"
bash "$top/tests/windows/test_windows_play.sh" "$top/build-windows" "$top/build"
bash "$top/tests/windows/test_windows_display.sh" "$top/build-windows" "$top/build"
