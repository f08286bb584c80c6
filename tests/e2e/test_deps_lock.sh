#!/usr/bin/env bash
# scripts/deps.sh while another package manager holds its locks: it waits
# for dpkg's lock and for the lock of the package lists (which apt-get
# update takes), then goes on, and gives up with a message once the wait
# bound (QUENDAL_LOCK_WAIT seconds) has passed. The locks are the system's
# real ones, held by a small program the way apt and dpkg hold them. The
# list given to deps.sh names only a package that does not exist, so apt-get
# runs for real but installs nothing: once it is past the locks it reports
# that it cannot find the package.
set -euo pipefail
build=$(cd "${1:?usage: test_deps_lock.sh BUILD_DIR}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
deps="$here/../../scripts/deps.sh"
. "$here/x_server.sh"

need cc apt-get dpkg-query
if [ "$(id -u)" -ne 0 ]; then
  echo "SKIPPED: taking the package manager's locks needs root"
  exit 0
fi
cc -o "$work/hold_lock" "$here/hold_lock.c" || fail "could not build the lock holder"
absent=quendal-lock-test-absent-package
printf '# a package no archive has\n%s\n' "$absent" >"$work/packages.txt"

# run_case NAME HOLD BOUND OUTCOME LOCK...: holds the LOCKs for HOLD seconds
# while deps.sh runs with the wait bound BOUND; OUTCOME is "proceeds" (it
# waits for the locks, then apt-get looks for the package) or "gives up".
run_case() {
  local name=$1 hold=$2 bound=$3 outcome=$4
  shift 4
  "$work/hold_lock" "$hold" "$@" >"$work/holder.out" &
  local holder=$! i
  for i in $(seq 1 100); do
    grep -q locked "$work/holder.out" && break
    kill -0 "$holder" 2>/dev/null || fail "$name: the lock holder ended: $(cat "$work/holder.out")"
    sleep 0.1
  done
  grep -q locked "$work/holder.out" || fail "$name: the locks were never taken"
  local start=$SECONDS status=0
  QUENDAL_PACKAGES="$work/packages.txt" QUENDAL_LOCK_WAIT="$bound" \
    timeout 300 bash "$deps" >"$work/deps.log" 2>&1 || status=$?
  local took=$((SECONDS - start))
  kill "$holder" 2>/dev/null || true
  wait "$holder" 2>/dev/null || true
  [ "$status" != 0 ] || fail "$name: deps.sh succeeded without the package: $(cat "$work/deps.log")"
  [ "$status" != 124 ] || fail "$name: deps.sh was still running after 300 seconds"
  if [ "$outcome" = proceeds ]; then
    [ "$took" -ge $((hold - 1)) ] ||
      fail "$name: deps.sh ended after $took s, before the locks were free ($hold s): $(cat "$work/deps.log")"
    grep -q "Unable to locate package $absent" "$work/deps.log" ||
      fail "$name: apt-get never looked for the package: $(cat "$work/deps.log")"
    ! grep -q "giving up" "$work/deps.log" || fail "$name: deps.sh gave up: $(cat "$work/deps.log")"
  else
    grep -q "the package manager stayed busy for $bound seconds; giving up" "$work/deps.log" ||
      fail "$name: deps.sh did not say it gave up: $(cat "$work/deps.log")"
    [ "$took" -lt $((hold - 5)) ] || fail "$name: deps.sh waited $took s, past its bound of $bound s"
    ! grep -q "Unable to locate package" "$work/deps.log" ||
      fail "$name: apt-get ran past the held locks: $(cat "$work/deps.log")"
  fi
  echo "ok: $name: deps.sh $outcome (after $took s)"
}

run_case "dpkg's lock held for 6 s" 6 60 proceeds /var/lib/dpkg/lock-frontend
run_case "the package lists' lock held for 6 s" 6 60 proceeds /var/lib/apt/lists/lock
grep -q "another package manager is busy" "$work/deps.log" ||
  fail "deps.sh did not say why it waited: $(cat "$work/deps.log")"
run_case "both locks held past a bound of 4 s" 40 4 "gives up" \
  /var/lib/apt/lists/lock /var/lib/dpkg/lock-frontend
echo "PASS"
