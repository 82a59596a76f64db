# Sourced: what the test command prepares, kept from one run to the next in the user's caches
# (scripts/cache-dir.sh), for any clone on this machine. Each entry is a folder named by a key, the
# SHA-256 of everything that makes it; it is made under another name, described in its MANIFEST,
# then renamed into place, so that no run takes one half made. A run takes an entry only when its
# files still match their MANIFEST. Kept: Debian's 32-bit Wine (wine32), the packages it is made of
# (wine32-packages) and, where it is needed, qemu's emulator (emulator), with the package lists they
# come from (apt-lists/ and emulator-apt-lists/, with apt's index of each beside it):
# scripts/wine32-prepare.sh; the Wine prefixes (prefix-win32, prefix-win64): scripts/wine-session.sh.
# Of each kind, the two entries used last stay, and any that a run is using; a new one takes the
# place of the older.
#   . scripts/cache.sh
# Runs at once, of any clone, take turns by locks (flock) on the folders: a run that makes a folder
# or removes an entry holds it alone, and runs that take an entry share it. So an entry in use is
# never removed, and a folder being made is never swept. A lock is held by the shell that took it
# and by every process started meanwhile: cache_release lets go of them.
kalvor_cache=$("$(dirname "${BASH_SOURCE[0]}")/cache-dir.sh")

# Every folder, file and link of FOLDER, one a line, sorted: its type, mode and owners, then each
# file's BLAKE2b sum and each link's target. Owners are "self" where they are this user and group,
# as a user namespace that maps this user to root sees them too. Fails where any of it cannot be
# read, or written. (BLAKE2b finds damage as SHA-256 would, in a third of the time. The files are
# summed on every core, each sum written in one line at once, so that no two are mixed.)
cache_describe() (
  set -o pipefail
  cd "$1" && {
    find . ! -path ./MANIFEST ! -path ./MANIFEST.partial -printf '%U %G %y %m %p\n' |
      awk -v user="$(id -u)" -v group="$(id -g)" '{
        print ($1 == user ? "self" : $1), ($2 == group ? "self" : $2), substr($0, length($1) + length($2) + 3) }' &&
      find . -type f ! -path ./MANIFEST ! -path ./MANIFEST.partial -print0 |
      xargs -0 -r -n 100 -P "$(nproc)" stdbuf -oL b2sum &&
      find . -type l -printf 'link %p -> %l\n'
  } | LC_ALL=C sort
)

# The folder of KIND's entries. Its name holds the format of their MANIFESTs, taken from the text
# of cache_describe: entries that another version of this file described (an older clone's) are in
# a folder of their own, which this version neither takes nor removes.
cache_kind() { echo "$kalvor_cache/$1.$(declare -f cache_describe | b2sum | cut -c1-8)"; }

# The locks this shell holds, by file descriptor.
cache_held=()
# Locks FOLDER with flock's OPTIONS (-s shared, -x alone, -n without waiting), its descriptor left
# in cache_fd. Fails when FOLDER is gone, or was renamed away before the lock was granted.
cache_lock() { # cache_lock FOLDER OPTION...
  local folder=$1 fd
  shift
  { exec {fd}<"$folder"; } 2>/dev/null || return 1
  if flock "$@" "$fd" && [ "$folder" -ef "/dev/fd/$fd" ]; then
    cache_held+=("$fd")
    cache_fd=$fd
    return 0
  fi
  exec {fd}<&-
  return 1
}
cache_unlock() { # cache_unlock FD
  local fd=$1 i
  exec {fd}<&-
  for i in "${!cache_held[@]}"; do
    [ "${cache_held[$i]}" != "$fd" ] || unset 'cache_held[i]'
  done
}
cache_release() {
  local fd
  for fd in "${cache_held[@]}"; do exec {fd}<&-; done
  cache_held=()
}

