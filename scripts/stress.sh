#!/usr/bin/env bash
# usage: scripts/stress.sh [SECONDS]
#
# Runs the concurrency stress test on the real DLL under Wine for the given
# number of seconds (default 300), with the configuration dialog on a
# virtual display changing the capacity throughout.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh
answer_help "$@"

seconds=${1:-300}
build_preset windows history dll_stress
cd build/windows/bin
on_display "$root/scripts/wine-run.sh" dll_stress.exe --seconds="$seconds"
