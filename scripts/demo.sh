#!/usr/bin/env bash
# usage: scripts/demo.sh [TRANSCRIPT.txt]
#        scripts/demo.sh --hub [OPTIONS] PORT
#
# Sets up, builds the plugin and its sample host, and replays the bundled
# chat transcript, or the one given, through the real DLL under Wine: one
# message a line, as "<nick> text", and "<nick> !history" (with or without
# words after it) as that user's command. A relative path is taken from the
# folder you run it in. With --hub it starts the development hub instead, for
# real clients: scripts/devhub.sh, whose --help lists the OPTIONS.
set -euo pipefail
# A relative transcript path is the caller's, so it is resolved before the
# script moves to the project's root.
caller=$PWD
cd "$(dirname "$0")/.."
. scripts/lib.sh
answer_help "$@"

if [ "${1:-}" = "--hub" ]; then
  shift
  exec scripts/devhub.sh "$@"
fi

if [ $# -gt 1 ]; then
  echo "demo.sh: one transcript at most, not $#; --help for the usage" >&2
  exit 2
fi
transcript=$root/host/transcript.txt
if [ $# -eq 1 ]; then
  case $1 in
    /*) transcript=$1 ;;
    *) transcript=$caller/$1 ;;
  esac
  if [ ! -f "$transcript" ] || [ ! -r "$transcript" ]; then
    echo "demo.sh: cannot read $1 (looked for $transcript): no such readable file" >&2
    exit 2
  fi
fi

echo "demo.sh: building history.dll and the sample host (the first run also installs the toolchain)..." >&2
build_preset windows history sample_host
echo "demo.sh: replaying $transcript through history.dll under Wine" >&2
cd build/windows/bin
exec "$root/scripts/wine-run.sh" sample_host.exe history.dll "$transcript"
