#!/usr/bin/env python3
"""The Wine session that the fault lane's x86_64 runs share (run.py's SharedSession), with
stand-ins for Wine's processes: programs started with the session's WINEPREFIX. A run must leave
the session as it found it: one that leaves a program running is still judged, and the next run
gets the session anew; one after which a process of the session is gone is not judged.

    shared_session_test.py WORK_FOLDER
"""
import importlib.util
import os
import shutil
import signal
import subprocess
import sys
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent

CASES = [
    # (what the case shows, the run's shell command, why the session cannot judge it ("" where it
    # can), whether the session is kept for the next run, words its log must hold)
    ("a run that leaves the session as it found it is judged in it, and the session kept",
     "true", "", True, None),
    ("a program of the run that ends soon after the run is not left running",
     "sleep 0.5 &", "", True, None),
    ("a program of another session left running is not this session's",
     'WINEPREFIX="$WINEPREFIX-other" sleep 60 &', "", True, None),
    ("a program the run left running: the run is judged, and the next run gets the session anew",
     "(exec -a Kalvor.exe sleep 60) &", "", False,
     "left running in the session, which the next run gets anew: Kalvor.exe"),
    ("a process of the session that ended during the run: the run is not judged",
     'kill "$SERVICES_PID"', "its services.exe ended during the run", False, None),
]


def load_runner():
    spec = importlib.util.spec_from_file_location("fault_runner", HERE / "run.py")
    runner = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(runner)
    return runner


def end_all(runner, prefixes):
    """Ends every stand-in of the sessions whose prefixes are given."""
    for prefix in prefixes:
        for pid, _, _ in runner.session_processes(prefix):
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass


def try_case(runner, work, command):
    """The session started with two stand-ins, then one run of `command` in it: the session, its
    run's result and the run's log."""
    source = work / "source"
    session = runner.SharedSession(source, work / "session.log")
    env = dict(os.environ, WINEPREFIX=session.prefix)
    names = {"services.exe", "explorer.exe"}
    stand_ins = [subprocess.Popen(["bash", "-c", f"exec -a {name} sleep 60"], env=env, start_new_session=True)
                 for name in names]
    for _ in range(100):  # until each has its name
        session.processes = runner.session_processes(session.prefix)
        if {program for _, _, program in session.processes} == names:
            break
        time.sleep(0.05)
    else:
        sys.exit(f"the stand-ins of the session did not start within 5 s: {session.processes}")
    env["SERVICES_PID"] = str(next(pid for pid, _, program in session.processes if program == "services.exe"))
    log = work / "run.log"
    result = session.run(["bash", "-c", command], log, env)
    for stand_in in stand_ins:
        stand_in.kill()
        stand_in.wait()
    end_all(runner, [session.prefix, session.prefix + "-other"])
    return session, result, log.read_text(encoding="utf-8")


def main():
    work = Path(sys.argv[1])
    runner = load_runner()
    failed = 0
    for name, command, broken, kept, words in CASES:
        shutil.rmtree(work, ignore_errors=True)
        (work / "source").mkdir(parents=True)
        session, (outcome, why), log = try_case(runner, work, command)
        wrong = []
        if outcome != "passed":
            wrong.append(f"the run's outcome: {outcome}")
        if why != broken:
            wrong.append(f"why the session cannot judge it: {why!r} where {broken!r} was expected")
        if (session.processes is not None) != kept:
            wrong.append("the session was kept" if session.processes is not None else "the session was not kept")
        if words and words not in log:
            wrong.append(f"its log does not say {words!r}:\n{log}")
        if wrong:
            failed += 1
            print(f"FAILED  {name}: " + "; ".join(wrong))
        else:
            print(f"passed  {name}")
    print(f"{len(CASES) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
