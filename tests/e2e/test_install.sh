#!/usr/bin/env bash
# The game as a user installs it: cmake --install into a fresh prefix (one
# with a blank in its name) puts the launcher in bin/, the game itself under
# libexec/quendal/, the read-only data in share/quendal/, a desktop entry and
# an icon in the standard places. The installed launcher, started from
# elsewhere through a link on the PATH, runs the game in the player's own
# folder ($XDG_DATA_HOME/quendal, or ~/.local/share/quendal without it),
# made on first start and holding links to the shared data and a real maps
# folder for the player's own levels, with a link to the shipped ones
# (installed in share/quendal/maps/campaign/): the
# game shows its menu and its levels under Xvfb, and on quit options.opt is
# written there, while the shared data stay untouched. A level dropped into
# the player's maps folder is listed in the level choice; a second start
# keeps it and the player's options. A folder of the older layout, where
# maps itself was a link to the shipped levels, gets the new one and keeps
# its options; a start with the folder complete makes no link again. The
# launcher's failures are one line, in the game's error box; without HOME it
# asks the password database for the home folder. The README's own order:
# the build's launcher (what scripts/play.sh starts) from a clone, then an
# install into ~/.local, the player's own folder; with the clone deleted,
# the installed game plays, lists each level once, the player's own level
# first, and keeps the player's options. The waits are on the game's state
# report (QUENDAL_TEST_STATE), never for a fixed time.
set -euo pipefail
build=$(cd "${1:?usage: test_install.sh BUILD_DIR}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
. "$here/x_server.sh"
. "$here/lib_play.sh"

need cmake Xvfb xdotool xset xwd convert
[ -x "$build/quendal" ] || fail "no game binary in $build"
[ -f "$build/data/textures/font.fnt" ] || fail "no run folder in $build/data"
artifacts="$build/e2e-artifacts/test_install"
rm -rf "$artifacts"
mkdir -p "$artifacts"

# ---- the install
prefix="$work/the prefix"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log" >&2; fail "cmake --install failed"; }
[ -x "$prefix/bin/quendal" ] || fail "no launcher bin/quendal"
[ -x "$prefix/libexec/quendal/quendal" ] || fail "no game binary libexec/quendal/quendal"
shared="$prefix/share/quendal"
for part in maps menus textures models sounds; do
  installed=$part
  [ "$part" = maps ] && installed=maps/campaign
  [ -d "$shared/$installed" ] || fail "share/quendal has no $installed folder"
  # Every file of the build's run folder is installed, byte for byte.
  (cd "$build/data/$part" && find . -type f) | while IFS= read -r file; do
    cmp -s "$build/data/$part/$file" "$shared/$installed/$file" ||
      fail "share/quendal/$installed/${file#./} is missing or differs from the build's"
  done
done
[ -z "$(find "$shared/maps" -mindepth 1 -maxdepth 1 ! -name campaign)" ] ||
  fail "share/quendal/maps holds more than the campaign: $(ls "$shared/maps")"
[ ! -e "$shared/options.opt" ] || fail "an options file was installed with the shared data"
desktop="$prefix/share/applications/quendal.desktop"
[ -f "$desktop" ] || fail "no desktop entry share/applications/quendal.desktop"
for line in "Type=Application" "Name=quendal" "Exec=quendal" "Icon=quendal" "Terminal=false"; do
  grep -qx "$line" "$desktop" || fail "the desktop entry lacks the line $line"
done
if command -v desktop-file-validate >/dev/null 2>&1; then
  desktop-file-validate "$desktop" || fail "the desktop entry is not valid"
fi
icon="$prefix/share/icons/hicolor/scalable/apps/quendal.svg"
[ -f "$icon" ] || fail "no icon share/icons/hicolor/scalable/apps/quendal.svg"
if command -v xmllint >/dev/null 2>&1; then
  xmllint --noout "$icon" || fail "the icon is not well-formed SVG"
fi
grep -q '<svg' "$icon" || fail "the icon is not an SVG picture"
# The level designer's tools sit beside the game's command.
[ -x "$prefix/bin/quendal-solve" ] || fail "no bin/quendal-solve"
"$prefix/bin/quendal-solve" --help >"$work/solve-help.txt" || fail "quendal-solve --help failed"
grep -q "^Exit status: 0 " "$work/solve-help.txt" || fail "quendal-solve --help names no exit status"
[ -x "$prefix/bin/quendal-gen" ] || fail "no bin/quendal-gen"
"$prefix/bin/quendal-gen" --help >"$work/gen-help.txt" || fail "quendal-gen --help failed"
grep -q "^Exit status: 0 " "$work/gen-help.txt" || fail "quendal-gen --help names no exit status"
echo "ok: the install holds bin/quendal, bin/quendal-solve, bin/quendal-gen, libexec/quendal/quendal, share/quendal, the desktop entry and the icon"

# The launcher is found on the PATH through a link, as a packaged or
# hand-linked install would offer it, and started from another folder.
mkdir -p "$work/path" "$work/elsewhere" "$work/home"
ln -s "$prefix/bin/quendal" "$work/path/quendal"
export PATH="$work/path:$PATH"
export HOME="$work/home"

start_server Xvfb -screen 0 1024x768x24 -noreset -nolisten tcp
xset r off

# launch_installed [XDG-DATA-HOME]: starts the installed game by its name,
# with XDG_DATA_HOME set to the argument, or unset without one.
launch_installed() {
  game_log="$work/installed.log"
  rm -f "$work/state"
  if [ $# -gt 0 ]; then
    (cd "$work/elsewhere" && XDG_DATA_HOME="$1" QUENDAL_TEST_STATE="$work/state" exec quendal) \
      >"$game_log" 2>&1 &
  else
    (cd "$work/elsewhere" && unset XDG_DATA_HOME && QUENDAL_TEST_STATE="$work/state" exec quendal) \
      >"$game_log" 2>&1 &
  fi
  game_pid=$!
}

# expect_user_folder FOLDER [DATA LEVELS]: the player's folder holds a link
# to each part of the game's data (DATA, the shared data without it) and a
# real maps folder with the link campaign to the shipped levels (LEVELS,
# the shared data's maps/campaign without it).
expect_user_folder() {
  local part data=${2:-$shared} levels=${3:-$shared/maps/campaign} want
  [ -d "$1" ] || fail "the launcher did not make the player's folder $1"
  for part in menus textures models sounds maps/campaign; do
    want="$data/$part"
    [ "$part" = maps/campaign ] && want=$levels
    [ -L "$1/$part" ] || fail "$1/$part is not a link"
    [ "$(readlink -f "$1/$part")" = "$(readlink -f "$want")" ] ||
      fail "$1/$part leads to $(readlink -f "$1/$part"), not to $want"
  done
  [ -d "$1/maps" ] && [ ! -L "$1/maps" ] || fail "$1/maps is not a folder of the player's own"
}

# entry_text FILE INDEX COUNT: the first COUNT characters of entry INDEX of a
# level choice page, read in capitals, digits and blanks.
entry_text() {
  read_text "$1" -0.5 "$(awk -v i="$2" 'BEGIN { print -0.6 - 0.05 * i }')" 0.25 "$3" \
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
}

# expect_level_choice FILE LEVELS WHAT: the level choice in the screenshot
# FILE lists LEVELS levels: the first is highlighted and the page count
# below the first page reads right.
expect_level_choice() {
  local shown pages next_text count row
  shown=$(($2 < 5 ? $2 : 5))
  read -r count row <<<"$(golden_rows "$1" 310x200+248+560)"
  awk -v r="$row" -v w="$(menu_row 0)" 'BEGIN { exit !(r != "none" && r > w - 9 && r < w + 5) }' ||
    fail "$3: the level choice shows no highlighted level"
  pages=$((($2 - 1) / 4))
  next_text=$(read_text "$1" -0.5 "$(awk -v i="$shown" 'BEGIN { print -0.6 - 0.05 * i }')" \
    0.25 $((7 + ${#pages})) "0123456789next")
  [ "$next_text" = "next   $pages" ] ||
    fail "$3: the level choice reads [$next_text] below its $shown levels, not [next   $pages]"
}

# quit_from_menu: from the main menu at rest with "choose level" highlighted,
# down to quit, and the game's end.
quit_from_menu() {
  wait_menu main 2
  press Down Down Down Return
  wait_game_exit
  [ "$game_status" = 0 ] || fail "the installed game ended with $game_status after quit"
  game_log=""
}

# ---- first start: the player's folder is made, the game shows its menu and
# its levels, and quit writes the options there
user_home="$work/data home"
launch_installed "$user_home"
wait_window
wait_menu main 2
user="$user_home/quendal"
expect_user_folder "$user"
grab "$work/menu.png"
keep "$work/menu.png" installed-menu
expect_main_highlight "$work/menu.png" 2 "the installed game"
press Return
wait_menu levels 0
grab "$work/levels.png"
keep "$work/levels.png" installed-levels
levels=$(levels_in_order "$shared/maps" | wc -l)
expect_level_choice "$work/levels.png" "$levels" "the installed game"
echo "ok: the installed game starts in $user, shows its menu and lists its $levels levels"
press Escape
quit_from_menu
expect_bytes "$user/options.opt" '1\r\n1\r\n1\r\n1\r\n'
[ -z "$(find "$prefix" -newer "$work/install.log" ! -type d)" ] ||
  fail "the game changed installed files: $(find "$prefix" -newer "$work/install.log" ! -type d)"
echo "ok: quit writes options.opt in the player's folder; the installed files are untouched"

# ---- second start: a level the player dropped into the maps folder is
# listed (its name sorts before the campaign's link, so it comes first), and
# the player's own options are read and kept
printf '1\r\n0\r\n0\r\n1\r\n' >"$user/options.opt"
printf 'MINE 1\r\nMy own level\r\n3\r\n0\r\n1 3\r\n----------------\r\n   1P0  1.0  1E0\r\n' \
  >"$user/maps/a-mine.txt"
cp "$user/maps/a-mine.txt" "$work/mine.txt"
# Checked first with the installed solver, as the README says.
"$prefix/bin/quendal-solve" "$user/maps/a-mine.txt" >"$work/mine-solve.txt" ||
  fail "the installed quendal-solve finds the player's level not winnable: $(cat "$work/mine-solve.txt")"
grep -q "won with 2 visit" "$work/mine-solve.txt" ||
  fail "quendal-solve reports for the player's level: $(cat "$work/mine-solve.txt")"
links_before=$(ls -id "$user"/menus "$user"/textures "$user"/models "$user"/sounds "$user"/maps/campaign)
launch_installed "$user_home"
wait_window
wait_menu main 2
grab "$work/again.png"
expect_main_highlight "$work/again.png" 2 "the installed game, started again"
[ "$(ls -id "$user"/menus "$user"/textures "$user"/models "$user"/sounds "$user"/maps/campaign)" = \
  "$links_before" ] || fail "the launcher made the player's links again though they were right"
press Return
wait_menu levels 0
grab "$work/own-level.png"
keep "$work/own-level.png" installed-own-level
expect_level_choice "$work/own-level.png" $((levels + 1)) "with the player's level"
first=$(entry_text "$work/own-level.png" 0 6)
[ "$first" = "MINE 1" ] || fail "the level choice's first entry reads [$first], not the player's [MINE 1]"
first_shipped=$(head -n 1 "$(levels_in_order "$shared/maps" | head -n 1)" | tr -d '\r')
echo "ok: the player's level is listed first, before the $levels shipped levels (the first: $first_shipped)"
press Escape
quit_from_menu
expect_bytes "$user/options.opt" '1\r\n0\r\n0\r\n1\r\n'
expect_user_folder "$user"
cmp -s "$user/maps/a-mine.txt" "$work/mine.txt" || fail "the player's level did not survive the start"
echo "ok: a second start keeps the player's folder, level and options, and makes no link again"

# ---- the older layout, where maps was a link to the shipped levels: the
# next start makes it a folder of the player's own and keeps the options
old="$work/old home/quendal"
mkdir -p "$old"
for part in maps menus textures models sounds; do ln -s "$shared/$part" "$old/$part"; done
printf '1\r\n0\r\n1\r\n0\r\n' >"$old/options.opt"
launch_installed "$work/old home"
wait_window
wait_menu main 2
expect_user_folder "$old"
press Return
wait_menu levels 0
grab "$work/upgraded.png"
keep "$work/upgraded.png" upgraded-levels
expect_level_choice "$work/upgraded.png" "$levels" "after the upgrade"
press Escape
quit_from_menu
expect_bytes "$old/options.opt" '1\r\n0\r\n1\r\n0\r\n'
echo "ok: a folder of the older layout gets a maps folder of its own and keeps its options"

# ---- without XDG_DATA_HOME the folder is ~/.local/share/quendal
launch_installed
wait_window
wait_menu main 2
expect_user_folder "$HOME/.local/share/quendal"
quit_from_menu
expect_bytes "$HOME/.local/share/quendal/options.opt" '1\r\n1\r\n1\r\n1\r\n'
echo "ok: without XDG_DATA_HOME the game runs in ~/.local/share/quendal"

# ---- without HOME the launcher asks the password database (getent) for the
# home folder; a stand-in on the PATH answers with a folder of the test's
mkdir -p "$work/passwd home"
{
  echo '#!/bin/sh'
  echo "[ \"\$1\" = passwd ] && [ \"\$2\" = $(id -u) ] || exit 2"
  echo "echo 'player:x:$(id -u):$(id -g):Player:$work/passwd home:/bin/sh'"
} >"$work/path/getent"
chmod +x "$work/path/getent"
game_log="$work/no-home.log"
rm -f "$work/state"
(cd "$work/elsewhere" && unset HOME XDG_DATA_HOME && QUENDAL_TEST_STATE="$work/state" exec quendal) \
  >"$game_log" 2>&1 &
game_pid=$!
wait_window
expect_user_folder "$work/passwd home/.local/share/quendal"
quit_from_menu
rm "$work/path/getent"
echo "ok: without HOME the game plays in the home folder the password database gives"

# ---- the launcher's failures: one line on standard error, and the game's
# error box (a file where the data folder should be: mkdir cannot make it,
# whatever the user's rights)
: >"$work/not a folder"
game_log="$work/launch-fail.log"
(cd "$work/elsewhere" && XDG_DATA_HOME="$work/not a folder" exec quendal) >"$game_log" 2>&1 &
game_pid=$!
wait_error_box
[ -n "$box" ] || fail "no error box for a data folder that cannot be made"
want="quendal: cannot make the folder $work/not a folder/quendal: Not a directory"
xdotool windowfocus "$box"
press Return
wait_game_exit
[ "$game_status" = 1 ] || fail "the launcher's failure ended with $game_status, not 1"
[ "$(cat "$game_log")" = "$want" ] || fail "the launcher said [$(cat "$game_log")], not [$want]"
game_log=""
echo "ok: a data folder that cannot be made is said in one line, in the game's error box: $want"

# ---- the README's order: play from a clone (the build's launcher, which
# scripts/play.sh starts), install into ~/.local, the player's own folder,
# delete the clone; the installed game then needs nothing of it
export HOME="$work/home2"
mkdir -p "$HOME"
clone="$work/clone"
mkdir -p "$clone/build/play"
cp -r "$build/data" "$clone/build/data"
rm -f "$clone/build/data/options.opt"
cp "$build/quendal" "$clone/build/quendal"
cp "$build/play/quendal" "$clone/build/play/quendal"
game_log="$work/clone-play.log"
rm -f "$work/state"
(cd "$clone" && unset XDG_DATA_HOME && QUENDAL_TEST_STATE="$work/state" \
  exec "$clone/build/play/quendal") >"$game_log" 2>&1 &
game_pid=$!
wait_window
local_share="$HOME/.local/share/quendal"
expect_user_folder "$local_share" "$clone/build/data" "$clone/build/data/maps"
# The player turns the sound off (options: sound is entry 2, accept 4) and quits.
wait_menu main 2
press Down Return
wait_menu options 0
press Down Down Return Down Down Return
wait_menu main 3
press Down Down Return
wait_game_exit
[ "$game_status" = 0 ] || fail "the game from the clone ended with $game_status"
game_log=""
[ "$(tr -d '\r' <"$local_share/options.opt" | sed -n 3p)" = 0 ] ||
  fail "the options from the clone do not hold sound off"
cp "$local_share/options.opt" "$work/clone-options.opt"
cp "$work/mine.txt" "$local_share/maps/a-mine.txt"
# What an older install left there: a chapter copied straight into maps/.
cp -r "$build/data/maps/01-first-steps" "$local_share/maps/01-first-steps"
cmake --install "$build" --prefix "$HOME/.local" >"$work/install2.log" 2>&1 ||
  { cat "$work/install2.log" >&2; fail "cmake --install into ~/.local failed"; }
rm -rf "$clone"
# Nothing in the player's folder leads outside ~/.local any more.
while IFS= read -r link; do
  target=$(readlink -f "$link")
  case "$target" in
    "$HOME/.local/"*) ;;
    *) fail "after the install $link still leads to $target" ;;
  esac
done < <(find "$local_share" -type l)
for part in maps menus textures models sounds maps/campaign; do
  if [ ! -d "$local_share/$part" ] || [ -L "$local_share/$part" ]; then
    fail "the install left $part a link or missing"
  fi
done
[ ! -e "$local_share/maps/01-first-steps" ] || fail "the install left an older install's chapter in maps/"
cmp -s "$local_share/maps/a-mine.txt" "$work/mine.txt" || fail "the install lost the player's level"
cmp -s "$local_share/options.opt" "$work/clone-options.opt" || fail "the install changed the player's options"
game_log="$work/installed.log"
rm -f "$work/state"
(cd "$work/elsewhere" && unset XDG_DATA_HOME && QUENDAL_TEST_STATE="$work/state" \
  exec "$HOME/.local/bin/quendal") >"$game_log" 2>&1 &
game_pid=$!
wait_window
wait_menu main 2
grab "$work/local.png"
keep "$work/local.png" installed-in-local
expect_main_highlight "$work/local.png" 2 "the game installed in ~/.local"
press Return
wait_menu levels 0
grab "$work/local-levels.png"
keep "$work/local-levels.png" installed-in-local-levels
expect_level_choice "$work/local-levels.png" $((levels + 1)) "installed in ~/.local after play"
first=$(entry_text "$work/local-levels.png" 0 6)
[ "$first" = "MINE 1" ] || fail "installed in ~/.local, the first entry reads [$first], not [MINE 1]"
# The player's level is played: chosen, and one click hops to its middle cell.
press Return
wait_state "in-game 1" "main-shown 0" "count 1" "standing 1"
xdotool mousemove 256 192
press_button
wait_state "cell 0 1" "count 2" "standing 1"
press Escape
quit_from_menu
[ "$game_status" = 0 ] || fail "the game installed in ~/.local ended with $game_status"
[ "$(tr -d '\r' <"$local_share/options.opt" | sed -n 3p)" = 0 ] ||
  fail "installed in ~/.local the game lost the player's options (sound off)"
[ ! -e "$local_share/maps/campaign/campaign" ] || fail "the campaign was linked into itself"
echo "ok: after play from a clone, an install into ~/.local and the clone deleted, the installed" \
  "game plays the player's own level (listed first, each level once) and keeps the options"

# ---- the build's launcher (what scripts/play.sh starts): the same kind of
# folder, linked to the build's run folder, so that the player's levels and
# options live outside the build
game_log="$work/play.log"
rm -f "$work/state"
(cd "$work/elsewhere" && XDG_DATA_HOME="$work/play home" QUENDAL_TEST_STATE="$work/state" \
  exec "$build/play/quendal") >"$game_log" 2>&1 &
game_pid=$!
wait_window
expect_user_folder "$work/play home/quendal" "$build/data" "$build/data/maps"
quit_from_menu
expect_bytes "$work/play home/quendal/options.opt" '1\r\n1\r\n1\r\n1\r\n'
[ ! -e "$build/data/options.opt" ] || [ "$build/data/options.opt" -ot "$work/install.log" ] ||
  fail "the build's launcher wrote options into the build"
echo "ok: the build's launcher plays in the player's folder, linked to the build's run folder"

echo "PASS"
