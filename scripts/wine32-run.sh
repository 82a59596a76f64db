#!/usr/bin/env bash
# Runs one command where the 32-bit build's programs run, and returns its exit code: in a private
# view of this machine, mount and process namespaces of its own, in which the 32-bit Wine of
# scripts/wine32-prepare.sh is laid over /usr/lib and /usr/share, at the paths where Debian
# installs it. Where this machine's kernel refuses 32-bit programs, qemu's emulator runs each of
# them (its services, a test program, the Kalvor.exe a test starts), registered for i386 programs
# in the view's own user namespace: nothing is registered outside it. The command starts in the
# checkout; when it ends, or is ended, the view ends with all that ran in it.
#   scripts/wine32-run.sh [--prepared] COMMAND [ARGUMENT...]
#   scripts/wine32-run.sh --check-path    only says whether the view can take the caches' path
# --prepared takes the 32-bit Wine as scripts/wine32-prepare.sh last left it in build/wine32,
# without preparing it again: for a command that has just run it, as scripts/test.sh does.
set -euo pipefail
cd "$(dirname "$(realpath "$0")")/.."
prepared=build/wine32
# The 32-bit Wine and the emulator are in the caches, whose path goes into the options of a mount
# and into the emulator's registration, where a comma and a colon separate fields.
cache=$(scripts/cache-dir.sh)
case "$cache" in
  *[,:]*) echo "wine32: the caches' folder holds a comma or a colon, which the 32-bit Wine's view cannot take: $cache (set XDG_CACHE_HOME)" >&2
    exit 2 ;;
esac
[ "${1:-}" != --check-path ] || exit 0

if [ "${1:-}" = --in-view ]; then
  shift
  tree=$(realpath "$prepared/tree")/i386
  lay_over() { mount -t overlay -o "lowerdir=$tree$1:$1" kalvor-wine32 "$1"; }
  if ! lay_over /usr/lib || ! lay_over /usr/share; then
    echo "wine32: this machine cannot lay 32-bit Wine over /usr in a private view" >&2
    exit 1
  fi
  if [ "$(cat "$prepared/way")" = emulated ]; then
    emulator=$(realpath "$prepared/emulator")/usr
    mount -t binfmt_misc kalvor-binfmt /proc/sys/fs/binfmt_misc || {
      echo "wine32: the emulator cannot be registered in a private view: binfmt_misc in a user namespace takes Linux 6.7 or later" >&2
      exit 1
    }
    # Debian's own line, with the emulator where it is here.
    sed "s|:/usr/libexec/qemu-binfmt/|:$emulator/libexec/qemu-binfmt/|" \
      "$emulator/share/qemu/binfmt.d/qemu-i386.conf" >/proc/sys/fs/binfmt_misc/register
  fi
  KALVOR_WINE32_RUNTIME=$(cat "$prepared/runtime")
  export KALVOR_WINE32_RUNTIME
  # The first process of the view: the last to end, after the command; the kernel then ends whatever
  # the command left running. An interrupt reaches the command, whose end is awaited.
  trap 'exit 130' INT
  trap 'exit 129' HUP
  trap 'exit 143' TERM
  status=0
  "$@" || status=$?
  exit $status
fi

take_prepared=no
[ "${1:-}" != --prepared ] || { take_prepared=yes; shift; }
[ $# -gt 0 ] || { echo "usage: $0 [--prepared] COMMAND [ARGUMENT...] | --check-path" >&2; exit 2; }
if [ $take_prepared = no ]; then
  scripts/wine32-prepare.sh
elif [ ! -f "$prepared/way" ]; then
  echo "wine32: build/wine32 holds no 32-bit Wine: run scripts/wine32-prepare.sh" >&2
  exit 2
fi
# The entries of the caches that build/wine32 names are locked as in use, shared, for as long as
# anything runs in the view: no other run removes them meanwhile. One that another run removed
# since they were prepared is prepared again.
. scripts/cache.sh
hold_prepared() {
  local name entry
  for name in tree emulator; do
    [ -L "$prepared/$name" ] || continue
    entry=$(readlink "$prepared/$name")
    cache_lock "$entry" -s && [ -f "$entry/MANIFEST" ] || return 1
  done
}
if ! hold_prepared; then
  cache_release
  echo "wine32: the 32-bit Wine of build/wine32 was removed from the caches since it was prepared: preparing it again"
  scripts/wine32-prepare.sh
  hold_prepared || { echo "wine32: the 32-bit Wine was removed from the caches again as it was prepared: run again" >&2; exit 1; }
fi

way=$(cat "$prepared/way")
namespaces=(--mount --pid --fork --mount-proc --kill-child)
# The emulator is registered in a user namespace of the view's own. Natively, root needs none, which
# a chroot could not make.
if [ "$way" = emulated ] || [ "$(id -u)" -ne 0 ]; then
  namespaces=(--user --map-root-user "${namespaces[@]}")
fi
if ! unshare "${namespaces[@]}" true 2>/dev/null; then
  echo "wine32: this machine cannot make the 32-bit Wine's view: $(unshare "${namespaces[@]}" true 2>&1 | head -n 1)" >&2
  echo "wine32: in a chroot, its root must be a mount point (mount --bind ROOT ROOT before chroot ROOT), and a user namespace, which the emulated way needs, cannot be made" >&2
  exit 1
fi
if [ "$way" = emulated ]; then
  echo "wine32: 32-bit programs run emulated, by $("$prepared/emulator/usr/bin/qemu-i386" --version | head -n 1)"
else
  echo "wine32: 32-bit programs run natively"
fi
exec unshare "${namespaces[@]}" bash scripts/wine32-run.sh --in-view "$@"
