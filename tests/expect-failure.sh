#!/usr/bin/env bash
# Runs a command that must fail: passes only when the command exits with a non-zero status and
# its output holds TEXT, the words it fails with. CTest alone judges a test by its words
# (PASS_REGULAR_EXPRESSION), whatever its exit status, or by its status alone.
#   expect-failure.sh TEXT COMMAND...
set -uo pipefail
[ $# -ge 2 ] || {
  echo "usage: $0 TEXT COMMAND..." >&2
  exit 2
}
expected=$1
shift
output=$("$@" 2>&1)
status=$?
printf '%s\n' "$output"
verdict=0
if [ "$status" -eq 0 ]; then
  echo "expect-failure: the command exited with status 0, where it must fail"
  verdict=1
fi
if ! grep -qF -- "$expected" <<<"$output"; then
  echo "expect-failure: its output lacks the words it must fail with: $expected"
  verdict=1
fi
exit "$verdict"
