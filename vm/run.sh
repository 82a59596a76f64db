#!/usr/bin/env bash
# Runs one command in a small virtual machine whose kernel runs 32-bit programs,
# and returns its exit code. The guest sees this machine's own root, read-only
# with a memory layer over it and 32-bit Wine added, and this checkout, writable,
# at its own path; the command starts in the checkout. One guest at a time per checkout.
#   vm/run.sh [--timeout SECONDS] [--memory MIB] [--processors N] [--prepared] COMMAND [ARGUMENT...]
#   vm/run.sh --check-path    only says whether the guest can share this checkout's path and the caches'
# --prepared takes the guest's root as vm/prepare.sh last linked it (build/vm/guest), without
# checking it again: for a command that has just run it, as vm/prefix.sh does.
set -euo pipefail
checkout=$(realpath "$(dirname "$(realpath "$0")")/..")
# The whole run's limit, by default: long enough for the 32-bit build's Wine session and
# every test in it to reach its own limit, one after the other (the build says how long that
# is), and ten minutes more to boot and set up; so a test that hangs is reported by its own
# limit. Half an hour before that build is configured.
timeout=1800 memory=2048 processors=$(nproc) prepared=no
settings=$checkout/build/win32/wine/settings.sh
if [ -f "$settings" ]; then
  timeout=$(. "$settings" && echo $((KALVOR_WINE_TESTS_SECONDS + 600)))
fi
# qemu reads the shared folders' paths from comma-separated options.
case "$checkout" in
  *,*) echo "vm: the guest cannot share a checkout whose path holds a comma; clone it elsewhere: $checkout" >&2
    exit 2 ;;
esac
cache=$("$checkout/scripts/cache-dir.sh")
case "$cache" in
  *,*) echo "vm: the guest cannot share the caches' folder, whose path holds a comma: $cache (set XDG_CACHE_HOME)" >&2
    exit 2 ;;
esac
while [ $# -gt 0 ]; do
  case "$1" in
    --timeout) timeout=$2; shift 2 ;;
    --memory) memory=$2; shift 2 ;;
    --processors) processors=$2; shift 2 ;;
    --prepared) prepared=yes; shift ;;
    --check-path) exit 0 ;;
    *) break ;;
  esac
done
[ $# -gt 0 ] || { echo "usage: $0 [--timeout SECONDS] [--memory MIB] [--processors N] [--prepared] COMMAND [ARGUMENT...] | --check-path" >&2; exit 2; }

[ $prepared = yes ] && [ -e "$checkout/build/vm/guest" ] || "$checkout/vm/prepare.sh"
vm=$checkout/build/vm
root=$(realpath "$vm/guest")
job=$vm/job
rm -rf "$job"
mkdir -p "$job"
printf 'KALVOR_CHECKOUT=%q\n' "$checkout" >"$job/env"
printf '%q ' "$@" >"$job/command"
echo >>"$job/command"

# Software emulation: nested virtualisation is far slower here. SMAP off: with it on,
# this qemu's emulation crashes the guest kernel as soon as a 32-bit program runs. No 5-level
# paging (la57), which the guest's kernel takes where offered: the emulation then walks five
# levels of page tables instead of four, and the dialog's conversion tests took 20 s instead of 15.
qemu-system-x86_64 -accel tcg,thread=multi -cpu max,smap=off,la57=off -smp "$processors" -m "$memory" \
  -kernel "$root/vmlinuz" -initrd "$root/initramfs.cpio.gz" \
  -append "console=ttyS0 quiet loglevel=1 panic=-1 rdinit=/init" \
  -nodefaults -display none -no-reboot -monitor none \
  -chardev "file,id=console,path=$job/console.log" -serial chardev:console \
  -virtfs local,path=/,mount_tag=host,security_model=passthrough,readonly=on,multidevs=remap \
  -virtfs "local,path=$root/i386,mount_tag=i386,security_model=passthrough,readonly=on" \
  -virtfs "local,path=$checkout,mount_tag=checkout,security_model=passthrough,multidevs=remap" \
  </dev/null >"$job/qemu.log" 2>&1 &
guest=$!
trap 'kill "$guest" 2>/dev/null || true' EXIT
trap 'exit 130' INT TERM
echo "vm: guest started (${memory} MiB, $processors processors); its console follows"

# The console, as it is written, until the guest ends; the guest is ended after $timeout seconds.
touch "$job/console.log"
tail -n +1 -F --pid="$guest" "$job/console.log" 2>/dev/null | sed -u 's/\r$//' &
follower=$!
deadline=$((SECONDS + timeout))
while kill -0 "$guest" 2>/dev/null && [ $SECONDS -lt $deadline ]; do
  sleep 1
done
if kill -0 "$guest" 2>/dev/null; then
  kill "$guest"
  wait "$follower" || true
  echo "vm: the guest was still running after ${timeout}s and was ended; its console is in $job/console.log" >&2
  exit 1
fi
wait "$follower" || true
if [ ! -s "$job/exit-code" ]; then
  echo "vm: the guest ended without finishing the command; see $job/console.log and $job/qemu.log" >&2
  exit 1
fi
exit "$(cat "$job/exit-code")"
