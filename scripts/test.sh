#!/usr/bin/env bash
# Builds and tests one lane, or every lane when none is named:
#   host     native, with AddressSanitizer and UndefinedBehaviorSanitizer
#   win64    x86_64 Windows, its programs run under Wine on this machine; and a build with every
#            publisher setting unlike its default (the win64-publisher preset), what shows them checked
#   win32    the 32-bit release build: its file checked here, its programs run under
#            32-bit Wine in a small virtual machine (vm/), since this kernel refuses them
#   release  the release built twice, in two folders and a year apart: the same bytes
#   faults   each known fault (tests/faults/known-faults.tsv) alone in a copy of the tree,
#            built for x86_64: the test named for it must fail
# Ends with one line per lane: passed or failed, and how long it took.
#   scripts/test.sh [host|win64|win32|release|faults]...
# Ctrl+C, or SIGINT or SIGTERM to this script, stops the run: the lane at work is ended with all
# it started (Wine, Xvfb, the guest), and the run fails, saying that it was interrupted.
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
  # A checkout path the guest cannot share is refused before anything is built.
  [ "$lane" != win32 ] || vm/run.sh --check-path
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
  local status=0
  echo "=== win64: tests under Wine"
  ctest --preset win64 -j2 || status=1
  echo "=== win64: every publisher setting unlike its default: the publisher line, its page, the version record, the readme"
  { build win64-publisher && ctest --preset win64-publisher; } || status=1
  return $status
}

lane_win32() {
  build win32 || return 1
  local status=0
  echo "=== win32: checks of the executable file"
  ctest --preset win32 --label-exclude wine || status=1
  echo "=== win32: tests under 32-bit Wine, in the guest"
  vm/run.sh bash vm/test-win32.sh || status=1
  return $status
}

lane_faults() {
  echo "=== faults: each known fault alone, and the test that must catch it"
  python3 tests/faults/run.py
}

lane_release() {
  echo "=== release: two builds in two folders give the same bytes"
  tests/release/reproducible.sh
}

summary=() status=0 lane= lane_job= started=$SECONDS
print_summary() {
  echo "=== summary"
  printf '%s\n' "${summary[@]}"
}

# Ends the lane at work and everything it started: its process group first (the lane runs as a
# job of its own), then the x86_64 lane's Wine sessions, whose Xvfb and wineserver leave that group
# and which its killed CTest can no longer stop. (The fault lane stops its copy's session itself.)
interrupted() {
  trap '' INT TERM HUP
  echo "=== interrupted by SIG$1: ending the lane $lane and everything it started" >&2
  if [ -n "$lane_job" ]; then
    kill -TERM -- -"$lane_job" 2>/dev/null || true
    for _ in $(seq 100); do
      kill -0 -- -"$lane_job" 2>/dev/null || break
      sleep 0.1
    done
    kill -KILL -- -"$lane_job" 2>/dev/null || true
  fi
  # Not the 32-bit one: it lives in the guest, which ended with the lane.
  local session
  for session in build/win64/wine build/win64-publisher/wine; do
    [ ! -f "$session/xvfb.pid" ] || timeout 60 scripts/wine-session.sh stop "$session" >/dev/null 2>&1 || true
  done
  summary+=("$(printf '%-8s INTERRUPTED after %d s' "$lane" $((SECONDS - started)))")
  print_summary
  echo "the run was interrupted (SIG$1): it did not pass" >&2
  exit 130
}
for signal in INT TERM HUP; do
  trap "interrupted $signal" "$signal"
done

# Each lane is a job with a process group of its own (job control), so that an interrupt can
# end it whole; the script waits for it, and a signal ends the wait at once.
set -m
for lane in "${lanes[@]}"; do
  started=$SECONDS
  # Without errexit, as when a lane was a condition: a failing step is the lane's result.
  { set +e; "lane_$lane"; } &
  lane_job=$!
  if wait "$lane_job"; then
    result=passed
  else
    result=FAILED status=1
  fi
  lane_job=
  summary+=("$(printf '%-8s %s in %d s' "$lane" "$result" $((SECONDS - started)))")
done
print_summary
exit $status
