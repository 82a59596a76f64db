#!/usr/bin/env python3
"""Names each process that a run of the test command left running, and with --end ends it.

    left-running.py TOKEN [--end]

A process of the run is one whose environment holds KALVOR_TEST_RUN=TOKEN, which scripts/test.sh
sets for all it starts: X servers, Wine's server and programs, the 32-bit Wine's view and its
emulator, in whatever namespace. This script and the processes it runs under are left out. Prints
one line a process, "PID PROGRAM: COMMAND LINE", and exits 1 when it printed any. With --end, each
is then killed by its id, and its end awaited.
"""
import os
import runpy
import sys
from pathlib import Path

PROCESSES = runpy.run_path(str(Path(__file__).resolve().with_name("processes.py")))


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
    """The processes of the run, (process id, start time, arguments), this one and those it runs
    under left out."""
    return PROCESSES["carrying"](f"KALVOR_TEST_RUN={token}", ancestors())


if __name__ == "__main__":
    if len(sys.argv) not in (2, 3) or sys.argv[2:] not in ([], ["--end"]) or not sys.argv[1]:
        sys.exit("usage: left-running.py TOKEN [--end]")
    token = sys.argv[1]
    processes = left_running(token)
    for pid, _, arguments in sorted(processes):
        print(f"{pid} {PROCESSES['program'](arguments)}: {' '.join(arguments)}")
    if processes and sys.argv[2:] == ["--end"]:
        PROCESSES["kill"](processes)
        PROCESSES["awaited_end"](lambda: processes & left_running(token), 10)
    sys.exit(1 if processes else 0)
