#!/usr/bin/env bash
# Start-up and memory of the game beside an empty SDL2 + GL window, in one
# run on a private X server (1024 x 768, no window manager):
#   - exec to the first frame, full screen and windowed, each pair taken in
#     turn (game, empty, game, empty, ...) so that the machine's drift
#     touches both; medians and the median of the pair-by-pair ratios;
#   - peak resident memory after four seconds in The Far Door (entered from
#     the menus with two key presses), beside the empty window's after four
#     seconds, also in turn; medians and the median of the pair-by-pair
#     ratios (one run's figure moves by a few MiB with the timing of frames).
# Usage: bench/startup.sh [BUILD FOLDER] [RUNS] [MEMORY RUNS]
set -euo pipefail
build=${1:-$(cd "$(dirname "$0")/.." && pwd)/build}
build=$(cd "$build" && pwd)
runs=${2:-9}
memory_runs=${3:-5}
probe="$build/bench/libstartup_probe.so"
empty="$build/bench/empty_window"
game="$build/quendal"
for f in "$probe" "$empty" "$game"; do [ -e "$f" ] || { echo "no $f: build first" >&2; exit 2; }; done
for p in Xvfb xdotool; do command -v "$p" >/dev/null || { echo "needs $p" >&2; exit 2; }; done

work=$(mktemp -d)
server=""
cleanup() {
  [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
mkfifo "$work/fd"
Xvfb -screen 0 1024x768x24 -nolisten tcp -displayfd 3 3>"$work/fd" >"$work/x.log" 2>&1 &
server=$!
read -r number <"$work/fd"
export DISPLAY=":$number"
unset XAUTHORITY WAYLAND_DISPLAY

# Run folders: the game's own, without options (full screen) and with the
# window option; and one whose only level is The Far Door.
cp -r "$build/data" "$work/full"
rm -f "$work/full/options.opt"
cp -r "$work/full" "$work/windowed"
printf '1\r\n0\r\n1\r\n1\r\n' >"$work/windowed/options.opt"
cp -r "$work/full" "$work/far"
rm -rf "$work/far/maps"
mkdir -p "$work/far/maps/01"
cp "$build/data/maps/05-high-country/06-the-far-door.txt" "$work/far/maps/01/01.txt"

# first_frame FOLDER PROGRAM ARGS...: milliseconds from exec to the end of
# the first buffer swap.
first_frame() {
  local folder=$1
  shift
  rm -f "$work/out"
  local start
  start=$(date +%s%N)
  (cd "$folder" && STARTUP_PROBE_OUT="$work/out" LD_PRELOAD="$probe" exec "$@") >/dev/null 2>&1 || true
  [ -s "$work/out" ] || { echo "no frame from $*" >&2; exit 1; }
  echo $(( ($(cat "$work/out") - start) / 1000 ))
}

median() { sort -n | awk '{ v[NR] = $1 } END { printf "%.3f", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo "start-up, exec to first frame, $runs runs of each in turn (ms)"
printf '%-11s %9s %9s %7s\n' mode game empty ratio
for mode in full windowed; do
  flag=fullscreen
  [ "$mode" = windowed ] && flag=windowed
  : >"$work/g" ; : >"$work/e" ; : >"$work/r"
  first_frame "$work/$mode" "$game" >/dev/null  # warm the caches
  for ((i = 0; i < runs; i++)); do
    g=$(first_frame "$work/$mode" "$game")
    e=$(first_frame "$work/$mode" "$empty" "$flag")
    echo "$g" >>"$work/g"; echo "$e" >>"$work/e"
    awk -v g="$g" -v e="$e" 'BEGIN { printf "%.3f\n", g / e }' >>"$work/r"
  done
  printf '%-11s %9.1f %9.1f %7.2f\n' "$mode" \
    "$(awk '{ print $1 / 1000 }' "$work/g" | median)" \
    "$(awk '{ print $1 / 1000 }' "$work/e" | median)" "$(median <"$work/r")"
done

# peak FOLDER KEYS PROGRAM ARGS...: peak resident kB four seconds after the
# first frame; KEYS are pressed once the window is there.
peak() {
  local folder=$1 keys=$2
  shift 2
  rm -f "$work/out"
  (cd "$folder" && STARTUP_PROBE_OUT="$work/out" STARTUP_PROBE_SECONDS=4 LD_PRELOAD="$probe" \
    exec "$@") >/dev/null 2>&1 &
  local pid=$!
  if [ -n "$keys" ]; then
    sleep 1
    for k in $keys; do xdotool keydown "$k"; sleep 0.1; xdotool keyup "$k"; sleep 0.3; done
  fi
  wait "$pid" || true
  cat "$work/out"
}

echo
echo "peak resident memory, four seconds after the first frame, $memory_runs runs of each in turn (MiB)"
printf '%-11s %9s %9s %7s\n' scene game empty ratio
: >"$work/g" ; : >"$work/e" ; : >"$work/r"
for ((i = 0; i < memory_runs; i++)); do
  g=$(peak "$work/far" "Return Return" "$game")
  e=$(peak "$work/full" "" "$empty" fullscreen)
  awk -v g="$g" -v e="$e" 'BEGIN { printf "%.1f\n", g / 1024 }' >>"$work/g"
  awk -v g="$g" -v e="$e" 'BEGIN { printf "%.1f\n", e / 1024 }' >>"$work/e"
  awk -v g="$g" -v e="$e" 'BEGIN { printf "%.3f\n", g / e }' >>"$work/r"
done
printf '%-11s %9.1f %9.1f %7.2f\n' far-door "$(median <"$work/g")" "$(median <"$work/e")" \
  "$(median <"$work/r")"
echo "game runs: $(sort -n "$work/g" | tr '\n' ' ')"
