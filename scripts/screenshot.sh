#!/usr/bin/env bash
# Regenerates docs/screenshot.png: the dialog as Wine draws it under Xvfb.
set -euo pipefail
cd "$(dirname "$(realpath "$0")")/.."
scripts/install-deps.sh
cmake --preset win64 >/dev/null
cmake --build --preset win64 --target Kalvor >/dev/null
env -u DISPLAY scripts/show-dialog.sh build/win64/Kalvor.exe build/screenshot docs/screenshot.png
