#!/usr/bin/env bash
# usage: scripts/test.sh
#
# Sets up, builds and runs every test: the portable core natively, under the
# sanitizers and valgrind, raced and fuzzed; the DLL, its host and its
# dialogs built by GCC and by clang and run under Wine, each on a virtual
# display of its own; and the release built twice to the same bytes.
# Stages that need nothing of each other run at once. Each prints one line
# when it ends, with the reason for each test it skipped; a stage that fails
# shows what failed, and its whole output is in build/logs/<stage>.log.
set -uo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh
answer_help "$@"

fuzz_seconds=60
race_seconds=15
logs=build/logs
began=$SECONDS

rm -rf "$logs"
mkdir -p "$logs"
echo "test: setting up the toolchain (scripts/setup.sh)"
if ! scripts/setup.sh >"$logs/setup.log" 2>&1; then
  cat "$logs/setup.log"
  echo "test: setting up the toolchain failed (its output is above)" >&2
  exit 1
fi
export HISTORY_SET_UP=1

# Every stage, in the order of the summary, with what its line calls it.
declare -A label=(
  [build-native]="build native"
  [native]="native tests"
  [valgrind]="valgrind"
  [build-asan]="build asan"
  [asan]="asan tests"
  [race-asan]="race harness (asan)"
  [race-caught]="race harness caught"
  [build-tsan]="build tsan"
  [race-tsan]="race harness (tsan)"
  [build-fuzz]="build fuzz"
  [fuzz]="fuzzer"
  [reproducible]="reproducible release"
  [build-windows]="build windows"
  [windows]="Wine tests (GCC)"
  [build-windows-clang]="build windows-clang"
  [windows-clang]="Wine tests (clang)"
  [scripts]="scripts --help"
  [format]="format"
)
order=(format build-native native valgrind build-asan asan race-asan race-caught build-tsan
  race-tsan build-fuzz fuzz reproducible build-windows windows scripts build-windows-clang
  windows-clang)

# What a stage did, in a few words, from its log.
ctest_counts() {
  local total failed skipped
  total=$(sed -n 's/.* tests failed out of \([0-9]*\)$/\1/p' "$1" | tail -n 1)
  [ -n "$total" ] || { echo "no test ran"; return; }
  failed=$(sed -n 's/.*, \([0-9]*\) tests failed out of .*/\1/p' "$1" | tail -n 1)
  skipped=$(grep -c '(Skipped)$' "$1")
  echo "$((total - failed - skipped)) passed, $failed failed, $skipped skipped$(skip_reasons "$1")"
}
# The reasons for the skips that wine_tests noted at the end of the log, each
# with its count, and how the tests skipped as root did as an ordinary user.
skip_reasons() {
  local reasons
  reasons=$(sed -n 's/^skipped: [^ ]*: \([^:]*\).*/\1/p' "$1" | sort | uniq -c |
    sed 's/^ *\([0-9]*\) \(.*\)/\1 \2/' | paste -s -d ';' | sed 's/;/; /g')
  [ -z "$reasons" ] || printf ' (%s%s)' "$reasons" "$(sed -n "s/^as an ordinary user: /; as $ordinary_user: /p" "$1")"
}
gtest_counts() {
  awk '/^\[  PASSED  \] [0-9]+ tests?\.$/ { passed += $4 }
    /^\[  FAILED  \] .* \([0-9]+ ms\)$/ { failed += 1 }
    END { printf "%d passed, %d failed\n", passed, failed }' "$1"
}
help_counts() {
  if [ "$(tail -n 1 "$1")" = "OK" ]; then
    echo "$(find scripts -name '*.sh' | wc -l) scripts answer it, and name a mistake in words"
  else
    tail -n 1 "$1"
  fi
}
valgrind_counts() {
  echo "$(gtest_counts "$1"): the DLL's core; the hub's tests, none of its code, run in native and asan"
}
built() {
  if grep -q 'the build failed' "$1"; then echo "the build failed"; else echo "built"; fi
}
last_line() {
  tail -n 1 "$1"
}

# stage NAME COUNTS COMMAND...: runs the command with its output in the
# stage's log, keeps its status and prints its line; answers its status.
stage() {
  local name=$1 counts=$2
  shift 2
  local log="$logs/$name.log" start=$SECONDS status=0 what
  "$@" >"$log" 2>&1 </dev/null || status=$?
  what=$("$counts" "$log")
  [ "$status" -eq 0 ] || what="FAILED: $what"
  echo "$status" >"$logs/$name.status"
  local dots="........................"
  printf '%s %s %s  %d s\n' "${label[$name]}" "${dots:${#label[$name]}}" "$what" \
    $((SECONDS - start))
  return "$status"
}

# The sources as .clang-format lays them out.
format_check() {
  local files
  mapfile -t files < <(git ls-files '*.cpp' '*.h')
  if ! clang-format --dry-run --Werror "${files[@]}"; then
    echo "not as .clang-format lays them out: run clang-format -i on the files above" >&2
    return 1
  fi
  echo "${#files[@]} sources as .clang-format lays them out"
}

