#!/usr/bin/env bash
# Builds and tests one lane, or every lane when none is named:
#   host     native, with AddressSanitizer and UndefinedBehaviorSanitizer
#   win64    x86_64 Windows, its programs run under Wine on this machine
#   win32    the 32-bit release build: its file checked here, its programs run under
#            32-bit Wine in a small virtual machine (vm/), since this kernel refuses them
#   release  the release built twice, in two folders and a year apart: the same bytes
#   faults   each known fault (tests/faults/known-faults.tsv) alone in a copy of the tree,
#            built for x86_64: the test named for it must fail
# Ends with one line per lane: passed or failed, and how long it took.
#   scripts/test.sh [host|win64|win32|release|faults]...
set -euo pipefail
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
  echo "=== win64: tests under Wine"
  ctest --preset win64 -j2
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

summary=() status=0
for lane in "${lanes[@]}"; do
  started=$SECONDS
  if "lane_$lane"; then
    result=passed
  else
    result=FAILED status=1
  fi
  summary+=("$(printf '%-8s %s in %d s' "$lane" "$result" $((SECONDS - started)))")
done
echo "=== summary"
printf '%s\n' "${summary[@]}"
exit $status
