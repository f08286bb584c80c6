#!/usr/bin/env bash
# quendal-solve.exe from the Windows release, under Wine, proves every
# shipped level with the same report (counts and paths) and exit code as the
# Linux build's quendal-solve, and a malformed level ends it with exit code 2
# as on Linux. Usage: test_windows_solve.sh WINDOWS_DIR LINUX_BUILD_DIR.
set -euo pipefail
windows=$(cd "${1:?usage: test_windows_solve.sh WINDOWS_DIR LINUX_BUILD_DIR}" && pwd)
build=$(cd "${2:?usage: test_windows_solve.sh WINDOWS_DIR LINUX_BUILD_DIR}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
[ -n "${QUENDAL_KEEP_LOGS:-}" ] && work=$QUENDAL_KEEP_LOGS
fail() { echo "FAIL: $*" >&2; exit 1; }
. "$here/wine_env.sh"
trap 'wine_stop; [ -n "${QUENDAL_KEEP_LOGS:-}" ] || rm -rf "$work"' EXIT
zip_file="$windows/quendal-windows-x86_64.zip"
[ -f "$zip_file" ] || fail "no $zip_file (run scripts/windows.sh)"
[ -x "$build/tools/quendal-solve" ] || fail "no Linux quendal-solve in $build/tools"
unset DISPLAY
wine_start
unzip -q "$zip_file" -d "$work"
game="$work/quendal"
cd "$game"
mapfile -t levels < <(cd "$game" && find maps -type f -name '*.txt' | LC_ALL=C sort)
[ "${#levels[@]}" -gt 0 ] || fail "the zip holds no levels"
linux_status=0
"$build/tools/quendal-solve" "${levels[@]}" >"$work/linux.txt" 2>&1 || linux_status=$?
windows_status=0
"$wine" quendal-solve.exe "${levels[@]}" >"$work/windows.txt" 2>&1 || windows_status=$?
[ "$linux_status" = 0 ] || fail "the Linux solver does not prove every level (exit $linux_status)"
[ "$windows_status" = 0 ] || fail "quendal-solve.exe ended with $windows_status"
cmp -s "$work/linux.txt" "$work/windows.txt" ||
  { diff "$work/linux.txt" "$work/windows.txt" | head -n 20; fail "the reports differ"; }
grep -c ' won with ' "$work/windows.txt" >/dev/null || fail "no level was reported won"
echo "ok: quendal-solve.exe proves all ${#levels[@]} shipped levels with the Linux build's report"
printf 'T\r\nC\r\nfive\r\n' >"$work/bad.txt"
status=0
"$wine" quendal-solve.exe "$(winepath -w "$work/bad.txt" 2>/dev/null || echo "Z:$work/bad.txt")" \
  >"$work/bad.out" 2>&1 || status=$?
[ "$status" = 2 ] || fail "a malformed level ended quendal-solve.exe with $status, not 2"
grep -q 'bad.txt:3: error' "$work/bad.out" || fail "the malformed level was not named with its line: $(cat "$work/bad.out")"
echo "ok: a malformed level ends it with exit code 2, named with its line"
echo "PASS"
