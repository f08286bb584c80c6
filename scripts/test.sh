#!/usr/bin/env bash
# Installs what is missing, builds, runs the unit and render tests again
# under the sanitizers, briefly fuzzes the loaders, runs every test, and
# checks the Windows release under Wine (build-windows/).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/deps.sh"
bash "$top/scripts/build.sh"
# The sanitizer build (build-check/): any report fails the run.
bash "$top/scripts/sanitize.sh"
# The loader fuzzers, from the same build: any crash or report fails the run.
bash "$top/scripts/fuzz.sh"
(cd "$top/build" && ctest --output-on-failure -j"$(nproc)" "$@")
# The Windows release, its unit tests and its tools and game under Wine.
bash "$top/scripts/windows.sh" tests
bash "$top/tests/windows/unit_tests.sh" "$top/build-windows/game"
bash "$top/tests/windows/test_windows_solve.sh" "$top/build-windows" "$top/build"
bash "$top/tests/windows/test_windows_play.sh" "$top/build-windows" "$top/build"
