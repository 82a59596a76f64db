#!/usr/bin/env python3
"""Names each process that a run of the test command left running, and with --end ends it.

    left-running.py TOKEN [--end]

A process of the run is one whose environment holds KALVOR_TEST_RUN=TOKEN, which scripts/test.sh
sets for all it starts: X servers, Wine's server and programs, the 32-bit Wine's view and its
emulator, in whatever namespace (this machine's /proc shows every process). This script and the
processes it runs under are left out. Prints one line a process, "PID PROGRAM: COMMAND LINE", and
exits 1 when it printed any. With --end, each is then killed by its id, and its end awaited.
"""
import os
import signal
import sys
import time
from pathlib import Path


def ancestors():
    """This process and those it runs under."""
    found, pid = set(), os.getpid()
    while pid > 0 and pid not in found:
        found.add(pid)
        try:
            pid = int(Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()[1])
        except (OSError, IndexError, ValueError):
            break
    return found


def left_running(token):
    """(pid, start time, program, command line) of each process of the run, but this one's own line."""
    marker, own, found = f"KALVOR_TEST_RUN={token}".encode(), ancestors(), []
    for entry in os.scandir("/proc"):
        if not entry.name.isdigit() or int(entry.name) in own:
            continue
        try:
            # An ended process that its parent has yet to collect shows no environment: not running.
            if marker not in Path(entry.path, "environ").read_bytes().split(b"\0"):
                continue
            start = start_time(entry.name)
            arguments = Path(entry.path, "cmdline").read_bytes().rstrip(b"\0").split(b"\0")
        except (OSError, IndexError):
            continue  # ended meanwhile
        words = [argument.decode(errors="replace") for argument in arguments]
        found.append((int(entry.name), start, words[0].replace("\\", "/").rsplit("/", 1)[-1], " ".join(words)))
    return sorted(found)


def start_time(pid):
    """When the process started, in the kernel's clock ticks: a process id may be taken again."""
    return Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()[19]


def end(token, processes, seconds=10):
    """Kills each process, where it is still the one found, and awaits the end of all for up to `seconds`."""
    for pid, start, _, _ in processes:
        try:
            if start_time(pid) == start:
                os.kill(pid, signal.SIGKILL)
        except (OSError, IndexError):
            pass  # ended meanwhile
    found = {(pid, start) for pid, start, _, _ in processes}
    ending = time.monotonic() + seconds
    while found & {(pid, start) for pid, start, _, _ in left_running(token)} and time.monotonic() < ending:
        time.sleep(0.05)


if __name__ == "__main__":
    if len(sys.argv) not in (2, 3) or sys.argv[2:] not in ([], ["--end"]) or not sys.argv[1]:
        sys.exit("usage: left-running.py TOKEN [--end]")
    token = sys.argv[1]
    processes = left_running(token)
    for pid, _, program, command in processes:
        print(f"{pid} {program}: {command}")
    if processes and sys.argv[2:] == ["--end"]:
        end(token, processes)
    sys.exit(1 if processes else 0)
