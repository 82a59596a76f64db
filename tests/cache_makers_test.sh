#!/usr/bin/env bash
# What the scripts that make the caches' entries keep, tried in WORK with stand-ins for Wine, laid
# over /usr/lib/wine in a mount namespace of the test's own (nothing is mounted on the machine):
# - a Wine prefix is marked made, and kept, only once Wine's server has ended, and so written the
#   registry; one whose server had to be killed is neither;
# - where the caches' disk is full, the session goes on with the prefix it made, keeping nothing.
#   cache_makers_test.sh WORK
set -euo pipefail
if [ -z "${KALVOR_CACHE_TEST_MOUNTS:-}" ]; then
  namespaces=(--mount)
  [ "$(id -u)" -eq 0 ] || namespaces=(--user --map-root-user --mount)
  KALVOR_CACHE_TEST_MOUNTS=1 exec unshare "${namespaces[@]}" bash "$0" "$@"
fi
root=$(realpath "$(dirname "$(realpath "$0")")/..")
work=$(realpath -m "$1")
rm -rf "$work"
mkdir -p "$work"
export XDG_CACHE_HOME=$work/cache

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

# Wine's loaders: a version, and a prefix of STAND_IN_PREFIX_BYTES. Its server writes the registry
# to the prefix as it ends, or, with STAND_IN_SERVER_HANGS, never ends when asked to.
mount -t tmpfs kalvor-stand-ins /usr/lib/wine
cat >/usr/lib/wine/wine64 <<'EOF'
#!/bin/bash
case "$1" in
  --version) echo "${STAND_IN_WINE_VERSION:-wine-8.0 (Debian 8.0~repack-4)}" ;;
  wineboot)
    if [ "${2:-}" = -i ]; then
      mkdir -p "$WINEPREFIX/drive_c"
      head -c "${STAND_IN_PREFIX_BYTES:-1000}" /dev/zero >"$WINEPREFIX/drive_c/kernel32.dll"
    fi ;;
esac
EOF
cp /usr/lib/wine/wine64 /usr/lib/wine/wine
cat >/usr/lib/wine/wineserver64 <<'EOF'
#!/bin/bash
if [ "$1" = -w ]; then
  [ -z "${STAND_IN_SERVER_HANGS:-}" ] || exec sleep 600
  echo "[Software\\Wine\\Fonts\\Replacements]" >"$WINEPREFIX/system.reg"
fi
EOF
chmod 755 /usr/lib/wine/*

# A clone of the scripts.
clone=$work/clone
fresh_clone() { rm -rf "$clone" && mkdir -p "$clone" && cp -a "$root/scripts" "$clone/"; }
fresh_clone

# A session made with the clone's scripts, on a display that needs no X server.
start_session() { # start_session SESSION: its output in SESSION.log
  KALVOR_DISPLAY=:0 bash "$clone/scripts/wine-session.sh" start "$1" win64 >"$1.log" 2>&1
}
kept_prefixes() { (. "$clone/scripts/cache.sh" && ls -A "$(cache_kind prefix-win64)" 2>/dev/null); }

started=yes
start_session "$work/whole" || started=no
check "a session whose Wine's server ends when asked starts" test $started = yes
check "  with its prefix marked made" test -f "$work/whole/prefix/.kalvor-prefix"
check "  and kept, with the registry the server wrote as it ended" \
  grep -qF 'Fonts\Replacements' "$(. "$clone/scripts/cache.sh" && cache_kind prefix-win64)/$(kept_prefixes)/prefix/system.reg"
rm -rf "$XDG_CACHE_HOME"

export STAND_IN_SERVER_HANGS=1
started=yes
start_session "$work/killed" || started=no
unset STAND_IN_SERVER_HANGS
check "a session whose Wine's server had to be killed after making the prefix fails" test $started = no
check "  and says why" grep -q "was killed before it wrote the registry" "$work/killed.log"
check "  its prefix not marked made" test ! -e "$work/killed/prefix/.kalvor-prefix"
check "  nor kept" test -z "$(kept_prefixes)"

# The caches on a disk too small for the prefix.
mkdir -p "$XDG_CACHE_HOME"
mount -t tmpfs -o size=256k kalvor-cache-test "$XDG_CACHE_HOME"
export STAND_IN_PREFIX_BYTES=1000000
start_session "$work/full" || true
unset STAND_IN_PREFIX_BYTES
check "a session whose prefix the caches have no room for starts" grep -q "Wine session ready" "$work/full.log"
check "  with its prefix" test -f "$work/full/prefix/.kalvor-prefix"
check "  and says that it was not kept" grep -q "prefix was not kept" "$work/full.log"
check "  keeping nothing, whole or half made" test -z "$(kept_prefixes)"
umount "$XDG_CACHE_HOME"

echo "$passed passed, $failed failed"
[ $failed -eq 0 ] && rm -rf "$work"
