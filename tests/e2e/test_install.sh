#!/usr/bin/env bash
# The game as a user installs it: cmake --install into a fresh prefix (one
# with a blank in its name) puts the launcher in bin/, the game itself under
# libexec/quendal/, the read-only data in share/quendal/, a desktop entry and
# an icon in the standard places. The installed launcher, started from
# elsewhere through a link on the PATH, runs the game in the player's own
# folder ($XDG_DATA_HOME/quendal, or ~/.local/share/quendal without it),
# made on first start and holding links to the shared data and a real maps
# folder for the player's own levels, with a link to the shipped ones: the
# game shows its menu and its levels under Xvfb, and on quit options.opt is
# written there, while the shared data stay untouched. A level dropped into
# the player's maps folder is listed in the level choice; a second start
# keeps it and the player's options. A folder of the older layout, where
# maps itself was a link to the shipped levels, gets the new one and keeps
# its options. Installed into ~/.local itself, the game plays in the folder
# the data were installed in. The build's own launcher, which
# scripts/play.sh starts, makes the same folder with links into the build.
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
  [ -d "$shared/$part" ] || fail "share/quendal has no $part folder"
  # Every file of the build's run folder is installed, byte for byte.
  (cd "$build/data/$part" && find . -type f) | while IFS= read -r file; do
    cmp -s "$build/data/$part/$file" "$shared/$part/$file" ||
      fail "share/quendal/$part/${file#./} is missing or differs from the build's"
  done
done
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
  if [ $# -gt 0 ]; then
    (cd "$work/elsewhere" && XDG_DATA_HOME="$1" exec quendal) >"$game_log" 2>&1 &
  else
    (cd "$work/elsewhere" && unset XDG_DATA_HOME && exec quendal) >"$game_log" 2>&1 &
  fi
  game_pid=$!
}

