#!/usr/bin/env bash
# Builds the loader fuzzers (build-check/, see check_build.sh) and runs each
# one, seeded with the game's own data. Any crash or sanitizer report fails
# the run.
#   fuzz.sh [RUNS]        RUNS inputs per fuzzer (default 20000; fewer for the
#                         slow folder walk), with a fixed random seed, so that
#                         every run of the script tries the same inputs
#   fuzz.sh --minutes N   N minutes per fuzzer, on every core (libFuzzer's
#                         -fork), keeping what it finds in build-check/corpus/
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
minutes=""
runs=20000
if [ "${1:-}" = "--minutes" ]; then
  minutes=${2:?usage: fuzz.sh --minutes N}
  [[ "$minutes" =~ ^[0-9]+$ ]] && [ "$minutes" -gt 0 ] || { echo "fuzz.sh: --minutes needs a whole number of minutes" >&2; exit 2; }
elif [ $# -gt 0 ]; then
  runs=$1
  [[ "$runs" =~ ^[0-9]+$ ]] || { echo "usage: fuzz.sh [RUNS] | fuzz.sh --minutes N" >&2; exit 2; }
fi
fuzzers=(fuzz_level fuzz_map_list fuzz_model fuzz_bmp fuzz_font fuzz_menu fuzz_options
         fuzz_wav fuzz_xm)
bash "$top/scripts/check_build.sh" "${fuzzers[@]}" quendal_generated_data
. "$top/scripts/check_build.sh"
run="$check_build/data"
seeds() {
  case "$1" in
    fuzz_level) find "$top/data/maps" -type f ;;
    fuzz_map_list) ;;
    fuzz_model) find "$run/models" -type f ;;
    fuzz_bmp) find "$run/textures" -name "*.bmp" ;;
    fuzz_font) find "$run/textures" -name "*.fnt" ;;
    fuzz_menu) find "$top/data/menus" "$top/data/maps" -type f ;;
    fuzz_options) printf '3\r\n1\r\n1\r\n0\r\n' > "$2/seed.opt"; echo "$2/seed.opt" ;;
    fuzz_wav) find "$run/sounds" -name "*.wav" ;;
    fuzz_xm) find "$run/sounds" -name "*.xm" ;;
  esac
}
# run_fuzzer NAME: one fuzzer's run, its report in $check_build/fuzz-logs/NAME.
# Everything of one run in one temporary folder, removed whatever happens:
# the fuzzer's own files go there too (TMPDIR).
run_fuzzer() {
  local fuzzer=$1 scratch corpus n mode status=0
  local report="$check_build/fuzz-logs/$fuzzer"
  scratch=$(mktemp -d)
  corpus="$scratch/corpus"
  mkdir "$corpus"
  if [ -n "$minutes" ]; then
    corpus="$check_build/corpus/$fuzzer"
    mkdir -p "$corpus"
  fi
  while read -r seed; do
    [ -n "$seed" ] && cp "$seed" "$corpus/" 2>/dev/null || true
  done < <(seeds "$fuzzer" "$scratch")
  if [ -n "$minutes" ]; then
    echo "== $fuzzer: $minutes minutes" >"$report"
    mode=(-max_total_time=$((minutes * 60)) -fork="$(nproc)" -ignore_crashes=0)
  else
    n=$runs
    # The folder walk and the sound engine do more per input.
    case "$fuzzer" in fuzz_map_list | fuzz_wav) n=$((runs / 4)) ;; esac
    echo "== $fuzzer: $n runs" >"$report"
    mode=(-runs="$n" -seed=1)
  fi
  if ! (cd "$scratch" && TMPDIR="$scratch" "$check_build/fuzz/$fuzzer" "${mode[@]}" \
          -max_len=65536 -rss_limit_mb=2048 -print_final_stats=1 "$corpus" \
          >"$scratch/log" 2>&1); then
    { echo "$fuzzer FAILED:"; tail -n 40 "$scratch/log"; } >>"$report"
    # Keep what made it fail.
    mkdir -p "$check_build/crashes"
    cp "$scratch"/crash-* "$scratch"/leak-* "$scratch"/timeout-* "$check_build/crashes/" 2>/dev/null || true
    status=1
  else
    grep -E 'stat::number_of_executed_units|Done' "$scratch/log" | head -n 2 >>"$report" || true
  fi
  rm -rf "$scratch"
  return $status
}

# The fuzzers run side by side (with --minutes each forks on every core
# itself, so those runs go one after another); the reports are shown in a
# fixed order once all have ended.
rm -rf "$check_build/fuzz-logs"
mkdir -p "$check_build/fuzz-logs"
failed=0
if [ -n "$minutes" ]; then
  for fuzzer in "${fuzzers[@]}"; do
    run_fuzzer "$fuzzer" || failed=1
    cat "$check_build/fuzz-logs/$fuzzer"
  done
else
  pids=()
  for fuzzer in "${fuzzers[@]}"; do
    run_fuzzer "$fuzzer" &
    pids+=($!)
  done
  for i in "${!fuzzers[@]}"; do
    wait "${pids[$i]}" || failed=1
    cat "$check_build/fuzz-logs/${fuzzers[$i]}"
  done
fi
exit $failed
