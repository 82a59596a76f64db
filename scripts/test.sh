#!/usr/bin/env bash
# Builds and tests one lane, or every lane when none is named:
#   host     native, with AddressSanitizer and UndefinedBehaviorSanitizer
#   win64    x86_64 Windows, its programs run under Wine on this machine
#   win32    the 32-bit release build: its file checked, its programs run under Debian's 32-bit
#            Wine as a Japanese Windows, in a view of this machine of their own
#            (scripts/wine32-run.sh): natively, or emulated where the kernel refuses them
#   release  the release built twice from the sources, in two folders and a year apart, and once
#            through the compiler cache: the same bytes, the cache's record showing which went
#            through it; and scripts/release.sh refusing releases whose files fail their checks
#   faults   a copy of the tree built for x86_64 with every publisher setting unlike its default
#            (and as the 32-bit release, for the rows that name its tests): the tests of those
#            settings, then each known fault (tests/faults/known-faults.tsv) alone, and the test
#            named for it must fail
# The lanes run in three columns side by side (below), each column's one after another.
# Each lane's output goes to build/test/LANE.log and is shown whole when the lane ends. The run
# ends with one line per lane, passed or failed and how long it took, then one that says how many
# of its compilations the compiler cache gave, and one that says what it left running: anything
# fails the run.
#   scripts/test.sh [host|win64|win32|release|faults]...
# Ctrl+C, or SIGINT or SIGTERM to this script, stops the run: the lanes at work are ended with all
# they started (Wine, Xvfb, the 32-bit view), and the run fails, saying that it was interrupted.
set -euo pipefail
# A shell cannot catch a signal it was started with ignored, as a run started in the
# background is with SIGINT: this script starts itself anew with the default handling.
[ -n "${KALVOR_TEST_SIGNALS_RESET:-}" ] ||
  KALVOR_TEST_SIGNALS_RESET=1 exec env --default-signal=INT,TERM,HUP bash "$(realpath "$0")" "$@"
