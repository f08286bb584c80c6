#!/usr/bin/env bash
# Display modes on a real X server that can switch them: Xorg with its dummy
# video driver and a virtual monitor offering 1024x768, 800x600 and 640x480
# (xorg-dummy.conf). The game lists these three, smallest first, with
# 1024x768 as the default; each index of the options file gives the window
# and the display that size in full screen; the options page switches modes
# during play; and at shut-down the desktop's own mode comes back, whether
# the game ends by its quit entry, by closing the window or at the end of the
# session. Checked with xrandr and xwininfo. A run-time error gives the
# desktop's mode back before its box is shown, and the end of the session
# while the box waits ends the game with the error's code and takes the box
# and the game's window with it. A hang-up ends the game as the end of the
# session does.
set -euo pipefail
build=$(cd "${1:?usage: test_display_modes.sh BUILD_DIR}" && pwd)
. "$(dirname "$0")/x_server.sh"

need Xorg xrandr xdotool xwininfo xset import identify convert md5sum cc
need_dummy_xorg
[ -x "$build/quendal" ] || fail "no game binary in $build"
build_close_tool

start_server Xorg -config "$e2e_here/xorg-dummy.conf" -noreset -nolisten tcp \
  -logfile "$work/xorg.log" -novtswitch -sharevts
# A key held until the game shows its effect must not repeat.
xset r off

background="71,64,51"

# The display's current mode, as "WIDTHxHEIGHT".
current_mode() { xrandr | awk '/\*/ {print $1; exit}'; }

# expect_state WHAT WIDTH HEIGHT DISPLAY-MODE: the game's window and the
# display's mode once the window has taken the expected size.
expect_state() {
  local i x y w h b mode
  for i in $(seq 1 50); do
    read -r x y w h b <<<"$(geometry "$window")"
    mode=$(current_mode)
    [ "$x $y $w $h $mode" = "0 0 $2 $3 $4" ] && return 0
    sleep 0.2
  done
  fail "$1: the window is at ($x, $y) with $w x $h and the display shows $mode, not a $2 x $3 window at (0, 0) on $4"
}

# Presses (x_server.sh): press_moving for a key that moves the highlight,
# held until it has; press_seen for the others, whose outcome is polled for
# afterwards (expect_state); press_to_quit for the one that ends the game.

# ---- the server offers exactly the three modes of the configuration
modes=$(xrandr | awk '/^ +[0-9]+x[0-9]+/ {print $1}' | sort -t x -n -k1,1 | tr '\n' ' ')
[ "$modes" = "640x480 800x600 1024x768 " ] || fail "the X server offers [$modes]"
[ "$(current_mode)" = "1024x768" ] || fail "the desktop mode is $(current_mode)"
echo "ok: the dummy X server offers 640x480, 800x600 and 1024x768"

# ---- each index of the options file is one mode of the list, in order
for row in "1 640 480" "2 800 600" "3 1024 768" "99 1024 768" "0 640 480"; do
  read -r index w h <<<"$row"
  start_game "$index\r\n1\r\n0\r\n0\r\n"
  wait_window
  expect_state "index $index" "$w" "$h" "${w}x${h}"
  "$work/close_window" "$window"
  wait_game_exit
  [ "$game_status" = 0 ] || fail "the game ended with $game_status"
  [ "$(current_mode)" = "1024x768" ] || fail "after index $index the display stays at $(current_mode)"
done
echo "ok: the mode list is 640x480, 800x600, 1024x768; out-of-range indexes are clamped"

# ---- no options file: the default is the last mode within 1024 x 768
start_game
wait_window
expect_state "the default" 1024 768 1024x768
kill -TERM "$game_pid"
wait_game_exit
expect_bytes "$work/run/options.opt" '3\r\n1\r\n1\r\n1\r\n'
echo "ok: the default mode is 1024x768"

