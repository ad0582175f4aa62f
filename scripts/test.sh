#!/usr/bin/env bash
# Installs what is missing, builds and runs every test: a warnings-as-errors
# gcc build with the benchmarks, then one clang build with the address and
# undefined-behaviour sanitizers that runs the same suite and the fuzz targets.
# GL tests need a display; without one the suite runs under Xvfb. Each phase
# prints how long it took, so a slow one shows in every log.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="$(nproc)"
script_start=$SECONDS

# timed LABEL COMMAND...: runs the command and prints "-- LABEL: N s".
timed() {
  local label="$1" start=$SECONDS status=0
  shift
  "$@" || status=$?
  echo "-- $label: $((SECONDS - start)) s"
  return "$status"
}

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

# build_tree DIR CMAKE-ARGS...: configures and builds one tree. Test builds
# carry no debug information beyond what stack traces need, link with lld
# (CMakeLists.txt picks it) and compile the test sources at -O1: that more than
# halves the build on a small machine.
build_tree() {
  local dir="$1"
  shift
  timed "$(basename "$dir") configure" cmake -S "$root" -B "$dir" -DMORVANE_BUILD_TESTS=ON -DMORVANE_WERROR=ON \
    -DMORVANE_TEST_FLAGS=-O1 "$@"
  timed "$(basename "$dir") build" cmake --build "$dir" -j"$jobs"
}

# test_tree DIR: runs the suite of a built tree.
test_tree() {
  local dir="$1" status=0
  timed "$(basename "$dir") tests" with_display ctest --test-dir "$dir" --output-on-failure -j"$jobs" -LE whole_app ||
    status=$?
  timed "$(basename "$dir") whole-application tests" run_whole_app_tests "$dir" || status=1
  return "$status"
}

test_dir="$root/build-test"
san_dir="$root/build-san"

# Work started in the background runs in a process group of its own (setsid);
# whatever of it still runs when this script ends, however it ends, is ended
# with it: the whole group, so that no compiler or fuzzer it started is left
# behind.
background_groups=()
end_background_groups() {
  local group
  for group in "${background_groups[@]}"; do
    kill -- -"$group" 2>/dev/null || true
  done
}
trap end_background_groups EXIT

# One clang build serves the sanitizers and the fuzzer: every library is
# compiled with the address and undefined-behaviour sanitizers and with
# coverage for libFuzzer; the suite and the fuzz targets run on it. It is
# optimised a little (-O1) so that the sanitized suite runs fast, with line
# tables for the stack traces. Warnings are errors in the gcc tree; clang's
# are shown here but do not stop the run.
san_args=(-DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS_DEBUG=-O1 -DCMAKE_CXX_FLAGS_DEBUG=-O1 -DMORVANE_DEBUG_INFO=lines
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DMORVANE_FUZZ=ON -DMORVANE_BUILD_BENCH=OFF
  -DMORVANE_WERROR=OFF)

echo "== build =="
build_tree "$test_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVANE_DEBUG_INFO=none

# The sanitizer tree is built at a lower priority while the first tree's tests,
# self-test and captures run: those mostly wait on the display and the
# programs they drive, and the machine would otherwise sit idle. The build runs
# in a process group of its own, ended if this script ends first.
mkdir -p "$san_dir"
san_log="$san_dir/build.log"
export root jobs
export -f build_tree timed
setsid nice -n 10 bash -c 'set -euo pipefail; build_tree "$@"' build_tree "$san_dir" "${san_args[@]}" >"$san_log" 2>&1 &
san_build=$!
background_groups=("$san_build")

echo "== tests =="
test_tree "$test_dir"

