# Sourced by the shell tests of the caches: their folder and caches, their cases, counted, and the
# mount namespace they run in.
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
