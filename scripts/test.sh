#!/usr/bin/env bash
# Builds the three configurations and runs every test:
#   host   native, with AddressSanitizer and UndefinedBehaviorSanitizer
#   win64  x86_64 Windows, its programs run under Wine on this machine
#   win32  the 32-bit release build: its file checked here, its programs run under
#          32-bit Wine in a small virtual machine (vm/), since this kernel refuses them
# and then builds the release twice to show that it is reproducible.
set -euo pipefail
cd "$(dirname "$(realpath "$0")")/.."
scripts/install-deps.sh

for preset in host win64 win32; do
  echo "=== $preset: build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
done

status=0
echo "=== host: tests"
ctest --preset host || status=1
echo "=== win64: tests under Wine"
ctest --preset win64 -j2 || status=1
echo "=== win32: checks of the executable file"
ctest --preset win32 --label-exclude wine || status=1
echo "=== win32: tests under 32-bit Wine, in the guest"
vm/run.sh bash vm/test-win32.sh || status=1
echo "=== release: two builds in two folders give the same bytes"
tests/release/reproducible.sh || status=1
[ $status -eq 0 ] && echo "=== every test passed" || echo "=== some tests failed: see above"
exit $status
