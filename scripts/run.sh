#!/usr/bin/env bash
# Builds Kalvor and starts it under Wine: on your display when there is one,
# else headless under Xvfb, saving a screenshot of the dialog and printing its path.
set -euo pipefail
cd "$(dirname "$(realpath "$0")")/.."
scripts/install-deps.sh
for preset in win32 win64; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" --target Kalvor >/dev/null
done

# The 32-bit release build needs Wine's 32-bit loader, which these machines lack;
# the x86_64 build of the same sources stands in for it.
exe=build/win64/Kalvor.exe
if [ -x /usr/lib/wine/wine ] && dpkg --print-foreign-architectures | grep -qx i386; then
  exe=build/win32/Kalvor.exe
fi
echo "starting $exe"

if [ -n "${DISPLAY:-}" ]; then
  KALVOR_DISPLAY=$DISPLAY scripts/show-dialog.sh "$exe" build/run "build/run/kalvor.png" --keep
else
  scripts/show-dialog.sh "$exe" build/run "build/run/kalvor.png"
fi
