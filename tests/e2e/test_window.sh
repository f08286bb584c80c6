#!/usr/bin/env bash
# The real game in a real X window (Xvfb, one 1024x768 mode, no window
# manager): the window sits at (0, 0) with the mode's size, undecorated and
# always on top, with the game's title and icon; a real key press and real
# mouse moves reach the game (the main menu's highlight moves, the lit corner
# of the border follows the cursor's quadrant); closing the window, or the
# end of the session, writes options.opt with the player's choices; a
# damaged options file is reported and replaced by the defaults; without a
# display or an OpenGL driver the game says which and ends with status 1.
set -euo pipefail
build=$(cd "${1:?usage: test_window.sh BUILD_DIR}" && pwd)
. "$(dirname "$0")/x_server.sh"

need Xvfb xdotool xwininfo xprop xset import identify convert cc
[ -x "$build/quendal" ] || fail "no game binary in $build"
build_close_tool

start_server Xvfb -screen 0 1024x768x24 -noreset -nolisten tcp
# A key held until the game shows its effect must not repeat.
xset r off
# Without a window manager the Motif hints atom does not exist yet, and SDL
# sets the "no decorations" hint only on an atom that exists.
xprop -root -f _MOTIF_WM_HINTS 32c -set _MOTIF_WM_HINTS 0
xprop -root -remove _MOTIF_WM_HINTS

background="71,64,51"  # the clear colour (0.28, 0.25, 0.2)

# corner FILE: which corner of the border is lit (TL, TR, BL, BR), or "none"
# or "many".
corner() {
  local lit="" name x y
  for row in TL:20:20 TR:1003:20 BL:20:747 BR:1003:747; do
    IFS=: read -r name x y <<<"$row"
    [ "$(pixel "$1" "$x" "$y")" != "$background" ] && lit="$lit$name "
  done
  case "$(echo $lit | wc -w)" in 0) echo none ;; 1) echo $lit ;; *) echo many ;; esac
}

# corner_is WANT: true when the lit corner is WANT; sets "got".
corner_is() {
  shot "$work/mouse.png"
  got=$(corner "$work/mouse.png")
  [ "$got" = "$1" ]
}

# ---- first run: defaults, the window, input, closing the window
start_game
wait_window
# The first frame: the middle of the screen shows the clear colour.
wait_pixel 512 384 "$background"

read -r x y w h border <<<"$(geometry "$window")"
[ "$x $y" = "0 0" ] || fail "the window is at ($x, $y), not (0, 0)"
[ "$w x $h" = "1024 x 768" ] || fail "the window is $w x $h, not the mode's 1024 x 768"
[ "$border" = "0" ] || fail "the window has a border of $border pixels"
xwininfo -id "$window" -tree | grep -q "Parent window id: .*(the root window)" ||
  fail "the window is not a top-level window of its own"
props=$(xprop -id "$window")
grep -q '^WM_NAME(STRING) = "quendal"$' <<<"$props" || fail "the title is not quendal"
grep -q '^_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = 0x2, 0x0, 0x0, 0x0, 0x0$' <<<"$props" ||
  fail "the window does not ask for no decorations: $(grep MOTIF <<<"$props" || echo none)"
grep -q '^_NET_WM_STATE(ATOM) = .*_NET_WM_STATE_ABOVE' <<<"$props" ||
  fail "the window is not always on top"
grep -q 'Icon (64 x 64)' <<<"$props" || fail "the window has no 64 x 64 icon"
echo "ok: window at (0, 0), 1024 x 768, undecorated, on top, titled, with its icon"
where=$(xdotool getmouselocation | awk '{print $1, $2}')
[ "$where" = "x:512 y:384" ] || fail "the cursor starts at $where, not the centre"
echo "ok: the cursor starts at the centre of the screen"

# A key press: the main menu starts with "choose level" highlighted; the down
# arrow moves the highlight to "options" below it.
press_moving Down
row_before=$press_from
row_after=$settled_row
# One entry further down: a line of menu text lower.
awk -v b="$row_before" -v a="$row_after" \
  'BEGIN { exit !(b != "none" && a != "none" && a - b > 10 && a - b < 40) }' ||
  fail "the down arrow did not move the highlight one entry down (row $row_before, then $row_after)"
echo "ok: a key press reaches the game"

