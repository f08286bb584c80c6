#!/usr/bin/env bash
# The screen reader the other end-to-end scripts rely on tells every digit
# apart on real screenshots of the game: a run folder of 40 levels gives a
# level choice of ten pages, and paging through them shows "next   9" down
# to "next   0" and "back   0" up to "back   9", each line read back off the
# screen while the text bobs, whatever fraction of a pixel it stands at.
set -euo pipefail
build=$(cd "${1:?usage: test_read_text.sh BUILD_DIR}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
. "$here/x_server.sh"
. "$here/lib_play.sh"

need Xvfb xdotool xset xwd convert
[ -x "$build/quendal" ] || fail "no game binary in $build"
[ -f "$build/data/textures/font.fnt" ] || fail "no run folder in $build/data"
artifacts="$build/e2e-artifacts/test_read_text"
rm -rf "$artifacts"
mkdir -p "$artifacts"

# Forty copies of the first shipped level, the only levels of the run folder.
first=$(levels_in_order "$build/data/maps" | sed -n 1p)
fresh_run "$work/run"
rm -rf "$work/run/maps"
mkdir "$work/run/maps"
for i in $(seq -w 1 40); do cp "$first" "$work/run/maps/level-$i.txt"; done

start_server Xvfb -screen 0 1024x768x24 -noreset -nolisten tcp
xset r off
launch_game "$work/run"
wait_window
wait_frame
sleep 1
press Return  # "choose level", highlighted at the start
sleep 0.5
press Down Down Down Down Down  # from the first level down to "next"

# line_text FILE INDEX TEXT: entry INDEX of the level choice, read as long
# as TEXT.
line_text() {
  read_text "$1" -0.5 "$(awk -v i="$2" 'BEGIN { print -0.6 - 0.05 * i }')" 0.25 "${#3}" \
    "0123456789backnext"
}

misread=""
for page in $(seq 0 9); do
  # Forty levels, four more on each page; the last page holds four.
  shown=$((page < 9 ? 5 : 4))
  sleep 0.3
  grab "$work/page.png"
  for line in "$shown next   $((9 - page))" "$((shown + 1)) back   $page"; do
    index=${line%% *}
    want=${line#* }
    got=$(line_text "$work/page.png" "$index" "$want")
    if [ "$got" != "$want" ]; then
      keep "$work/page.png" "page-$page"
      misread="$misread [$got] for [$want] on page $page;"
    fi
  done
  [ "$page" = 9 ] || press Return  # "next", highlighted
done
[ -z "$misread" ] || fail "the level choice was misread:$misread"
keep "$work/page.png" last-page
echo "ok: the digits 0 to 9 are read right on all ten pages, both ways"

press Escape
sleep 0.5
press Down Down Down Return  # down to quit
wait_game_exit
[ "$game_status" = 0 ] || fail "the game ended with $game_status after quit"
game_log=""