echo "== persistence self-test =="
# The built program runs its own regression over the data folder and prints one
# summary line of label=1/0 fields. Fields whose feature is not built yet can
# only read 0; take a name out of this list when its feature lands. It runs on
# a copy of the data folder whose settings give its OSC receiver a free port,
# never the default one another program may hold.
selftest_unbuilt=""
selftest_start=$SECONDS
selftest_dir="$test_dir/selftest"
rm -rf "$selftest_dir"
mkdir -p "$selftest_dir"
cp -rL "$root/data" "$selftest_dir/data"
cp "$test_dir/bin/morvane" "$selftest_dir/morvane"
source "$root/tests/support/free_port.sh"
printf '<?xml version="1.0"?>\n<settings><osc_port_in>%s</osc_port_in></settings>\n' "$(free_udp_port)" \
  >"$selftest_dir/data/settings.xml"
selftest_log="$selftest_dir/run.log"
MORVANE_PERSISTENCE_TEST=1 with_display "$selftest_dir/morvane" >"$selftest_log" 2>&1 || true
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
if [ -n "$failed" ]; then
  echo "persistence self-test failed:$failed" >&2
  exit 1
fi
echo "persistence self-test: $summary"
echo "-- persistence self-test: $((SECONDS - selftest_start)) s"

echo "== UI capture =="
# The program renders its capture scenes into pictures with layout reports and
# ends; any report assert that is not 1, or a missing picture, fails. The
# window set takes about 25 s, the inspector set about 60 s; the pictures stay
# under build-test/uishot-*/ for a look.
for set in "layout 12" "inspector 32"; do
  read -r value captures <<<"$set"
  timed "UI capture $value" with_display bash "$root/scripts/uishot-check.sh" "$test_dir/bin/morvane" \
    "$root/data" "$test_dir/uishot-$value" "$value" "$captures"
done

echo "== sanitizer build (ran in the background since the first build) =="
san_status=0
wait "$san_build" || san_status=$?
background_groups=()
cat "$san_log"
[ "$san_status" = 0 ] || exit "$san_status"

echo "== tests with sanitizers, fuzzing beside them =="
# The GL driver keeps allocations until exit; leak checking would only report those.
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# Every seed and regression input is replayed, then each target runs briefly.
# The fuzzing runs for a fixed time and mostly on one core, while the
# sanitized suite often waits on the display and the programs it drives, so
# the two run side by side; the fuzzing's log is printed after the suite's.
run_fuzz() {
  local fuzz_start=$SECONDS fuzz_seconds="${MORVANE_FUZZ_SECONDS:-5}" target name binary scratch
  for target in "$root"/fuzz/corpus/*/; do
    name="$(basename "$target")"
    binary="$san_dir/fuzz/$name"
    echo "-- $name"
    "$binary" -runs=0 "$root/fuzz/corpus/$name" "$root/fuzz/regressions/$name"
    # New inputs go to a scratch folder, never into the checked-in corpus.
    scratch="$(mktemp -d)"
    "$binary" -max_total_time="$fuzz_seconds" -timeout=10 -rss_limit_mb=2560 -print_final_stats=1 \
      "$scratch" "$root/fuzz/corpus/$name" 2>&1 | tail -n 3
    rm -rf "$scratch"
  done
  echo "-- fuzzing: $((SECONDS - fuzz_start)) s"
}
fuzz_log="$san_dir/fuzz.log"
export san_dir
export -f run_fuzz
setsid bash -c 'set -euo pipefail; run_fuzz' >"$fuzz_log" 2>&1 &
fuzz_run=$!
background_groups=("$fuzz_run")
san_tests_status=0
test_tree "$san_dir" || san_tests_status=$?

echo "== fuzzing (ran beside the sanitized suite) =="
fuzz_status=0
wait "$fuzz_run" || fuzz_status=$?
background_groups=()
cat "$fuzz_log"
[ "$san_tests_status" = 0 ] || exit "$san_tests_status"
[ "$fuzz_status" = 0 ] || { echo "fuzzing failed (status $fuzz_status)" >&2; exit "$fuzz_status"; }
echo "== every test passed in $((SECONDS - script_start)) s =="
