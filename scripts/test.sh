#!/usr/bin/env bash
# Builds the three configurations and runs every test:
#   host   native, with AddressSanitizer and UndefinedBehaviorSanitizer
#   win64  x86_64 Windows, its programs run under Wine
#   win32  the 32-bit release build, checked but not run
set -euo pipefail
cd "$(dirname "$(realpath "$0")")/.."
scripts/install-deps.sh

status=0
for preset in host win64 win32; do
  echo "=== $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  ctest --preset "$preset" -j2 || status=1
done
exit $status
