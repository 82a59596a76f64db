#!/usr/bin/env bash
# Builds Kalvor and starts it under Wine: on your display when there is one,
# else headless under Xvfb, saving a screenshot of the dialog and printing its path.
set -euo pipefail
cd "$(dirname "$(realpath "$0")")/.."
scripts/install-deps.sh
scripts/build-kalvor.sh win32 win64

# The 32-bit release build where Wine's 32-bit loader runs; elsewhere (these machines'
# kernels refuse 32-bit programs) the x86_64 build of the same sources, in the tests' session.
exe=build/win64/Kalvor.exe arch=win64
. scripts/wine-loaders.sh win32
if "$WINE" --version >/dev/null 2>&1; then
  exe=build/win32/Kalvor.exe arch=win32
fi
session=build/$arch/wine
echo "starting $exe"
mkdir -p build/run
if [ -n "${DISPLAY:-}" ]; then
  KALVOR_DISPLAY=$DISPLAY scripts/show-dialog.sh "$exe" "$session" "$arch" build/run/kalvor.png --keep
else
  scripts/show-dialog.sh "$exe" "$session" "$arch" build/run/kalvor.png
fi
