#!/usr/bin/env bash
# Configures and builds Kalvor.exe alone in each preset named, quietly.
#   build-kalvor.sh PRESET...
set -euo pipefail
cd "$(dirname "$(realpath "$0")")/.."
for preset in "$@"; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" --target Kalvor >/dev/null
done