# Mouse moves: the lit corner of the border shows the cursor's quadrant.
for row in "100 100 TL" "900 100 TR" "100 650 BL" "900 650 BR"; do
  read -r mx my want <<<"$row"
  xdotool mousemove "$mx" "$my"
  for i in $(seq 1 100); do corner_is "$want" && break; sleep 0.1; done
  [ "$got" = "$want" ] || fail "with the cursor at ($mx, $my) the lit corner is $got, not $want"
done
echo "ok: mouse moves reach the game"

"$work/close_window" "$window"
wait_game_exit
[ "$game_status" = 0 ] || fail "the game ended with $game_status after its window was closed"
# One listed mode (index 1), full screen, sound and music on: the defaults.
expect_bytes "$work/run/options.opt" '1\r\n1\r\n1\r\n1\r\n'
echo "ok: closing the window ends the game and writes the default options"

# ---- second run: the file's choices are used and written back unchanged
start_game '1\r\n0\r\n0\r\n1\r\n'
wait_window
wait_pixel 512 384 "$background"
read -r x y w h border <<<"$(geometry "$window")"
[ "$x $y $w $h" = "0 0 1024 768" ] || fail "the windowed game is at $x,$y size $w x $h"
"$work/close_window" "$window"
wait_game_exit
[ "$game_status" = 0 ] || fail "the game ended with $game_status"
expect_bytes "$work/run/options.opt" '1\r\n0\r\n0\r\n1\r\n'
echo "ok: a windowed game keeps its options"

# ---- third run: the end of the session (a termination signal) also saves
start_game '7\r\n1\r\n0\r\n0\r\n'
wait_window
wait_pixel 512 384 "$background"
kill -TERM "$game_pid"
wait_game_exit
[ "$game_status" = 0 ] || fail "the game ended with $game_status at the end of the session"
# The index is clamped to the one listed mode.
expect_bytes "$work/run/options.opt" '1\r\n1\r\n0\r\n0\r\n'
echo "ok: the end of the session ends the game and writes the options"

# ---- fourth run: a damaged options file (a first line that is not a whole
# number) is reported once on standard error; the game starts with the
# default options, which replace the file at the end
start_game '800x600\r\n0\r\n0\r\n0\r\n'
wait_window
wait_pixel 512 384 "$background"
grep -qx 'options.opt line 1: the display mode: "800x600" is not a whole number: the default options are used, and replace the file at the next quit.' "$game_log" ||
  fail "the damaged options file was not reported on standard error: $(cat "$game_log")"
kill -TERM "$game_pid"
wait_game_exit
[ "$game_status" = 0 ] || fail "the game ended with $game_status after a damaged options file"
expect_bytes "$work/run/options.opt" '1\r\n1\r\n1\r\n1\r\n'
echo "ok: a damaged options file is reported and replaced by the defaults"

# ---- no display, or no OpenGL driver: no window can be made, and the game
# ends at once with a line saying what is missing and exit status 1, having
# run no shut-down step (no options written)
no_window() {  # no_window NAME EXPECTED-LINE ENV...
  local name=$1 expected=$2 status=0
  shift 2
  rm -rf "$work/run" && cp -r "$build/data" "$work/run" && rm -f "$work/run/options.opt"
  (cd "$work/run" && env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$@" \
    timeout 60 "$build/quendal") >"$work/$name.log" 2>&1 || status=$?
  [ "$status" = 1 ] || fail "$name: the game ended with $status, not 1"
  grep -qx "$expected" "$work/$name.log" ||
    fail "$name: no line \"$expected\" on standard error: $(cat "$work/$name.log")"
  ! grep -q "X Error of failed request" "$work/$name.log" ||
    fail "$name: Xlib's error report reached standard error"
  [ ! -e "$work/run/options.opt" ] || fail "$name: the game wrote options.opt"
}
no_window no-display 'quendal: no X display: DISPLAY names none.' -u DISPLAY
no_window closed-display 'quendal: the X display named by DISPLAY (:97) cannot be opened.' \
  DISPLAY=:97
no_window no-driver \
  "quendal: no OpenGL driver: the X server refused the driver's first OpenGL context." \
  LIBGL_DRIVERS_PATH=/nonexistent LIBGL_ALWAYS_SOFTWARE=1
echo "ok: without a display or an OpenGL driver the game says so and ends with status 1"

echo "PASS"
