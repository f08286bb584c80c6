# Helpers for the end-to-end scripts, sourced by them: a private X server,
# the game started in a copy of the run folder, its window, screenshots.
# The sourcing script sets "build" (the build folder) before calling these.

e2e_here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# need PROGRAM...: exits with SKIPPED when one of the programs is missing.
need() {
  local program
  for program in "$@"; do
    if ! command -v "$program" >/dev/null 2>&1; then
      echo "SKIPPED: $program is not installed (scripts/packages.txt lists it)"
      exit 0
    fi
  done
}

# need_dummy_xorg: sets "dummy" to Xorg's dummy video driver, which can
# change display modes; exits with SKIPPED where it is not installed or the
# test is not root (Xorg with a configuration of its own must be started as
# root).
need_dummy_xorg() {
  local dir
  dummy=""
  for dir in /usr/lib/xorg/modules/drivers /usr/lib/x86_64-linux-gnu/xorg/modules/drivers; do
    [ -f "$dir/dummy_drv.so" ] && dummy="$dir/dummy_drv.so"
  done
  if [ -z "$dummy" ]; then
    echo "SKIPPED: the Xorg dummy video driver (xserver-xorg-video-dummy) is not installed"
    exit 0
  fi
  if [ "$(id -u)" -ne 0 ]; then
    echo "SKIPPED: Xorg with a configuration of its own must be started as root"
    exit 0
  fi
}

fail() {
  echo "FAIL: $*" >&2
  if [ -n "${game_log:-}" ] && [ -s "$game_log" ]; then
    echo "--- game output" >&2
    cat "$game_log" >&2
  fi
  exit 1
}

work=$(mktemp -d)
server_pid=""
game_pid=""

