#!/usr/bin/env bash
# Gives the win32 session (build/win32/wine) its locale, made here, and a pristine 32-bit Wine
# prefix, each run anew:
# - a copy of the one kept in the user's caches (scripts/cache.sh), keyed by the guest's Wine and by
#   the scripts and settings that make a prefix, where one is kept and undamaged;
# - else made here, where this machine's kernel runs 32-bit programs, in seconds, where the
#   emulated guest takes minutes, and kept. It runs the guest's own 32-bit Wine (vm/prepare.sh) in
#   a private view of /usr/lib and /usr/share, each laid over with it as the guest lays its root:
#   the same Wine, at the same paths, as the guest runs;
# - else, where the kernel refuses 32-bit programs or the view cannot be made, left to the guest
#   (vm/test-win32.sh), which makes it in the checkout; `vm/prefix.sh --keep` then keeps it.
# Nothing it runs writes outside the checkout's build/ and the caches, but the sockets and lock
# files of the X display and the wineserver, which go under /tmp, and the keyboard map that Xvfb
# compiles as it starts, into /var/lib/xkb, and removes at once.
#   vm/prefix.sh           (after the win32 preset is configured, which writes the session's settings)
#   vm/prefix.sh --keep    after the guest's run: keeps the prefix it made
set -euo pipefail
cd "$(dirname "$(realpath "$0")")/.."
. scripts/cache.sh
tree=build/vm/guest/i386
session=build/win32/wine
prefix=$session/prefix

# What makes the prefix: the guest's Wine (its entry), the scripts, and the session's locale, which
# Wine takes the Windows language from.
prefix_key() {
  {
    basename "$(realpath build/vm/guest)"
    cat scripts/wine-session.sh scripts/wine-env.sh scripts/wine-loaders.sh scripts/wine-prefix.reg vm/prefix.sh
    grep '^KALVOR_WINE_LOCALE=' "$session/settings.sh"
  } | sha256sum | cut -d' ' -f1
}

# Keeps the session's prefix, when it is whole (scripts/wine-session.sh marks it last) and none is
# kept for its key yet. (One kept but damaged is made anew by the next run, which checks it.)
keep_prefix() {
  local key=$1 new
  [ -f "$prefix/.kalvor-prefix" ] || return 0
  [ ! -f "$kalvor_cache/prefix/$key/MANIFEST" ] || return 0
  new=$(cache_start prefix "$key")
  cp -a "$prefix" "$new/prefix"
  echo "vm: the 32-bit Wine prefix kept in $(cache_keep prefix "$key" "$new")"
}

case "${1:-}" in
  "")
    [ -f "$session/settings.sh" ] || { echo "vm: configure the win32 preset first (cmake --preset win32)" >&2; exit 2; }
    vm/prepare.sh
    # The session's locale, which scripts/wine-env.sh makes once in the session's folder: made here
    # in a second, where the emulated guest takes ten. Its files are the same wherever made.
    (. scripts/wine-env.sh "$session" win32)
    key=$(prefix_key)
    rm -rf "$prefix" "$prefix.partial"
    if entry=$(cache_take prefix "$key"); then
      # Copied whole under another name first: an interrupted copy is no prefix.
      cp -a "$entry/prefix" "$prefix.partial"
      mv -T "$prefix.partial" "$prefix"
      echo "vm: the 32-bit Wine prefix, a copy of the one kept in $entry"
      exit 0
    fi
    if unshare --mount --fork bash vm/prefix.sh --in-view; then
      keep_prefix "$key"
      exit 0
    fi
    echo "vm: the 32-bit Wine prefix was not made here: the guest makes it"
    exit 0
    ;;
  --keep)
    keep_prefix "$(prefix_key)"
    exit 0
    ;;
  --in-view) ;;
  *)
    echo "usage: $0 [--keep]" >&2
    exit 2
    ;;
esac

# In the private view, which ends with the last process in it. The overlays are read-only.
tree=$(realpath "$tree")
lay_over() { mount -t overlay -o "lowerdir=$tree$1:$1" kalvor-i386 "$1"; }
if ! lay_over /usr/lib || ! lay_over /usr/share; then
  echo "vm: this machine cannot lay the guest's 32-bit Wine over its /usr in a private view" >&2
  exit 1
fi
if ! /usr/lib/wine/wine --version >/dev/null 2>&1; then
  echo "vm: this machine's kernel does not run 32-bit programs" >&2
  exit 1
fi
echo "vm: making the 32-bit Wine prefix here, with the guest's Wine"
# An interrupted run ends the session it started, from inside the view, where its Wine is.
trap 'scripts/wine-session.sh stop "$session" >/dev/null 2>&1; exit 130' INT TERM
scripts/wine-session.sh prefix "$session" win32
