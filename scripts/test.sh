#!/usr/bin/env bash
# Sets up, builds and runs every test: the portable core natively, and the
# DLL, its host and its dialogs cross-built and run under Wine on a virtual
# display.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh

jobs=$(nproc)
cmake --preset native >/dev/null
cmake --build --preset native -j "$jobs"
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs"

ctest --preset native -j "$jobs"
scripts/check-reproducible.sh

# The core under sanitizers and valgrind, and a minute of fuzzing.
scripts/reliability.sh 60

# One Wine server for the whole run, and one virtual display for the dialogs.
# The server starts on that display: one started without it creates no window.
export WINEPREFIX="$PWD/build/wineprefix"
wineserver -k 2>/dev/null || true
status=0
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  scripts/wine-run.sh wineboot -u >/dev/null 2>&1 || true
  exec ctest --preset windows -j "$1"' bash "$jobs" || status=$?
wineserver -k 2>/dev/null || true
exit "$status"
