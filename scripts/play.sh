#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game in its run folder.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/deps.sh"
bash "$top/scripts/build.sh"
cd "$top/build/data"
exec ../quendal
