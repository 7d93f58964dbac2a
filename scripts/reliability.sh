#!/usr/bin/env bash
# The native checks beyond the unit tests: every native test under
# AddressSanitizer with UndefinedBehaviorSanitizer, the same tests under
# valgrind memcheck with no error and no leak allowed, and the fuzzer for the
# given number of seconds (default 60). scripts/test.sh runs it.
set -euo pipefail
cd "$(dirname "$0")/.."

. scripts/lib.sh

fuzz_seconds=${1:-60}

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

echo "reliability: fuzzing for ${fuzz_seconds}s"
scripts/fuzz.sh "$fuzz_seconds"
