#!/usr/bin/env bash
# Configures and builds into build/; the build's run folder is build/data/.
# Usage: build.sh [play] [CMAKE OPTIONS...]
#   build.sh        the game, its tools, the tests and the benchmarks
#   build.sh play   only the game and its tools. A build folder already set
#                   up with the tests keeps its set-up and builds only the
#                   game, so that switching between playing and testing does
#                   not rebuild everything.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build"
if [ "${1:-}" = play ]; then
  shift
  if grep -q '^QUENDAL_TESTS:BOOL=ON$' "$build/CMakeCache.txt" 2>/dev/null; then
    cmake -S "$top" -B "$build" "$@" >/dev/null
    cmake --build "$build" -j"$(nproc)" --target quendal quendal-solve quendal-gen
    exit 0
  fi
  parts=(-DQUENDAL_TESTS=OFF -DQUENDAL_BENCH=OFF -DQUENDAL_FUZZ=OFF)
else
  parts=(-DQUENDAL_TESTS=ON -DQUENDAL_BENCH=ON)
fi
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${parts[@]}" "$@" >/dev/null
cmake --build "$build" -j"$(nproc)"
