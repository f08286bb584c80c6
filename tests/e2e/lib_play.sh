# Helpers for the end-to-end scripts that play the game as a person does:
# real key presses and mouse hops, screenshots kept as artifacts, and what a
# player reads off the screen (the highlighted menu entry, the lit corner,
# the row of cubes, the text of the counter and the menus, the shape of the
# world). Sourced after x_server.sh, which provides "work", "fail", the X
# server and the game's process; the sourcing script sets "build".

background="71,64,51"  # the clear colour (0.28, 0.25, 0.2) as 8-bit R,G,B
font_chars="0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz)."

# ---- the game's process in a run folder of the script's own

# fresh_run FOLDER: a copy of the build's run folder, without options.opt.
fresh_run() {
  rm -rf "$1"
  cp -r "$build/data" "$1"
  rm -f "$1/options.opt"
}

# launch_game FOLDER: starts quendal with FOLDER as its current folder; its
# standard output and error go to FOLDER.log ("game_log"), its state report
# to $work/state (see wait_state).
launch_game() {
  game_log="$1.log"
  rm -f "$work/state"
  (cd "$1" && QUENDAL_TEST_STATE="$work/state" exec "$build/quendal") >"$game_log" 2>&1 &
  game_pid=$!
}

# ---- what the game reports (QUENDAL_TEST_STATE): one "name value" a line,
# rewritten whole after each frame whose state changed

# wait_state LINE...: waits until every LINE is a line of the game's report.
wait_state() {
  local i line ok
  for i in $(seq 1 600); do
    ok=1
    for line in "$@"; do
      grep -qxF -- "$line" "$work/state" 2>/dev/null || { ok=0; break; }
    done
    [ "$ok" = 1 ] && return 0
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended while waiting for [$*]"
    sleep 0.05
  done
  fail "the game never reported [$*]; it reports [$(tr '\n' ';' <"$work/state" 2>/dev/null)]"
}

# state_value NAME: the value of NAME in the game's report.
state_value() { sed -n "s/^$1 //p" "$work/state" 2>/dev/null; }

# wait_menu PAGE SELECTED: the page is active, shown with entry SELECTED
# highlighted, and every page has slid to rest.
wait_menu() { wait_state "page $1" "main-shown 1" "selected $2" "menus-at-rest 1"; }

# ---- screenshots

# grab FILE: a screenshot of the whole screen, as PNG.
grab() {
  xwd -root -silent | convert xwd:- -define png:compression-level=1 "$1" ||
    fail "could not take a screenshot"
}

artifacts=""
shot_number=0
# keep FILE NAME: keeps a screenshot as an artifact of this test, numbered in
# the order taken, and prints where it is.
keep() {
  shot_number=$((shot_number + 1))
  local name
  name=$(printf '%s/%02d-%s.png' "$artifacts" "$shot_number" "$2")
  cp "$1" "$name"
  echo "  screenshot: $name"
}

# size_of FILE: "WIDTH HEIGHT" of a picture.
size_of() { convert "$1" -format '%w %h' info:; }

# px FILE OX OY: the pixel column and row of the overlay point (OX, OY), in
# which the screen runs from -1 to 1 both ways with Y up.
px() {
  local w h
  read -r w h <<<"$(size_of "$1")"
  awk -v x="$2" -v y="$3" -v w="$w" -v h="$h" \
    'BEGIN { printf "%d %d\n", (x + 1) / 2 * w, (1 - y) / 2 * h }'
}

# wait_frame: waits until the game has drawn a frame (the middle of the
# screen shows the clear colour).
wait_frame() {
  local i w h
  for i in $(seq 1 150); do
    grab "$work/frame.png"
    read -r w h <<<"$(size_of "$work/frame.png")"
    [ "$(pixel "$work/frame.png" $((w / 2)) $((h / 2)))" = "$background" ] && return 0
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended before it drew a frame"
    sleep 0.2
  done
  fail "the game never drew a frame"
}

# ---- input as a person gives it

# press KEY...: plain taps of the keys, one after another, as xdotool types
# them; the game sees every press, however short.
press() { xdotool key "$@"; }