# Takes the entry of KIND and KEY, when it is whole and its files are as they were written: its
# folder in cache_entry, locked (shared) until cache_release, and marked as used now. Otherwise it
# fails, and a damaged entry is removed, so that it is made anew.
cache_take() { # cache_take KIND KEY
  local entry fd
  entry=$(cache_kind "$1")/$2
  [ -f "$entry/MANIFEST" ] && cache_lock "$entry" -s || return 1
  fd=$cache_fd
  if ! cache_describe "$entry" | cmp -s - "$entry/MANIFEST"; then
    cache_unlock "$fd"
    echo "cache: the $1 $2 kept does not match its MANIFEST (changed on disk): making it anew" >&2
    cache_remove "$1" "$2"
    return 1
  fi
  touch "$entry"
  cache_entry=$entry
}

# Removes the entry of KIND and KEY, unless a run is using it. It is renamed aside first, in one
# step, so that a removal cut short leaves no part of it under its own name, where no run would
# replace it; cache_start sweeps what is left.
cache_remove() { # cache_remove KIND KEY
  local kind fd aside status=0
  kind=$(cache_kind "$1")
  cache_lock "$kind/$2" -x -n || return 1
  fd=$cache_fd
  aside=$(mktemp -d "$kind/.removed-$2-XXXXXX") && mv -T "$kind/$2" "$aside" && rm -rf "$aside" || status=1
  cache_unlock "$fd"
  return $status
}

# Starts a new entry of KIND and KEY: a folder of its own in cache_new, locked until cache_keep
# or cache_drop. First sweeps what runs that were cut short left, made or removed halfway: the
# folders that no run holds.
cache_start() { # cache_start KIND KEY
  local kind stale
  kind=$(cache_kind "$1")
  mkdir -p "$kind" || return 1
  for stale in "$kind"/.new-* "$kind"/.removed-*; do
    [ -d "$stale" ] && cache_lock "$stale" -x -n || continue
    rm -rf "$stale"
    cache_unlock "$cache_fd"
  done
  # (A run sweeping at once may take the new folder for a stale one before it is locked: another.)
  for _ in 1 2 3; do
    cache_new=$(mktemp -d "$kind/.new-$2-XXXXXX") || return 1
    if cache_lock "$cache_new" -x; then
      cache_new_fd=$cache_fd
      chmod 755 "$cache_new"
      return 0
    fi
  done
  return 1
}

# Gives up the entry that cache_start began.
cache_drop() {
  [ -n "${cache_new:-}" ] || return 0
  rm -rf "$cache_new"
  cache_unlock "$cache_new_fd"
  cache_new=
}

# Publishes the folder that cache_start began as the entry of KIND and KEY, its folder then in
# cache_entry: its MANIFEST written, then renamed into place in one step. Where another run
# published the same entry first, that one stays; a folder at the entry's name without its
# MANIFEST, no entry, is replaced. Fails, keeping nothing, where the MANIFEST cannot be written
# whole (a full disk). Of KIND, the two entries used last stay, and those that runs are using.
cache_keep() { # cache_keep KIND KEY
  local kind entry evicted
  kind=$(cache_kind "$1")
  entry=$kind/$2
  if ! cache_describe "$cache_new" >"$cache_new/MANIFEST.partial" ||
    ! mv "$cache_new/MANIFEST.partial" "$cache_new/MANIFEST"; then
    echo "cache: the $1 $2 could not be described whole (is the disk full?): not kept" >&2
    cache_drop
    return 1
  fi
  if ! mv -T "$cache_new" "$entry" 2>/dev/null; then
    if [ -f "$entry/MANIFEST" ]; then
      cache_drop
    elif ! cache_remove "$1" "$2" || ! mv -T "$cache_new" "$entry"; then
      echo "cache: $entry is taken by a folder that is no entry, and in use: not kept" >&2
      cache_drop
      return 1
    fi
  fi
  if [ -n "$cache_new" ]; then
    cache_unlock "$cache_new_fd"
    cache_new=
  fi
  touch "$entry"
  cache_entry=$entry
  ls -dt "$kind"/[0-9a-f]* | tail -n +3 | while IFS= read -r evicted; do
    cache_remove "$1" "$(basename "$evicted")" || true
  done
}
