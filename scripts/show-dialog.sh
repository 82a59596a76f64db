#!/usr/bin/env bash
# Starts a built Kalvor.exe in a Wine session, waits for its dialog and saves a
# screenshot of it; with --keep the program stays open until it is closed.
#   show-dialog.sh EXE SESSION_DIR SCREENSHOT [--keep]
set -euo pipefail
here=$(dirname "$(realpath "$0")")
exe=$1 session=$2 screenshot=$3 keep=${4:-}
caption="昭和・平成・令和・西暦"

"$here/wine-session.sh" start "$session" >/dev/null
trap '"$here/wine-session.sh" stop "$session" >/dev/null' EXIT
export KALVOR_WINE_DIR
KALVOR_WINE_DIR=$(realpath "$session")
DISPLAY=$(cat "$KALVOR_WINE_DIR/display")
export DISPLAY

"$here/wine-exec.sh" "$exe" &
program=$!
window=""
for _ in $(seq 150); do
  window=$(xwininfo -root -tree 2>/dev/null | grep -F "\"$caption\"" | awk '{print $1}' | head -n 1 || true)
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { echo "the dialog did not appear" >&2; exit 1; }
sleep 1 # let it finish painting
import -window "$window" "$screenshot"
echo "screenshot: $screenshot"
if [ "$keep" = "--keep" ]; then
  wait "$program"
fi
