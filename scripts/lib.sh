# What the scripts share: setting up and building, and running under Wine on
# a virtual display. Sourced by them; they run from the project's root.

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# How many jobs a build or a test run takes: JOBS, or one per processor.
jobs=${JOBS:-$(nproc)}

# Sets up the toolchain, configures the preset and builds the targets given,
# or all of them; the build's output shows only when it fails.
build_preset() {
  local preset=$1
  shift
  local log="$root/build/$preset-build.log"
  "$root/scripts/setup.sh" >/dev/null
  mkdir -p "$root/build"
  cmake --preset "$preset" >"$log" 2>&1 &&
    cmake --build --preset "$preset" -j "$jobs" ${1:+--target} "$@" >>"$log" 2>&1 ||
    { cat "$log"; echo "$preset: the build failed" >&2; return 1; }
}

# Runs the command on a virtual display, in a Wine server started there (one
# started without it creates no window), then stops that server; answers the
# command's status. The prefix is the tests' unless WINEPREFIX names another.
on_display() {
  export WINEPREFIX="${WINEPREFIX:-$root/build/wineprefix}"
  wineserver -k 2>/dev/null || true
  local status=0
  # Debian's wineserver ends with its last client, so a test run alone would
  # boot Wine afresh: once the prefix exists, one server is kept for the
  # run, and its services are started with no output of a test to hold.
  xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
    "$0" wineboot -u >/dev/null 2>&1 || true
    wineserver -w
    wineserver -p
    "$0" wineboot -u </dev/null >/dev/null 2>&1 || true
    exec "$@"' "$root/scripts/wine-run.sh" "$@" || status=$?
  wineserver -k 2>/dev/null || true
  return "$status"
}
