# Sourced by the shell tests of the caches and of what a run leaves running: their folder and
# caches, their cases, counted, the mount namespace they run in, and stand-ins for Wine.
#   . tests/checks.sh

# Runs the test anew in a mount namespace of its own, where it may mount what it needs: nothing is
# mounted on the machine, and all of it goes when the test ends. As root, no user namespace is
# needed, which a chroot could not make.
#   in_private_mounts "$0" "$@"
in_private_mounts() {
  [ -z "${KALVOR_PRIVATE_MOUNTS:-}" ] || return 0
  local namespaces=(--mount)
  [ "$(id -u)" -eq 0 ] || namespaces=(--user --map-root-user --mount)
  KALVOR_PRIVATE_MOUNTS=1 exec unshare "${namespaces[@]}" bash "$@"
}

# Stand-ins for Wine's loaders and server, laid over /usr/lib/wine (in a mount namespace of the test's
# own: in_private_mounts first). The loaders give a version, and a prefix of STAND_IN_PREFIX_BYTES.
# The server writes the registry to the prefix as it ends, or, with STAND_IN_SERVER_HANGS, never
# ends when asked to.
stand_in_wine() {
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
}

# Whether the process PID runs: one that ended but that its parent has yet to collect stays, a
# zombie, where kill -0 still finds it (this machine's first process may never collect them).
running() { # running PID
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) && stat=${stat##*) } && [ "${stat%% *}" != Z ]
}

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

# The test's folder, WORK, emptied, with the user's caches inside it.
start_work() { # start_work WORK
  work=$(realpath -m "$1")
  rm -rf "$work"
  mkdir -p "$work"
  export XDG_CACHE_HOME=$work/cache
}

# Says how many cases passed; fails when any did not, keeping the test's folder to look at.
checks_done() {
  echo "$passed passed, $failed failed"
  [ $failed -eq 0 ] && rm -rf "$work"
}