# quadrant_point DIRECTION: the cursor position "X Y" (on a 1024 x 768
# screen) that aims the piece in DIRECTION, as quendal-solve writes it:
# R+ upper right, C+ upper left, R- lower left, C- lower right.
quadrant_point() {
  case "$1" in
    R+) echo "768 192" ;;
    C+) echo "256 192" ;;
    R-) echo "256 576" ;;
    C-) echo "768 576" ;;
    *) fail "unknown direction $1" ;;
  esac
}

# press_button: a plain click of the left button: down and up at once. The
# game sees the press at its next step; a button held when the piece lands
# would start the next hop, a click starts one.
press_button() { xdotool click 1; }

# ---- what the screen shows

# golden_rows FILE GEOMETRY: "COUNT MEAN-ROW" of the golden-yellow pixels
# (highlighted menu entries, the title, the counter) in a region given as
# WxH+X+Y; the row is that of the whole screen; "0 none" when there are none.
golden_rows() {
  local top=${2##*+} height=${2#*x}
  height=${height%%+*}
  convert "$1" -crop "$2" +repage \
    \( -clone 0 -channel R -separate +channel -threshold 80% \) \
    \( -clone 0 -channel B -separate +channel -negate -threshold 55% \) \
    -delete 0 -compose Multiply -composite -scale "1x${height}!" -depth 16 txt:- |
    sed -n 's/^0,\([0-9]*\): *(\([0-9.]*\).*/\1 \2/p' |
    awk -v top="$top" -v width="${2%%x*}" '
      { sum += $2; weighted += $2 * $1 }
      END { if (sum > 0) printf "%d %.1f\n", sum / 65535 * width, top + weighted / sum
            else print "0 none" }'
}

# ink FILE GEOMETRY: the number of pixels in the region that differ from the
# clear colour.
ink() {
  convert "$1" -crop "$2" +repage \( +clone -fill "rgb($background)" -colorize 100 \) \
    -compose Difference -composite -colorspace Gray -threshold 4% \
    -format '%[fx:int(mean * w * h + 0.5)]\n' info:
}

# menu_row INDEX: the screen row (1024 x 768) of the centre of a menu entry's
# text; every page lists its entries from 0.6 below the screen's middle, a
# glyph height (0.05) apart.
menu_row() { awk -v i="$1" 'BEGIN { printf "%.1f\n", (1.6 + 0.05 * i) / 2 * 768 }'; }

# main_highlight FILE: the mean row of the golden pixels where the main menu
# stands (lower left), or "none".
main_highlight() {
  local count row
  read -r count row <<<"$(golden_rows "$1" 210x200+30+560)"
  echo "$row"
}

# expect_main_highlight FILE INDEX WHAT: the main menu shows entry INDEX
# highlighted, and its title above it.
expect_main_highlight() {
  local row want count
  row=$(main_highlight "$1")
  want=$(menu_row "$2")
  awk -v r="$row" -v w="$want" 'BEGIN { exit !(r != "none" && r > w - 9 && r < w + 5) }' ||
    fail "$3: the main menu's highlight is at row $row, not at entry $2 (row $want)"
  # The title, golden but for its white "a", stands at 0.6 above the middle.
  read -r count _ <<<"$(golden_rows "$1" 200x50+30+130)"
  [ "$count" -gt 150 ] || fail "$3: the title is not shown above the main menu"
}

# corner_point CORNER DX DY: the pixel DX across and DY down or up from the
# very corner CORNER (TL, TR, BL, BR) of a 1024 x 768 screen, towards its
# middle.
corner_point() {
  case "$1" in
    TL) echo "$2 $3" ;;
    TR) echo "$((1023 - $2)) $3" ;;
    BL) echo "$2 $((767 - $3))" ;;
    BR) echo "$((1023 - $2)) $((767 - $3))" ;;
  esac
}

