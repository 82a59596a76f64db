#!/usr/bin/env bash
# tests/release/reproducible.sh judges what each build did from the compiler cache's own record,
# not from what it told the build: in a copy of this checkout (build/reproducible-refusals), each
# case changes the proof's own code alone, and the proof must fail, saying so.
set -euo pipefail
cd "$(dirname "$(realpath "$0")")/../.."
copy=build/reproducible-refusals
proof=$copy/tests/release/reproducible.sh
status=0

# case | the proof's text | what replaces it | what the failing proof must say
while IFS='|' read -r what text replacement words; do
  rm -rf "$copy"
  tests/release/copy-tree.sh "$copy"
  # The proof copies its checkout as Git lists it.
  git -C "$copy" init -q && git -C "$copy" add -A
  sed -i "s/^${text}\$/${replacement}/" "$proof"
  if ! grep -qx -- "$replacement" "$proof"; then
    echo "FAIL $what: the proof no longer holds '$text': look at the case again"
    status=1
  elif SOURCE_DATE_EPOCH=$(git log -1 --format=%ct) bash "$proof" >"$copy.log" 2>&1; then
    echo "FAIL $what: the proof passed; its output:"
    cat "$copy.log"
    status=1
  elif ! grep -qF -- "$words" "$copy.log"; then
    echo "FAIL $what: the proof failed without saying '$words'; its output:"
    cat "$copy.log"
    status=1
  else
    echo "refused as it should be: $what"
  fi
done <<'CASES'
every build told to go through the compiler cache, the first two too|cache_disabled=(1 1 "")|cache_disabled=("" "" "")|FAIL the build in build/reproducible/first went through the compiler cache
CASES
[ $status -ne 0 ] || rm -rf "$copy" "$copy.log"
exit $status
