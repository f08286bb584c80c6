#!/usr/bin/env bash
# The real game's sound output, captured by OpenAL Soft's wave-file output
# in place of a sound card: with sound effects on, moving the menu highlight
# with the arrow keys is heard, and nothing is heard before the first key;
# with sound effects off the whole run is silent. Music is off in both runs,
# since the music player would open an output of its own on the same file.
set -euo pipefail
build=$(cd "${1:?usage: test_sound.sh BUILD_DIR}" && pwd)
. "$(dirname "$0")/x_server.sh"

need Xvfb xdotool import md5sum sox cc
[ -x "$build/quendal" ] || fail "no game binary in $build"
build_close_tool
start_server Xvfb -screen 0 1024x768x24 -noreset -nolisten tcp

export ALSOFT_DRIVERS=wave
export ALSOFT_CONF="$work/alsoft.conf"

# seconds_written WAVE: how many seconds of sound the wave output holds so
# far (its size past the 44-byte header over the header's byte rate); 0
# before the header is there. The output is written as it is played, so it
# is the game's own clock of what has been heard.
seconds_written() {
  local size rate
  size=$(stat -c %s "$1" 2>/dev/null || echo 0)
  [ "$size" -gt 44 ] || { echo 0; return; }
  rate=$(od -An -t u4 -j 28 -N 4 "$1" | tr -d ' ')
  [ "${rate:-0}" -gt 0 ] || { echo 0; return; }
  awk -v s="$size" -v r="$rate" 'BEGIN { printf "%.3f\n", (s - 44) / r }'
}

# written_past WAVE SECONDS: true once the output holds more than SECONDS.
written_past() {
  awk -v w="$(seconds_written "$1")" -v s="$2" 'BEGIN { exit !(w > s) }'
}

# after WAVE SECONDS: waits until the output has grown by SECONDS of sound
# since the last call (or since the start); sets "mark" to where it stands.
mark=0
after() {
  local until
  until=$(awk -v m="$mark" -v s="$2" 'BEGIN { printf "%.3f", m + s }')
  wait_for "$until s of sound output" written_past "$1" "$until"
  mark=$(seconds_written "$1")
}

# run_capture OPTIONS WAVE: plays the game with those options, writing its
# sound output to WAVE; after 1.5 s of output presses Down, Down and Up half
# a second of output apart, and closes it a second of output later.
run_capture() {
  printf '[wave]\nfile = %s\n' "$2" >"$ALSOFT_CONF"
  mark=0
  start_game "$1"
  wait_window
  after "$2" 1.5
  press_seen Down
  after "$2" 0.5
  press_seen Down
  after "$2" 0.5
  press_seen Up
  after "$2" 1
  "$work/close_window" "$window"
  wait_game_exit
  [ "$game_status" = 0 ] || fail "the game ended with $game_status"
  [ -s "$2" ] || fail "no sound output was written"
}

# peak_db WAVE [START LENGTH]: the peak level in dB of the file, or of a part.
peak_db() {
  local file=$1
  shift
  sox "$file" -n ${1:+trim "$@"} stats 2>&1 | awk '/^Pk lev dB/ {print $4}'
}

# Sound on, music off, windowed.
run_capture '1\r\n0\r\n1\r\n0\r\n' "$work/on.wav"
level=$(peak_db "$work/on.wav")
awk -v l="$level" 'BEGIN { exit !(l > -24) }' || fail "the menu sounds peak at $level dB"
before=$(peak_db "$work/on.wav" 0 1)
[ "$before" = "-inf" ] || fail "something was heard before the first key: $before dB"
echo "ok: the menu highlight is heard (peak $level dB), silence before it"

# Sound off: the same keys are not heard.
run_capture '1\r\n0\r\n0\r\n0\r\n' "$work/off.wav"
level=$(peak_db "$work/off.wav")
[ "$level" = "-inf" ] || fail "with sound off the game was heard at $level dB"
echo "ok: with sound off nothing is heard"

echo "PASS"
