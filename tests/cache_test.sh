#!/usr/bin/env bash
# What the test command keeps between runs is taken again only whole and undamaged, and only what
# no run uses or makes is removed: the entries of scripts/cache.sh (the 32-bit Wine, the Wine
# prefixes), and ccache's results as the builds ask for them. Everything happens in caches of its
# own, under WORK. Another run is this shell holding a lock, or a shell of its own; a full disk is a
# small file system of the test's own, in a mount namespace of its own: nothing is mounted on the
# machine.
#   cache_test.sh WORK
set -euo pipefail
root=$(realpath "$(dirname "$(realpath "$0")")/..")
. "$root/tests/checks.sh"
in_private_mounts "$0" "$@"
start_work "$1"
. "$root/scripts/cache.sh"

# An entry of two files, an empty folder and a link, one file a program, made as
# scripts/wine32-prepare.sh makes one.
make_entry() { # make_entry KEY CONTENT
  cache_start wine32 "$1"
  mkdir -p "$cache_new/usr/lib" "$cache_new/usr/share/empty"
  printf '%s' "$2" >"$cache_new/usr/lib/wine.so"
  head -c 100000 /dev/zero >"$cache_new/wine"
  chmod 755 "$cache_new/wine"
  ln -s wine.so "$cache_new/usr/lib/link"
  cache_keep wine32 "$1"
}
taken() { cache_take wine32 "$1" 2>/dev/null && cache_release; }
not_taken() { ! taken "$1"; }
entry=$(cache_kind wine32)

make_entry a1 "first"
check "keeping an entry gives its folder" test "$cache_entry" = "$entry/a1"
check "an entry kept is taken" taken a1

# Each change to an entry on disk, made alone: the entry is not taken, and is removed, to be made
# anew. (Only root can give a file to another owner.)
can_give_away=no
chown 4321:4321 "$work" 2>/dev/null && chown "$(id -u):$(id -g)" "$work" && can_give_away=yes
while IFS='|' read -r what change; do
  if [[ $change == ch[og]* ]] && [ $can_give_away = no ]; then
    echo "skipped $what: only root can give a file to another owner"
    continue
  fi
  make_entry changed "first"
  (cd "$entry/changed" && eval "$change")
  check "an entry with $what is not taken" not_taken changed
  check "  and is removed, to be made anew" test ! -e "$entry/changed"
done <<'EOF'
a byte changed|printf X | dd of=wine bs=1 seek=50000 conv=notrunc status=none
a file added|echo extra >usr/lib/extra.so
a link's target changed|ln -sfn wine usr/lib/link
a program no longer one (its mode changed)|chmod 644 wine
a folder's mode changed|chmod 700 usr/lib
an empty folder added|mkdir usr/lib/new
an empty folder removed|rmdir usr/share/empty
a file of another owner|chown 4321 wine
a file of another group|chgrp 4321 wine
EOF

# A run cut short leaves its half-made folder under another name, which no run takes; once no run
# holds it, the next run to start an entry sweeps it. A removal cut short leaves what it had not yet
# removed aside the same way. Those of runs still at work are left.
(
  cache_start wine32 a4
  printf 'half' >"$cache_new/wine"
  echo "$cache_new" >"$work/half-made"
)
check "an entry never finished is not taken" not_taken a4
mkdir -p "$entry/.removed-a5-cut/usr"
cache_start wine32 a6
at_work=$cache_new
removing=$entry/.removed-a7-at-work
mkdir -p "$removing/usr"
cache_lock "$removing" -x
(cache_start wine32 a8 && cache_drop)
check "a half-made entry that no run holds is swept by the next run to start one" test ! -e "$(cat "$work/half-made")"
check "what a removal cut short left aside is swept" test ! -e "$entry/.removed-a5-cut"
check "the half-made entry of a run at work is left" test -d "$at_work"
check "what a run at work is removing is left to it" test -d "$removing"
cache_drop
cache_release

# A folder found at an entry's name without its MANIFEST, no entry, as a removal cut short before
# this version left it, is replaced by the next one kept.
mkdir -p "$entry/a9/usr/lib"
echo remnant >"$entry/a9/usr/lib/wine.so"
make_entry a9 "whole"
check "a folder at an entry's name without its MANIFEST is replaced by the next one kept" taken a9
check "  by the one kept" grep -qx whole "$entry/a9/usr/lib/wine.so"

# Two runs at once make the same entry: the first one kept stays.
make_entry b1 "first"
make_entry b1 "second"
check "of an entry kept twice at once, the first one stays" grep -qx first "$entry/b1/usr/lib/wine.so"
check "  and is whole" taken b1

# Of each kind, the two entries used last stay, and those in use.
rm -rf "$entry"
make_entry c1 one
touch -c -d '3 days ago' "$entry/c1"
make_entry c2 two
touch -c -d '2 days ago' "$entry/c2"
taken c1
make_entry c3 three
check "an entry taken is used: of the two made before, the one not taken since goes" test ! -e "$entry/c2"
check "  and the two used last stay" taken c1
check "  (the newest)" taken c3
# A run copies c1, which was used longest ago, while two others are kept.
cache_take wine32 c1 || true
touch -c -d '3 days ago' "$entry/c1" 2>/dev/null || true
make_entry c4 four
make_entry c5 five
check "an entry in use is not removed, however long ago it was used" test -f "$entry/c1/MANIFEST"
check "  and stays whole for the run that uses it" eval 'cache_describe "$entry/c1" | cmp -s - "$entry/c1/MANIFEST"'
check "  while one not in use goes" test ! -e "$entry/c3"
cache_release
make_entry c6 six
check "once no run uses it, the next one kept takes its place" test ! -e "$entry/c1"

# A clone of another version describes its entries otherwise (here by SHA-256, without modes): they
# are neither taken nor removed; each version keeps its own.
other_version_kind=$(
  cache_describe() (cd "$1" && find . -type f ! -name MANIFEST -exec sha256sum {} + | LC_ALL=C sort)
  make_entry e1 "other version"
  cache_kind wine32
)
make_entry e1 "this version"
check "an entry of this version is taken beside one of another version's" taken e1
check "  and is its own" grep -qx "this version" "$entry/e1/usr/lib/wine.so"
check "another version's entry is left whole" grep -qx "other version" "$other_version_kind/e1/usr/lib/wine.so"
check "  with its MANIFEST" test -s "$other_version_kind/e1/MANIFEST"

# A full disk: the entry's files fit, its MANIFEST does not. Nothing is kept, nor left behind.
small=$work/small
mkdir -p "$small"
mount -t tmpfs -o size=1m kalvor-cache-test "$small"
kalvor_cache=$small/kalvor
cache_start wine32 f1
printf 'whole' >"$cache_new/wine"
head -c 2M /dev/zero >"$small/filler" 2>/dev/null || true
keeping_fails() { ! cache_keep wine32 "$1" 2>/dev/null; }
check "keeping an entry on a full disk fails" keeping_fails f1
check "  and publishes no entry" test ! -e "$(cache_kind wine32)/f1"
check "  and leaves no folder behind" test -z "$(ls -A "$(cache_kind wine32)")"
rm "$small/filler"
make_entry f1 "room again"
check "with room again, it is kept" taken f1
umount "$small"
kalvor_cache=$XDG_CACHE_HOME/kalvor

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
check "  into the same object" cmp -s "$work/first.o" "$work/third.o"

checks_done
