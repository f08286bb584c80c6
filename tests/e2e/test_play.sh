#!/usr/bin/env bash
# The game played as a person plays it: the real quendal in a real X window
# (Xvfb, 1024 x 768, no key repeat), driven only by plain key taps, mouse
# moves and clicks, and checked by what the screen shows and the files the
# game writes; it waits on the small state report the game writes for it
# (QUENDAL_TEST_STATE), never for a fixed time:
# - start-up: the main menu rises into view with its title and "choose level"
#   highlighted; the border runs round the screen and the lit corner marker
#   follows the cursor's quadrant; a burst of eight taps of the down arrow
#   moves the highlight eight entries;
# - the level choice lists the levels; one is chosen with the keyboard and
#   the game shows it, with the counter "1 of LIMIT" and the row of cubes;
# - the level is won with the mouse alone along quendal-solve's path, one
#   zero-length click a hop; escape
#   pauses the game in the middle of the first hop and resumes it; the won
#   level shows the main menu, the solver's visit count and a grid
#   flattened to height 2 (it has the shape of a twin level whose cells all
#   stand at height 2); restart starts the level afresh;
# - the options page turns sound and music off and changes the display mode;
#   accept applies the mode; quit writes the four lines of options.opt, and
#   the next start reads them back;
# - a level file with a malformed number, chosen in the game, is refused with
#   quendal-solve's own message, shown in a box and written to standard
#   error; the game stays in the level choice, another level is played, and
#   the options set before are written at quit; a fault in the game's own
#   data (a model cut short) still stops it with its run-time error.
# Screenshots of every stage are kept in BUILD_DIR/e2e-artifacts/test_play/.
set -euo pipefail
build=$(cd "${1:?usage: test_play.sh BUILD_DIR}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
. "$here/x_server.sh"
. "$here/lib_play.sh"

need Xvfb xdotool xset xrandr xwd xwininfo convert
[ -x "$build/quendal" ] || fail "no game binary in $build"
[ -x "$build/tools/quendal-solve" ] || fail "no quendal-solve in $build/tools"
artifacts="$build/e2e-artifacts/test_play"
rm -rf "$artifacts"
mkdir -p "$artifacts"

start_server Xvfb -screen 0 1024x768x24 -noreset -nolisten tcp
xset r off
# A second display mode, so that the options page has a mode to change to.
xrandr --newmode 800x600 40.00 800 840 968 1056 600 601 605 628 +hsync +vsync
xrandr --addmode screen 800x600

# ---- the level to play: of the first page of the level choice, the one
# quendal-solve wins with the fewest hops
mapfile -t levels < <(levels_in_order "$build/data/maps")
[ "${#levels[@]}" -gt 0 ] || fail "there are no levels in $build/data/maps"
on_page=$((${#levels[@]} < 5 ? ${#levels[@]} : 5))
choice=-1
for ((k = 0; k < on_page; k++)); do
  if solve "${levels[$k]}"; then
    hops=$(wc -w <<<"$solved_path")
    if [ "$choice" -lt 0 ] || [ "$hops" -lt "$best_hops" ]; then
      choice=$k best_hops=$hops limit=$solved_limit visits=$solved_visits path=$solved_path
    fi
  fi
done
[ "$choice" -ge 0 ] || fail "quendal-solve wins none of the first $on_page levels"
read -ra hop <<<"$path"
level=${levels[$choice]}
echo "playing ${level#"$build/data/"} (entry $choice of the level choice): limit $limit," \
  "won with $visits visits along $path"
counter_length=$((5 + ${#limit}))  # "1 of LIMIT"

run="$work/run"
fresh_run "$run"
launch_game "$run"
wait_window

# ---- start-up: the main menu rises into view and comes to rest with entry
# 2 highlighted
rest=$(menu_row 2)
rows=""
for i in $(seq 1 40); do
  grab "$work/rise.png"
  row=$(main_highlight "$work/rise.png")
  [ "$row" != none ] && rows="$rows $row"
  if [ "$row" != none ] && awk -v r="$row" -v w="$rest" 'BEGIN { exit !(r > w - 9 && r < w + 5) }'; then
    break
  fi
  kill -0 "$game_pid" 2>/dev/null || fail "the game ended at start-up"
  sleep 0.05
done
wait_frame
# Once the menu has been seen, it only ever moves up (allowing for the bob
# of the text).
awk -v rows="$rows" 'BEGIN { n = split(rows, r, " ")
  for (i = 2; i <= n; i++) if (r[i] > r[i - 1] + 6) exit 1 }' ||
  fail "the main menu did not rise steadily into view: highlight rows$rows"
if [ "$(wc -w <<<"$rows")" -gt 1 ]; then
  echo "ok: the main menu rose into view (highlight rows$rows)"
else
  echo "note: the main menu had already risen when the first frame was seen"
fi
wait_menu main 2
grab "$work/start.png"
keep "$work/start.png" start-up
expect_main_highlight "$work/start.png" 2 "at start-up"
expect_border "$work/start.png" "at start-up"
echo "ok: the main menu shows its title with \"choose level\" highlighted, inside the border"

for row in "300 200 TL" "700 200 TR" "300 600 BL" "700 600 BR"; do
  read -r mx my corner <<<"$row"
  xdotool mousemove "$mx" "$my"
  # The marker follows at the next frame: screenshots until it has.
  for i in $(seq 1 50); do
    grab "$work/quadrant.png"
    (expect_marker "$work/quadrant.png" "$corner" "") >/dev/null 2>&1 && break
  done
  expect_marker "$work/quadrant.png" "$corner" "with the cursor at ($mx, $my)"
done
keep "$work/quadrant.png" corner-marker
echo "ok: the corner marker follows the cursor's quadrant"

# ---- a burst of eight plain taps, all before the game's next steps: each
# moves the highlight (six entries: from 2, eight down is 4, eight up is 2)
press Down Down Down Down Down Down Down Down
wait_menu main 4
press Up Up Up Up Up Up Up Up
wait_menu main 2
echo "ok: eight quick taps of the down arrow move the highlight eight entries, eight of the up arrow back"

# ---- the level choice lists the levels
press Return
slot_ink() {  # slot_ink FILE INDEX: ink in the band of entry INDEX of a sub-page
  local row
  row=$(menu_row "$2")
  ink "$1" "310x12+248+$(awk -v r="$row" 'BEGIN { printf "%d", r - 6 }')"
}
wait_menu levels 0
grab "$work/levels.png"
keep "$work/levels.png" level-choice
entries=0
while [ "$entries" -lt 9 ] && [ "$(slot_ink "$work/levels.png" "$entries")" -gt 20 ]; do
  entries=$((entries + 1))
done
[ "$entries" = $((on_page + 2)) ] ||
  fail "the level choice shows $entries entries, not $on_page levels and 'next' and 'back'"
read -r count row <<<"$(golden_rows "$work/levels.png" 310x200+248+560)"
awk -v r="$row" -v w="$(menu_row 0)" 'BEGIN { exit !(r != "none" && r > w - 9 && r < w + 5) }' ||
  fail "the first level is not highlighted (golden row $row)"
pages=$(((${#levels[@]} - 1) / 4))
next_text=$(read_text "$work/levels.png" -0.5 "$(awk -v i="$on_page" 'BEGIN { print -0.6 - 0.05 * i }')" \
  0.25 $((7 + ${#pages})) "0123456789next")
[ "$next_text" = "next   $pages" ] ||
  fail "the level choice reads [$next_text] where it should read [next   $pages]"
echo "ok: the level choice lists $on_page levels, the first highlighted, and \"next   $pages\""

# at_level_start NAME ARTIFACT WHEN: aims at the first hop, waits until the
# world is still (screenshot $work/NAME.png), keeps it, and checks that the
# main menu is hidden and the row of cubes shows one visit; sets $got.
at_level_start() {
  local x y want
  read -r x y <<<"$(quadrant_point "${hop[0]}")"
  xdotool mousemove "$x" "$y"
  wait_still "$1"
  keep "$work/$1.png" "$2"
  [ "$(main_highlight "$work/$1.png")" = none ] || fail "the main menu is still shown $3"
  got=$(cubes "$work/$1.png")
  want=$(expected_cubes 1 "$limit")
  [ "$got" = "$want" ] || fail "$3 the row of cubes is $got, not $want for 1 visit of $limit"
}

# ---- a level chosen with the keyboard
for ((k = 0; k < choice; k++)); do press Down; done
wait_menu levels "$choice"
grab "$work/chosen.png"
read -r count row <<<"$(golden_rows "$work/chosen.png" 310x200+248+560)"
awk -v r="$row" -v w="$(menu_row "$choice")" 'BEGIN { exit !(r != "none" && r > w - 9 && r < w + 5) }' ||
  fail "the down arrow did not highlight level entry $choice (golden row $row)"
press Return
start_text="1 of $limit"
wait_state "in-game 1" "main-shown 0" "count 1" "menus-at-rest 1"
grab "$work/level.png"
got=$(counter_text "$work/level.png" "$counter_length")
[ "$got" = "$start_text" ] || fail "the counter reads [$got], not [$start_text]"
world_mask "$work/level.png" "$work/level-mask.png"
[ "$(mask_count "$work/level-mask.png")" -gt 500 ] || fail "no level is drawn"
at_level_start start level "during play"
echo "ok: the chosen level is shown with the counter \"$start_text\" and the row of cubes $got"

# ---- escape pauses the game in the middle of the first hop: the button
# held until the piece is in the air, then escape
start_cell=$(state_value cell)
xdotool mousedown 1
wait_state "standing 0"
press Escape
xdotool mouseup 1
wait_menu main 2
grab "$work/paused.png"
expect_main_highlight "$work/paused.png" 2 "paused"
world_mask "$work/paused.png" "$work/paused-mask.png"
# Paused, the world stands still over many frames: a few screenshots, each
# taking longer than several steps, all alike.
for i in 1 2 3 4; do
  grab "$work/paused-later.png"
  world_mask "$work/paused-later.png" "$work/paused-later-mask.png"
  read -r xor union <<<"$(mask_difference "$work/paused-mask.png" "$work/paused-later-mask.png")"
  awk -v x="$xor" -v u="$union" 'BEGIN { exit !(x <= 0.01 * u + 30) }' ||
    fail "the world moved while the game was paused ($xor of $union pixels changed)"
done
[ "$(state_value standing)" = 0 ] || fail "the piece was not in the air when the game was paused"
keep "$work/paused-later.png" paused
# The hop had begun when the game stopped: the piece had left its cell and
# the camera had set out after it.
read -r xor union <<<"$(mask_difference "$work/start-mask.png" "$work/paused-mask.png")"
shift=$(centre_shift "$work/start-mask.png" "$work/paused-mask.png")
awk -v s="$shift" -v x="$xor" -v u="$union" 'BEGIN { exit !(s > 1 || x > 0.02 * u) }' ||
  fail "the first hop had not begun when the game was paused"
got=$(counter_text "$work/paused-later.png" "$counter_length")
[ "$got" = "$start_text" ] || fail "the counter reads [$got] during the pause, not [$start_text]"
press Escape
wait_still resumed
[ "$(main_highlight "$work/resumed.png")" = none ] || fail "escape did not hide the main menu again"
shift=$(centre_shift "$work/paused-later-mask.png" "$work/resumed-mask.png")
awk -v s="$shift" 'BEGIN { exit !(s > 4) }' ||
  fail "the first hop did not go on after the pause (the world moved by $shift pixels)"
echo "ok: escape paused the game in the middle of the first hop (the world stood still; it had moved by" \
  "$shift pixels since the level began) and resumed it"

# ---- the rest of the path, with the mouse alone: one plain click a hop,
# each seen by the game however short (no retries)
for ((n = 1; n < ${#hop[@]}; n++)); do
  wait_state "standing 1"
  before=$(state_value cell)
  read -r x y <<<"$(quadrant_point "${hop[$n]}")"
  xdotool mousemove "$x" "$y"
  press_button
  for i in $(seq 1 200); do
    [ "$(state_value cell)" != "$before" ] && break
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended during hop $((n + 1))"
    sleep 0.05
  done
  [ "$(state_value cell)" != "$before" ] || fail "hop $((n + 1)) (${hop[$n]}): the click did not hop"
done
echo "ok: every hop after the first was one zero-length click"

# ---- the level is won: the main menu is shown over a flattened grid
won_text="$visits of $limit"
wait_state "won 1" "count $visits"
wait_still won
keep "$work/won.png" won
expect_main_highlight "$work/won.png" 2 "after the win"
got=$(counter_text "$work/won.png" $((${#visits} + 4 + ${#limit})))
[ "$got" = "$won_text" ] || fail "the won level's counter reads [$got], not [$won_text]"
got=$(cubes "$work/won.png")
want=$(expected_cubes "$visits" "$limit")
[ "$got" = "$want" ] || fail "the row of cubes is $got, not $want for $visits visits of $limit"
echo "ok: the level is won along the solver's path: the main menu is shown and the counter reads \"$won_text\""

# ---- restart starts the level afresh
press Up
wait_menu main 1
grab "$work/restart-entry.png"
expect_main_highlight "$work/restart-entry.png" 1 "before the restart"
press Return
wait_state "won 0" "main-shown 0" "count 1" "cell $start_cell" "menus-at-rest 1"
grab "$work/restart.png"
got=$(counter_text "$work/restart.png" "$counter_length")
[ "$got" = "$start_text" ] || fail "after the restart the counter reads [$got], not [$start_text]"
at_level_start restart restart "after the restart"
read -r xor union <<<"$(mask_difference "$work/start-mask.png" "$work/restart-mask.png")"
awk -v x="$xor" -v u="$union" 'BEGIN { exit !(x <= 0.1 * u) }' ||
  fail "the restarted level does not look like the level's start ($xor of $union pixels differ)"
echo "ok: restart starts the level afresh: the counter reads \"$start_text\" and the level looks as it" \
  "did at its start ($xor of $union pixels differ)"

# Quit from the main menu (shown again with escape; restart is highlighted).
press Escape
wait_menu main 1
press Down Down Down Down Return
wait_game_exit
[ "$game_status" = 0 ] || fail "the game ended with $game_status after quit"
game_log=""
echo "ok: quit from the main menu ends the game"

# ---- the won grid has the shape of its flat twin: the same level with every
# cell at height 2, started where the piece ended, paused with the menu shown
twin="$work/twin"
fresh_run "$twin"
rm -rf "$twin/maps"
mkdir -p "$twin/maps"
flat_twin "$level" "$path" "$twin/maps/twin.txt"
launch_game "$twin"
wait_window
wait_state "page main"
press Return
wait_state "page levels"
press Return
wait_state "in-game 1" "count 1"
read -r x y <<<"$(quadrant_point "${hop[${#hop[@]} - 1]}")"
xdotool mousemove "$x" "$y"
wait_still twin
press Escape
wait_menu main 2
grab "$work/twin.png"
keep "$work/twin.png" flat-twin
expect_main_highlight "$work/twin.png" 2 "the twin, paused"
world_mask "$work/twin.png" "$work/twin-mask.png"
read -r xor union <<<"$(mask_difference "$work/won-mask.png" "$work/twin-mask.png")"
read -r xor_start union_start <<<"$(mask_difference "$work/start-mask.png" "$work/twin-mask.png")"
awk -v x="$xor" -v u="$union" 'BEGIN { exit !(u > 500 && x <= 0.12 * u) }' ||
  fail "the won grid is not flat: it differs from its flat twin in $xor of $union pixels"
echo "ok: the won grid is flat: it differs from its flat twin in $xor of $union pixels" \
  "(the level's start: $xor_start of $union_start)"
press Down Down Down Return
wait_game_exit
[ "$game_status" = 0 ] || fail "the twin's game ended with $game_status after quit"
game_log=""

# ---- the options page
current_mode() { xrandr | awk '/\*/ { print $1; exit }'; }
# option_word FILE INDEX CHARS-BEFORE: the word "on" or "off" that follows
# the caption of options entry INDEX.
option_word() {
  read_text "$1" "$(awk -v n="$3" 'BEGIN { print -0.5 + 0.03 * n }')" \
    "$(awk -v i="$2" 'BEGIN { print -0.6 - 0.05 * i }')" 0.25 3 onf
}
# options_page FILE: "MODE|FULL SCREEN|SOUND|MUSIC" as the options page shows
# them.
options_page() {
  echo "$(read_text "$1" -0.5 -0.6 0.25 8 0123456789x)|$(option_word "$1" 1 12)|$(option_word "$1" 2 6)|$(option_word "$1" 3 6)"
}
# wait_options_page WANT FILE: waits until the options page reads WANT.
wait_options_page() {
  local i got=""
  for i in $(seq 1 20); do
    grab "$2"
    got=$(options_page "$2")
    [ "$got" = "$1" ] && return 0
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended on the options page"
    sleep 0.2
  done
  fail "the options page reads [$got], not [$1]"
}

options="$work/options"
fresh_run "$options"
launch_game "$options"
wait_window
wait_state "page main"
press Down Return
wait_options_page "1024x768|on |on |on " "$work/options.png"
keep "$work/options.png" options
echo "ok: the options page shows the defaults: 1024x768, full screen on, sound on, music on"
press Return Down Down Return Down Return
wait_options_page "800x600 |on |off|off" "$work/options-changed.png"
keep "$work/options-changed.png" options-changed
echo "ok: the options page changes the display mode to 800x600 and turns sound and music off"
press Down Return
for i in $(seq 1 50); do
  [ "$(current_mode)" = 800x600 ] && break
  sleep 0.1
done
[ "$(current_mode)" = 800x600 ] || fail "accept did not switch the display to 800x600 ($(current_mode))"
wait_menu main 3
grab "$work/accepted.png"
keep "$work/accepted.png" options-accepted
echo "ok: accept switches the display to 800x600"
# Back on the main menu, "options" is still highlighted: quit is two below.
press Down Down Return
wait_game_exit
[ "$game_status" = 0 ] || fail "the game ended with $game_status after quit"
game_log=""
expect_bytes "$options/options.opt" '1\r\n1\r\n0\r\n0\r\n'
[ "$(current_mode)" = 1024x768 ] || fail "the desktop's mode did not come back after quit ($(current_mode))"
echo "ok: quit writes options.opt: mode 1 (800x600), full screen, sound off, music off"

# ---- the next start reads them back
launch_game "$options"
wait_window
for i in $(seq 1 50); do
  [ "$(current_mode)" = 800x600 ] && break
  sleep 0.1
done
[ "$(current_mode)" = 800x600 ] || fail "the next start did not use the stored mode 800x600"
wait_state "page main"
press Down Return
wait_options_page "800x600 |on |off|off" "$work/options-again.png"
keep "$work/options-again.png" options-read-back
press Escape
wait_menu main 3
press Down Down Return
wait_game_exit
[ "$game_status" = 0 ] || fail "the game ended with $game_status after quit"
game_log=""
expect_bytes "$options/options.opt" '1\r\n1\r\n0\r\n0\r\n'
echo "ok: the next start reads the options back: the page shows 800x600, sound off, music off"

# ---- a mistyped level chosen in the game: the reader's message in a box,
# the game stays in the level choice, another level is played, and the
# options set before it are kept
broken="$work/broken"
fresh_run "$broken"
printf 'Typo\r\nIts limit has a letter O\r\n1O\r\n0\r\n1 2\r\n---\r\n   1P0  1E0\r\n' \
  >"$broken/maps/00-typo.txt"
want=$(cd "$broken" && "$build/tools/quendal-solve" maps/00-typo.txt 2>&1 >/dev/null) &&
  fail "quendal-solve accepts the mistyped level"
[ "$want" = 'maps/00-typo.txt:3: error: the visit limit: "1O" is not a whole number' ] ||
  fail "quendal-solve says [$want] for the mistyped level"
launch_game "$broken"
wait_window
wait_state "page main"
# Sound off first (the options page: sound is entry 2; accept, entry 4).
press Down Return
wait_menu options 0
press Down Down Return Down Down Return
wait_menu main 3
press Up Return
wait_menu levels 0
press Return
wait_error_box
[ -n "$box" ] || fail "no box appeared for the mistyped level"
grab "$work/level-fault.png"
keep "$work/level-fault.png" level-fault
grep -qxF "$want" "$game_log" || fail "the game did not say [$want]"
wait_state "fault $want"
kill -0 "$game_pid" 2>/dev/null || fail "the mistyped level ended the game"
xdotool windowfocus "$box"
press Return
for i in $(seq 1 100); do
  xwininfo -id "$box" >/dev/null 2>&1 || break
  sleep 0.05
done
wait_menu levels 0
wait_state "in-game 0"
echo "ok: the mistyped level is refused with quendal-solve's message [$want]; the game stays in the level choice"
press Down Return
wait_state "in-game 1" "main-shown 0" "count 1"
press Escape
wait_menu main 2
press Down Down Down Return
wait_game_exit
[ "$game_status" = 0 ] || fail "the game ended with $game_status after quit"
game_log=""
[ "$(tr -d '\r' <"$broken/options.opt" | sed -n '2,4p' | tr '\n' ' ')" = "1 0 1 " ] ||
  fail "options.opt holds [$(od -An -c "$broken/options.opt")], not full screen, sound off, music on"
echo "ok: after the refused level another level is played, and quit keeps the options set before it"

# ---- a fault in the game's own data (a model cut short) keeps the run-time
# error: its box, its line on standard error, and return ends the game with
# the code, writing no options
broken="$work/broken-model"
fresh_run "$broken"
break_model "$broken"
launch_game "$broken"
wait_error_box
[ -n "$box" ] || fail "no error box appeared for the broken model"
grab "$work/error.png"
keep "$work/error.png" error-box
grep -q "^Runtime error 100 at [0-9A-F]\{8\}$" "$game_log" ||
  fail "the run-time error was not written to standard error"
xdotool windowfocus "$box"
press Return
wait_game_exit
[ "$game_status" = 100 ] || fail "the broken model ended the game with $game_status, not 100"
[ ! -e "$broken/options.opt" ] || fail "the game wrote options.opt after a run-time error"
game_log=""
echo "ok: a model cut short stops the game with run-time error 100"

echo "PASS"
