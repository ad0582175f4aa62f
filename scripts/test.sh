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

# The whole-application tests (label whole_app) share one loaded display
# server and sound server; one that fails is run once more before the run
# counts as failed, and each that passed only on its retry is named on a line
# beginning "FLAKY:", so that a hidden race shows in every log. Every other
# test runs once: its failure is a failure.
run_whole_app_tests() {
  local dir="$1"
  local failed="$dir/Testing/Temporary/LastTestsFailed.log"
  rm -f "$failed"
  if with_display ctest --test-dir "$dir" --output-on-failure -L whole_app; then
    return 0
  fi
  [ -s "$failed" ] || return 1
  local first
  first="$(cut -d: -f2 "$failed")"
  echo "== whole-application tests that failed, run once more: $(echo $first) =="
  local status=0
  with_display ctest --test-dir "$dir" --output-on-failure -L whole_app --rerun-failed || status=$?
  local name
  for name in $first; do
    if [ "$status" -eq 0 ] || ! grep -qx "[0-9]*:$name" "$failed" 2>/dev/null; then
      echo "FLAKY: $name passed only on its retry"
    fi
  done
  return "$status"
}

run_suite() {
  local dir="$1"
  shift
  cmake -S "$root" -B "$dir" -DMORVANE_BUILD_TESTS=ON -DMORVANE_WERROR=ON "$@"
  cmake --build "$dir" -j"$jobs"
  local status=0
  with_display ctest --test-dir "$dir" --output-on-failure -j"$jobs" -LE whole_app || status=$?
  run_whole_app_tests "$dir" || status=1
  return "$status"
}

echo "== tests =="
run_suite "$root/build-test" -DCMAKE_BUILD_TYPE=RelWithDebInfo

echo "== persistence self-test =="
# The built program runs its own regression over the data folder and prints one
# summary line of label=1/0 fields. Fields whose feature is not built yet can
# only read 0; take a name out of this list when its feature lands.
selftest_unbuilt=""
selftest_log="$(mktemp)"
MORVANE_PERSISTENCE_TEST=1 with_display "$root/build-test/bin/morvane" >"$selftest_log" 2>&1 || true
summary="$(grep -o 'current=[01].*' "$selftest_log" | tail -n 1)"
if [ -z "$summary" ]; then
  cat "$selftest_log"
  echo "persistence self-test: no summary line" >&2
  exit 1
fi
failed=""
for field in $summary; do
  name="${field%%=*}"
  case " $selftest_unbuilt " in *" $name "*) continue ;; esac
  [ "${field#*=}" = "1" ] || failed="$failed $name"
done
rm -f "$selftest_log"
if [ -n "$failed" ]; then
  echo "persistence self-test failed:$failed" >&2
  exit 1
fi
echo "persistence self-test: $summary"

echo "== UI capture =="
# The program renders its capture scenes into pictures with layout reports and
# ends; any report assert that is not 1, or a missing picture, fails. The
# window set takes about 25 s, the inspector set about 60 s; the pictures stay
# under build-test/uishot-*/ for a look.
for set in "layout 12" "inspector 32"; do
  read -r value captures <<<"$set"
  with_display bash "$root/scripts/uishot-check.sh" "$root/build-test/bin/morvane" "$root/data" \
    "$root/build-test/uishot-$value" "$value" "$captures"
done

echo "== tests with sanitizers =="
# The GL driver keeps allocations until exit; leak checking would only report those.
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
run_suite "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DMORVANE_SANITIZE=ON -DMORVANE_BUILD_BENCH=OFF

echo "== fuzzing =="
# The readers of outside input under libFuzzer (clang, sanitizers on): every
# seed and regression input is replayed, then each target runs briefly.
fuzz_dir="$root/build-fuzz"
cmake -S "$root" -B "$fuzz_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DMORVANE_FUZZ=ON -DMORVANE_BUILD_TESTS=OFF -DMORVANE_BUILD_BENCH=OFF
cmake --build "$fuzz_dir" -j"$jobs"
fuzz_seconds="${MORVANE_FUZZ_SECONDS:-5}"
for target in "$root"/fuzz/corpus/*/; do
  name="$(basename "$target")"
  binary="$fuzz_dir/fuzz/$name"
  echo "-- $name"
  "$binary" -runs=0 "$root/fuzz/corpus/$name" "$root/fuzz/regressions/$name"
  # New inputs go to a scratch folder, never into the checked-in corpus.
  scratch="$(mktemp -d)"
  "$binary" -max_total_time="$fuzz_seconds" -timeout=10 -rss_limit_mb=2560 -print_final_stats=1 \
    "$scratch" "$root/fuzz/corpus/$name" 2>&1 | tail -n 3
  rm -rf "$scratch"
done
