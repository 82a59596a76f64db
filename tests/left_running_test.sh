#!/usr/bin/env bash
# What the test command's closing check (scripts/left-running.py) names as left running by a run:
# every process that carries the run's token, in whatever namespace, and nothing of another run's;
# with --end, each ends. Then a Wine session, with stand-ins for Wine and Xvfb, started and stopped
# as a lane does: its stop leaves nothing, and ends no other process that took its Xvfb's number; a
# stop made to leave its Xvfb running is named. In WORK, in a mount namespace of the test's own.
#   left_running_test.sh WORK
set -euo pipefail
root=$(realpath "$(dirname "$(realpath "$0")")/..")
. "$root/tests/checks.sh"
in_private_mounts "$0" "$@"
start_work "$1"
# This test's own run: the run that started it checks for its own token at its end.
token=test-$(cat /proc/sys/kernel/random/uuid) other=other-$(cat /proc/sys/kernel/random/uuid)
export KALVOR_TEST_RUN=$token
check_run() { python3 "$root/scripts/left-running.py" "$token" "$@" >"$work/named" 2>&1; }
named() { grep -qw -- "$1" "$work/named"; }

# A program of the run (KALVOR_TEST_RUN's) under NAME, running until ended; returns once it runs
# as NAME, its id (or that of the command in front of it) in `program`. Other programs of that name,
# another session's Xvfb among them, may run on the machine meanwhile.
start_program() { # start_program NAME [COMMAND IN FRONT...]
  local name=$1 process
  shift
  # (Started from a subshell: not a job of this shell, which would say when it is killed.)
  program=$("$@" bash -c "exec -a $name sleep 120" </dev/null >/dev/null 2>&1 & echo $!)
  for _ in $(seq 200); do
    for process in /proc/[0-9]*; do
      [ "$({ tr '\0' '\n' <"$process/cmdline"; } 2>/dev/null | head -n 1)" = "$name" ] &&
        { grep -qzx "KALVOR_TEST_RUN=$KALVOR_TEST_RUN" "$process/environ"; } 2>/dev/null && return 0
    done
    sleep 0.05
  done
  echo "$name did not start within 10 s" >&2
  return 1
}

ran=yes
check_run || ran=no
check "a run that left nothing running: the check passes" test $ran = yes
check "  naming nothing" test ! -s "$work/named"

start_program Xvfb
KALVOR_TEST_RUN=$other start_program another-runs-Xvfb
another_run=$program
# The 32-bit Wine's view: processes in a process namespace of their own.
namespaces=(--pid --fork --mount-proc)
[ "$(id -u)" -eq 0 ] || namespaces=(--user --map-root-user "${namespaces[@]}")
start_program qemu-i386 unshare "${namespaces[@]}"
ran=yes
check_run || ran=no
check "a run that left an X server running fails the check" test $ran = no
check "  naming it" named Xvfb
check "  and a program in a process namespace of its own" named qemu-i386
check "  but no process of another run" test "$(grep -c another-runs "$work/named")" = 0
check_run --end || true
ran=yes
check_run || ran=no
check "what --end was given to end has ended" test $ran = yes
kill "$another_run"

# A Wine session as the lanes start and stop it, with stand-ins for Wine and for Xvfb, which takes a
# second to end when asked, as a busy X server may; and the same stop made to leave its Xvfb running.
stand_in_wine
mkdir -p "$work/bin"
cat >"$work/bin/Xvfb" <<'EOF'
#!/bin/bash
trap 'sleep 1; exit 0' TERM
echo 99 >&3
exec 3>&-
while :; do sleep 0.1; done
EOF
chmod +x "$work/bin/Xvfb"
clone=$work/clone
mkdir -p "$clone"
cp -a "$root/scripts" "$clone/"
session() { PATH=$work/bin:$PATH bash "$clone/scripts/wine-session.sh" "$@" >>"$work/session.log" 2>&1; }
session start "$work/session" win64 && session stop "$work/session"
check "a Wine session started and stopped leaves nothing running" check_run
# Once an Xvfb has ended, another process may take its number: as the session's records show it.
session start "$work/session" win64
read -r xvfb _ <"$work/session/xvfb.pid"
start_program unrelated-program
sed -i "s/^$xvfb /$program /" "$work/session/xvfb.pid"
session stop "$work/session"
check "a session's stop leaves the process that took the number of its Xvfb" running "$program"
# Both ended, and awaited: the next case must find only what its own session leaves.
kill "$program" "$xvfb"
for _ in $(seq 200); do running "$xvfb" || break; sleep 0.05; done
sed -i 's/^    if xvfb=$(session_xvfb); then end_xvfb "$xvfb"; fi$/    : # Xvfb left running/' "$clone/scripts/wine-session.sh"
check "(the stop made to leave its Xvfb running)" grep -q "Xvfb left running" "$clone/scripts/wine-session.sh"
session start "$work/session" win64 && session stop "$work/session"
ran=yes
check_run --end || ran=no
check "a Wine session whose stop leaves its Xvfb running fails the check" test $ran = no
check "  naming it" named Xvfb

checks_done
