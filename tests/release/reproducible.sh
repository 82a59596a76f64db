#!/usr/bin/env bash
# Builds the release, and the x86_64 Kalvor.exe beside it, twice from the sources, the compiler
# cache left out: from two copies of this checkout in folders of different names, one after the
# other, the second with the clock a year ahead (faketime), so that neither a folder nor a date can
# leak into the bytes. Then a third time, as any build does, through the compiler cache, which an
# earlier build of the same sources may have filled. Requires the same bytes from all three: the
# archive, SHA256SUMS and both builds' Kalvor.exe.
set -euo pipefail
cd "$(dirname "$(realpath "$0")")/../.."
work=build/reproducible
rm -rf "$work"
epoch=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}
copies=("$work/first" "$work/second-copy-elsewhere" "$work/third-through-the-compiler-cache")
clocks=("" "+365d" "")
# ccache, told so, runs the compiler itself and neither reads nor writes its cache.
cache_disabled=(1 1 "")
# What each build must have done, shown by a record that ccache writes, whatever this script tells
# it: the log of every compilation that went through the cache (CCACHE_STATSLOG), one for each build.
# The first two none, compiled from the sources; the third all of its compilations.
through_the_cache=(none none all)
for i in "${!copies[@]}"; do
  copy=${copies[$i]} clock=()
  [ -z "${clocks[$i]}" ] || clock=(faketime -f "${clocks[$i]}")
  echo "release: building in $copy${clock[*]:+, the clock moved ${clocks[$i]}}${cache_disabled[$i]:+, from the sources}"
  tests/release/copy-tree.sh "$copy"
  record=$PWD/$copy.compiler-cache.log
  ( export CCACHE_STATSLOG=$record
    if [ -n "${cache_disabled[$i]}" ]; then
      export CCACHE_DISABLE=1
    else
      unset CCACHE_DISABLE
    fi
    SOURCE_DATE_EPOCH=$epoch "${clock[@]}" bash "$copy/scripts/release.sh" &&
      "${clock[@]}" bash "$copy/scripts/build-kalvor.sh" win64 ) >"$copy.log" 2>&1 ||
    { cat "$copy.log"; echo "FAIL the release did not build in $copy" >&2; exit 1; }
  # Each compilation the build ran, as Ninja logged it, against those the cache logged.
  compiled=$(awk -F'\t' '$4 ~ /\.cpp\.obj$/' "$copy"/build/{win32,win64}/.ninja_log | wc -l)
  cached=$(cat "$record" 2>/dev/null | grep -c '^#') || true
  [ "$compiled" -gt 0 ] || { echo "FAIL Ninja logged no compilation in $copy: nothing to judge"; exit 1; }
  case "${through_the_cache[$i]}" in
    none) [ "$cached" -eq 0 ] ||
      { echo "FAIL the build in $copy went through the compiler cache: $cached of its $compiled compilations (see $record)"; exit 1; } ;;
    all) [ "$cached" -ge "$compiled" ] ||
      { echo "FAIL the build in $copy went through the compiler cache for $cached of its $compiled compilations, not all"; exit 1; } ;;
  esac
  echo "the compiler cache gave the build in $(basename "$copy") ${through_the_cache[$i]} of its compilations ($cached of $compiled)"
done

status=0
for file in build/release/SHA256SUMS "build/release/$(cat "${copies[0]}/build/win32/release-archive-name")" \
  build/win32/Kalvor.exe build/win64/Kalvor.exe; do
  for other in "${copies[@]:1}"; do
    if cmp -s "${copies[0]}/$file" "$other/$file"; then
      echo "same bytes: $file in $(basename "$other") ($(sha256sum <"$other/$file" | cut -c1-16)...)"
    else
      echo "FAIL different bytes: $file in $(basename "$other")"
      status=1
    fi
  done
done
[ $status -ne 0 ] || rm -rf "$work"
exit $status
