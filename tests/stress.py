#!/usr/bin/env python3
"""Runs each test whose verdict could rest on the machine's speed many times, under a load like a
first run's, and reports every run that failed, with its output. A test that flips is a fault to
find and mend at its cause, never a wait to widen.

    python3 tests/stress.py [--runs N] [TEST...]

TEST is a CTest test of the host preset, or PRESET:NAME of the win64 or win32 preset's; without
any, the tests listed below: those that watch processes, sessions, namespaces, locks or time. The
host tests' runs go side by side, a loop for each test (each test keeps a folder of its own); those
of another preset one after another, each run by CTest as it runs a test alone (with its Wine
session, where it needs one). Beside them
stress-ng loads the machine as a first run of the test command does: a CPU worker on every core,
where the compilers are, processes started and ended without pause, and writes to disk (in
build/stress). Each failed run's output is kept as build/stress/logs/TEST.RUN.log and printed at
the end.
"""
import argparse
import json
import os
import shutil
import signal
import subprocess
import sys
import threading
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
WORK = ROOT / "build" / "stress"
TESTS = [
    "fault_lane_session", "cache_entries", "cache_makers", "wine32_way", "left_running",
    "whole_run_fails_an_end_within_a_case", "whole_run_blames_no_case_after_the_last_passed",
    "win64:dialog_run_bound", "win64:enter_after_update_makes_no_beep", "win64:soak_time_limit",
    "win32:wine32_emulator_registered_in_the_view_only",
]
PRESETS = ("win64", "win32")
# CTest's own bound of a test that sets none.
DEFAULT_TIMEOUT = 1500


def build(preset):
    for command in (["cmake", "--preset", preset], ["cmake", "--build", "--preset", preset]):
        subprocess.run(command, cwd=ROOT, check=True, stdout=subprocess.DEVNULL)


def host_commands(names):
    """Each host test's command, folder, environment and bound, as CTest would run it."""
    listing = subprocess.run(["ctest", "--preset", "host", "--show-only=json-v1"], cwd=ROOT, check=True,
                             capture_output=True, text=True).stdout
    found = {}
    for test in json.loads(listing)["tests"]:
        properties = {item["name"]: item["value"] for item in test.get("properties", [])}
        env = dict(os.environ)
        env.update(variable.split("=", 1) for variable in properties.get("ENVIRONMENT", []))
        found[test["name"]] = (test["command"], properties.get("WORKING_DIRECTORY", str(ROOT)), env,
                               properties.get("TIMEOUT", DEFAULT_TIMEOUT))
    missing = [name for name in names if name not in found]
    if missing:
        sys.exit(f"stress: the host preset has no test named {', '.join(missing)} (ctest --preset host -N lists them)")
    return {name: found[name] for name in names}


class Processes:
    """The test runs at work, each a process group of its own: ended whole on an interrupt."""

    def __init__(self):
        self.lock, self.running, self.stopping = threading.Lock(), set(), False

    def run(self, command, cwd, env, seconds, log):
        """Runs a command, its output in `log`: True when it exited 0 within `seconds`."""
        with open(log, "wb") as out:
            with self.lock:
                if self.stopping:
                    return True  # (not counted: the run is over)
                process = subprocess.Popen(command, cwd=cwd, env=env, stdout=out, stderr=subprocess.STDOUT,
                                           stdin=subprocess.DEVNULL, start_new_session=True)
                self.running.add(process)
            try:
                return process.wait(timeout=seconds) == 0
            except subprocess.TimeoutExpired:
                out.write(f"\n(stress: ended at its bound of {seconds} s)\n".encode())
                return False
            finally:
                self.end(process)
                with self.lock:
                    self.running.discard(process)

    @staticmethod
    def end(process):
        if process.poll() is None:
            os.killpg(process.pid, signal.SIGKILL)
            process.wait()

    def end_all(self):
        with self.lock:
            self.stopping = True
            for process in list(self.running):
                self.end(process)


class Results:
    def __init__(self):
        self.lock = threading.Lock()
        self.runs, self.failed = {}, {}

    def add(self, name, number, passed, log):
        with self.lock:
            self.runs[name] = self.runs.get(name, 0) + 1
            if not passed:
                kept = WORK / "logs" / f"{name.replace(':', '.')}.{number}.log"
                shutil.copyfile(log, kept)
                self.failed.setdefault(name, []).append(kept)
                print(f"FAILED  {name}, run {number}: its output is in {kept.relative_to(ROOT)}", flush=True)


