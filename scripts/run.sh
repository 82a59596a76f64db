#!/usr/bin/env bash
# Builds Kalvor and starts it under Wine: on your display when there is one,
# else headless under Xvfb, saving a screenshot of the dialog and printing its path.
set -euo pipefail
cd "$(dirname "$(realpath "$0")")/.."
scripts/install-deps.sh
scripts/build-kalvor.sh win32

# The 32-bit release build, under the 32-bit Wine that its tests run under, in their session.
exe=build/win32/Kalvor.exe session=build/win32/wine
echo "starting $exe"
mkdir -p build/run
if [ -n "${DISPLAY:-}" ]; then
  KALVOR_DISPLAY=$DISPLAY scripts/wine32-run.sh scripts/show-dialog.sh "$exe" "$session" win32 build/run/kalvor.png --keep
else
  scripts/wine32-run.sh scripts/show-dialog.sh "$exe" "$session" win32 build/run/kalvor.png
fi
