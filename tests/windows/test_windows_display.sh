#!/usr/bin/env bash
# The Windows release's display modes under Wine, on a real X server that
# can switch them: Xorg with its dummy video driver offering 1024x768 (the
# desktop), 800x600 and 640x480 (tests/e2e/xorg-dummy.conf); Wine changes
# the modes through XRandR as Windows would through ChangeDisplaySettings.
# - quendal.exe with 800x600 full screen in its options switches the display
#   to 800x600, its window covering it at (0, 0); Windows has the window
#   borderless and topmost (WS_EX_TOPMOST, as the game's state report reads
#   it) and X shows it without decorations;
# - the options page switches full screen off (the desktop's 1024x768 is
#   back while the game goes on, the window still borderless and topmost)
#   and on again (800x600);
# - quitting by the menu gives the desktop's 1024x768 back, exit code 0
#   (Windows itself would give it back when the process ends, so this
#   alone shows little: the two switches above and the error box below
#   show the game's own restores);
# - a run-time error in full screen (a model cut short, read after the
#   switch) gives the desktop's mode back before its box is shown; answering
#   the box ends the game with the error's code, 100.
# Usage: test_windows_display.sh WINDOWS_DIR LINUX_BUILD_DIR (WINDOWS_DIR
# holds quendal-windows-x86_64.zip; the Linux build's run folder gives the
# intact model).
set -euo pipefail
windows=$(cd "${1:?usage: test_windows_display.sh WINDOWS_DIR LINUX_BUILD_DIR}" && pwd)
build=$(cd "${2:?usage: test_windows_display.sh WINDOWS_DIR LINUX_BUILD_DIR}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../e2e/x_server.sh"
. "$here/../e2e/lib_play.sh"
. "$here/wine_env.sh"
trap 'wine_stop; cleanup' EXIT

need Xorg xrandr xdotool xwininfo xprop unzip
need_dummy_xorg
zip_file="$windows/quendal-windows-x86_64.zip"
[ -f "$zip_file" ] || fail "no $zip_file (run scripts/windows.sh)"

start_server Xorg -config "$here/../e2e/xorg-dummy.conf" -noreset -nolisten tcp \
  -logfile "$work/xorg.log" -novtswitch -sharevts
xset r off 2>/dev/null || true
current_mode() { xrandr | awk '/\*/ {print $1; exit}'; }
[ "$(current_mode)" = 1024x768 ] || fail "the desktop mode is $(current_mode), not 1024x768"
wine_start

folder="$work/Spiele/Rätsel"
mkdir -p "$folder"
unzip -q "$zip_file" -d "$folder"
game_dir="$folder/quendal"
game_log="$work/game.log"

# start_exe: quendal.exe from its folder with the options file "$1", its
# state report in $work/state.
start_exe() {
  printf "$1" >"$game_dir/options.opt"
  rm -f "$work/state"
  (cd "$game_dir" && QUENDAL_TEST_STATE="$work/state" exec "$wine" quendal.exe) \
    >"$game_log" 2>&1 &
  game_pid=$!
}

# expect_screen WHAT MODE: the window 800 x 600 at (0, 0), the display in MODE.
expect_screen() {
  local i x y w h b mode
  for i in $(seq 1 50); do
    read -r x y w h b <<<"$(geometry "$window")"
    mode=$(current_mode)
    [ "$x $y $w $h $mode" = "0 0 800 600 $2" ] && return 0
    sleep 0.1
  done
  fail "$1: the window is at ($x, $y) with $w x $h and the display shows $mode, not an 800 x 600 window at (0, 0) on $2"
}

# ---- 800x600 full screen: the display switches, the window covers it,
# borderless and topmost
start_exe '2\r\n1\r\n0\r\n0\r\n'
wait_window
wait_menu main 2
expect_screen "800x600 full screen" 800x600
echo "ok: full screen switched the display to 800x600, the window covering it"
wait_state "window-borderless 1" "window-on-top 1"
# Motif hints: flags, functions, decorations; no decorations at all.
hints=$(xprop -id "$window" _MOTIF_WM_HINTS | sed -n 's/.*= //p')
decorations=$(awk -F', ' '{ print $3 }' <<<"$hints")
[ "$decorations" = 0x0 ] || fail "X shows the window with decorations [$hints]"
echo "ok: the window is borderless and topmost (WS_EX_TOPMOST), undecorated on X"

# toggle_full_screen: from the main page with "options" highlighted, the
# options page's full-screen entry switched, and the page left with the
# escape key, which applies it.
toggle_full_screen() {
  press Return
  wait_state "page options" "menus-at-rest 1"
  # The page keeps its highlight from the last visit.
  if [ "$(state_value selected)" = 0 ]; then
    press Down
    wait_state "selected 1"
  fi
  wait_state "selected 1"
  press Return
  press Escape
  wait_state "page main" "selected 3"
}

# ---- the options page switches full screen off and on again during the
# run: the desktop's mode comes back while the game goes on, then 800x600
xdotool windowfocus "$window" 2>/dev/null || true
press Down
wait_state "selected 3"
toggle_full_screen
expect_screen "windowed from the options page" 1024x768
wait_state "window-borderless 1" "window-on-top 1"
echo "ok: full screen switched off gives the desktop's 1024x768 back at once; the window stays borderless and topmost"
toggle_full_screen
expect_screen "full screen again from the options page" 800x600
echo "ok: full screen switched on again changes the display to 800x600"

# ---- quit by the menu: the desktop's mode comes back
for entry in 4 5; do
  press Down
  wait_state "selected $entry"
done
press Return
wait_game_exit
[ "$game_status" = 0 ] || fail "quendal.exe ended with $game_status"
[ "$(current_mode)" = 1024x768 ] || fail "after quitting the display stays at $(current_mode)"
echo "ok: quitting gave the desktop's 1024x768 back (exit code 0)"

# ---- a run-time error in full screen: the desktop's mode is back while the
# box is up; answering it ends the game with the error's code
head -c 10 "$build/data/models/cell.vfm" >"$game_dir/models/cell.vfm"
start_exe '2\r\n1\r\n0\r\n0\r\n'
wait_error_box
[ -n "$box" ] || fail "no error box appeared for the broken model"
[ "$(current_mode)" = 1024x768 ] || fail "with the error box up the display stays at $(current_mode)"
kill -0 "$game_pid" 2>/dev/null || fail "the game ended before its box was answered"
xdotool windowfocus "$box" 2>/dev/null || true
press Return
wait_game_exit
[ "$game_status" = 100 ] || fail "the answered box ended the game with $game_status, not 100"
[ "$(current_mode)" = 1024x768 ] || fail "after the error the display stays at $(current_mode)"
echo "ok: a run-time error in full screen showed its box on the desktop's 1024x768; the game ended with 100"
echo "PASS"
