#!/usr/bin/env bash
# usage: scripts/check-reproducible.sh
#
# Builds the release twice from copies of this tree in two unrelated folders
# and checks that history.dll and the zip come out byte for byte the same.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/lib.sh"
answer_help "$@"

work=$(mktemp -d "${TMPDIR:-/tmp}/history-reproducible.XXXXXX")
trap 'rm -rf "$work"' EXIT
# Different names and depths, so a path that leaks in changes the bytes.
first="$work/a"
second="$work/second/copy-of-the-source"

build() {
  mkdir -p "$1"
  tar -C "$root" --exclude=./build --exclude=./.git -cf - . | tar -C "$1" -xf -
  (
    cd "$1"
    cmake --preset windows -DBUILD_TESTING=OFF >/dev/null
    cmake --build --preset windows -j "$jobs" --target package_zip
  ) >"$1.log" 2>&1 || { cat "$1.log"; return 1; }
}

build "$first" & first_build=$!
build "$second" & second_build=$!
status=0
wait "$first_build" || status=1
wait "$second_build" || status=1
[ "$status" -eq 0 ] || { echo "reproducible: a build failed" >&2; exit 1; }

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$first/build/windows/CMakeCache.txt")
zip="history-$version-win32.zip"
# Two builds in the same second share a link time, so the bytes alone would
# not show one: each copy's DLL is also checked for time stamps and paths.
for copy in "$first" "$second"; do
  python3 -B "$copy/package/release_test.py" "$copy/build/windows" >"$copy.test.log" 2>&1 ||
    { cat "$copy.test.log"; echo "reproducible: the release checks failed" >&2; exit 1; }
done
for file in bin/history.dll "$zip" SHA256SUMS; do
  sha256sum "$first/build/windows/$file" "$second/build/windows/$file" | sed "s|$work/||"
  if ! cmp -s "$first/build/windows/$file" "$second/build/windows/$file"; then
    echo "reproducible: $(basename "$file") differs between the two builds" >&2
    exit 1
  fi
done
echo "reproducible: history.dll, $zip and SHA256SUMS are the same in both folders"
