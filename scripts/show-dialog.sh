#!/usr/bin/env bash
# Starts a built Kalvor.exe in a Wine session, waits for its dialog and saves a
# screenshot of it; with --keep the program stays open until it is closed.
#   show-dialog.sh EXE SESSION_DIR win32|win64 SCREENSHOT [--keep]
set -euo pipefail
here=$(dirname "$(realpath "$0")")
exe=$1 session=$2 arch=$3 screenshot=$4 keep=${5:-}
caption=$(sed -n 's/^#define KALVOR_DIALOG_CAPTION "\(.*\)"$/\1/p' "$here/../res/resource.h")
[ -n "$caption" ] || { echo "show-dialog.sh: no KALVOR_DIALOG_CAPTION in res/resource.h" >&2; exit 1; }

"$here/wine-session.sh" start "$session" "$arch" >/dev/null
program=""
trap '[ -z "$program" ] || kill "$program" 2>/dev/null; "$here/wine-session.sh" stop "$session" >/dev/null' EXIT
export KALVOR_WINE_DIR
KALVOR_WINE_DIR=$(realpath "$session")
DISPLAY=$(cat "$KALVOR_WINE_DIR/display")
export DISPLAY
# How many times slower than this machine the session runs (its settings, from the build).
slowdown=$(. "$here/wine-env.sh" "$session" "$arch" && echo "$KALVOR_SLOWDOWN")

"$here/wine-exec.sh" "$exe" &
program=$!
# xwininfo prints window names in the locale's encoding: without a UTF-8 locale the
# Japanese caption would not be there to find. C.UTF-8 is built into the C library.
window="" limit=$((30 * slowdown))
for _ in $(seq $((limit * 10))); do
  window=$(LC_ALL=C.UTF-8 xwininfo -root -tree 2>/dev/null | grep -F "\"$caption\"" | awk '{print $1}' | head -n 1 || true)
  [ -n "$window" ] && break
  kill -0 "$program" 2>/dev/null || { echo "the program ended before its dialog appeared" >&2; exit 1; }
  sleep 0.1
done
[ -n "$window" ] || { echo "the dialog did not appear within $limit s" >&2; exit 1; }
sleep "$slowdown" # a second on this machine for it to finish painting
import -window "$window" "$screenshot"
echo "screenshot: $screenshot"
if [ "$keep" = "--keep" ]; then
  wait "$program"
  program=""
fi
