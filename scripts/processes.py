"""The processes of this machine whose environment holds a variable's value, each known by its id
and start time: an id may be taken again by another process once the first has ended, within
seconds on a busy machine. This machine's /proc shows the processes of every process namespace.
Loaded with runpy.run_path, which writes no bytecode beside it, by scripts/left-running.py and
tests/faults/run.py."""
import os
import signal
import time
from pathlib import Path


def start_time(pid):
    """When the process started, in the kernel's clock ticks."""
    return Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()[19]


def carrying(variable, leave_out=()):
    """(process id, start time, arguments) of each process whose environment holds `variable`, as
    NAME=VALUE, but those whose ids `leave_out` names. An ended process that its parent has yet to
    collect shows no environment, and is not among them; nor, for a moment within an exec, is a
    program starting, which a later look sees."""
    marker, found = variable.encode(), set()
    for entry in os.scandir("/proc"):
        if not entry.name.isdigit() or int(entry.name) in leave_out:
            continue
        try:
            if marker not in Path(entry.path, "environ").read_bytes().split(b"\0"):
                continue
            start = start_time(entry.name)
            arguments = Path(entry.path, "cmdline").read_bytes().rstrip(b"\0").split(b"\0")
        except (OSError, IndexError):
            continue  # ended meanwhile
        found.add((int(entry.name), start, tuple(argument.decode(errors="replace") for argument in arguments)))
    return found


def program(arguments):
    """The name of the program that `arguments` start, without its folder (Windows' or Unix's)."""
    return arguments[0].replace("\\", "/").rsplit("/", 1)[-1] if arguments else ""


def kill(processes):
    """Kills each of `processes`, (process id, start time, ...), where it is still the one found."""
    for pid, start, *_ in processes:
        try:
            if start_time(pid) == start:
                os.kill(pid, signal.SIGKILL)
        except (OSError, IndexError):
            pass  # ended meanwhile


def awaited_end(find, seconds):
    """Awaits, for up to `seconds`, a look at `find()` that finds nothing: what it finds at the bound."""
    ending = time.monotonic() + seconds
    left = find()
    while left and time.monotonic() < ending:
        time.sleep(0.05)
        left = find()
    return left
