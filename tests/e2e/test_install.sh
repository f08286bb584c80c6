#!/usr/bin/env bash
# The game as a user installs it: cmake --install into a fresh prefix (one
# with a blank in its name) puts the launcher in bin/, the game itself under
# libexec/quendal/, the read-only data in share/quendal/, a desktop entry and
# an icon in the standard places. The installed launcher, started from
# elsewhere through a link on the PATH, runs the game in the player's own
# folder ($XDG_DATA_HOME/quendal, or ~/.local/share/quendal without it),
# made on first start and holding links to the shared data: the game shows
# its menu and its levels under Xvfb, and on quit options.opt is written
# there, while the shared data stay untouched. A second start keeps the
# player's options. Installed into ~/.local itself, the game plays in the
# folder the data were installed in.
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
echo "ok: the install holds bin/quendal, libexec/quendal/quendal, share/quendal, the desktop entry and the icon"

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

# expect_user_folder FOLDER: the player's folder holds a link to each part of
# the shared data.
expect_user_folder() {
  local part
  [ -d "$1" ] || fail "the launcher did not make the player's folder $1"
  for part in maps menus textures models sounds; do
    [ -L "$1/$part" ] || fail "$1/$part is not a link"
    [ "$(readlink -f "$1/$part")" = "$(readlink -f "$shared/$part")" ] ||
      fail "$1/$part leads to $(readlink -f "$1/$part"), not to the shared $part"
  done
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
shown=$((levels < 5 ? levels : 5))
read -r count row <<<"$(golden_rows "$work/levels.png" 310x200+248+560)"
awk -v r="$row" -v w="$(menu_row 0)" 'BEGIN { exit !(r != "none" && r > w - 9 && r < w + 5) }' ||
  fail "the installed game's level choice shows no highlighted level"
pages=$(((levels - 1) / 4))
next_text=$(read_text "$work/levels.png" -0.5 "$(awk -v i="$shown" 'BEGIN { print -0.6 - 0.05 * i }')" \
  0.25 $((7 + ${#pages})) "0123456789next")
[ "$next_text" = "next   $pages" ] ||
  fail "the installed game's level choice reads [$next_text] below its $shown levels"
echo "ok: the installed game starts in $user, shows its menu and lists its $levels levels"
press Escape
sleep 0.5
quit_from_menu
expect_bytes "$user/options.opt" '1\r\n1\r\n1\r\n1\r\n'
[ -z "$(find "$prefix" -newer "$work/install.log" ! -type d)" ] ||
  fail "the game changed installed files: $(find "$prefix" -newer "$work/install.log" ! -type d)"
echo "ok: quit writes options.opt in the player's folder; the installed files are untouched"

# ---- second start: the player's own options are read and kept
printf '1\r\n0\r\n0\r\n1\r\n' >"$user/options.opt"
launch_installed "$user_home"
wait_window
wait_frame
sleep 1
grab "$work/again.png"
expect_main_highlight "$work/again.png" 2 "the installed game, started again"
quit_from_menu
expect_bytes "$user/options.opt" '1\r\n0\r\n0\r\n1\r\n'
expect_user_folder "$user"
echo "ok: a second start keeps the player's folder and options"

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
[ -f "$HOME/.local/share/quendal/textures/font.fnt" ] || fail "the installed data are gone"
expect_bytes "$HOME/.local/share/quendal/options.opt" '1\r\n1\r\n1\r\n1\r\n'
echo "ok: installed in ~/.local, the game plays in the installed data folder and keeps its options there"

echo "PASS"
