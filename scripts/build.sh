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

# configure ARGS...: runs CMake's configure step quietly, and shows all it
# said when it fails.
configure() {
  local log
  log=$(mktemp)
  if ! cmake -S "$top" -B "$build" "$@" >"$log" 2>&1; then
    cat "$log" >&2
    rm -f "$log"
    echo "build.sh: configuring $build failed (above)" >&2
    exit 1
  fi
  rm -f "$log"
}

if [ "${1:-}" = play ]; then
  shift
  if grep -q '^BUILD_TESTING:BOOL=ON$' "$build/CMakeCache.txt" 2>/dev/null; then
    configure "$@"
    cmake --build "$build" -j"$(nproc)" --target quendal quendal-solve quendal-gen
    exit 0
  fi
  parts=(-DBUILD_TESTING=OFF -DQUENDAL_BENCH=OFF -DQUENDAL_FUZZ=OFF)
else
  parts=(-DBUILD_TESTING=ON -DQUENDAL_BENCH=ON)
fi
configure -DCMAKE_BUILD_TYPE=RelWithDebInfo "${parts[@]}" "$@"
cmake --build "$build" -j"$(nproc)"