# expect_marker FILE CORNER WHAT: the lit corner is CORNER, and it is the
# right-angled triangle whose legs, along the top or bottom edge and along
# the side, are an eighth of the screen's width (128 pixels) long; the other
# three corners are dark.
expect_marker() {
  local other dx dy x y
  for point in "20 100" "100 20" "60 60" "12 110" "110 12"; do
    read -r dx dy <<<"$point"
    read -r x y <<<"$(corner_point "$2" "$dx" "$dy")"
    [ "$(pixel "$1" "$x" "$y")" != "$background" ] ||
      fail "$3: the $2 marker does not cover ($x, $y), inside its triangle"
  done
  for point in "72 72" "124 14" "14 124" "140 20" "20 140"; do
    read -r dx dy <<<"$point"
    read -r x y <<<"$(corner_point "$2" "$dx" "$dy")"
    [ "$(pixel "$1" "$x" "$y")" = "$background" ] ||
      fail "$3: the $2 marker covers ($x, $y), outside its triangle"
  done
  for other in TL TR BL BR; do
    [ "$other" = "$2" ] && continue
    read -r x y <<<"$(corner_point "$other" 40 40)"
    [ "$(pixel "$1" "$x" "$y")" = "$background" ] ||
      fail "$3: the $other corner is lit as well as the $2 corner"
  done
}

# expect_border FILE WHAT: the thin border runs round the screen, 0.015 of
# the half-width thick (8 pixels on each side of a 1024 x 768 screen).
expect_border() {
  local point x y
  for point in "6 384" "1017 384" "512 6" "512 761" "300 2" "700 765" "2 300" "1021 500"; do
    read -r x y <<<"$point"
    [ "$(pixel "$1" "$x" "$y")" != "$background" ] || fail "$2: the border does not cover ($x, $y)"
  done
  for point in "9 384" "1014 384" "512 9" "512 758"; do
    read -r x y <<<"$point"
    [ "$(pixel "$1" "$x" "$y")" = "$background" ] ||
      fail "$2: the border is thicker than 8 pixels at ($x, $y)"
  done
}

# cubes FILE: the 24 cubes of the progress row, left to right: O orange
# (a visit used), G grey, - missing.
cubes() {
  local i x out="" r b
  for i in $(seq 1 24); do
    x=$(awk -v i="$i" 'BEGIN { printf "%d", ((i - 12.5) / 15 + 1) / 2 * 1024 }')
    read -r r b <<<"$(convert "$1" -crop 5x5+$((x - 2))+55 +repage -scale '1x1!' \
      -format '%[fx:int(255 * r)] %[fx:int(255 * b)]' info:)"
    if [ "$r" -lt 150 ]; then out="$out-"; elif [ "$b" -lt 110 ]; then out="$out"O; else out="$out"G; fi
  done
  echo "$out"
}

# expected_cubes COUNT LIMIT: the row a counter of COUNT visits out of LIMIT
# shows: Trunc(COUNT / (LIMIT + 1) x 25) orange cubes, at most 24.
expected_cubes() {
  awk -v c="$1" -v l="$2" 'BEGIN {
    f = int(c / (l + 1) * 25); s = ""
    for (i = 1; i <= 24; i++) s = s (i <= f ? "O" : "G")
    print s }'
}

# ---- reading text: the game's own font file gives the shapes

# glyph_shape FILE: the ink height in pixels and the 7 x 9 grey values of a
# glyph picture cut to its ink, in one line.
glyph_shape() {
  convert "$1" -fuzz 12% -trim -format '%h ' info: 2>/dev/null
  convert "$1" -fuzz 12% -trim +repage -resize '7x9!' -depth 8 gray:- 2>/dev/null |
    od -An -v -tu1 | tr -s ' \n' ' '
}

