#!/usr/bin/env bash
# Sets up, builds the plugin and its sample host, and replays the bundled
# chat transcript through the real DLL under Wine. With "--hub PORT" it starts
# the development hub instead, for real clients (scripts/devhub.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh

if [ "${1:-}" = "--hub" ]; then
  shift
  exec scripts/devhub.sh "$@"
fi

build_preset windows history sample_host
cd build/windows/bin
exec "$root/scripts/wine-run.sh" sample_host.exe history.dll "${1:-transcript.txt}"
