#!/usr/bin/env bash
# Installs what building and running the game needs, builds the game (not
# the tests), and starts it in the player's own folder,
# $XDG_DATA_HOME/quendal (~/.local/share/quendal without it), where the
# player's levels and options are kept across builds.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/deps.sh" play
bash "$top/scripts/build.sh" play
exec "$top/build/play/quendal"
