#!/usr/bin/env bash
# Where the 32-bit programs run emulated, the emulator is registered for them only in the view's own
# user namespace (scripts/wine32-run.sh): while a view runs, the machine's own binfmt_misc holds no
# entry of it. An entry there would make every i386 program on the machine run through it for as
# long as the view lives, and goes with the view's end, so it is looked for during the view. The
# machine's binfmt_misc is read through a mount of the test's own, in a mount namespace of its own
# (none is mounted here; each mount shows all of the machine's entries). As root only: another user
# cannot mount the machine's. The 32-bit Wine as scripts/wine32-prepare.sh last left it.
#   wine32_registration_test.sh WORK
set -euo pipefail
root=$(realpath "$(dirname "$(realpath "$0")")/..")
. "$root/tests/checks.sh"
start_work "$1"
unset XDG_CACHE_HOME # the view takes the 32-bit Wine from the user's caches
prepared=$root/build/wine32
[ -f "$prepared/way" ] || { echo "no 32-bit Wine in $prepared: run scripts/wine32-prepare.sh" >&2; exit 1; }
if [ "$(id -u)" -ne 0 ]; then
  echo "skipped: only root can read the machine's own binfmt_misc"
  exit 77
fi
way=$(cat "$prepared/way")
emulator=$( [ "$way" != emulated ] || realpath "$prepared/emulator")

# A view that says, from inside, what the emulator's entry there is, then runs until told to end.
mkfifo "$work/end"
"$root/scripts/wine32-run.sh" --prepared bash -c \
  'cat /proc/sys/fs/binfmt_misc/qemu-i386 >"$0/inside" 2>/dev/null; echo >"$0/ready"; read -r _ <"$0/end"' "$work" \
  </dev/null >"$work/view.log" 2>&1 &
view=$!
for _ in $(seq 1200); do
  [ ! -e "$work/ready" ] && running $view || break
  sleep 0.05
done
# The machine's entries, with their interpreters, while the view runs.
mkdir -p "$work/machine"
unshare --mount bash -c 'mount -t binfmt_misc kalvor-test "$0" && ls "$0" && grep -H "^interpreter" "$0"/* 2>/dev/null' \
  "$work/machine" >"$work/machine-entries" || true
# The view ends by itself once told to: with all that ran in it, before the wait returns.
timeout 10 bash -c 'echo >"$0/end"' "$work" || kill $view 2>/dev/null || true
wait $view || true

check "the view started" test -e "$work/ready"
check "the machine's own binfmt_misc was read" grep -qx register "$work/machine-entries"
if [ "$way" = emulated ]; then
  check "  and in it the emulator is registered for i386 programs" grep -qF "interpreter $emulator/" "$work/inside"
  check "the machine's own binfmt_misc holds no entry of the view's emulator while the view runs" \
    test "$(grep -cF " $emulator/" "$work/machine-entries")" = 0
else
  check "natively, the view registers nothing: no entry in it" test ! -s "$work/inside"
fi
checks_done
