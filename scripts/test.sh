#!/usr/bin/env bash
# Installs what is missing, builds, briefly fuzzes the loaders, and runs every
# test.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/deps.sh"
bash "$top/scripts/build.sh"
# The loader fuzzers: any crash or sanitizer report fails the run.
bash "$top/scripts/fuzz.sh"
cd "$top/build"
ctest --output-on-failure -j"$(nproc)" "$@"
