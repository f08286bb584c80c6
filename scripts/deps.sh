#!/usr/bin/env bash
# Installs the Debian packages of scripts/packages.txt that are missing.
# Usage: deps.sh [play|windows]  -- with "play", only the part that builds
# and runs the game (the lines before [tests]); with "windows", that part and
# the one after [windows] (the Windows cross-build); without it, every
# package.
# When another apt or dpkg holds the package manager's locks, waits for it,
# at most QUENDAL_LOCK_WAIT seconds (default 600), instead of failing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
list=${QUENDAL_PACKAGES:-$here/packages.txt}
case "${1:-all}" in
  play) part='/^\[tests\]/ { exit } { print }' ;;
  windows) part='/^\[/ { keep = ($0 == "[windows]") } !/^\[/ && (!seen || keep) { print }
                /^\[/ { seen = 1 }' ;;
  all) part='{ print }' ;;
  *) echo "usage: deps.sh [play|windows]" >&2; exit 2 ;;
esac
mapfile -t wanted < <(awk "$part" "$list" | sed -e 's/#.*//' -e 's/[[:space:]]//g' |
  grep -v -E '^(\[.*\])?$')
missing=()
for pkg in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$pkg")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi

limit=${QUENDAL_LOCK_WAIT:-600}
deadline=$((SECONDS + limit))
errors=$(mktemp)
trap 'rm -f "$errors"' EXIT
# apt ARGUMENTS...: runs apt-get; while it fails because another package
# manager holds a lock, waits and tries again until the deadline. apt-get
# waits for dpkg's own lock by itself (DPkg::Lock::Timeout), but not for the
# lock of the package lists that "apt-get update" takes, hence the loop.
apt() {
  local told=0 left
  while :; do
    left=$((deadline - SECONDS))
    [ "$left" -gt 0 ] || left=1
    # Through env, so that sudo, which clears the environment, passes them on.
    if $sudo env LC_ALL=C DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout="$left" \
         "$@" 2>"$errors"; then
      cat "$errors" >&2
      return 0
    fi
    if ! grep -q -E 'Could not get lock|Unable to lock|Unable to acquire' "$errors"; then
      cat "$errors" >&2
      return 1
    fi
    if [ "$SECONDS" -ge "$deadline" ]; then
      cat "$errors" >&2
      echo "deps.sh: the package manager stayed busy for $limit seconds; giving up" >&2
      return 1
    fi
    if [ "$told" = 0 ]; then
      echo "deps.sh: another package manager is busy ($(grep -m1 -o 'held by process.*' "$errors" || echo "its lock is taken")); waiting for it, at most $limit seconds" >&2
      told=1
    fi
    sleep 2
  done
}
apt update -q
apt install -y -q --no-install-recommends "${missing[@]}"
