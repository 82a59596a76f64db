#!/usr/bin/env bash
# Runs one GoogleTest program and fails it when it ended before its run was complete, whatever
# its exit code: a case that ends the process with exit code 0, or an interrupt, which ends a
# Windows program under Wine with exit code 0, would otherwise read as a pass.
#   whole-run.sh COMMAND...   (the program, or an emulator and the program, and their arguments)
# CTest puts it in front of every test program (the emulator of tests/CMakeLists.txt).
#
# GoogleTest deletes the file that TEST_PREMATURE_EXIT_FILE names when its run ends normally.
# The file is made here, before the program starts, so that an end before GoogleTest began
# counts too. Its name is relative and ASCII: the program opens it in its current folder
# (the build's), whatever characters that folder's path has and whatever the code page.
set -uo pipefail
marker=".premature-exit-$$"
output="$marker.output"
trap 'rm -f "$marker" "$output"' EXIT
: >"$marker" || {
  echo "cannot write $PWD/$marker: the test program's folder must be writable" >&2
  exit 1
}
export TEST_PREMATURE_EXIT_FILE=$marker

"$@" | tee "$output"
status=${PIPESTATUS[0]}
[ -e "$marker" ] || exit "$status"

last=$(grep -a '^\[ RUN      \] ' "$output" | tail -n 1 | cut -c 14- | tr -d '\r')
if [ -n "$last" ]; then
  echo "[  FAILED  ] $last: the test program ended before its run was complete" \
    "(exit code $status); this was the last case started"
else
  # No case to name: not written as a case's failure, so that no reader takes a word for one.
  echo "whole-run: the test program ended before its run was complete (exit code $status)," \
    "before any case started"
fi
[ "$status" -ne 0 ] || status=1
exit "$status"
