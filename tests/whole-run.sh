#!/usr/bin/env bash
# Runs one GoogleTest program and fails it when it ended before its run was complete, whatever
# its exit code: a case that ends the process with exit code 0, or an interrupt, which ends a
# Windows program under Wine with exit code 0, would otherwise read as a pass. An end within a
# case is written as that case's failure; an end after the last case had closed (in a teardown)
# is said as such, and blames no case.
#   whole-run.sh COMMAND...   (the program, or an emulator and the program, and their arguments)
# tests/CMakeLists.txt puts it in front of every test program: in the test's command natively,
# as the first part of the emulator under Wine.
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

# The last case started, and how it ended if it did (passed, failed, skipped): GoogleTest's closing
# line of a case names it, then its time or its parameter.
read -r last ended < <(tr -d '\r' <"$output" | awk '
  /^\[ RUN      \] / { last = substr($0, 14); ended = ""; next }
  last == "" { next }
  index($0, "[       OK ] " last " (") == 1 { ended = "passed" }
  index($0, "[  FAILED  ] " last " (") == 1 || index($0, "[  FAILED  ] " last ", where ") == 1 { ended = "failed" }
  index($0, "[  SKIPPED ] " last " (") == 1 { ended = "was skipped" }
  END { print last, ended }')
if [ -n "$last" ] && [ -z "$ended" ]; then
  echo "[  FAILED  ] $last: the test program ended before its run was complete" \
    "(exit code $status); this was the last case started"
else
  # No case to blame: not written as a case's failure, so that no reader takes it for one.
  where="before any case started"
  [ -z "$last" ] || where="after its last case, $last, $ended"
  echo "whole-run: the test program ended before its run was complete (exit code $status), $where"
fi
[ "$status" -ne 0 ] || status=1
exit "$status"
