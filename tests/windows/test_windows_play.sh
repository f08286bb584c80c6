#!/usr/bin/env bash
# The Windows release played under Wine as a Windows player plays it: the
# zip unpacked into a folder with a non-ASCII name, quendal.exe started in
# it, in a real X window (Xvfb, 1024 x 768), with DirectSound playing into
# ALSA's null device:
# - the window titled quendal appears and the main menu is drawn: the same
#   picture as the Linux build's main menu, to within 0.5% of the pixels
#   (the closest of a few frames of each, since the menu's letters bob);
# - Return opens the level choice and Return again starts the first level:
#   the counter reads "1 of LIMIT"; a held mouse button hops the piece and
#   the counter goes to "2 of LIMIT";
# - DirectSound opens and plays: the move sound's Play reaches Wine's
#   DirectSound after the hop (Wine's own trace of its DirectSound calls);
# - quit ends the game with exit code 0, and options.opt then holds the same
#   12 bytes as the Linux build writes after the same session;
# - all this with quendal.exe started from another current folder, as a
#   shortcut may start it: the data and options.opt are those beside it.
# Usage: test_windows_play.sh WINDOWS_DIR LINUX_BUILD_DIR (WINDOWS_DIR holds
# quendal-windows-x86_64.zip). Screenshots go to
# LINUX_BUILD_DIR/e2e-artifacts/test_windows_play/.
set -euo pipefail
windows=$(cd "${1:?usage: test_windows_play.sh WINDOWS_DIR LINUX_BUILD_DIR}" && pwd)
build=$(cd "${2:?usage: test_windows_play.sh WINDOWS_DIR LINUX_BUILD_DIR}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../e2e/x_server.sh"
. "$here/../e2e/lib_play.sh"
. "$here/wine_env.sh"
trap 'wine_stop; cleanup' EXIT

need Xvfb xdotool xset xwd convert compare unzip
zip_file="$windows/quendal-windows-x86_64.zip"
[ -f "$zip_file" ] || fail "no $zip_file (run scripts/windows.sh)"
[ -x "$build/quendal" ] || fail "no Linux game in $build"
artifacts="$build/e2e-artifacts/test_windows_play"
rm -rf "$artifacts"
mkdir -p "$artifacts"

start_server Xvfb -screen 0 1024x768x24 -noreset -nolisten tcp
xset r off
wine_start

# The first level of the level choice and what the Linux solver says of it.
mapfile -t levels < <(levels_in_order "$build/data/maps")
solve "${levels[0]}" || fail "quendal-solve does not win ${levels[0]}"
limit=$solved_limit
read -ra hop <<<"$solved_path"
counter_length=$((5 + ${#limit}))

# menu_shots PREFIX: six screenshots of the main menu at rest, a fifth of a
# second apart; the frame counter's corner is blanked (its figure differs).
menu_shots() {
  local i
  for i in 1 2 3 4 5 6; do
    grab "$work/$1-$i.png"
    convert "$work/$1-$i.png" -fill black -draw "rectangle 0,0 120,30" "$work/$1-$i.png"
    sleep 0.2
  done
}

# play_session: from the main menu, opens the level choice, starts the first
# level, hops once with a held button, and quits from the main menu.
# Sets "hopped" to the counter's text after the hop.
play_session() {
  press Return
  sleep 0.5
  press Return
  local i got=""
  for i in $(seq 1 60); do
    grab "$work/level.png"
    got=$(counter_text "$work/level.png" "$counter_length")
    [ "$got" = "1 of $limit" ] && break
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended when the level was chosen"
    sleep 0.1
  done
  [ "$got" = "1 of $limit" ] || { keep "$work/level.png" "$1-no-level"; fail "the counter reads [$got], not [1 of $limit]"; }
  keep "$work/level.png" "$1-level"
  local x y
  read -r x y <<<"$(quadrant_point "${hop[0]}")"
  xdotool mousemove "$x" "$y"
  sleep 0.3
  play_count_before=$(play_count)
  # Held for 140 ms: long enough to start a hop, let go before it lands.
  press_button
  hopped=""
  for i in $(seq 1 60); do
    grab "$work/hop.png"
    hopped=$(counter_text "$work/hop.png" "$counter_length")
    # A frame caught while the counter changes may read as neither.
    [ "$hopped" = "2 of $limit" ] && break
    sleep 0.05
  done
  keep "$work/hop.png" "$1-hopped"
  sleep 1
  press Escape
  sleep 0.5
  # From "choose level" (entry 2) down to "quit" (entry 5).
  press Down Down Down Return
  wait_game_exit
}

# play_count: the number of Play calls Wine's DirectSound has traced.
play_count() { grep -c 'IDirectSoundBufferImpl_Play' "$game_log" 2>/dev/null || true; }

# ---- the Linux build, for the picture and the options file to match
linux_run="$work/linux"
fresh_run "$linux_run"
launch_game "$linux_run"
wait_window
wait_frame
sleep 2
menu_shots linux
play_session linux
[ "$game_status" = 0 ] || fail "the Linux game ended with $game_status"
[ -f "$linux_run/options.opt" ] || fail "the Linux game wrote no options.opt"

# ---- the Windows release, unpacked under a non-ASCII name
folder="$work/Spiele/Rätsel"
mkdir -p "$folder"
unzip -q "$zip_file" -d "$folder"
game_dir="$folder/quendal"
[ -f "$game_dir/quendal.exe" ] || fail "the zip holds no quendal/quendal.exe"
game_log="$work/windows.log"
# Started as a shortcut whose working folder is another one starts it: the
# game still plays from its own folder (data and options.opt beside it).
elsewhere="$work/elsewhere"
mkdir -p "$elsewhere"
# Wine's trace of its DirectSound calls shows the device at work.
(cd "$elsewhere" && WINEDEBUG="-all,trace+dsound,err+all" exec "$wine" "$game_dir/quendal.exe") \
  >/dev/null 2>"$game_log" &
game_pid=$!
wait_window
echo "ok: the window titled quendal appeared (started from another folder)"
# Windows gives a program started from the desktop the keyboard focus; with
# no window manager on Xvfb, the X focus is handed to it as one would.
xdotool windowfocus "$window" 2>/dev/null || true
wait_frame
sleep 2
menu_shots windows
keep "$work/windows-1.png" windows-main-menu

best=""
for a in 1 2 3 4 5 6; do
  for b in 1 2 3 4 5 6; do
    n=$(compare -metric AE "$work/linux-$a.png" "$work/windows-$b.png" null: 2>&1 || true)
    n=${n%% *}
    if [ -z "$best" ] || awk -v n="$n" -v b="$best" 'BEGIN { exit !(n < b) }'; then best=$n; fi
  done
done
total=$((1024 * 768))
awk -v n="$best" -v t="$total" 'BEGIN { exit !(n <= 0.005 * t) }' ||
  fail "the Windows main menu differs from the Linux one in $best of $total pixels"
echo "ok: the main menu is drawn as on Linux ($best of $total pixels differ)"

grep -q 'DirectSoundCreate' "$game_log" || fail "the game never opened DirectSound"
grep -q -E 'err:dsound|DirectSoundCreate.*fail' "$game_log" && fail "DirectSound reported an error"
play_session windows
[ "$hopped" = "2 of $limit" ] || fail "after the hop the counter reads [$hopped], not [2 of $limit]"
echo "ok: the level choice and the first level by keys; a held button hopped (counter 1, then 2)"
after=$(play_count)
[ "$after" -gt "$play_count_before" ] ||
  fail "no sound was played by DirectSound after the hop ($play_count_before Play calls before, $after after)"
echo "ok: DirectSound played on the null device ($play_count_before Play calls before the hop, $after at the end)"
[ "$game_status" = 0 ] || fail "quendal.exe ended with $game_status"
echo "ok: quit ended the game with exit code 0"
[ -f "$game_dir/options.opt" ] || fail "quendal.exe wrote no options.opt in its folder"
[ "$(wc -c <"$game_dir/options.opt")" = 12 ] || fail "options.opt holds $(wc -c <"$game_dir/options.opt") bytes, not 12"
cmp -s "$game_dir/options.opt" "$linux_run/options.opt" ||
  fail "options.opt holds [$(od -An -c "$game_dir/options.opt")], the Linux build wrote [$(od -An -c "$linux_run/options.opt")]"
[ -z "$(ls -A "$elsewhere")" ] || fail "the game wrote into the folder it was started from: $(ls -A "$elsewhere")"
echo "ok: options.opt holds the same 12 bytes as on Linux, beside quendal.exe"
echo "PASS"
