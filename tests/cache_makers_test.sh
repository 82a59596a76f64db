#!/usr/bin/env bash
# What the scripts that make the caches' entries keep, tried in WORK with stand-ins for Wine, laid
# over /usr/lib/wine in a mount namespace of the test's own (nothing is mounted on the machine):
# - a Wine prefix is marked made, and kept, only once Wine's server has ended, and so written the
#   registry; one whose server had to be killed is neither;
# - where the caches' disk is full, the session goes on with the prefix it made, keeping nothing;
# - each key changes with each input of what makes its entry, changed alone, and not with the
#   clone's folder: the Wine prefixes' (scripts/wine-session.sh), the 32-bit Wine's, the list of
#   its packages' and the emulator's (scripts/wine32-prepare.sh).
#   cache_makers_test.sh WORK
set -euo pipefail
root=$(realpath "$(dirname "$(realpath "$0")")/..")
. "$root/tests/checks.sh"
in_private_mounts "$0" "$@"
start_work "$1"

stand_in_wine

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

# Another clone, in a folder of another name; another zlib.
other_clone=$work/another-clone
mkdir -p "$other_clone"
cp -a "$root/scripts" "$other_clone/"
zlib=/usr/i686-w64-mingw32/lib/zlib1.dll
echo "another zlib" >"$work/another-zlib.dll"

# The key of each entry, as the scripts of CLONE work it out, of the inputs that are not files.
packages=(wine32:i386=8.0~repack-4 libc6:i386=2.36-9) emulator=qemu-user=1:10.0.6+ds-0+deb13u2
asked=wine32:i386=8.0~repack-4 tree_key=1 emulator_key=none
another_status=$work/another-dpkg-status
{ cat /var/lib/dpkg/status; printf '\nPackage: another\nStatus: install ok installed\nVersion: 1\n'; } >"$another_status"
lists=$XDG_CACHE_HOME/kalvor/apt-lists
key_of() { # key_of ENTRY CLONE
  case "$1" in
    "the 64-bit prefix") prefix_key "$2" win64 ;;
    "the 32-bit prefix")
      KALVOR_WINE32_RUNTIME=$(bash "$2/scripts/wine32-prepare.sh" --key runtime "$tree_key" "$emulator_key") \
        prefix_key "$2" win32 ;;
    "the 32-bit Wine's packages") bash "$2/scripts/wine32-prepare.sh" --key packages "$asked" ;;
    "the 32-bit Wine") bash "$2/scripts/wine32-prepare.sh" --key tree "${packages[@]}" ;;
    "the emulator") bash "$2/scripts/wine32-prepare.sh" --key emulator "$emulator" ;;
  esac
}
prefix_key() { # prefix_key CLONE win32|win64
  local session=$work/session-$RANDOM
  mkdir -p "$session"
  [ -z "${locale:-}" ] || echo "KALVOR_WINE_LOCALE=$locale" >"$session/settings.sh"
  bash "$1/scripts/wine-session.sh" key "$session" "$2"
}

# Each input, changed alone in a subshell, in the clone: the key changes. A change to the clone is
# undone with a fresh one; one outside it, by its own undoing.
# the entry | the input changed | the change | its undoing
while IFS='|' read -r entry what change undo; do
  fresh_clone
  before=$(key_of "$entry" "$clone")
  after=$(cd "$clone" && eval "$change" && key_of "$entry" "$clone")
  eval "${undo:-:}"
  check "the key of $entry changes with $what" test "$before" != "$after"
done <<'EOF'
the 64-bit prefix|Wine's version|export STAND_IN_WINE_VERSION=wine-9.0
the 64-bit prefix|scripts/wine-session.sh|echo '# changed' >>scripts/wine-session.sh
the 64-bit prefix|scripts/wine-env.sh|echo '# changed' >>scripts/wine-env.sh
the 64-bit prefix|scripts/wine-loaders.sh|echo '# changed' >>scripts/wine-loaders.sh
the 64-bit prefix|the registry settings, scripts/wine-prefix.reg|echo '; changed' >>scripts/wine-prefix.reg
the 64-bit prefix|the locale the session runs in|locale=ja_JP.UTF-8
the 32-bit prefix|Wine's version|export STAND_IN_WINE_VERSION=wine-9.0
the 32-bit prefix|the 32-bit Wine's key|tree_key=2
the 32-bit prefix|the emulator's key|emulator_key=3
the 32-bit prefix|scripts/wine-session.sh|echo '# changed' >>scripts/wine-session.sh
the 32-bit prefix|scripts/wine-env.sh|echo '# changed' >>scripts/wine-env.sh
the 32-bit prefix|scripts/wine-loaders.sh|echo '# changed' >>scripts/wine-loaders.sh
the 32-bit prefix|the registry settings, scripts/wine-prefix.reg|echo '; changed' >>scripts/wine-prefix.reg
the 32-bit prefix|the locale the session runs in|locale=ja_JP.UTF-8
the 32-bit Wine's packages|Debian's package lists|echo changed >"$lists/deb.example_InRelease"|rm "$lists/deb.example_InRelease"
the 32-bit Wine's packages|this machine's packages|mount --bind "$another_status" /var/lib/dpkg/status|umount /var/lib/dpkg/status
the 32-bit Wine's packages|the packages asked for: the 64-bit Wine's version|asked=wine32:i386=8.0~repack-5
the 32-bit Wine's packages|scripts/wine32-prepare.sh|echo '# changed' >>scripts/wine32-prepare.sh
the 32-bit Wine|scripts/wine32-prepare.sh|echo '# changed' >>scripts/wine32-prepare.sh
the 32-bit Wine|Debian's zlib for Windows|mount --bind "$work/another-zlib.dll" "$zlib"|umount "$zlib"
the 32-bit Wine|a package's version|packages[0]=wine32:i386=8.0~repack-5
the 32-bit Wine|a package more|packages+=(libx11-6:i386=2:1.8.4-2)
the emulator|scripts/wine32-prepare.sh|echo '# changed' >>scripts/wine32-prepare.sh
the emulator|its version|emulator=qemu-user=1:10.0.7+ds-0+deb13u1
EOF
fresh_clone
for entry in "the 64-bit prefix" "the 32-bit prefix" "the 32-bit Wine's packages" "the 32-bit Wine" "the emulator"; do
  check "the key of $entry is the same in a clone elsewhere" \
    test "$(key_of "$entry" "$clone")" = "$(key_of "$entry" "$other_clone")"
done

checks_done
