#!/usr/bin/env bash
# usage: scripts/reliability.sh [FUZZ_SECONDS]
#
# The native checks beyond the unit tests: every native test under
# AddressSanitizer with UndefinedBehaviorSanitizer, the same tests under
# valgrind memcheck with no error and no leak allowed, the race harness for
# a fixed time under ThreadSanitizer and under AddressSanitizer, with its
# check builds, each with a planted fault, caught by the latter, the fuzzer
# for the given number of seconds (default 60), and, under Wine on a virtual
# display, hubs that unload the same DLL file together for 500 rounds, one
# after the other. scripts/test.sh runs the same checks at once, the last
# for 40 rounds.
set -euo pipefail
cd "$(dirname "$0")/.."

. scripts/lib.sh
answer_help "$@"

fuzz_seconds=${1:-60}
race_seconds=15

echo "reliability: native tests under AddressSanitizer and UndefinedBehaviorSanitizer"
build_preset asan
ctest --preset asan -j "$jobs"

echo "reliability: native tests under valgrind memcheck"
build_preset native
valgrind_check

echo "reliability: race harness for ${race_seconds}s under AddressSanitizer"
race_check asan "$race_seconds"

echo "reliability: race harness for ${race_seconds}s under ThreadSanitizer"
build_preset tsan race_harness
race_check tsan "$race_seconds"

echo "reliability: the race harness's check builds, each with a planted fault, must be caught"
race_check_builds_caught "$race_seconds"

echo "reliability: fuzzing for ${fuzz_seconds}s"
scripts/fuzz.sh "$fuzz_seconds"

echo "reliability: hubs unloading the same DLL file together, 500 rounds under Wine"
build_preset windows history dll_tests
HISTORY_UNLOAD_ROUNDS=500 on_display "$root/scripts/wine-run.sh" build/windows/bin/dll_tests.exe \
  --gtest_filter='Hubs/UnloadingTogetherTest.*' --gtest_brief=1
