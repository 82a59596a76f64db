#!/usr/bin/env python3
"""The Wine session that the fault lane's x86_64 runs share (run.py's SharedSession), started
with stand-ins for Wine's processes: programs with the session's WINEPREFIX. Each run must start
in the session as it started. One that leaves a program running is still judged, and the next
run gets a new session; so does a run after a program of the session's prefix came from elsewhere.
A run during which a process of the session ended is not judged.

    shared_session_test.py WORK_FOLDER
"""
import os
import runpy
import shutil
import signal
import subprocess
import sys
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
# start NAME SECONDS: a program of the prefix, named NAME, that runs for SECONDS; the command
# ends once the session's check can see it.
START = ("start() { (exec -a $1 sleep $2) & for _ in $(seq 500); do grep -qa ^$1 /proc/$!/cmdline && "
         "grep -qa WINEPREFIX /proc/$!/environ && break; sleep 0.01; done; }; ")
# end PID: ends that program; the command ends once the session's check can see it has.
END = ('end() { kill "$1"; for _ in $(seq 500); do grep -qa WINEPREFIX "/proc/$1/environ" 2>/dev/null || break; '
       "sleep 0.01; done; }; ")

CASES = [
    # (what the case shows, its steps: ("run", a shell command run in the session) or ("beside", one
    # run beside it, between runs); why the session could not judge each run ("" where it could),
    # how many sessions were started, words the runs' log must hold)
    ("runs that leave the session as they found it are judged in it, in one session",
     [("run", "true"), ("run", "true")], ["", ""], 1, None),
    ("a program of a run that ends soon after it is not left running",
     [("run", START + "start Kalvor.exe 0.5"), ("run", "true")], ["", ""], 1, None),
    ("a program of another session is not this session's",
     [("run", START + 'export WINEPREFIX="$WINEPREFIX-other"; start Kalvor.exe 60'), ("run", "true")],
     ["", ""], 1, None),
    ("a program that a run left running: the run is judged, and the next run gets a new session",
     [("run", START + "start Kalvor.exe 60"), ("run", "true")], ["", ""], 2,
     "the session is not as it started (running: Kalvor.exe): the next run gets a new one"),
    ("a program of the session's prefix started between runs: the next run gets a new session",
     [("run", "true"), ("beside", START + "start Kalvor.exe 60"), ("run", "true")], ["", ""], 2,
     "the session was not as it started (running: Kalvor.exe): started anew"),
    ("a process of the session that ended during a run: the run is not judged, and the next gets a new session",
     [("run", END + 'end "$SERVICES_PID"'), ("run", "true")], ["its services.exe ended during the run", ""], 2,
     "the session is not as it started (ended: services.exe): the next run gets a new one"),
]


def load_runner():
    """The fault lane's functions and classes, by name: its file is run, not imported."""
    return runpy.run_path(str(HERE / "run.py"))


# A stand-in for one of Wine's programs: it runs for a minute, and like Wine's, takes a moment to
# end when asked (SIGTERM, as Wine's server ends them): a session's stop must await that end.
STAND_IN = ("import signal, sys, time\n"
            "signal.signal(signal.SIGTERM, lambda *_: (time.sleep(0.5), sys.exit(0)))\n"
            "time.sleep(60)\n")


def stand_in_session(runner):
    class StandInSession(runner["SharedSession"]):
        """Started with stand-ins for Wine's services, and ended as Wine's server ends them: each
        program of the prefix asked to end, the session's own stop() awaiting them."""

        starts = 0

        def start(self):
            env, names = dict(os.environ, WINEPREFIX=self.prefix), ("services.exe", "explorer.exe")
            self.started = [subprocess.Popen(["bash", "-c", f'exec -a {name} "$0" -c "$1"', sys.executable, STAND_IN],
                                             env=env, start_new_session=True) for name in names]
            wanted = {(process.pid, name) for process, name in zip(self.started, names)}
            for _ in range(200):  # until each runs under its name; the session is then all that runs, as Wine's
                self.processes = runner["session_processes"](self.prefix)
                if wanted <= {(pid, program) for pid, _, program in self.processes}:
                    self.starts += 1
                    return ""
                time.sleep(0.05)
            return f"the stand-ins did not start within 10 s: {self.processes}"

        def end(self):
            end_all(runner, self.prefix, signal.SIGTERM)

    return StandInSession


def end_all(runner, prefix, how=signal.SIGKILL):
    """Sends `how` to every process of the prefix."""
    for pid, _, _ in runner["session_processes"](prefix):
        try:
            os.kill(pid, how)
        except ProcessLookupError:
            pass


def try_case(runner, work, steps):
    """The session started, then each step: the session, the runs' results, and their log."""
    session = stand_in_session(runner)(work / "source", work / "session.log")
    why = session.start()
    if why:
        session.stop()
        sys.exit(why)
    env = dict(os.environ, WINEPREFIX=session.prefix,
               SERVICES_PID=str(next(pid for pid, _, program in session.processes if program == "services.exe")))
    log, results = work / "runs.log", []
    try:
        for kind, command in steps:
            if kind == "run":
                results.append(session.run(["bash", "-c", command], log, env))
            else:
                subprocess.run(["bash", "-c", command], env=env, check=True, timeout=10)
    finally:
        session.stop()
        end_all(runner, session.prefix + "-other")
    return session, results, log.read_text(encoding="utf-8") if log.exists() else ""


def main():
    work = Path(sys.argv[1])
    runner = load_runner()
    failed = 0
    for name, steps, broken, starts, words in CASES:
        shutil.rmtree(work, ignore_errors=True)
        (work / "source").mkdir(parents=True)
        session, results, log = try_case(runner, work, steps)
        wrong = []
        if [outcome for outcome, _ in results] != ["passed"] * len(results):
            wrong.append(f"the runs' outcomes: {[outcome for outcome, _ in results]}")
        if [why for _, why in results] != broken:
            wrong.append(f"why the session could not judge each run: {[why for _, why in results]} where {broken} "
                         "was expected")
        if session.starts != starts:
            wrong.append(f"{session.starts} sessions started where {starts} were expected")
        if words and words not in log:
            wrong.append(f"the runs' log does not say {words!r}:\n{log}")
        if wrong:
            failed += 1
            print(f"FAILED  {name}: " + "; ".join(wrong))
        else:
            print(f"passed  {name}")
    print(f"{len(CASES) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
