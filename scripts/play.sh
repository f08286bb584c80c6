#!/usr/bin/env bash
# Installs what building and running the game needs, builds the game (not
# the tests), and starts it in its run folder.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/deps.sh" play
bash "$top/scripts/build.sh" play
cd "$top/build/data"
exec ../quendal
