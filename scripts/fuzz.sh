#!/usr/bin/env bash
# Builds the loader fuzzers (build-check/, see check_build.sh) and runs each
# one, seeded with the game's own data. Any crash or sanitizer report fails
# the run.
#   fuzz.sh [RUNS]        RUNS inputs per fuzzer (default 20000; fewer for the
#                         slow folder walk), with a fixed random seed, so that
#                         every run of the script tries the same inputs
#   fuzz.sh --minutes N   N minutes per fuzzer, on every core (libFuzzer's
#                         -fork), keeping what it finds in build-check/corpus/
#   --jobs N              use N cores instead of all of them: N processes of
#                         each fuzzer with --minutes, N fuzzers at once with
#                         RUNS
#   --built               the fuzzers are built already (the test command
#                         builds build-check/ first and then runs this beside
#                         the sanitizer tests, which must not configure and
#                         build the same folder twice at once)
# Inputs may be as long as the longest seed (at least 64 KB), so that every
# shipped file is tried whole.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
usage="usage: fuzz.sh [RUNS | --minutes N] [--jobs N] [--built]"
minutes=""
runs=20000
jobs=$(nproc)
built=0
while [ $# -gt 0 ]; do
  case "$1" in
    --built) built=1; shift ;;
    --minutes)
      minutes=${2:-}
      [[ "$minutes" =~ ^[0-9]+$ ]] && [ "$minutes" -gt 0 ] || { echo "fuzz.sh: --minutes needs a whole number of minutes" >&2; exit 2; }
      shift 2 ;;
    --jobs)
      jobs=${2:-}
      [[ "$jobs" =~ ^[0-9]+$ ]] && [ "$jobs" -gt 0 ] || { echo "fuzz.sh: --jobs needs a number of cores from 1 up" >&2; exit 2; }
      shift 2 ;;
    *)
      [[ "$1" =~ ^[0-9]+$ ]] || { echo "$usage" >&2; exit 2; }
      runs=$1
      shift ;;
  esac
done
fuzzers=(fuzz_level fuzz_map_list fuzz_model fuzz_bmp fuzz_font fuzz_menu fuzz_options
         fuzz_wav fuzz_xm)
[ "$built" = 1 ] || bash "$top/scripts/check_build.sh" "${fuzzers[@]}" quendal_generated_data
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
  local fuzzer=$1 scratch corpus n mode status=0 longest=65536 size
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
  # The longest input in the corpus bounds the inputs, so that none is cut.
  while read -r size; do
    [ "$size" -gt "$longest" ] && longest=$size
  done < <(find "$corpus" -type f -printf '%s\n')
  if [ -n "$minutes" ]; then
    echo "== $fuzzer: $minutes minutes on $jobs cores" >"$report"
    mode=(-max_total_time=$((minutes * 60)) -fork="$jobs" -ignore_crashes=0)
  else
    n=$runs
    # The folder walk and the sound engine do more per input.
    case "$fuzzer" in fuzz_map_list | fuzz_wav) n=$((runs / 4)) ;; esac
    echo "== $fuzzer: $n runs" >"$report"
    mode=(-runs="$n" -seed=1)
  fi
  if ! (cd "$scratch" && TMPDIR="$scratch" "$check_build/fuzz/$fuzzer" "${mode[@]}" \
          -max_len="$longest" -rss_limit_mb=2048 -print_final_stats=1 "$corpus" \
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

# The fuzzers run side by side, $jobs at a time (with --minutes each forks
# on $jobs cores itself, so those runs go one after another); the reports
# are shown in a fixed order once all have ended.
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
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
    run_fuzzer "$fuzzer" &
    pids+=($!)
  done
  for i in "${!fuzzers[@]}"; do
    # A job may have been waited for already, to keep $jobs running; its
    # report says how it ended.
    wait "${pids[$i]}" 2>/dev/null || true
    grep -q "^${fuzzers[$i]} FAILED:" "$check_build/fuzz-logs/${fuzzers[$i]}" && failed=1
    cat "$check_build/fuzz-logs/${fuzzers[$i]}"
  done
fi
exit $failed