cleanup() {
  if [ -n "$game_pid" ] && kill -0 "$game_pid" 2>/dev/null; then kill "$game_pid" 2>/dev/null || true; fi
  if [ -n "$server_pid" ] && kill -0 "$server_pid" 2>/dev/null; then
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# start_server COMMAND...: starts an X server that picks a free display
# number itself (-displayfd) and sets DISPLAY to it.
start_server() {
  local fifo="$work/displayfd"
  rm -f "$fifo"
  mkfifo "$fifo"
  "$@" -displayfd 3 3>"$fifo" >"$work/server.log" 2>&1 &
  server_pid=$!
  local number=""
  read -r -t 30 number <"$fifo" || true
  [ -n "$number" ] || { cat "$work/server.log" >&2; fail "the X server did not start"; }
  export DISPLAY=":$number"
  # Clients only from now on; nothing from the user's own session.
  unset XAUTHORITY WAYLAND_DISPLAY
}

# build_close_tool: the helper that closes a window as a window manager does.
build_close_tool() {
  cc -o "$work/close_window" "$e2e_here/close_window.c" -lX11 ||
    fail "could not build the window-closing helper"
}

# start_game [OPTIONS-FILE-TEXT]: starts quendal in a fresh copy of the run
# folder ($work/run); printf-style escapes in the text are expanded.
start_game() {
  rm -rf "$work/run"
  cp -r "$build/data" "$work/run"
  rm -f "$work/run/options.opt"
  if [ $# -gt 0 ]; then printf "$1" >"$work/run/options.opt"; fi
  game_log="$work/game.log"
  rm -f "$work/state"
  (cd "$work/run" && QUENDAL_TEST_STATE="$work/state" exec "$build/quendal") >"$game_log" 2>&1 &
  game_pid=$!
}

# wait_window: sets "window" to the id of the game's window once it is
# mapped.
wait_window() {
  local i
  window=""
  for i in $(seq 1 150); do
    window=$(xdotool search --onlyvisible --name '^quendal$' 2>/dev/null | head -1 || true)
    [ -n "$window" ] && return 0
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended before its window appeared"
    sleep 0.2
  done
  fail "no window named quendal appeared"
}

# wait_for WHAT COMMAND...: runs COMMAND every tenth of a second until it
# succeeds, for up to 20 s; fails saying WHAT was never seen, or that the
# game ended first.
wait_for() {
  local what=$1 i
  shift
  for i in $(seq 1 200); do
    "$@" && return 0
    if [ -n "$game_pid" ] && ! kill -0 "$game_pid" 2>/dev/null; then
      fail "the game ended while waiting for $what"
    fi
    sleep 0.1
  done
  fail "$what never came${moved_row:+ (last seen at $moved_row)}"
}

# press_key KEY: a key pressed and released as a finger does, held for a
# tenth of a second: a press and release handled in the same pass of the
# game's loop would reach no update step. The length of the press is part
# of the input, not a wait for the game; what the press does is polled for.
press_key() {
  xdotool keydown "$1"
  sleep 0.1
  xdotool keyup "$1"
}

# highlight_row FILE: the mean row of the golden-yellow pixels (the
# highlighted menu entry) in the lower left quarter of a screenshot, where
# the menu pages lie; "none" when there are none.
highlight_row() {
  local w h
  read -r w h <<<"$(identify -format '%w %h' "$1")"
  # 1 where red > 0.8, green > 0.55 and blue < 0.45, else 0; then each row's mean.
  convert "$1" -crop "$((w / 2))x$((h / 2))+0+$((h / 2))" +repage -separate \
    \( -clone 0 -threshold 80% \) \( -clone 1 -threshold 55% \) \( -clone 2 -threshold 45% -negate \) \
    -delete 0-2 -evaluate-sequence multiply -resize "1x$((h / 2))!" -depth 16 txt:- |
    sed -n 's/^0,\([0-9]*\): *(\([0-9.]*\).*/\1 \2/p' |
    awk -v top="$((h / 2))" '{ sum += $2; weighted += $2 * $1 }
      END { if (sum > 0) printf "%.1f\n", top + weighted / sum; else print "none" }'
}

# menu_settled: true when two screenshots a moment apart show the menu's
# highlight at rest (within a pixel and a half: the letters bob); sets
# "settled_row" to where it rests.
menu_settled() {
  local first second
  shot "$work/settle1.png"
  first=$(highlight_row "$work/settle1.png")
  shot "$work/settle2.png"
  second=$(highlight_row "$work/settle2.png")
  settled_row=$second
  [ "$first" != none ] && [ "$second" != none ] &&
    awk -v a="$first" -v b="$second" 'BEGIN { d = a - b; exit !(d < 1.5 && d > -1.5) }'
}

# highlight_left: true once the highlight stands more than 10 rows away
# from settled_row (or has gone); sets "moved_row".
highlight_left() {
  shot "$work/moved.png"
  moved_row=$(highlight_row "$work/moved.png")
  [ "$moved_row" = none ] ||
    awk -v b="$settled_row" -v a="$moved_row" 'BEGIN { d = a - b; exit !(d > 10 || d < -10) }'
}

# new_frames N: true once the screen has shown N pictures other than the
# one of the last reset (frames_reset); the letters bob with the game's
# clock, so every update step changes the picture.
frames_reset() {
  shot "$work/frame.png"
  frame_sum=$(md5sum <"$work/frame.png")
  frame_changes=0
}
new_frames() {
  local sum
  shot "$work/frame.png"
  sum=$(md5sum <"$work/frame.png")
  if [ "$sum" != "$frame_sum" ]; then
    frame_sum=$sum
    frame_changes=$((frame_changes + 1))
  fi
  [ "$frame_changes" -ge "$1" ]
}

# press_seen KEY: a press of KEY held until the game has drawn two new
# frames, so that a pass of its loop with an update step has run while the
# key was down, however slow the machine. For keys whose outcome cannot be
# seen at once; the caller polls for it afterwards.
press_seen() {
  xdotool keydown "$1"
  sleep 0.1
  frames_reset
  wait_for "two frames with $1 held" new_frames 2
  xdotool keyup "$1"
}

# game_ended: true once the game has ended (sets game_status, as
# wait_game_exit does).
game_ended() {
  kill -0 "$game_pid" 2>/dev/null && return 1
  game_status=0
  wait "$game_pid" || game_status=$?
  game_pid=""
}

# press_to_quit KEY: a press of KEY that ends the game, held until it has;
# sets game_status.
press_to_quit() {
  xdotool keydown "$1"
  wait_for "the game to end after $1" game_ended
  xdotool keyup "$1"
}

# press_moving KEY: with the menu at rest, a press of KEY that moves the
# highlight (to another entry, or to another page), held until it has moved
# (key repeat is off: "xset r off"); then waits until it has come to rest.
# Sets "press_from" and "settled_row" to where it stood and where it rests.
press_moving() {
  wait_for "the menu to come to rest" menu_settled
  press_from=$settled_row
  xdotool keydown "$1"
  wait_for "the highlight to move after $1 (from $settled_row)" highlight_left
  xdotool keyup "$1"
  wait_for "the menu to come to rest after $1" menu_settled
}

# shot FILE: a screenshot of the whole screen.
shot() { import -window root "$1"; }

# pixel FILE X Y: the colour at (X, Y) as "R,G,B".
pixel() {
  convert "$1" -format "%[fx:int(255*p{$2,$3}.r)],%[fx:int(255*p{$2,$3}.g)],%[fx:int(255*p{$2,$3}.b)]" info:
}

# wait_pixel X Y R,G,B: waits until the screen shows that colour at (X, Y).
wait_pixel() {
  local i
  for i in $(seq 1 100); do
    shot "$work/wait.png"
    [ "$(pixel "$work/wait.png" "$1" "$2")" = "$3" ] && return 0
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended while waiting for a frame"
    sleep 0.2
  done
  fail "the screen never showed $3 at ($1, $2); it shows $(pixel "$work/wait.png" "$1" "$2")"
}

# wait_error_box: waits up to 20 s for the game's "Error" box and sets "box"
# to its window id; "box" stays empty when the game ends first or no box
# comes.
wait_error_box() {
  local i
  box=""
  for i in $(seq 1 100); do
    # The box's title is a UTF-8 name, which xwininfo shows and xdotool misses.
    box=$(xwininfo -root -children 2>/dev/null | awk '$2 == "\"Error\":" { print $1; exit }')
    [ -n "$box" ] && return 0
    kill -0 "$game_pid" 2>/dev/null || return 0
    sleep 0.2
  done
}

# break_model FOLDER: cuts the run folder's cell model short, a fault in the
# game's own data, which stops the game at start-up with run-time error 100.
break_model() { head -c 10 "$build/data/models/cell.vfm" >"$1/models/cell.vfm"; }

# write_broken_level FILE: a level whose limit is not a whole number, which
# the game refuses with the reader's message when it is chosen.
write_broken_level() {
  printf 'Broken\r\nIts limit is not a number\r\nfive\r\n0\r\n1 2\r\n---\r\n   1P0  1E0\r\n' >"$1"
}

# wait_game_exit: waits for the game to end and sets "game_status".
wait_game_exit() {
  local i
  for i in $(seq 1 150); do
    if ! kill -0 "$game_pid" 2>/dev/null; then
      game_status=0
      wait "$game_pid" || game_status=$?
      game_pid=""
      return 0
    fi
    sleep 0.2
  done
  fail "the game did not end"
}

# geometry WINDOW: "X Y WIDTH HEIGHT BORDER" from xwininfo.
geometry() {
  xwininfo -id "$1" | awk '
    /Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
    /Width:/ {w=$NF} /Height:/ {h=$NF} /Border width:/ {b=$NF}
    END {print x, y, w, h, b}'
}

# expect_bytes FILE TEXT: the file holds exactly the printf-expanded TEXT.
expect_bytes() {
  local want got
  want=$(printf "$2" | od -An -c | tr -s ' ')
  got=$(od -An -c "$1" 2>/dev/null | tr -s ' ')
  [ "$want" = "$got" ] || fail "$1 holds [$got], expected [$want]"
}
