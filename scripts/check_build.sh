#!/usr/bin/env bash
# Configures and builds the checking build in build-check/: the game, its
# tests and the loader fuzzers compiled by clang with AddressSanitizer and
# UndefinedBehaviorSanitizer (and libFuzzer's coverage). Usage:
# check_build.sh [TARGET...] (everything by default). Sourced, it only sets
# the sanitizers' options for the programs run afterwards.
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
check_build="$top/build-check"
# Any report stops the program with an error. Only the allocations that
# Mesa's driver and D-Bus keep until the end may leak.
# The leak check does not follow the dynamic thread-local storage through
# __tls_get_addr: with glibc 2.36 that bookkeeping can hold a bogus block,
# which makes the check itself crash at exit. The static thread-local
# storage and every thread's stack are still searched for pointers.
export ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=0:intercept_tls_get_addr=0"
export LSAN_OPTIONS="suppressions=$top/tests/sanitizers/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# Mesa's software renderer draws on the calling thread alone: no worker
# threads still running when the leak check stops the program's threads at
# exit (which can make that check itself fail), and less work for two cores.
export LP_NUM_THREADS=0
if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -euo pipefail
  log=$(mktemp)
  if ! CC=clang CXX=clang++ cmake -S "$top" -B "$check_build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DQUENDAL_FUZZ=ON -DBUILD_TESTING=ON -DQUENDAL_BENCH=OFF >"$log" 2>&1; then
    cat "$log" >&2
    rm -f "$log"
    echo "check_build.sh: configuring $check_build failed (above)" >&2
    exit 1
  fi
  rm -f "$log"
  if [ $# -gt 0 ]; then
    cmake --build "$check_build" -j"$(nproc)" --target "$@"
  else
    cmake --build "$check_build" -j"$(nproc)"
  fi
fi
