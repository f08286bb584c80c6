#!/usr/bin/env bash
# The figures of docs/levels.md come from commands a reader can run: this
# runs them (the solver on The Lift, its measures of the broom fixture, the
# generator's worked example and its --check) and fails when a line they print is not in the guide as printed.
set -euo pipefail
build=$(cd "${1:?usage: docs_figures.sh BUILD_DIR SOURCE_DIR}" && pwd)
source=$(cd "${2:?usage: docs_figures.sh BUILD_DIR SOURCE_DIR}" && pwd)
guide="$source/docs/levels.md"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# expect_in_guide WHAT: every line of standard input is a line of the guide
# (leading blanks aside, for the blocks inside a list).
expect_in_guide() {
  local line stripped
  stripped=$(sed 's/^ *//' "$guide")
  while IFS= read -r line; do
    [ -z "$line" ] && continue
    line=${line#"${line%%[! ]*}"}
    grep -qxF -- "$line" <<<"$stripped" ||
      fail "$1 prints [$line], which docs/levels.md does not show"
  done
}

(cd "$source" && "$build/tools/quendal-solve" data/maps/01-first-steps/04-the-lift.txt) |
  expect_in_guide "quendal-solve on The Lift"
(cd "$source" && "$build/tools/quendal-solve" --measure tests/fixtures/levels/measure-broom.txt) |
  sed -n '/^  measures:/,$p' >"$work/measure.txt"
[ -s "$work/measure.txt" ] || fail "quendal-solve --measure printed no measures"
expect_in_guide "quendal-solve --measure on the broom fixture" <"$work/measure.txt"
(cd "$work" && "$build/tools/quendal-gen" 7x7 --raise 2 --lower 1 --walls 4 --seed 3 --count 3 \
  --out drafts) | sed -n '/^level 3:/,/^$/p' >"$work/gen.txt"
[ -s "$work/gen.txt" ] || fail "the generator's example found no third level"
expect_in_guide "the generator's example" <"$work/gen.txt"
(cd "$work" && "$build/tools/quendal-gen" --check drafts/draft-3-03.txt) |
  expect_in_guide "quendal-gen --check on the example"
echo "PASS: the guide's examples are what the tools print"
