# Helpers for the Windows checks, sourced by them: Wine in a prefix and a
# home folder of the test's own (made under $work), whose ALSA default is
# the null device, so that DirectSound opens and plays without a sound card.
# The sourcing script sets "work" (a temporary folder it removes).

# wine_start: (with DISPLAY set, for Wine's display driver) sets up WINEPREFIX and HOME and starts the prefix's wine
# server; the first start of a new prefix (wineboot) takes a while.
wine_start() {
  wine=/usr/lib/wine/wine64
  [ -x "$wine" ] || wine=$(command -v wine64 || true)
  [ -n "$wine" ] || { echo "SKIPPED: wine64 is not installed (scripts/packages.txt lists it)"; exit 0; }
  export WINEPREFIX="$work/wine" HOME="$work/home" WINEARCH=win64
  export WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES="mscoree,mshtml="
  mkdir -p "$HOME"
  printf 'pcm.!default { type null }\n' >"$HOME/.asoundrc"
  "$wine" wineboot -i >"$work/wineboot.log" 2>&1 ||
    { cat "$work/wineboot.log" >&2; echo "FAIL: wineboot failed" >&2; exit 1; }
}

# wine_stop: ends the prefix's wine server and waits for it.
wine_stop() {
  [ -n "${WINEPREFIX:-}" ] || return 0
  local server=/usr/lib/wine/wineserver
  [ -x "$server" ] || server=$(command -v wineserver || true)
  [ -n "$server" ] && "$server" -k 2>/dev/null || true
  [ -n "$server" ] && "$server" -w 2>/dev/null || true
}
