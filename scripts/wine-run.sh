#!/usr/bin/env bash
# usage: scripts/wine-run.sh PROGRAM.exe [ARGUMENTS...]
#
# Runs a Windows program under 32-bit Wine in the project's own prefix,
# creating the prefix on first use.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
answer_help "$@"
export WINEPREFIX="${WINEPREFIX:-$root/build/wineprefix}"
export WINEARCH=win32
export WINEDEBUG=-all
# No Mono or Gecko: nothing here needs them, and their installers would prompt.
export WINEDLLOVERRIDES="mscoree,mshtml="

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$(dirname "$WINEPREFIX")"
  (
    flock 9
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      wineboot -i >/dev/null 2>&1
      # Without a window manager Wine would wait on every closing window.
      wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
      wineserver -w
    fi
  ) 9>"$WINEPREFIX.lock"
fi

# A program that crashes ends at once, with winedbg's backtrace on its
# output: by default winedbg shows a crash dialog and waits for someone to
# close it, which on a virtual display nobody does. Set once a prefix, made
# before this setting or not; the mark file records it.
crash_dialog_off="$WINEPREFIX/.crash-dialog-off"
if [ ! -f "$crash_dialog_off" ]; then
  (
    flock 9
    if [ ! -f "$crash_dialog_off" ]; then
      wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f \
        >/dev/null 2>&1 ||
        { echo "wine-run: could not turn off the crash dialog in $WINEPREFIX" >&2; exit 1; }
      touch "$crash_dialog_off"
    fi
  ) 9>"$WINEPREFIX.lock"
fi

exec wine "$@"
