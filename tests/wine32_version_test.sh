#!/usr/bin/env bash
# Which 32-bit Wine scripts/wine32-prepare.sh fetches: the one of this machine's 64-bit Wine's
# version, never another, whose programs this machine's wineserver64 could not serve. Each case has
# stand-ins for dpkg-query (the 64-bit Wine installed), apt-get and apt-cache (the versions Debian's
# lists hold; a download is written down, and fetches nothing), a clone of the scripts and caches of
# its own, in WORK.
#   wine32_version_test.sh WORK
set -euo pipefail
root=$(realpath "$(dirname "$(realpath "$0")")/..")
. "$root/tests/checks.sh"
start_work "$1"

bin=$work/bin
mkdir -p "$bin"
cat >"$bin/dpkg-query" <<'EOF'
#!/bin/bash
# The installed version of wine64 is STAND_IN_WINE64; none when it is empty.
[ "${*: -1}" = wine64 ] && [ -n "$STAND_IN_WINE64" ] || { echo "dpkg-query: no packages found matching ${*: -1}" >&2; exit 1; }
printf '%s' "$STAND_IN_WINE64"
EOF
# apt-get and apt-cache: Debian's lists hold wine32 and libwine of the versions in STAND_IN_DEBIAN.
cat >"$bin/apt-get" <<'EOF'
#!/bin/bash
command="" wanted=()
while [ $# -gt 0 ]; do
  case "$1" in
    -o) shift 2 ;;
    -*) shift ;;
    *) if [ -z "$command" ]; then command=$1; else wanted+=("$1"); fi; shift ;;
  esac
done
has() { [[ " $STAND_IN_DEBIAN " == *" $1 "* ]]; }
case "$command" in
  update) ;;
  install) # simulated: what it would install
    version=${wanted[0]#wine32:i386}
    version=${version#=}
    [ -n "$version" ] || version=${STAND_IN_DEBIAN##* }
    has "$version" || { echo "E: Version '$version' for 'wine32' was not found" >&2; exit 100; }
    echo "Inst libwine:i386 ($version Debian:12 [i386])"
    echo "Inst wine32:i386 ($version Debian:12 [i386])" ;;
  download)
    printf '%s\n' "${wanted[@]}" >>"$STAND_IN_DOWNLOADS"
    exit 1 ;;
esac
EOF
cat >"$bin/apt-cache" <<'EOF'
#!/bin/bash
version=${*: -1}
version=${version#wine32:i386=}
[[ " $STAND_IN_DEBIAN " == *" $version "* ]] || { echo "E: Version '$version' for 'wine32' was not found" >&2; exit 100; }
echo "Package: wine32"
EOF
chmod +x "$bin"/*
export STAND_IN_DOWNLOADS=$work/downloads

# case | the 64-bit Wine installed | the versions Debian holds, newest last | what must be asked
# for download ("nothing") | words the output must hold
while IFS='|' read -r what installed debian downloads words; do
  rm -rf "$work/clone" "$XDG_CACHE_HOME" "$STAND_IN_DOWNLOADS"
  mkdir -p "$work/clone"
  cp -a "$root/scripts" "$work/clone/"
  : >"$STAND_IN_DOWNLOADS"
  STAND_IN_WINE64=$installed STAND_IN_DEBIAN=$debian PATH=$bin:$PATH \
    bash "$work/clone/scripts/wine32-prepare.sh" >"$work/output" 2>&1 || true
  asked=$(paste -sd' ' "$STAND_IN_DOWNLOADS")
  check "$what: asked for ${downloads}" test "${asked:-nothing}" = "${downloads}"
  check "  and said: $words" grep -qF "$words" "$work/output"
done <<'CASES'
Debian holds the 64-bit Wine's version and a newer one|8.0~repack-4|8.0~repack-4 8.0~repack-5|libwine:i386=8.0~repack-4 wine32:i386=8.0~repack-4|fetching 32-bit Wine
Debian holds only a newer version than the 64-bit Wine's|8.0~repack-3|8.0~repack-5|nothing|upgrade this machine's Wine to the version Debian has now (apt-get update && apt-get install wine64
no 64-bit Wine installed|||nothing|this machine has no 64-bit Wine (wine64)
CASES

checks_done
