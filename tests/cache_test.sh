#!/usr/bin/env bash
# What the test command keeps between runs is taken again only whole and undamaged: the entries of
# scripts/cache.sh (the 32-bit Wine, the Wine prefixes), and ccache's results as the builds ask for them.
# Everything happens in caches of its own, under WORK.
#   cache_test.sh WORK
set -euo pipefail
root=$(realpath "$(dirname "$(realpath "$0")")/..")
work=$(realpath -m "$1")
rm -rf "$work"
mkdir -p "$work"
export XDG_CACHE_HOME=$work/cache
. "$root/scripts/cache.sh"

passed=0 failed=0
check() { # check WHAT COMMAND...: the command must succeed
  local what=$1
  shift
  if "$@"; then
    echo "passed  $what"
    passed=$((passed + 1))
  else
    echo "FAILED  $what"
    failed=$((failed + 1))
  fi
}

# An entry of two files and a link, made as scripts/wine32-prepare.sh makes one.
make_entry() { # make_entry KEY CONTENT
  local folder
  folder=$(cache_start wine32 "$1")
  mkdir -p "$folder/usr/lib"
  printf '%s' "$2" >"$folder/usr/lib/wine.so"
  head -c 100000 /dev/zero >"$folder/wine"
  ln -s wine.so "$folder/usr/lib/link"
  cache_keep wine32 "$1" "$folder" >/dev/null
}
taken() { cache_take wine32 "$1" >/dev/null 2>&1; }
not_taken() { ! taken "$1"; }
entry=$kalvor_cache/wine32

make_entry a1 "first"
check "an entry kept is taken" taken a1
printf 'X' | dd of="$entry/a1/wine" bs=1 seek=50000 conv=notrunc status=none
check "an entry with a byte changed is not taken" not_taken a1
check "and is removed, to be made anew" test ! -e "$entry/a1"

make_entry a2 "first"
echo extra >"$entry/a2/usr/lib/extra.so"
check "an entry with a file added is not taken" not_taken a2
make_entry a3 "first"
ln -sfn wine "$entry/a3/usr/lib/link"
check "an entry with a link changed is not taken" not_taken a3

# A run ended halfway leaves its folder under another name, which no run takes.
half=$(cache_start wine32 a4)
printf 'half' >"$half/wine"
check "an entry never finished is not taken" not_taken a4
# Its process gone, the next run to start one removes it.
mv "$half" "${half%-*}-999999999"
cache_start wine32 a5 >/dev/null
check "and is removed once its process is gone" test ! -e "${half%-*}-999999999"

# A removal cut short leaves what it had not yet removed aside, under another name, never at the
# entry's own: the next run to start one sweeps it, and a folder found at an entry's name without
# its MANIFEST, no entry, is replaced by the next one kept.
mkdir -p "$entry/.removed-a6-999999999/usr"
cache_start wine32 a7 >/dev/null
check "what a removal cut short left aside is swept" test ! -e "$entry/.removed-a6-999999999"
mkdir -p "$entry/a8/usr/lib"
echo remnant >"$entry/a8/usr/lib/wine.so"
make_entry a8 "whole"
check "a folder at an entry's name without its MANIFEST is replaced by the next one kept" taken a8
check "by the one kept" grep -qx whole "$entry/a8/usr/lib/wine.so"

# Two runs at once make the same entry: the first one kept stays.
make_entry b1 "first"
make_entry b1 "second"
check "the entry kept first stays" grep -qx first "$entry/b1/usr/lib/wine.so"
check "and is whole" taken b1

# Of each kind, the two entries used last stay.
rm -rf "$entry"
make_entry c1 one
touch -d '3 days ago' "$entry/c1"
make_entry c2 two
touch -d '2 days ago' "$entry/c2"
make_entry c3 three
check "the entry used longest ago goes" test ! -e "$entry/c1"
check "the two used last stay" taken c2
check "the two used last stay (the newest)" taken c3

# ccache, as the builds call it (cmake/CompilerCache.cmake): a second compilation is a hit; where
# the cached result is damaged, it compiles again and gives the same object.
export CCACHE_DIR=$work/ccache CCACHE_BASEDIR=$work CCACHE_NOHASHDIR=true CCACHE_STATSLOG=$work/ccache.log
echo 'int kalvor_cache_test(int year) { return year - 2018; }' >"$work/unit.cpp"
compile() { (cd "$work" && ccache g++ -O2 -c unit.cpp -o "$1"); }
hits() { ccache --show-log-stats | awk '$1 == "Hits:" && $3 == "/" { print $2; exit }'; }
compile first.o
compile second.o
check "a second compilation comes from the cache" test "$(hits)" = 1
find "$CCACHE_DIR" -type f -name '*R' -exec sh -c 'printf XXXX | dd of="$1" bs=1 seek=64 conv=notrunc status=none' _ {} \;
compile third.o
check "a damaged result is compiled again" test "$(hits)" = 1
check "into the same object" cmp -s "$work/first.o" "$work/third.o"

echo "$passed passed, $failed failed"
[ $failed -eq 0 ] && rm -rf "$work"
