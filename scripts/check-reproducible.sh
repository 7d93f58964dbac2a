#!/usr/bin/env bash
# Builds the release twice from copies of this tree in two unrelated folders
# and checks that history.dll and the zip come out byte for byte the same.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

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
    cmake --build --preset windows -j "$(nproc)" --target package_zip
  ) >"$1.log" 2>&1 || { cat "$1.log"; return 1; }
}

build "$first" & first_build=$!
build "$second" & second_build=$!
status=0
wait "$first_build" || status=1
wait "$second_build" || status=1
[ "$status" -eq 0 ] || { echo "reproducible: a build failed" >&2; exit 1; }

# What the build's cache holds, for the release checks.
cached() { sed -n "s/^$2:[A-Z]*=//p" "$1/build/windows/CMakeCache.txt"; }
version=$(cached "$first" CMAKE_PROJECT_VERSION)
zip="history-$version-win32.zip"
# Two builds in the same second share a link time, so the bytes alone would
# not show one: each copy's DLL is also checked for time stamps and paths.
for copy in "$first" "$second"; do
  HISTORY_VERSION="$version" \
  HISTORY_DLL="$copy/build/windows/bin/history.dll" \
  HISTORY_ZIP="$copy/build/windows/$zip" \
  HISTORY_LICENSE="$copy/LICENSE" \
  HISTORY_SOURCE_DIR="$copy" \
  HISTORY_BINARY_DIR="$copy/build/windows" \
  HISTORY_GCC_NOTICE="$(cached "$copy" GCC_RUNTIME_NOTICE)" \
  HISTORY_MINGW_NOTICE="$(cached "$copy" MINGW_RUNTIME_NOTICE)" \
  HISTORY_OBJDUMP="$(cached "$copy" CMAKE_OBJDUMP)" \
    python3 -B "$copy/package/release_test.py" >"$copy.test.log" 2>&1 ||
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
