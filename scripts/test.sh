#!/usr/bin/env bash
# Sets up, builds and runs every test: the portable core natively, and the
# DLL, its host and its dialogs cross-built and run under Wine on a virtual
# display.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh

build_preset native
build_preset windows

ctest --preset native -j "$jobs"
scripts/check-reproducible.sh

# The core under sanitizers and valgrind, and a minute of fuzzing.
scripts/reliability.sh 60

# One Wine server and one virtual display for each compiler's run: the same
# tests on the DLL and programs that GCC built and on those clang built.
on_display ctest --preset windows -j "$jobs"
build_preset windows-clang
WINEPREFIX="$root/build/wineprefix-clang" on_display ctest --preset windows-clang -j "$jobs"
