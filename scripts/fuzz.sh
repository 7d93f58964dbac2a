#!/usr/bin/env bash
# usage: scripts/fuzz.sh [SECONDS]
#
# Fuzzes the capture filter, the history buffer and the reply against a
# reference model for the given number of seconds (default 600). New inputs
# go to build/fuzz/corpus; the seeds kept in fuzz/corpus stay as they are.
# A failing input is left in build/fuzz/artifacts and the run fails.
set -euo pipefail
cd "$(dirname "$0")/.."

. scripts/lib.sh
answer_help "$@"

seconds=${1:-600}
build_preset fuzz

mkdir -p build/fuzz/corpus build/fuzz/artifacts
log=build/fuzz/fuzz.log
status=0
build/fuzz/fuzz/history_fuzzer build/fuzz/corpus fuzz/corpus \
  -max_total_time="$seconds" -print_final_stats=1 \
  -artifact_prefix=build/fuzz/artifacts/ >"$log" 2>&1 || status=$?

if [ "$status" -ne 0 ]; then
  tail -n 60 "$log"
  echo "fuzz: FAILED after at most ${seconds}s; input in build/fuzz/artifacts/, log in $log"
  exit "$status"
fi
runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
coverage=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 | cut -d' ' -f2)
inputs=$(find build/fuzz/corpus fuzz/corpus -type f | wc -l)
echo "fuzz: ${runs} inputs in ${seconds}s (${speed}/s), ${coverage} edges covered, ${inputs} inputs in the corpus, no failure"
