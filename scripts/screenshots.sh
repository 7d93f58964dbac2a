#!/usr/bin/env bash
# usage: scripts/screenshots.sh
#
# Photographs the configuration and About dialogs of the built history.dll
# on a virtual display, for the README: docs/config-dialog.png and
# docs/about-dialog.png.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh
answer_help "$@"

if [ "${1:-}" != "--on-display" ]; then
  build_preset windows history dialog_snapshot
  # A prefix of its own, so that the fonts below leave the tests' prefix as
  # it was.
  export WINEPREFIX="$PWD/build/wineprefix-screenshots"
  on_display "$0" --on-display
  exit
fi

# Wine's own stand-ins for the Windows dialog fonts, which this Wine does not
# pick up by itself; without them the pictures show some other font.
mkdir -p "$WINEPREFIX/drive_c/windows/Fonts"
cp -u /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/"

mkdir -p docs
coproc snapshot { scripts/wine-run.sh build/windows/bin/dialog_snapshot.exe; }
for picture in config about; do
  read -r name left top width height <&"${snapshot[0]}"
  [ "$name" = "$picture" ] || { echo "screenshots: no $picture dialog" >&2; exit 1; }
  import -window root -crop "${width}x${height}+${left}+${top}" +repage \
    "docs/$picture-dialog.png"
  echo "screenshots: docs/$picture-dialog.png (${width}x${height})"
  echo next >&"${snapshot[1]}"
done
wait "$snapshot_PID"
