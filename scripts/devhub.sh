#!/usr/bin/env bash
# Sets up, builds the plugin and the development hub, and starts the hub under
# Wine on 127.0.0.1:PORT with history.dll. Any Direct Connect client on this
# machine can join it; Ctrl+C stops it.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh

if [ $# -ne 1 ]; then
  echo "usage: scripts/devhub.sh PORT" >&2
  exit 2
fi

build_preset windows history devhub
cd build/windows/bin
exec "$root/scripts/wine-run.sh" devhub.exe "$1" history.dll
