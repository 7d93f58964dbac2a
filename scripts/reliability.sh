#!/usr/bin/env bash
# The native checks beyond the unit tests: every native test under
# AddressSanitizer with UndefinedBehaviorSanitizer, the same tests under
# valgrind memcheck with no error and no leak allowed, the race harness for
# a fixed time under ThreadSanitizer and under AddressSanitizer, with its
# check build that frees chunks at once caught by the latter, and the fuzzer
# for the given number of seconds (default 60). scripts/test.sh runs it.
set -euo pipefail
cd "$(dirname "$0")/.."

. scripts/lib.sh

fuzz_seconds=${1:-60}
race_seconds=15

echo "reliability: native tests under AddressSanitizer and UndefinedBehaviorSanitizer"
build_preset asan
ctest --preset asan -j "$jobs"

echo "reliability: native tests under valgrind memcheck"
build_preset native
for test in build/native/tests/core_tests build/native/tests/reliability/core_allocation_tests; do
  valgrind --quiet --error-exitcode=1 --leak-check=full \
    --show-leak-kinds=definite,indirect,possible --errors-for-leak-kinds=definite,indirect,possible \
    --suppressions=tests/reliability/valgrind.supp "$test" --gtest_brief=1
done

echo "reliability: race harness for ${race_seconds}s under AddressSanitizer"
build/asan/tests/race/race_harness "$race_seconds"

echo "reliability: race harness for ${race_seconds}s under ThreadSanitizer"
build_preset tsan race_harness
build/tsan/tests/race/race_harness "$race_seconds"

# The harness must be able to fail: a chunk freed while a reply may read it.
echo "reliability: the race harness's check build, freeing chunks at once, must be caught"
log=build/asan/race-free-at-once.log
if build/asan/tests/race/race_harness_free_at_once "$race_seconds" >"$log" 2>&1 ||
  ! grep -q "heap-use-after-free" "$log"; then
  cat "$log"
  echo "reliability: the race harness did not catch chunks freed under a reply" >&2
  exit 1
fi

echo "reliability: fuzzing for ${fuzz_seconds}s"
scripts/fuzz.sh "$fuzz_seconds"
