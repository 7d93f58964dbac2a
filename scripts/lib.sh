# usage: . scripts/lib.sh   (in the other scripts)
#
# What the scripts share: their --help, setting up and building, and running
# under Wine on a virtual display. Sourced by them; they run from the
# project's root.

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# How many jobs a build or a test run takes: JOBS, or one per processor.
jobs=${JOBS:-$(nproc)}

# Answers -h or --help as the first of the arguments given with the running
# script's header comment, its usage line first, and ends the script.
answer_help() {
  case ${1:-} in
    -h | --help)
      awk 'NR == 1 && /^#!/ { next } !/^#/ { exit } { sub(/^# ?/, ""); print }' \
        "$root/scripts/$(basename "$0")"
      exit 0 ;;
  esac
}

# Sets up the toolchain, configures the preset and builds the targets given,
# or all of them, with all their output; scripts/test.sh keeps it in the
# stage's log.
build_preset_verbose() {
  local preset=$1
  shift
  # scripts/test.sh sets up once for all its builds, which run at once.
  [ -n "${HISTORY_SET_UP:-}" ] || "$root/scripts/setup.sh" >/dev/null
  cmake --preset "$preset" &&
    cmake --build --preset "$preset" -j "$jobs" ${1:+--target} "$@" ||
    { echo "$preset: the build failed" >&2; return 1; }
}

# The same for the other scripts, with the output in build/PRESET-build.log,
# shown only when the build fails.
build_preset() {
  local log="$root/build/$1-build.log"
  mkdir -p "$root/build"
  build_preset_verbose "$@" >"$log" 2>&1 || { cat "$log"; return 1; }
}

# Runs the command on a virtual display, in a Wine server started there (one
# started without it creates no window), then stops that server; answers the
# command's status. The prefix is the tests' unless WINEPREFIX names another.
on_display() {
  export WINEPREFIX="${WINEPREFIX:-$root/build/wineprefix}"
  wineserver -k 2>/dev/null || true
  local status=0 number_file xvfb number=""
  # The server picks a free display number itself and writes it out, so runs
  # at once (ours, or anyone else's on the machine) never race for one.
  number_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$number_file" >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 100); do
    number=$(cat "$number_file")
    [ -n "$number" ] || ! kill -0 "$xvfb" 2>/dev/null || { sleep 0.1; continue; }
    break
  done
  rm -f "$number_file"
  if [ -z "$number" ]; then
    kill "$xvfb" 2>/dev/null || true
    echo "on_display: the virtual display (Xvfb) did not start" >&2
    return 1
  fi
  # Debian's wineserver ends with its last client, so a test run alone would
  # boot Wine afresh: once the prefix exists, one server is kept for the
  # run, and its services are started with no output of a test to hold.
  DISPLAY=":$number" bash -c '
    "$0" wineboot -u >/dev/null 2>&1 || true
    wineserver -w
    wineserver -p
    "$0" wineboot -u </dev/null >/dev/null 2>&1 || true
    exec "$@"' "$root/scripts/wine-run.sh" "$@" || status=$?
  wineserver -k 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
  wait "$xvfb" 2>/dev/null || true
  return "$status"
}

# The user that tests which root's rights would make pointless run as, as an
# operator's hub runs: created when the run is root's.
ordinary_user=history-tests

# Runs a program of a build's folder of programs as $ordinary_user, with its
# arguments, on a virtual display of its own. The folder is copied to one of
# that user's own, outside the project's folder, which may be one that only
# root can read; a Wine prefix of the user's own is kept there for the next
# run. Only root can; answers the program's status.
as_ordinary_user() {
  local programs=$1 program=$2
  shift 2
  local label home
  label=$(basename "$(dirname "$programs")")
  home="/var/tmp/history-tests-$(printf '%s' "$root" | cksum | cut -d ' ' -f 1)"
  if ! id -u "$ordinary_user" >/dev/null 2>&1; then
    useradd --system --no-create-home --shell /usr/sbin/nologin "$ordinary_user" ||
      { echo "as_ordinary_user: could not create the user $ordinary_user" >&2; return 1; }
  fi
  { mkdir -p "$home/scripts" && rm -rf "${home:?}/$label" &&
    cp "$root/scripts/lib.sh" "$root/scripts/wine-run.sh" "$home/scripts/" &&
    cp -r "$programs" "$home/$label" &&
    chown "$ordinary_user:" "$home" && chown -R "$ordinary_user:" "$home/scripts" "$home/$label"; } ||
    { echo "as_ordinary_user: could not give $ordinary_user a copy of $programs in $home" >&2; return 1; }
  runuser -u "$ordinary_user" -- env HOME="$home" WINEPREFIX="$home/wineprefix-$label" \
    bash -c '. "$0/scripts/lib.sh" && on_display "$0/scripts/wine-run.sh" "$@"' \
    "$home" "$home/$label/$program" "$@"
}

# The portable core's native tests under valgrind memcheck, no error and no
# leak allowed. The development hub's tests, the other native ones, are left
# to the sanitizers: none of the hub's code goes into the DLL.
valgrind_check() {
  local test status=0
  for test in core_tests reliability/core_allocation_tests; do
    valgrind --quiet --error-exitcode=1 --leak-check=full \
      --show-leak-kinds=definite,indirect,possible --errors-for-leak-kinds=definite,indirect,possible \
      --suppressions="$root/tests/reliability/valgrind.supp" \
      "$root/build/native/tests/$test" --gtest_brief=1 ||
      { echo "valgrind: $test failed or leaked (above)" >&2; status=1; }
  done
  return "$status"
}

# The race harness of the given sanitizer's build for the given seconds.
race_check() {
  "$root/build/$1/tests/race/race_harness" "$2"
}

# The harness must be able to fail: each of its check builds plants one
# fault of reclamation (tests/race/CMakeLists.txt), which AddressSanitizer or
# the harness's own check of each reply must catch.
race_check_builds_caught() {
  local plant log
  for plant in free_at_once stock_at_once share_kept_reply keep_stale_reply keep_unfitting_reply; do
    log="$root/build/asan/race-$plant.log"
    if "$root/build/asan/tests/race/race_harness_$plant" "$1" >"$log" 2>&1; then
      cat "$log"
      echo "race: the harness did not catch its planted fault $plant" >&2
      return 1
    fi
  done
  echo "race: the harness caught each planted fault: chunks freed or stocked under a reply, the kept block shared, the smaller block kept, a block that fits no reply kept"
}

# Run rather than sourced, it says what it is for.
if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  answer_help --help
fi
