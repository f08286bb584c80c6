#!/usr/bin/env bash
# Builds the unit and render tests with AddressSanitizer and
# UndefinedBehaviorSanitizer (build-check/, see check_build.sh) and runs
# them, LeakSanitizer included: any report fails the run. The exhaustive
# searches that prove the solver and the generator's runs over many layouts
# (label "exhaustive") and the checks over
# every shipped level (label "campaign") run once, in the plain build: they
# add minutes here and no code the other tests leave unchecked.
# Extra arguments go to ctest.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/check_build.sh"
. "$top/scripts/check_build.sh"
cd "$top/build-check"
ctest --output-on-failure -j"$(nproc)" -L '^(unit|render)$' "$@"
