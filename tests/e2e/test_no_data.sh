#!/usr/bin/env bash
# The game started in a folder that lacks its data (no menu files, or no
# font) says so and ends: the report "quendal: no game data in FOLDER; ..."
# on standard error and in an error box, exit code 1, and no window of the
# game ever appears, so the screen is left as it was. Without a display the
# report goes to standard error alone.
set -euo pipefail
build=$(cd "${1:?usage: test_no_data.sh BUILD_DIR}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
source_root=$(cd "$here/../.." && pwd)
. "$here/x_server.sh"

need Xvfb xdotool xwininfo
[ -x "$build/quendal" ] || fail "no game binary in $build"
[ -f "$build/data/textures/font.fnt" ] || fail "no run folder in $build/data"

start_server Xvfb -screen 0 1024x768x24 -noreset -nolisten tcp
screen_before=$(xwininfo -root | awk '/Width:/ {w=$NF} /Height:/ {h=$NF} END {print w "x" h}')

# box_id: the id of the error box on the screen, or nothing. Its title is a
# UTF-8 name, which xwininfo shows and xdotool misses.
box_id() { xwininfo -root -children 2>/dev/null | awk '$2 == "\"Error\":" {print $1; exit}'; }

# game_windows: how many windows named quendal exist, mapped or not.
game_windows() { xdotool search --name '^quendal$' 2>/dev/null | wc -l; }

# run_case NAME FOLDER [headless [REPORT]]: starts the game in FOLDER and
# checks the report (by default that of a folder without the game's data),
# the box, the exit code and that no game window appeared.
run_case() {
  local name=$1 folder=$2 mode=${3:-}
  local report="${4:-quendal: no game data in $folder; start it with bash scripts/play.sh or the installed quendal command}"
  cases=$((cases + 1))
  game_log="$work/case$cases.log"
  if [ "$mode" = headless ]; then
    (cd "$folder" && exec env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER \
      "$build/quendal") >"$game_log" 2>&1 &
  else
    (cd "$folder" && exec "$build/quendal") >"$game_log" 2>&1 &
  fi
  game_pid=$!
  if [ "$mode" != headless ]; then
    local box="" i
    for i in $(seq 1 100); do
      box=$(box_id)
      [ -n "$box" ] && break
      kill -0 "$game_pid" 2>/dev/null || break
      sleep 0.2
    done
    [ -n "$box" ] || fail "$name: no error box appeared"
    [ "$(game_windows)" = 0 ] || fail "$name: a window named quendal exists beside the error box"
    xdotool windowfocus "$box"
    press_key Return
  fi
  wait_game_exit
  [ "$game_status" = 1 ] || fail "$name: the game ended with $game_status, not 1"
  grep -qxF "$report" "$game_log" || fail "$name: standard error lacks the line [$report]"
  [ "$(game_windows)" = 0 ] || fail "$name: a window named quendal stayed"
  [ -z "$(box_id)" ] || fail "$name: the error box stayed"
  local screen_now
  screen_now=$(xwininfo -root | awk '/Width:/ {w=$NF} /Height:/ {h=$NF} END {print w "x" h}')
  [ "$screen_now" = "$screen_before" ] || fail "$name: the screen is $screen_now, was $screen_before"
  [ ! -e "$folder/options.opt" ] || fail "$name: the game wrote options.opt in $folder"
  game_log=""
  echo "ok: $name: reported, exit code 1, no game window"
}

cases=0
# Each case: a name, and what is taken out of a copy of the run folder (or
# the folder to start in).
mkdir -p "$work/empty"
run_case "an empty folder" "$work/empty"
run_case "the source tree's root" "$source_root"
for missing in textures/font.fnt menus/main.txt menus/about.txt; do
  rm -rf "$work/run"
  cp -r "$build/data" "$work/run"
  rm -f "$work/run/options.opt" "$work/run/$missing"
  run_case "a run folder without $missing" "$work/run"
done
# menus/options.txt a folder, not a file
rm -rf "$work/run/menus/about.txt"
cp "$build/data/menus/about.txt" "$work/run/menus/about.txt"
rm -f "$work/run/menus/options.txt" && mkdir "$work/run/menus/options.txt"
run_case "a run folder whose menus/options.txt is a folder" "$work/run"
run_case "an empty folder, without a display" "$work/empty" headless
# A main menu without its quit entry: there would be no way out.
rm -rf "$work/run" && cp -r "$build/data" "$work/run" && rm -f "$work/run/options.opt"
no_quit="quendal: menus/main.txt has no quit entry (its line 6 must hold it, in plain letters): the game's data are damaged; reinstall the game."
: >"$work/run/menus/main.txt"
run_case "an empty main menu" "$work/run" "" "$no_quit"
printf 'continue\nrestart\nchoose' >"$work/run/menus/main.txt"
run_case "a main menu cut short" "$work/run" "" "$no_quit"

echo "PASS"
