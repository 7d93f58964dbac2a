#!/usr/bin/env bash
# Runs the concurrency stress test on the real DLL under Wine for the given
# number of seconds (default 300), with the configuration dialog on a
# virtual display changing the capacity throughout.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-300}
scripts/setup.sh >/dev/null
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$(nproc)" --target history dll_stress >/dev/null

# The Wine server must start on the virtual display, or no dialog can show.
export WINEPREFIX="$PWD/build/wineprefix"
wineserver -k 2>/dev/null || true
cd build/windows/bin
status=0
xvfb-run -a -s "-screen 0 1024x768x24" \
  ../../../scripts/wine-run.sh dll_stress.exe --seconds="$seconds" || status=$?
wineserver -k 2>/dev/null || true
exit "$status"
