#!/usr/bin/env bash
# How scripts/wine32-way.sh chooses the way of the 32-bit programs, from what its loader does when
# tried: each case a stand-in for the loader, in WORK, and the way it must choose. (Which way this
# machine's own kernel takes, the win32 lane says.)
#   wine32_way_test.sh WORK
set -euo pipefail
root=$(realpath "$(dirname "$(realpath "$0")")/..")
work=$(realpath -m "$1")
rm -rf "$work"
mkdir -p "$work"

# The stand-ins: a loader that runs; one whose process the kernel ends, as where a 32-bit code
# segment faults; one that fails; a file whose format the kernel does not run.
stand_in() { # stand_in NAME BODY
  printf '#!/bin/sh\n%s\n' "$2" >"$work/$1"
  chmod +x "$work/$1"
}
stand_in runs '[ "$1" = --version ] && echo "ld.so (stand-in) stable release version 2.36."'
stand_in faults 'kill -SEGV $$'
stand_in fails 'exit 1'
printf '\177ELF\001\001\001\000not a program' >"$work/refused"
chmod +x "$work/refused"

passed=0 failed=0
# case | the loader | KALVOR_WINE32_WAY | what it must print first (or "refused": exit status 2)
while IFS='|' read -r what loader asked expected; do
  said=$(KALVOR_WINE32_WAY=$asked "$root/scripts/wine32-way.sh" "$work/$loader" 2>/dev/null) && status=0 || status=$?
  got=${said%%,*}
  [ $status -ne 2 ] || got=refused
  if [ "$got" = "$expected" ]; then
    echo "passed  $what: $got"
    passed=$((passed + 1))
  else
    echo "FAILED  $what: $got (exit status $status, '$said') where $expected was expected"
    failed=$((failed + 1))
  fi
done <<'CASES'
a 32-bit program runs|runs||native
the kernel ends it|faults||emulated
it fails|fails||emulated
the kernel refuses its format|refused||emulated
emulated asked for, where it runs|runs|emulated|emulated
another way asked for|runs|native|refused
CASES

echo "$passed passed, $failed failed"
[ $failed -eq 0 ] && rm -rf "$work"
