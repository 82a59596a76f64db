# Sourced: what the test command prepares, kept from one run to the next in the user's caches
# (scripts/cache-dir.sh), for any clone on this machine. Each entry is a folder named by a key, the
# SHA-256 of everything that makes it; it is written whole under another name, described in its
# MANIFEST, then renamed into place, so that no run takes one half written. A run takes an entry
# only when its files still match their MANIFEST. Kept: Debian's 32-bit Wine (wine32/) and, where
# it is needed, qemu's emulator (emulator/), with the package lists they come from (apt-lists/ and
# emulator-apt-lists/, with apt's index of each beside it): scripts/wine32-prepare.sh; the Wine
# prefixes (prefix-win32/, prefix-win64/): scripts/wine-session.sh. Of each kind, the two entries
# used last stay; a new one takes the place of the older.
#   . scripts/cache.sh
kalvor_cache=$("$(dirname "${BASH_SOURCE[0]}")/cache-dir.sh")

# Every file of FOLDER with its BLAKE2b sum, and every link with its target, one a line, sorted.
# (It finds damage as SHA-256 would, in a third of the time. The files are summed on every core,
# each sum written in one line at once, so that no two are mixed.)
cache_describe() {
  (cd "$1" && {
    find . -type f ! -path ./MANIFEST ! -path ./MANIFEST.partial -print0 | xargs -0 -r -n 100 -P "$(nproc)" stdbuf -oL b2sum
    find . -type l -printf 'link %p -> %l\n'
  } | LC_ALL=C sort)
}

# The entry of KIND and KEY, when it is whole and its files are as they were written: its folder
# is printed, and it is marked as used now. Otherwise nothing is printed, and a damaged entry is
# removed, so that it is made anew.
cache_take() {
  local entry=$kalvor_cache/$1/$2
  [ -f "$entry/MANIFEST" ] || return 1
  if ! cache_describe "$entry" | cmp -s - "$entry/MANIFEST"; then
    echo "cache: the $1 $2 kept does not match its MANIFEST (changed on disk, or described by an older scripts/cache.sh): making it anew" >&2
    cache_remove "$1" "$2"
    return 1
  fi
  touch "$entry"
  echo "$entry"
}

# Removes the entry of KIND and KEY: renamed first, in one step, so that a removal cut short leaves
# no part of it under its own name, which no run would replace; cache_start sweeps what is left.
cache_remove() {
  local aside=$kalvor_cache/$1/.removed-$2-$$
  mv -T "$kalvor_cache/$1/$2" "$aside" 2>/dev/null && rm -rf "$aside"
}

# A new folder in which to make an entry of KIND, printed; cache_keep publishes it.
cache_start() {
  local kind=$kalvor_cache/$1 folder stale pid
  mkdir -p "$kind"
  # What an interrupted run left half made, or half removed: its process is gone.
  for stale in "$kind"/.new-* "$kind"/.removed-*; do
    [ -d "$stale" ] || continue
    pid=${stale##*-}
    kill -0 "$pid" 2>/dev/null || rm -rf "$stale"
  done
  folder=$kind/.new-$2-$$
  rm -rf "$folder"
  mkdir -p "$folder"
  echo "$folder"
}

# Publishes FOLDER, made by cache_start, as the entry of KIND and KEY: its MANIFEST written, then
# renamed into place in one step. Where another run published the same entry first, that one stays;
# a folder at the entry's name without its MANIFEST, no entry, is replaced. Of KIND, only the two
# entries used last stay.
cache_keep() {
  local kind=$kalvor_cache/$1 key=$2 folder=$3 evicted
  cache_describe "$folder" >"$folder/MANIFEST.partial"
  mv "$folder/MANIFEST.partial" "$folder/MANIFEST"
  if ! mv -T "$folder" "$kind/$key" 2>/dev/null; then
    [ -f "$kind/$key/MANIFEST" ] || { cache_remove "$1" "$key"; mv -T "$folder" "$kind/$key" 2>/dev/null; } ||
      { rm -rf "$folder"; return 1; }
    rm -rf "$folder"
  fi
  ls -dt "$kind"/[0-9a-f]* | tail -n +3 | while IFS= read -r evicted; do
    cache_remove "$1" "$(basename "$evicted")"
  done
  echo "$kind/$key"
}
