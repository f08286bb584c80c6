#!/usr/bin/env bash
# Installs what building and running the game needs, builds the game (not
# the tests), and starts it in the player's own folder,
# $XDG_DATA_HOME/quendal (~/.local/share/quendal without it), where the
# player's levels and options are kept across builds. The build's log is
# shown only when the build fails (it is kept in build/play-build.log).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/deps.sh" play
mkdir -p "$top/build"
log="$top/build/play-build.log"
echo "Building quendal (the log goes to build/play-build.log) ..."
if ! bash "$top/scripts/build.sh" play >"$log" 2>&1; then
  cat "$log" >&2
  echo "The build failed; its log is above and in build/play-build.log." >&2
  exit 1
fi
echo "Built; starting the game."
exec "$top/build/play/quendal"
