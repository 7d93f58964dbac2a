#!/usr/bin/env bash
# usage: scripts/setup.sh
#
# Installs the build and test toolchain from Debian packages. Safe to run again:
# it installs only what is missing.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
answer_help "$@"

packages=(
  cmake make g++ clang lld libclang-rt-dev valgrind python3 clang-format git
  g++-mingw-w64-i686-win32 binutils-mingw-w64-i686 mingw-w64-i686-dev
  # Another MinGW program's GCC runtime, for a test of the DLL beside it.
  gcc-mingw-w64-i686-posix-runtime
  googletest libgtest-dev libbenchmark-dev
  wine wine32:i386 fonts-wine
  xvfb xauth x11-apps imagemagick zip unzip
  ncdc tmux
)

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  dpkg --print-foreign-architectures | grep -qx i386 || $sudo dpkg --add-architecture i386
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

echo "setup: toolchain ready"
