#!/usr/bin/env bash
# quendal-solve.exe from the Windows release, under Wine, proves every
# shipped level with the same report (counts and paths) and exit code as the
# Linux build's quendal-solve, and a malformed level ends it with exit code 2
# as on Linux. quendal-gen.exe proposes the same levels and writes the same
# files as the Linux build's quendal-gen for the same seed, and ends with
# the same exit codes, also for a bad argument and for drafts already there,
# and in a folder whose name holds letters beyond ASCII.
# Usage: test_windows_solve.sh WINDOWS_DIR LINUX_BUILD_DIR.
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

# quendal-gen.exe: the same levels, files and exit codes as the Linux
# build's quendal-gen for the same small requests. Standard error's last
# line tells the time taken, which is left out; the files written are named
# with the system's own separator, a backslash on Windows.
[ -x "$build/tools/quendal-gen" ] || fail "no Linux quendal-gen in $build/tools"
gen_both() {
  local name=$1
  shift
  mkdir -p "$work/gen-linux" "$work/gen-windows"
  linux_status=0
  (cd "$work/gen-linux" && "$build/tools/quendal-gen" "$@") >"$work/$name-linux.out" \
    2>"$work/$name-linux.err" || linux_status=$?
  windows_status=0
  (cd "$work/gen-windows" && "$wine" "$game/quendal-gen.exe" "$@") >"$work/$name-windows.out" \
    2>"$work/$name-windows.err" || windows_status=$?
  [ "$linux_status" = "$windows_status" ] ||
    fail "quendal-gen $* ended with $windows_status on Windows, $linux_status on Linux: $(cat "$work/$name-windows.err")"
  # Files are named with the system's own separator (no level text or
  # message holds a backslash otherwise).
  sed -i 's|\\|/|g' "$work/$name-windows.out" "$work/$name-windows.err"
  cmp -s "$work/$name-linux.out" "$work/$name-windows.out" ||
    { diff "$work/$name-linux.out" "$work/$name-windows.out" | head -n 20; fail "quendal-gen $* prints other levels on Windows"; }
  cmp -s <(grep -v ' s$' "$work/$name-linux.err") <(grep -v ' s$' "$work/$name-windows.err") ||
    { diff "$work/$name-linux.err" "$work/$name-windows.err" | head -n 20; fail "quendal-gen $* tells other things on standard error on Windows"; }
}
gen_both levels 5x5 --seed 7 --count 2
[ "$windows_status" = 0 ] || fail "quendal-gen.exe 5x5 --seed 7 ended with $windows_status"
grep -q '^2 of 2 levels found$' "$work/levels-windows.out" || fail "quendal-gen.exe found not 2 levels: $(cat "$work/levels-windows.out")"
gen_both written 5x5 --seed 7 --count 2 --out drafts
diff -r "$work/gen-linux/drafts" "$work/gen-windows/drafts" >/dev/null ||
  fail "quendal-gen.exe --out wrote other files than on Linux: $(ls "$work/gen-windows/drafts")"
[ "$(ls "$work/gen-windows/drafts" | wc -l)" = 2 ] || fail "quendal-gen.exe --out wrote $(ls "$work/gen-windows/drafts")"
gen_both again 5x5 --seed 7 --count 2 --out drafts
[ "$windows_status" = 3 ] || fail "quendal-gen.exe over its own drafts ended with $windows_status, not 3"
gen_both seed 5x5 --seed nope
[ "$windows_status" = 2 ] || fail "quendal-gen.exe --seed nope ended with $windows_status, not 2"
gen_both size 2x2
[ "$windows_status" = 2 ] || fail "quendal-gen.exe 2x2 ended with $windows_status, not 2"
echo "ok: quendal-gen.exe proposes the same levels and files as on Linux; exit codes 0, 3 (drafts there) and 2 (bad arguments) alike"

# A folder whose name holds letters of the Windows code pages and beyond
# them: quendal-gen.exe --out makes it under that very name (as the real
# folder on the Wine drive shows), writes the drafts there, checks them with
# --check, and quendal-solve.exe proves them: the same output and exit codes
# as the Linux tools on the same folder. The names reach the programs as
# UTF-8 through their manifest's code page; Wine reads its own command line
# in the locale's character set, so the locale is a UTF-8 one, as a UTF-8
# terminal's is.
export LC_ALL=C.UTF-8
named="Rätsel Γρίφος"
gen_both named 5x5 --seed 7 --count 2 --out "$named"
[ "$windows_status" = 0 ] || fail "quendal-gen.exe --out \"$named\" ended with $windows_status"
[ "$(ls "$work/gen-windows" | grep -vx drafts)" = "$named" ] ||
  fail "quendal-gen.exe --out \"$named\" made other folders: $(ls "$work/gen-windows" | od -c | head -n 5)"
diff -r "$work/gen-linux/$named" "$work/gen-windows/$named" >/dev/null ||
  fail "quendal-gen.exe --out \"$named\" wrote other files than on Linux: $(ls "$work/gen-windows/$named")"
[ "$(ls "$work/gen-windows/$named" | wc -l)" = 2 ] || fail "quendal-gen.exe --out \"$named\" wrote $(ls "$work/gen-windows/$named")"
grep -q "^file: $named/draft-7-01.txt\$" "$work/named-windows.out" ||
  fail "quendal-gen.exe named its file otherwise: $(grep '^file:' "$work/named-windows.out")"
gen_both named-again 5x5 --seed 7 --count 2 --out "$named"
[ "$windows_status" = 3 ] || fail "quendal-gen.exe over its drafts in \"$named\" ended with $windows_status, not 3"
gen_both named-check --check "$named/draft-7-01.txt" "$named/draft-7-02.txt"
[ "$windows_status" = 0 ] || fail "quendal-gen.exe --check in \"$named\" ended with $windows_status"
grep -q "^$named/draft-7-02.txt: " "$work/named-check-windows.out" ||
  fail "quendal-gen.exe --check named its file otherwise: $(cat "$work/named-check-windows.out")"
linux_status=0
(cd "$work/gen-linux" && "$build/tools/quendal-solve" "$named") >"$work/named-solve-linux.txt" 2>&1 ||
  linux_status=$?
windows_status=0
(cd "$work/gen-windows" && "$wine" "$game/quendal-solve.exe" "$named") \
  >"$work/named-solve-windows.txt" 2>&1 || windows_status=$?
[ "$linux_status" = 0 ] || fail "the Linux solver does not prove the drafts in \"$named\" (exit $linux_status)"
[ "$windows_status" = 0 ] || fail "quendal-solve.exe \"$named\" ended with $windows_status: $(cat "$work/named-solve-windows.txt")"
sed -i 's|\\|/|g' "$work/named-solve-windows.txt"
cmp -s "$work/named-solve-linux.txt" "$work/named-solve-windows.txt" ||
  { diff "$work/named-solve-linux.txt" "$work/named-solve-windows.txt" | head -n 20; fail "quendal-solve.exe reports otherwise on \"$named\""; }
[ "$(grep -c "^$named/draft-7-0[12].txt: " "$work/named-solve-windows.txt")" = 2 ] ||
  fail "quendal-solve.exe did not name both drafts in \"$named\": $(cat "$work/named-solve-windows.txt")"
echo "ok: quendal-gen.exe --out \"$named\" makes that folder and its drafts, --check and quendal-solve.exe prove them, as on Linux"
echo "PASS"