# expect_user_folder FOLDER [DATA]: the player's folder holds a link to each
# part of the game's data (DATA, the shared data without it) and a real maps
# folder with the link campaign to the shipped levels.
expect_user_folder() {
  local part data=${2:-$shared}
  [ -d "$1" ] || fail "the launcher did not make the player's folder $1"
  for part in menus textures models sounds maps/campaign; do
    [ -L "$1/$part" ] || fail "$1/$part is not a link"
    [ "$(readlink -f "$1/$part")" = "$(readlink -f "$data/${part%/campaign}")" ] ||
      fail "$1/$part leads to $(readlink -f "$1/$part"), not to $data/${part%/campaign}"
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
wait_frame
user="$user_home/quendal"
expect_user_folder "$user"
sleep 1
grab "$work/menu.png"
keep "$work/menu.png" installed-menu
expect_main_highlight "$work/menu.png" 2 "the installed game"
press Return
sleep 1
grab "$work/levels.png"
keep "$work/levels.png" installed-levels
levels=$(levels_in_order "$shared/maps" | wc -l)
expect_level_choice "$work/levels.png" "$levels" "the installed game"
echo "ok: the installed game starts in $user, shows its menu and lists its $levels levels"
press Escape
sleep 0.5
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
launch_installed "$user_home"
wait_window
wait_frame
sleep 1
grab "$work/again.png"
expect_main_highlight "$work/again.png" 2 "the installed game, started again"
press Return
sleep 1
grab "$work/own-level.png"
keep "$work/own-level.png" installed-own-level
expect_level_choice "$work/own-level.png" $((levels + 1)) "with the player's level"
first=$(entry_text "$work/own-level.png" 0 6)
[ "$first" = "MINE 1" ] || fail "the level choice's first entry reads [$first], not the player's [MINE 1]"
first_shipped=$(head -n 1 "$(levels_in_order "$shared/maps" | head -n 1)" | tr -d '\r')
echo "ok: the player's level is listed first, before the $levels shipped levels (the first: $first_shipped)"
press Escape
sleep 0.5
quit_from_menu
expect_bytes "$user/options.opt" '1\r\n0\r\n0\r\n1\r\n'
expect_user_folder "$user"
cmp -s "$user/maps/a-mine.txt" "$work/mine.txt" || fail "the player's level did not survive the start"
echo "ok: a second start keeps the player's folder, level and options"

# ---- the older layout, where maps was a link to the shipped levels: the
# next start makes it a folder of the player's own and keeps the options
old="$work/old home/quendal"
mkdir -p "$old"
for part in maps menus textures models sounds; do ln -s "$shared/$part" "$old/$part"; done
printf '1\r\n0\r\n1\r\n0\r\n' >"$old/options.opt"
launch_installed "$work/old home"
wait_window
wait_frame
expect_user_folder "$old"
sleep 1
press Return
sleep 1
grab "$work/upgraded.png"
keep "$work/upgraded.png" upgraded-levels
expect_level_choice "$work/upgraded.png" "$levels" "after the upgrade"
press Escape
sleep 0.5
quit_from_menu
expect_bytes "$old/options.opt" '1\r\n0\r\n1\r\n0\r\n'
echo "ok: a folder of the older layout gets a maps folder of its own and keeps its options"

# ---- without XDG_DATA_HOME the folder is ~/.local/share/quendal
launch_installed
wait_window
wait_frame
expect_user_folder "$HOME/.local/share/quendal"
sleep 1
quit_from_menu
expect_bytes "$HOME/.local/share/quendal/options.opt" '1\r\n1\r\n1\r\n1\r\n'
echo "ok: without XDG_DATA_HOME the game runs in ~/.local/share/quendal"

# ---- an install into ~/.local itself: the player's folder is the folder
# the data were installed in; the launcher leaves its real folders alone
export HOME="$work/home2"
mkdir -p "$HOME"
cmake --install "$build" --prefix "$HOME/.local" >"$work/install2.log" 2>&1 ||
  { cat "$work/install2.log" >&2; fail "cmake --install into ~/.local failed"; }
game_log="$work/installed.log"
(cd "$work/elsewhere" && unset XDG_DATA_HOME && exec "$HOME/.local/bin/quendal") >"$game_log" 2>&1 &
game_pid=$!
wait_window
wait_frame
sleep 1
grab "$work/local.png"
keep "$work/local.png" installed-in-local
expect_main_highlight "$work/local.png" 2 "the game installed in ~/.local"
quit_from_menu
for part in maps menus textures models sounds; do
  if [ ! -d "$HOME/.local/share/quendal/$part" ] || [ -L "$HOME/.local/share/quendal/$part" ]; then
    fail "the launcher replaced the installed $part folder"
  fi
done
[ ! -e "$HOME/.local/share/quendal/maps/campaign" ] ||
  fail "the launcher linked the installed levels into themselves"
[ -f "$HOME/.local/share/quendal/textures/font.fnt" ] || fail "the installed data are gone"
expect_bytes "$HOME/.local/share/quendal/options.opt" '1\r\n1\r\n1\r\n1\r\n'
echo "ok: installed in ~/.local, the game plays in the installed data folder and keeps its options there"

# ---- the build's launcher (what scripts/play.sh starts): the same kind of
# folder, linked to the build's run folder, so that the player's levels and
# options live outside the build
game_log="$work/play.log"
(cd "$work/elsewhere" && XDG_DATA_HOME="$work/play home" exec "$build/play/quendal") >"$game_log" 2>&1 &
game_pid=$!
wait_window
wait_frame
expect_user_folder "$work/play home/quendal" "$build/data"
sleep 1
quit_from_menu
expect_bytes "$work/play home/quendal/options.opt" '1\r\n1\r\n1\r\n1\r\n'
[ ! -e "$build/data/options.opt" ] || [ "$build/data/options.opt" -ot "$work/install.log" ] ||
  fail "the build's launcher wrote options into the build"
echo "ok: the build's launcher plays in the player's folder, linked to the build's run folder"

echo "PASS"