def loop(name, runs, results, run_once):
    log = WORK / "logs" / f"{name.replace(':', '.')}.current.log"
    for number in range(1, runs + 1):
        results.add(name, number, run_once(log), log)
        if number % 50 == 0:
            print(f"        {name}: {number} of {runs} runs", flush=True)
    log.unlink(missing_ok=True)


def start_load():
    """stress-ng as a process group of its own: ended with all its workers by stop_load."""
    folder = WORK / "load"
    folder.mkdir(parents=True, exist_ok=True)
    command = ["stress-ng", "--cpu", "0", "--fork", "2", "--exec", "2", "--hdd", "1", "--hdd-bytes", "256M",
               "--temp-path", str(folder), "--quiet"]
    return subprocess.Popen(command, stdin=subprocess.DEVNULL, start_new_session=True)


def stop_load(load):
    if load.poll() is None:
        os.killpg(load.pid, signal.SIGTERM)
        try:
            load.wait(timeout=30)
        except subprocess.TimeoutExpired:
            os.killpg(load.pid, signal.SIGKILL)
            load.wait()
    shutil.rmtree(WORK / "load", ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0],
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--runs", type=int, default=200, help="runs of each test (200)")
    parser.add_argument("tests", nargs="*", default=TESTS)
    args = parser.parse_args()
    host = [name for name in args.tests if ":" not in name]
    by_preset = {preset: [name.split(":", 1)[1] for name in args.tests if name.startswith(f"{preset}:")]
                 for preset in PRESETS}
    other = [name for name in args.tests if ":" in name and name.split(":", 1)[0] not in PRESETS]
    if other:
        sys.exit(f"stress: only host tests and {'|'.join(PRESETS)}:NAME can be run, not {', '.join(other)}")

    subprocess.run([str(ROOT / "scripts" / "install-deps.sh"), "stress-ng"], check=True)
    for preset in ["host"] * bool(host) + [preset for preset in PRESETS if by_preset[preset]]:
        print(f"stress: building the {preset} preset", flush=True)
        build(preset)
    if by_preset["win32"]:
        subprocess.run([str(ROOT / "scripts" / "wine32-prepare.sh")], check=True, stdout=subprocess.DEVNULL)
    commands = host_commands(host)
    shutil.rmtree(WORK, ignore_errors=True)
    (WORK / "logs").mkdir(parents=True)
    processes, results = Processes(), Results()

    def host_run(name):
        command, cwd, env, seconds = commands[name]
        return lambda log: processes.run(command, cwd, env, seconds, log)

    def preset_loops(preset):
        for name in by_preset[preset]:
            # CTest starts and stops the test's Wine session (its fixtures) around it.
            command = ["ctest", "--preset", preset, "-R", f"^{name}$", "--output-on-failure"]
            loop(f"{preset}:{name}", args.runs, results,
                 lambda log, command=command: processes.run(command, ROOT, dict(os.environ), 3600, log))

    loops = [threading.Thread(target=loop, args=(name, args.runs, results, host_run(name)), daemon=True)
             for name in host]
    loops += [threading.Thread(target=preset_loops, args=(preset,), daemon=True)
              for preset in PRESETS if by_preset[preset]]
    print(f"stress: {args.runs} runs of each of {', '.join(args.tests)}, under stress-ng's load", flush=True)
    started = time.monotonic()
    load = start_load()
    try:
        for thread in loops:
            thread.start()
        for thread in loops:
            thread.join()
    except KeyboardInterrupt:
        processes.end_all()
        print("stress: interrupted", file=sys.stderr)
        return 130
    finally:
        stop_load(load)

    print(f"=== stress: {round(time.monotonic() - started)} s")
    for name in args.tests:
        failed = results.failed.get(name, [])
        print(f"{'FAILED ' if failed else 'passed '} {name}: {results.runs.get(name, 0)} runs, {len(failed)} failed")
        for kept in failed:
            print(f"--- {kept.relative_to(ROOT)}")
            print(kept.read_text(encoding="utf-8", errors="replace"))
    flips = sum(len(failed) for failed in results.failed.values())
    print(f"{sum(results.runs.values()) - flips} passed, {flips} failed")
    return 1 if flips else 0


if __name__ == "__main__":
    sys.exit(main())
