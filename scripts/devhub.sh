#!/usr/bin/env bash
# usage: scripts/devhub.sh [OPTIONS] PORT
#
# Sets up, builds the plugin and the development hub, and starts the hub under
# Wine on 127.0.0.1:PORT with history.dll. Any Direct Connect client on this
# machine can join it; Ctrl+C stops it. The arguments go on to the hub, which
# checks them; --help builds it and lists its options.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh

help=
case ${1:-} in
  -h | --help) help=yes ;;
esac

echo "devhub.sh: building history.dll and devhub.exe (the first run also installs the toolchain; that takes a while)..." >&2
build_preset windows history devhub
cd build/windows/bin
if [ -n "$help" ]; then
  echo "usage: scripts/devhub.sh [OPTIONS] PORT"
  echo "  starts the development hub under Wine on 127.0.0.1:PORT with history.dll"
  "$root/scripts/wine-run.sh" devhub.exe --help | sed -n '/^options:/,$p'
  exit 0
fi
echo "devhub.sh: starting the hub under Wine; Ctrl+C stops it" >&2
exec "$root/scripts/wine-run.sh" devhub.exe --plugin history.dll "$@"
