#!/usr/bin/env bash
# Regenerates docs/screenshot.png: the 32-bit release executable as 32-bit Wine draws it
# under Xvfb, in the guest that runs the 32-bit tests (vm/).
set -euo pipefail
cd "$(dirname "$(realpath "$0")")/.."
scripts/install-deps.sh
scripts/build-kalvor.sh win32
vm/run.sh bash scripts/show-dialog.sh build/win32/Kalvor.exe build/win32/wine win32 docs/screenshot.png
