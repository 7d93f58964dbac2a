#!/usr/bin/env bash
# Sets up, builds the plugin and the development hub, and starts the hub under
# Wine on 127.0.0.1:PORT with history.dll. Any Direct Connect client on this
# machine can join it; Ctrl+C stops it. Options go on to the hub.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh

usage() {
  cat >&2 <<'USAGE'
usage: scripts/devhub.sh [OPTIONS] PORT
  starts the development hub with history.dll on 127.0.0.1:PORT
  (PORT: 1 to 65535, or 0 for any free port, which the hub prints)
options:
  --reserve-nick NICK       a nick a plugin speaks with, which no user may take
                            (as often as needed)
  --login-timeout SECONDS   how long a connection has to log in, 1 to 86400 (30)
USAGE
}

# The hub would answer a mistake with its own usage, which names the DLL
# arguments this script fills in: the command line is checked here first.
is_number() { [[ $1 =~ ^[0-9]+$ ]] && [ "${#1}" -le 5 ] && [ "$((10#$1))" -le "$2" ]; }

options=()
while [ $# -gt 1 ]; do
  case $1 in
    --reserve-nick)
      if [ -z "${2:-}" ] || [ $# -lt 3 ]; then
        echo "devhub.sh: --reserve-nick needs a nick, before the port" >&2; usage; exit 2
      fi ;;
    --login-timeout)
      if [ $# -lt 3 ] || ! is_number "$2" 86400 || [ "$((10#$2))" -eq 0 ]; then
        echo "devhub.sh: --login-timeout needs a whole number of seconds from 1 to 86400, before the port" >&2
        usage; exit 2
      fi ;;
    -h|--help) usage; exit 0 ;;
    -*) echo "devhub.sh: unknown option '$1'" >&2; usage; exit 2 ;;
    *) echo "devhub.sh: unexpected '$1': options come before the port, and the port last" >&2
       usage; exit 2 ;;
  esac
  options+=("$1" "$2")
  shift 2
done
case ${1:-} in
  -h|--help) usage; exit 0 ;;
esac
if [ $# -ne 1 ] || ! is_number "$1" 65535; then
  if [ $# -eq 1 ] && [[ $1 == -* ]]; then
    echo "devhub.sh: '$1' is not a port: an option takes a value, and the port comes last" >&2
  elif [ $# -eq 1 ]; then
    echo "devhub.sh: '$1' is not a port: give a number from 0 to 65535" >&2
  fi
  usage
  exit 2
fi
port=$((10#$1))

echo "devhub.sh: building history.dll and devhub.exe (the first run also installs the toolchain; that takes a while)..." >&2
build_preset windows history devhub
echo "devhub.sh: starting the hub under Wine on 127.0.0.1:$port; Ctrl+C stops it" >&2
cd build/windows/bin
exec "$root/scripts/wine-run.sh" devhub.exe "${options[@]}" "$port" history.dll
