#!/usr/bin/env bash
# Regenerates docs/screenshot.png: the 32-bit release executable as 32-bit Wine draws it
# under Xvfb, where the 32-bit tests run (scripts/wine32-run.sh).
set -euo pipefail
cd "$(dirname "$(realpath "$0")")/.."
scripts/install-deps.sh
scripts/build-kalvor.sh win32
scripts/wine32-run.sh scripts/show-dialog.sh build/win32/Kalvor.exe build/win32/wine win32 docs/screenshot.png
