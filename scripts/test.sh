#!/usr/bin/env bash
# Installs what is missing, builds and runs every test: a warnings-as-errors
# build, then the same suite built with the address and undefined-behaviour
# sanitizers. GL tests need a display; without one the suite runs under Xvfb.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="$(nproc)"

"$root/scripts/install-deps.sh"

with_display() {
  if [ -n "${DISPLAY:-}" ]; then
    "$@"
  else
    # Start the search for a free display number away from the usual :99, so
    # that runs started at the same time by other tools do not pick one server.
    xvfb-run -a -n $((200 + RANDOM % 600)) -s "-screen 0 1920x1080x24" "$@"
  fi
}

run_suite() {
  local dir="$1"
  shift
  cmake -S "$root" -B "$dir" -DMORVANE_BUILD_TESTS=ON -DMORVANE_WERROR=ON "$@"
  cmake --build "$dir" -j"$jobs"
  with_display ctest --test-dir "$dir" --output-on-failure -j"$jobs"
}

echo "== tests =="
run_suite "$root/build-test" -DCMAKE_BUILD_TYPE=RelWithDebInfo

echo "== tests with sanitizers =="
# The GL driver keeps allocations until exit; leak checking would only report those.
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
run_suite "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DMORVANE_SANITIZE=ON -DMORVANE_BUILD_BENCH=OFF