cd "$(dirname "$(realpath "$0")")/.."
all_lanes=(host win64 win32 release faults)
lanes=("$@")
[ ${#lanes[@]} -gt 0 ] || lanes=("${all_lanes[@]}")
for lane in "${lanes[@]}"; do
  known=no
  for name in "${all_lanes[@]}"; do [ "$lane" != "$name" ] || known=yes; done
  if [ $known = no ]; then
    echo "usage: $0 [LANE]...   (LANE: ${all_lanes[*]}; none: all of them)" >&2
    exit 2
  fi
  # Caches whose path the 32-bit Wine's view cannot take are refused before anything is built.
  [ "$lane" != win32 ] || scripts/wine32-run.sh --check-path
done
scripts/install-deps.sh

build() {
  echo "=== $1: build"
  cmake --preset "$1" >/dev/null && cmake --build --preset "$1"
}

lane_host() {
  build host || return 1
  echo "=== host: tests"
  ctest --preset host
}

lane_win64() {
  build win64 || return 1
  echo "=== win64: tests under Wine"
  ctest --preset win64 -j2
}

lane_win32() {
  echo "=== win32: build; meanwhile the 32-bit Wine, from the caches or fetched"
  local wine32_log=$logs/win32-wine32.log
  scripts/wine32-prepare.sh >"$wine32_log" 2>&1 &
  local preparing=$! built=yes prepared=yes status=0
  build win32 || built=no
  if [ $built = yes ]; then
    echo "=== win32: checks of the executable file, while the 32-bit Wine is prepared"
    ctest --preset win32 --label-exclude '^(wine|view)$' || status=1
  fi
  wait "$preparing" || prepared=no
  echo "=== win32: the 32-bit Wine"
  cat "$wine32_log"
  [ $built = yes ] || return 1
  [ $prepared = yes ] || { echo "=== win32: the 32-bit Wine could not be prepared: its output is above"; return 1; }
  echo "=== win32: tests under 32-bit Wine, as a Japanese Windows"
  # The signed program that one test starts was made by the file checks (the signing test).
  scripts/wine32-run.sh --prepared ctest --preset win32 --label-regex wine --fixture-exclude-setup SignedKalvor -j2 ||
    status=1
  echo "=== win32: beside a view of the 32-bit Wine, the machine as the view leaves it"
  ctest --preset win32 --label-regex '^view$' || status=1
  return $status
}

lane_faults() {
  echo "=== faults: each known fault alone, and the test that must catch it"
  python3 tests/faults/run.py
}

lane_release() {
  local status=0
  echo "=== release: two builds from the sources, in two folders, and one through the compiler cache give the same bytes"
  tests/release/reproducible.sh || status=1
  echo "=== release: the proof judges the builds by the compiler cache's record, not by what it told them"
  tests/release/reproducible_refusals.sh || status=1
  echo "=== release: a release whose files fail their checks is refused"
  tests/release/refusals.sh || status=1
  return $status
}

logs=build/test
rm -rf "$logs"
mkdir -p "$logs"
started=$SECONDS
# Every process the run starts carries this token in its environment: what is left running at the
# end is found by it (scripts/left-running.py).
KALVOR_TEST_RUN=$(cat /proc/sys/kernel/random/uuid)
export KALVOR_TEST_RUN
# Each compilation of the run, through the compiler cache (cmake/CompilerCache.cmake), counts
# itself here: the summary says how many the cache gave.
export CCACHE_STATSLOG=$PWD/$logs/compiler-cache.log

# Writes one block of the run's output, whole: the two columns write when their lanes start and end.
say() {
  {
    flock 9
    cat
  } 9>>"$logs/output.lock"
}

# Runs one lane, its output in its log. Without errexit, as when a lane was a condition: a failing
# step is the lane's result.
run_lane() {
  local lane=$1 begin=$SECONDS result=passed
  echo "$begin" >"$logs/$lane.started"
  echo "=== $lane: started (its output, shown when it ends: $logs/$lane.log)" | say
  ( set +e; "lane_$lane" ) >"$logs/$lane.log" 2>&1 || result=FAILED
  echo "$result $((SECONDS - begin))" >"$logs/$lane.result"
  { echo "=== $lane: $result in $((SECONDS - begin)) s; its output follows"; cat "$logs/$lane.log"; } | say
}

# Runs a column's lanes one after another. A lane written +LANE is shared with another column: the
# first of them to come to it runs it.
run_column() {
  local lane
  for lane in "$@"; do
    if [[ $lane == +* ]]; then
      lane=${lane#+}
      mkdir "$logs/$lane.claimed" 2>/dev/null || continue
    fi
    run_lane "$lane"
  done
}

# How many of the run's compilations the compiler cache gave, as ccache counts them (its whole
# statistics go to compiler-cache.txt beside the lanes' logs). Builds from the sources, as the
# release lane's proof makes them, leave the cache out and are not counted.
print_cache_statistics() {
  if [ ! -s "$CCACHE_STATSLOG" ] || ! ccache --show-log-stats -v >"$logs/compiler-cache.txt" 2>&1; then
    echo "compiler cache: no compilation went through it"
    return
  fi
  awk '$1 == "Hits:" && $3 == "/" {
         printf "compiler cache: %d of %d compilations taken from it (%.1f%%)\n", $2, $4, $4 ? 100 * $2 / $4 : 0; exit }' \
    "$logs/compiler-cache.txt"
}

# Whatever the run left running (an X server, Wine's server or a program, the 32-bit Wine's view or
# its emulator) fails it, named, and is then ended: a machine that runs the tests all day would
# gather them.
check_left_running() {
  local left
  if left=$(python3 scripts/left-running.py "$KALVOR_TEST_RUN" --end); then
    echo "left running: nothing"
    return 0
  fi
  echo "left running: FAILED, the run left these running (now ended):"
  echo "$left" | sed 's/^/  /'
  return 1
}

# One line per lane that ran, in the order asked for: its result and its time; a lane an
# interrupt ended says so. Then what the run left running.
print_summary() {
  local lane result seconds status=0
  echo "=== summary: the lanes side by side took $((SECONDS - started)) s in all"
  for lane in "${lanes[@]}"; do
    if [ -f "$logs/$lane.result" ]; then
      read -r result seconds <"$logs/$lane.result"
      printf '%-8s %s in %d s\n' "$lane" "$result" "$seconds"
      [ "$result" = passed ] || status=1
    elif [ -f "$logs/$lane.started" ]; then
      printf '%-8s INTERRUPTED after %d s\n' "$lane" $((SECONDS - $(cat "$logs/$lane.started")))
      status=1
    fi
  done
  print_cache_statistics
  check_left_running || status=1
  return $status
}

# Ends the lanes at work and everything they started: each column's process group first (each
# runs as a job of its own), then the x86_64 lane's Wine session, whose Xvfb and wineserver leave
# that group and which its killed CTest can no longer stop. (The fault lane stops its copy's
# session itself.)
columns=()
interrupted() {
  trap '' INT TERM HUP
  echo "=== interrupted by SIG$1: ending the lanes at work and everything they started" >&2
  local column session
  for column in "${columns[@]}"; do
    kill -TERM -- -"$column" 2>/dev/null || true
  done
  for column in "${columns[@]}"; do
    for _ in $(seq 100); do
      kill -0 -- -"$column" 2>/dev/null || break
      sleep 0.1
    done
    kill -KILL -- -"$column" 2>/dev/null || true
  done
  # Not the 32-bit one: it lives in the view of scripts/wine32-run.sh, which ended with its lane.
  session=build/win64/wine
  [ ! -f "$session/xvfb.pid" ] || timeout 60 scripts/wine-session.sh stop "$session" >/dev/null 2>&1 || true
  for lane in "${lanes[@]}"; do
    [ ! -f "$logs/$lane.started" ] || [ -f "$logs/$lane.result" ] ||
      { echo "=== $lane: interrupted; its output so far follows"; cat "$logs/$lane.log" 2>/dev/null; }
  done
  print_summary || true
  echo "the run was interrupted (SIG$1): it did not pass" >&2
  exit 130
}
for signal in INT TERM HUP; do
  trap "interrupted $signal" "$signal"
done

# The columns, side by side; the lanes of each one after another, in the order asked for. The fault
# lane, which builds a copy of the tree of its own, alone; the win32 lane apart from host and win64,
# so that the Wine lanes' tests, which mostly wait on the programs they drive, overlap the others'
# builds. The release lane goes to whichever of those two columns ends first, which differs with the
# machine and the run.
column_lanes=("faults" "win32 +release" "host win64 +release")
# Each column is a job with a process group of its own (job control), so that an interrupt can
# end it whole; the script waits for them all, and a signal ends the wait at once.
set -m
for column in "${column_lanes[@]}"; do
  chosen=()
  for lane in "${lanes[@]}"; do
    [[ " $column " != *" $lane "* ]] || chosen+=("$lane")
    [[ " $column " != *" +$lane "* ]] || chosen+=("+$lane")
  done
  [ ${#chosen[@]} -gt 0 ] || continue
  run_column "${chosen[@]}" &
  columns+=($!)
done
for column in "${columns[@]}"; do
  wait "$column" || true
done
print_summary