# glyph_templates SIZE WIDTH HEIGHT SET: the shapes of the characters of SET
# as text of SIZE looks on a WIDTH x HEIGHT screen, from textures/font.fnt (a
# 32-bit side, then one opacity byte per pixel of an 8 x 8 grid of glyphs),
# one line per character and placement. A glyph lands on the screen at any
# fraction of a pixel (the pen and the bobbing move it smoothly), which
# spreads its edges over one more row or column or not and so changes both
# its ink height and where its strokes fall in the 7 x 9 grid: each
# character is shaped at every quarter-pixel offset across and down.
# Prints the file that holds them.
glyph_templates() {
  local dir="$work/glyphs/$1-$2x$3" gw gh j ch k dx dy phases heights
  if [ ! -f "$dir/$4.txt" ]; then
    mkdir -p "$dir"
    gw=$(awk -v s="$1" -v w="$2" 'BEGIN { printf "%d", 0.1 * s * w + 0.5 }')
    gh=$(awk -v s="$1" -v h="$3" 'BEGIN { printf "%d", 0.1 * s * h + 0.5 }')
    [ -f "$work/glyphs/font.png" ] ||
      convert -size 256x256+4 -depth 8 "gray:$build/data/textures/font.fnt" "$work/glyphs/font.png"
    : >"$dir/$4.txt.part"
    for ((j = 0; j < ${#4}; j++)); do
      ch=${4:$j:1}
      k=${font_chars%%"$ch"*}
      k=${#k}
      # The cell at four times the size, framed by a blank pixel of the
      # screen all round, then averaged back down from each offset.
      phases=()
      for dy in 0 1 2 3; do
        for dx in 0 1 2 3; do
          phases+=(\( -clone 0 -crop "$((4 * gw + 4))x$((4 * gh + 4))+$dx+$dy" +repage -scale 25% \))
        done
      done
      convert "$work/glyphs/font.png" -crop 32x32+$(((k % 8) * 32))+$(((k / 8) * 32)) +repage \
        -resize "$((4 * gw))x$((4 * gh))!" -bordercolor black -border 4 "${phases[@]}" -delete 0 \
        -level 10%,100% -fuzz 12% -trim -format '%h\n' -write "info:$dir/heights.txt" \
        +repage -resize '7x9!' -append -depth 8 "gray:$dir/shapes.raw"
      od -An -v -tu1 -w63 "$dir/shapes.raw" | paste -d ' ' "$dir/heights.txt" - |
        tr -s ' ' | sed "s/^/$ch /" >>"$dir/$4.txt.part"
    done
    mv "$dir/$4.txt.part" "$dir/$4.txt"
  fi
  echo "$dir/$4.txt"
}

# read_text FILE X Y SIZE COUNT SET: the COUNT characters of a text printed
# with its first glyph centred at overlay (X, Y) at SIZE, each read as the
# character of SET it looks most like, or a blank where nothing is printed.
# Printed text bobs up and down, so each glyph is found as the run of inked
# rows through the middle of its line (the lines above and below bob alike,
# so they stay apart from it) and cut to its ink before it is compared. Only
# what lies above a short way below the line is seen: SET should hold no
# letters that reach below it.
read_text() {
  local file=$1 x=$2 y=$3 size=$4 count=$5 set=$6 w h i geom middle ground band rows a b out=""
  local templates
  read -r w h <<<"$(size_of "$file")"
  templates=$(glyph_templates "$size" "$w" "$h" "$set")
  for ((i = 0; i < count; i++)); do
    # The pen advances 0.12 x SIZE per character; a glyph is 0.2 x SIZE high
    # and rises by up to a quarter of that.
    read -r geom middle <<<"$(awk -v x="$x" -v y="$y" -v s="$size" -v w="$w" -v h="$h" -v i="$i" 'BEGIN {
      adv = 0.06 * s * w; hh = 0.05 * s * h
      cx = (x + 1) / 2 * w + adv * i; cy = (1 - y) / 2 * h
      x0 = int(cx - adv / 2 + 0.5); y0 = int(cy - 1.2 * hh + 0.5); y1 = int(cy + 0.9 * hh + 0.5)
      printf "%dx%d+%d+%d %d\n", int(adv + 0.5), y1 - y0, x0, y0, int(cy + 0.5) - y0 }')"
    # Text is drawn with a red of 1 over a darker ground (the clear colour,
    # lit by a corner marker or not): the red channel stretched from the
    # ground up is the glyph's opacity.
    convert "$file" -crop "$geom" +repage -channel R -separate +channel "$work/glyph-red.png"
    ground=$(convert "$work/glyph-red.png" -format '%[fx:int(100 * minima + 7)]' info:)
    convert "$work/glyph-red.png" -level "$ground%,100%" "$work/glyph.png"
    band=${geom#*x}
    rows=$(convert "$work/glyph.png" -scale "1x${band%%+*}!" -depth 8 txt:- |
      sed -n 's/^0,\([0-9]*\): *(\([0-9.]*\).*/\1 \2/p' |
      awk -v m="$middle" '{ inked[$1] = ($2 > 8) } END {
        for (d = 0; d <= 2; d++) for (k = -1; k <= 1; k += 2) {
          r = m + k * d
          if (inked[r]) { a = r; while (inked[a - 1]) a--; b = r; while (inked[b + 1]) b++
                          printf "%d %d\n", a, b; exit } } }')
    if [ -z "$rows" ]; then
      out="$out "
      continue
    fi
    read -r a b <<<"$rows"
    convert "$work/glyph.png" -crop "${geom%%x*}x$((b - a + 1))+0+$a" +repage "$work/glyph-ink.png"
    out="$out$(glyph_shape "$work/glyph-ink.png" | awk -v templates="$templates" '
      { n = split($0, v, " ") }
      END {
        best = "?"; bd = -1
        while ((getline line < templates) > 0) {
          m = split(line, t, " ")
          d = 20000 * (t[2] - v[1]) ^ 2  # the ink height tells o from 0
          for (j = 3; j <= m; j++) d += (t[j] - v[j - 1]) ^ 2
          if (bd < 0 || d < bd) { bd = d; best = t[1] }
        }
        printf "%s", best
      }')"
  done
  echo "$out"
}

# counter_text FILE LENGTH: the visit counter, "COUNT of LIMIT", in the top
# left corner.
counter_text() { read_text "$1" -0.97 0.9 0.17 "$2" "0123456789of"; }

# ---- the world as a shape

# world_mask FILE OUT: a black and white picture of the outline of the 3-D
# world: where it covers the clear colour, leaving out the overlay (the
# border, the band of the counter and the cubes, the four corner markers,
# where the main menu and its title stand), with the dark seams and holes
# inside it filled, since their pixels flicker as the cells' reflections
# move.
world_mask() {
  convert "$1" \( +clone -fill "rgb($background)" -colorize 100 \) \
    -compose Difference -composite -colorspace Gray -threshold 2% \
    -fill black -draw 'rectangle 0,0 1023,90' -draw 'rectangle 0,757 1023,767' \
    -draw 'rectangle 0,0 10,767' -draw 'rectangle 1013,0 1023,767' \
    -draw 'rectangle 0,0 130,130' -draw 'rectangle 893,0 1023,130' \
    -draw 'rectangle 0,637 130,767' -draw 'rectangle 893,637 1023,767' \
    -draw 'rectangle 0,120 200,175' -draw 'rectangle 0,560 300,767' \
    -morphology Close Square:1 -fill gray50 -draw 'color 0,0 floodfill' \
    -fill white +opaque gray50 -fill black -opaque gray50 "$2"
}

# mask_count MASK: its white pixels.
mask_count() { convert "$1" -format '%[fx:int(mean * w * h + 0.5)]\n' info:; }

# mask_difference A B: "XOR UNION": the pixels white in exactly one of the
# masks, and in either.
mask_difference() {
  local xor union
  xor=$(convert "$1" "$2" -compose Difference -composite -format '%[fx:int(mean * w * h + 0.5)]\n' info:)
  union=$(convert "$1" "$2" -compose Lighten -composite -format '%[fx:int(mean * w * h + 0.5)]\n' info:)
  echo "$xor $union"
}

# mask_centre MASK: "X Y", the centre of its white pixels.
mask_centre() {
  local cx cy
  cx=$(convert "$1" -scale '1024x1!' -depth 16 txt:- | sed -n 's/^\([0-9]*\),0: *(\([0-9.]*\).*/\1 \2/p' |
    awk '{ s += $2; m += $1 * $2 } END { printf "%.1f", (s > 0 ? m / s : -1) }')
  cy=$(convert "$1" -scale '1x768!' -depth 16 txt:- | sed -n 's/^0,\([0-9]*\): *(\([0-9.]*\).*/\1 \2/p' |
    awk '{ s += $2; m += $1 * $2 } END { printf "%.1f", (s > 0 ? m / s : -1) }')
  echo "$cx $cy"
}

# centre_shift A B: how far the centres of two masks lie apart, in pixels.
centre_shift() {
  local ax ay bx by
  read -r ax ay <<<"$(mask_centre "$1")"
  read -r bx by <<<"$(mask_centre "$2")"
  awk -v a="$ax" -v b="$ay" -v c="$bx" -v d="$by" 'BEGIN { printf "%.1f\n", sqrt((a - c) ^ 2 + (b - d) ^ 2) }'
}

# wait_still NAME: waits until the world has stopped moving (the game
# reports the piece standing, the camera on it, every cell and page at rest),
# then leaves a screenshot in $work/NAME.png and its mask in
# $work/NAME-mask.png.
wait_still() {
  wait_state "standing 1" "camera-at-rest 1" "cells-at-rest 1" "menus-at-rest 1"
  grab "$work/$1.png"
  world_mask "$work/$1.png" "$work/$1-mask.png"
}

# ---- levels and their solutions

# levels_in_order FOLDER: the level files under FOLDER in the order the level
# choice lists them: names compared without regard to letter case, names
# beginning with a dot left out, each sub-folder walked where it is met.
levels_in_order() {
  local name
  while IFS= read -r name; do
    if [ -d "$1/$name" ]; then levels_in_order "$1/$name"; else printf '%s\n' "$1/$name"; fi
  done < <(find "$1" -mindepth 1 -maxdepth 1 ! -name '.*' -printf '%f\n' |
    awk '{ printf "%s\t%s\n", tolower($0), $0 }' | LC_ALL=C sort -t "$(printf '\t')" -k1,1 -k2,2 |
    cut -f2-)
}

# solve FILE: sets "solved_limit", "solved_visits" and "solved_path" (hops
# separated by blanks) from quendal-solve; returns 1 when the level cannot be
# won (or is not solved within two minutes) or the piece starts on the exit.
solve() {
  local report
  report=$(timeout 120 "$build/tools/quendal-solve" "$1" 2>&1) || return 1
  solved_limit=$(sed -n 's/^  limit \(-\{0,1\}[0-9]*\);.*/\1/p' <<<"$report")
  solved_visits=$(sed -n 's/.*; won with \([0-9]*\) visit.*/\1/p' <<<"$report")
  solved_path=$(sed -n 's/^  path: //p' <<<"$report")
  [ -n "$solved_visits" ] && [ -n "$solved_path" ] && [ "${solved_path#(}" = "$solved_path" ]
}

# flat_twin LEVEL PATH OUT: the level as it looks once won: every cell at
# height 2, with the piece standing where PATH, hopped from the start,
# leaves it (on an exit), which becomes the start cell of the twin.
flat_twin() {
  LC_ALL=C awk -v path="$2" '
    function skip_blanks() {
      while (li <= n) {
        while (ci <= length(L[li]) && substr(L[li], ci, 1) <= " ") ci++
        if (ci <= length(L[li])) return
        li++; ci = 1
      }
    }
    function word(   s) {
      skip_blanks(); s = ""
      while (li <= n && ci <= length(L[li]) && substr(L[li], ci, 1) > " ") { s = s substr(L[li], ci, 1); ci++ }
      return s
    }
    function next_line() { li++; ci = 1 }
    { sub(/\r$/, ""); L[++n] = $0 }
    END {
      li = 3; ci = 1
      word(); next_line()                       # the visit limit
      areas = word() + 0; next_line()
      for (a = 0; a < areas; a++) { for (k = 0; k < 5; k++) word(); next_line() }
      rows = word() + 0; cols = word() + 0; next_line()
      first = li + 1                            # after the separator line
      for (r = 0; r < rows; r++) {
        line = toupper(L[first + r])
        for (c = 0; c < cols; c++) if (substr(line, 5 * c + 5, 1) == "P") { pr = r; pc = c }
      }
      split(path, hop, " ")
      for (k = 1; k in hop; k++) {
        if (hop[k] == "R+") pr++; else if (hop[k] == "R-") pr--
        else if (hop[k] == "C+") pc++; else if (hop[k] == "C-") pc--
      }
      for (i = 1; i < first; i++) print L[i]
      for (r = 0; r < rows; r++) {
        line = L[first + r]
        while (length(line) < 5 * cols + 1) line = line " "
        out = substr(line, 1, 3)
        for (c = 0; c < cols; c++) {
          kind = toupper(substr(line, 5 * c + 5, 1))
          if (kind == "P") kind = "."
          if (r == pr && c == pc) kind = "P"
          out = out "2" kind substr(line, 5 * c + 6, 3)
        }
        print out
      }
    }' "$1" >"$3"
}
