#!/usr/bin/env bash
# Builds the loader fuzzers with clang and runs each one briefly, seeded with
# the game's own data. Usage: fuzz.sh [runs per fuzzer, default 20000]
# A fixed random seed and a fixed number of runs make every run of the script
# try the same inputs, so a failure can be reproduced.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-20000}
build="$top/build-fuzz"
CC=clang CXX=clang++ cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUENDAL_FUZZ=ON -DQUENDAL_TESTS=OFF -DQUENDAL_BENCH=OFF >/dev/null
fuzzers=(fuzz_level fuzz_model fuzz_bmp fuzz_menu fuzz_options)
cmake --build "$build" -j"$(nproc)" --target "${fuzzers[@]}"
run="$top/build/data"
seeds() {
  case "$1" in
    fuzz_level) find "$top/data/maps" -type f ;;
    fuzz_model) find "$run/models" -type f 2>/dev/null || true ;;
    fuzz_bmp) find "$run/textures" -name "*.bmp" 2>/dev/null || true ;;
    fuzz_menu) find "$top/data/menus" "$top/data/maps" -type f ;;
    fuzz_options) printf '3\r\n1\r\n1\r\n0\r\n' > "$2/seed.opt"; echo "$2/seed.opt" ;;
  esac
}
failed=0
for fuzzer in "${fuzzers[@]}"; do
  corpus=$(mktemp -d)
  while read -r seed; do
    [ -n "$seed" ] && cp "$seed" "$corpus/" 2>/dev/null || true
  done < <(seeds "$fuzzer" "$corpus")
  echo "== $fuzzer: $runs runs"
  if ! (cd "$corpus" && ASAN_OPTIONS=detect_leaks=1 "$build/fuzz/$fuzzer" \
          -runs="$runs" -seed=1 -max_len=65536 -rss_limit_mb=2048 \
          -print_final_stats=1 "$corpus" >"$corpus/log" 2>&1); then
    echo "$fuzzer FAILED:"; tail -n 40 "$corpus/log"; failed=1
  else
    grep -E 'stat::number_of_executed_units|Done' "$corpus/log" | head -n 2
  fi
  rm -rf "$corpus"
done
exit $failed
