#!/usr/bin/env bash
# Installs what is missing, builds, runs the unit and render tests again
# under the sanitizers, briefly fuzzes the loaders, and runs every test.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/deps.sh"
bash "$top/scripts/build.sh"
# The sanitizer build (build-check/): any report fails the run.
bash "$top/scripts/sanitize.sh"
# The loader fuzzers, from the same build: any crash or report fails the run.
bash "$top/scripts/fuzz.sh"
cd "$top/build"
ctest --output-on-failure -j"$(nproc)" "$@"
