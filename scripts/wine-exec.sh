#!/usr/bin/env bash
# Runs one Windows program in the test session that wine-session.sh started
# (KALVOR_WINE_DIR names it). CTest uses this as the emulator of both Windows builds: of the
# win64 build, and of the win32 build in the view of scripts/wine32-run.sh.
set -euo pipefail
here=$(dirname "$(realpath "$0")")
: "${KALVOR_WINE_DIR:?run through ctest, or set KALVOR_WINE_DIR to a started wine session}"
. "$here/wine-env.sh" "$KALVOR_WINE_DIR"
DISPLAY=$(cat "$KALVOR_WINE_DIR/display")
export DISPLAY

# Wine's helper processes (services, the desktop) can outlive the program and
# would inherit its output pipes, keeping CTest waiting: give them files instead.
out=$(mktemp -p "$KALVOR_WINE_DIR") err=$(mktemp -p "$KALVOR_WINE_DIR")
trap 'rm -f "$out" "$err"' EXIT
rc=0
"$WINE" "$@" </dev/null >"$out" 2>"$err" || rc=$?
cat "$out"
cat "$err" >&2
exit "$rc"