# ---- a window on the desktop: the display keeps its mode
start_game '1\r\n0\r\n0\r\n0\r\n'
wait_window
expect_state "windowed 640x480" 640 480 1024x768
"$work/close_window" "$window"
wait_game_exit
expect_bytes "$work/run/options.opt" '1\r\n0\r\n0\r\n0\r\n'
echo "ok: windowed, the display keeps the desktop mode"

# ---- 800x600 full screen, switched from the options page during play, and
# the desktop mode back when the game ends by its quit entry
start_game '2\r\n1\r\n0\r\n0\r\n'
wait_window
expect_state "800x600 full screen" 800 600 800x600
wait_pixel 400 300 "$background"
where=$(xdotool getmouselocation | awk '{print $1, $2}')
[ "$where" = "x:400 y:300" ] || fail "the cursor starts at $where, not the centre of 800x600"
# "options" is below the highlighted "choose level"; its first entry, the
# display mode, steps to the next mode; the escape key applies it.
press_moving Down
press_moving Return
press_seen Return
press_seen Escape
expect_state "the options page's next mode" 1024 768 1024x768
press_moving Return  # back on the main menu, still at "options"
press_seen Return
press_seen Escape
expect_state "the options page's mode after the last" 640 480 640x480
# Quit: from "options" two entries down.
press_moving Down
press_moving Down
press_to_quit Return
[ "$game_status" = 0 ] || fail "the game ended with $game_status"
[ "$(current_mode)" = "1024x768" ] || fail "after quitting the display stays at $(current_mode)"
expect_bytes "$work/run/options.opt" '1\r\n1\r\n0\r\n0\r\n'
echo "ok: the options page switches full-screen modes; quitting restores the desktop"

# ---- a hang-up (the terminal closed) in full screen ends the game as the end
# of the session does: the desktop's mode back, the options changed during
# play saved
start_game '1\r\n1\r\n0\r\n0\r\n'
wait_window
expect_state "640x480 full screen" 640 480 640x480
wait_pixel 320 240 "$background"
press_moving Down
press_moving Return
press_seen Return  # the next mode, 800x600
press_seen Escape
expect_state "the options page's next mode" 800 600 800x600
kill -HUP "$game_pid"
wait_game_exit
[ "$game_status" = 0 ] || fail "a hang-up ended the game with $game_status"
[ "$(current_mode)" = "1024x768" ] || fail "after a hang-up the display stays at $(current_mode)"
expect_bytes "$work/run/options.opt" '2\r\n1\r\n0\r\n0\r\n'
echo "ok: a hang-up in full screen restores the desktop and saves the options"

# ---- a run-time error in full screen: the desktop's mode is back while the
# box is up, and the end of the session then ends the game with the code
# (a model cut short: the game's own data keep the run-time error)
start_game '1\r\n1\r\n0\r\n0\r\n'
break_model "$work/run"
wait_error_box
[ -n "$box" ] || fail "no error box appeared for the broken model"
[ "$(current_mode)" = "1024x768" ] || fail "with the error box up the display stays at $(current_mode)"
kill -0 "$game_pid" 2>/dev/null || fail "the game ended before its box was answered"
kill -TERM "$game_pid"
wait_game_exit
[ "$game_status" = 100 ] || fail "the end of the session during the box ended the game with $game_status, not 100"
[ "$(current_mode)" = "1024x768" ] || fail "after the error the display stays at $(current_mode)"
# The box and the game's window go with the game.
for i in $(seq 1 50); do
  left=$(xwininfo -root -children 2>/dev/null | awk '$2 == "\"Error\":" || $2 == "\"quendal\":"' || true)
  [ -z "$left" ] && break
  sleep 0.1
done
[ -z "$left" ] || fail "after the game's end these windows stay: $left"
echo "ok: a run-time error in full screen shows its box on the desktop's mode; the end of the session ends the game with 100 and takes the box with it"

echo "PASS"