# The Wine tests of a preset. At the end of the log go the reason for each
# test skipped, as "skipped: <test>: <reason>", from the test's own output in
# CTest's log; and when the run is root's, the tests skipped as root run
# again as an ordinary user, as an operator's hub runs.
wine_tests() {
  local preset=$1 status=0 program filter
  on_display ctest --preset "$preset" -j "$jobs" --output-on-failure || status=$?
  local skips
  skips=$(awk '/^[0-9]+\/[0-9]+ Testing: / { name = $3 }
    /^Command: / { split($0, words, "\""); program = words[4] }
    reason { print program "|" name "|" $0; reason = 0 }
    / Skipped$/ { reason = 1 }' "build/$preset/Testing/Temporary/LastTest.log")
  [ -z "$skips" ] || printf '%s\n' "$skips" | awk -F'|' '{ print "skipped: " $2 ": " $3 }'
  [ "$(id -u)" -eq 0 ] || return "$status"
  for program in $(printf '%s\n' "$skips" | awk -F'|' '$3 ~ /^run as root/ { print $1 }' | sort -u); do
    filter=$(printf '%s\n' "$skips" | awk -F'|' -v program="$program" \
      '$1 == program && $3 ~ /^run as root/ { print $2 }' | paste -s -d ':')
    echo "running as $ordinary_user what skipped as root: $filter"
    if as_ordinary_user "$(dirname "$program")" "$(basename "$program")" --gtest_filter="$filter"; then
      echo "as an ordinary user: $(echo "$filter" | tr ':' '\n' | wc -l) passed"
    else
      echo "as an ordinary user: FAILED"
      status=1
    fi
  done
  return "$status"
}
gcc_wine_tests() {
  wine_tests windows
}
clang_wine_tests() {
  WINEPREFIX="$root/build/wineprefix-clang" wine_tests windows-clang
}

echo "test: running ${#order[@]} stages, those that can at once; logs in $logs/"
pids=()
trap 'kill "${pids[@]}" 2>/dev/null; exit 130' INT TERM
# The Wine runs take longest, so their builds go first.
# devhub.sh --help builds in the windows tree, so it waits for its tests.
{ stage build-windows built build_preset_verbose windows && {
  stage windows ctest_counts gcc_wine_tests
  stage scripts help_counts python3 -B tests/scripts/help_test.py
}; } &
pids+=($!)
{ stage build-windows-clang built build_preset_verbose windows-clang &&
  stage windows-clang ctest_counts clang_wine_tests; } &
pids+=($!)
{ stage build-native built build_preset_verbose native && {
  stage native ctest_counts ctest --preset native -j "$jobs" &
  stage valgrind valgrind_counts valgrind_check &
  wait
}; } &
pids+=($!)
{ stage build-asan built build_preset_verbose asan && {
  stage asan ctest_counts ctest --preset asan -j "$jobs" &
  stage race-asan last_line race_check asan "$race_seconds" &
  stage race-caught last_line race_check_builds_caught "$race_seconds" &
  wait
}; } &
pids+=($!)
{ stage build-tsan built build_preset_verbose tsan race_harness &&
  stage race-tsan last_line race_check tsan "$race_seconds"; } &
pids+=($!)
{ stage build-fuzz built build_preset_verbose fuzz &&
  stage fuzz last_line scripts/fuzz.sh "$fuzz_seconds"; } &
pids+=($!)
stage reproducible last_line scripts/check-reproducible.sh &
pids+=($!)
stage format last_line format_check &
pids+=($!)
wait

failed=()
not_run=()
for name in "${order[@]}"; do
  if [ ! -f "$logs/$name.status" ]; then
    not_run+=("${label[$name]}")
  elif [ "$(cat "$logs/$name.status")" -ne 0 ]; then
    failed+=("$name")
  fi
done
# What failed, from a stage's log: the tests CTest lists as failed, and each
# assertion, error or timeout with a few lines around it; or, where the log
# names none, its last lines.
what_failed() {
  local found
  found=$({
    sed -n '/^The following tests FAILED:/,/^Errors while running CTest/{/^Errors while/d;p}' "$1"
    grep -E -B2 -A6 ': Failure$|: error: |ERROR: |WARNING: ThreadSanitizer|runtime error: |\*\*\*(Failed|Timeout|Exception)|as an ordinary user: FAILED|^==[0-9]+== [A-Z]' "$1"
  } | head -n 60)
  if [ -n "$found" ]; then printf '%s\n' "$found"; else tail -n 15 "$1"; fi
}
for name in "${failed[@]}"; do
  echo
  echo "===== ${label[$name]} failed:"
  what_failed "$logs/$name.log"
  echo "===== its whole output: $logs/$name.log"
done

took=$((SECONDS - began))
took="$((took / 60)) min $((took % 60)) s"
if [ ${#failed[@]} -eq 0 ] && [ ${#not_run[@]} -eq 0 ]; then
  echo "test: all ${#order[@]} stages passed in $took"
  exit 0
fi
# Names joined by commas.
joined() {
  local first=$1
  shift
  printf '%s' "$first"
  [ $# -eq 0 ] || printf ', %s' "$@"
}
names=()
for name in "${failed[@]}"; do names+=("${label[$name]}"); done
summary="test: FAILED"
[ ${#names[@]} -eq 0 ] || summary+=": $(joined "${names[@]}")"
[ ${#not_run[@]} -eq 0 ] || summary+="; not run, as what they need failed: $(joined "${not_run[@]}")"
echo "$summary (in $took)" >&2
exit 1
