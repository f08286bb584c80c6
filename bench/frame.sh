#!/usr/bin/env bash
# Runs the frame benchmark (the menu, every level under the run folder's
# maps/ and the benchmark fields, slowest first) twice, with the software
# renderer's default number of threads and with LP_NUM_THREADS=2, in a window
# on a private X server when no display is given.
# Usage: bench/frame.sh [BUILD FOLDER] [bench_frame options...]
set -euo pipefail
build=${1:-$(cd "$(dirname "$0")/.." && pwd)/build}
shift || true
bench="$build/bench/bench_frame"
[ -x "$bench" ] || { echo "no $bench: build first" >&2; exit 2; }
run() {
  if [ -n "${DISPLAY:-}" ]; then
    "$@"
  else
    xvfb-run -a -s "-screen 0 1024x768x24" "$@"
  fi
}
run env -u LP_NUM_THREADS "$bench" "$@"
echo
run env LP_NUM_THREADS=2 "$bench" "$@"
