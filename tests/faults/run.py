#!/usr/bin/env python3
"""Proves that the tests catch the faults they were written for.

Each row of the table (known-faults.tsv beside this file) names a fault: a product file, an exact
text in it and the text that replaces it, the test that must fail with it, and the GoogleTest
cases (a filter, never empty) that must. In a copy of the tree (build/faults/source), built for
x86_64 with every publisher setting unlike its default (PRESET), and, for a test named win32:NAME,
as the 32-bit release (WIN32_PRESET), whose programs run as the win32 lane runs them
(scripts/wine32-run.sh), the programs that the named tests run are built once; PRESET's own tests
of those settings run, and the named tests of each build run once without any fault, under every
row's filter at once. Then each fault alone is applied, the programs of its test brought up to date
and only that test run, with the row's filter as GTEST_FILTER. Where the test's command has a
--gtest_filter of its own, that one chooses the cases (GoogleTest lets it override the
environment): the lane says so for the row. The x86_64 runs share one Wine session, one after
another, as a lane's tests do: each run starts in it as it started, with the same processes, or in
a new one. Each 32-bit run has a session of its own.

A row is caught only when the named test itself ran and failed, in a session that started and
held (none of its processes ended during the run), and at least one case within the row's filter
failed. A failure is a case's `[  FAILED  ]` line; a bound of the dialog driver that ends a case,
or an end of the program within a case (tests/whole-run.sh), writes one. The lane prints the case
and its first failure.

It fails a row, saying why, when:
- the test passes with the fault, fails only outside the filter, or in no case;
- the run cannot be judged: its session failed twice (a run whose session does not start or hold
  gets one more), or the run outlasted this script's own limit;
- the test, or its filter, matches nothing the test runs (gone);
- the fault does not build;
- the row's text is no longer found exactly once in its file (the code changed: look at the
  row again);
- the named test fails without any fault.
"""
import argparse
import atexit
import fnmatch
import json
import os
import re
import runpy
import shutil
import signal
import subprocess
import sys
import time
import xml.etree.ElementTree as ElementTree
from pathlib import Path

HERE = Path(__file__).resolve().parent
ROOT = HERE.parent.parent
# The processes of this machine by what their environment holds (loaded without writing bytecode).
PROCESSES = runpy.run_path(str(ROOT / "scripts" / "processes.py"))
COLUMNS = ("fault", "file", "text", "replacement", "test", "filter")
# The copy is built with every publisher setting unlike its default (CMakePresets.json): a fault
# that writes a default in place of a setting is caught there like any other, and the preset's own
# tests show that each setting reaches the program and the readme.
PRESET = "win64-publisher"
WIN32_PRESET = "win32"
# Bounds of one step on this machine: the first build, a build after one fault, one test run.
FIRST_BUILD_SECONDS = 1800
BUILD_SECONDS = 600
TEST_SECONDS = 900


def unescape(cell):
    """The table's escapes: \\n a line break, \\t a tab, \\\\ a backslash."""
    out, chars = [], iter(cell)
    for c in chars:
        if c != "\\":
            out.append(c)
            continue
        following = next(chars, "")
        out.append({"n": "\n", "t": "\t", "\\": "\\"}.get(following, "\\" + following))
    return "".join(out)


def read_table(path):
    rows = []
    for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        if not line.strip() or line.startswith("#"):
            continue
        cells = line.split("\t")
        if cells[0] == COLUMNS[0]:
            continue  # the header
        if len(cells) != len(COLUMNS):
            sys.exit(f"{path.name}:{number}: {len(cells)} tab-separated cells, expected {len(COLUMNS)} "
                     f"({', '.join(COLUMNS)})")
        row = dict(zip(COLUMNS, cells))
        # The build of the row's test: win32:NAME names a test of the 32-bit one.
        build, _, row["test"] = row["test"].rpartition(":")
        row["preset"] = WIN32_PRESET if build == "win32" else PRESET
        if build not in ("", "win32"):
            sys.exit(f"{path.name}:{number}: '{build}:' before the test: only win32: names another build")
        if not row["filter"].strip():
            sys.exit(f"{path.name}:{number}: no filter: name the cases that must catch the fault")
        row["line"] = number
        for key in ("text", "replacement"):
            row[key] = unescape(row[key])
        rows.append(row)
    return rows


class Interrupted(Exception):
    """SIGINT or SIGTERM arrived: the run stops, ending what it started."""


def on_signal(number, _frame):
    raise Interrupted(signal.Signals(number).name)


class Started:
    """A command started with its output in `log`, in a session of its own, bounded to `seconds`
    from its start."""

    def __init__(self, command, cwd, log, seconds, env=None):
        self.log, self.seconds = log, seconds
        self.deadline = time.monotonic() + seconds
        with open(log, "ab") as out:
            out.write(f"\n$ {' '.join(command)}\n".encode())
            out.flush()
            self.process = subprocess.Popen(command, cwd=cwd, stdout=out, stderr=subprocess.STDOUT, env=env,
                                            start_new_session=True)

    def result(self):
        """Awaits the command: "passed" when it exited 0 within its bound, "failed" when it exited
        otherwise, "timed out" when it was ended at that bound."""
        try:
            status = self.process.wait(timeout=max(0, self.deadline - time.monotonic()))
            return "passed" if status == 0 else "failed"
        except subprocess.TimeoutExpired:
            self.end()
            with open(self.log, "ab") as out:
                out.write(f"\n(ended after {self.seconds} s)\n".encode())
            return "timed out"
        except BaseException:
            self.end()
            raise

    def end(self):
        """Ends the command and all it started, where it still runs."""
        if self.process.poll() is None:
            os.killpg(self.process.pid, signal.SIGKILL)
            self.process.wait()


def run(command, cwd, log, seconds, env=None):
    """Runs a command to its end: Started's result."""
    return Started(command, cwd, log, seconds, env).result()


FAILED_CASE = re.compile(r"^\[  FAILED  \] ([^\s,:]+)")
FAILURE_START = re.compile(r": Failure$")


def filter_matches(gtest_filter, case):
    """GoogleTest's filter: positive patterns, then after a '-' negative ones, each ':'-separated."""
    positive, _, negative = (gtest_filter or "*").partition("-")

    def any_of(patterns):
        return any(fnmatch.fnmatchcase(case, pattern) for pattern in patterns.split(":") if pattern)

    return any_of(positive or "*") and not any_of(negative)


def failed_cases(output):
    """Each case that failed (in the order of its first `[  FAILED  ]` line) with its first failure
    in a line: the values compared, or the test's own words."""
    cases = {}
    lines = output.splitlines()
    for line in lines:
        match = FAILED_CASE.match(line)
        if match and not match.group(1).isdigit():  # (not "[  FAILED  ] 2 tests, listed below:")
            cases.setdefault(match.group(1), first_failure(lines, match.group(1), line))
    return cases


def first_failure(lines, case, failed_line):
    start = next((i for i, line in enumerate(lines) if line == f"[ RUN      ] {case}"), None)
    if start is not None:
        for i in range(start + 1, len(lines)):
            if lines[i].startswith("[  FAILED  ]") or lines[i].startswith("[       OK ]"):
                break
            if FAILURE_START.search(lines[i]):
                block = []
                for line in lines[i + 1:]:
                    if FAILURE_START.search(line) or line.startswith("["):
                        break
                    block.append(line)
                return summarise(block)
    # A failure the case's own lines do not hold: the line that reported it says why.
    return failed_line.split(":", 1)[1].strip() if ":" in failed_line else failed_line


def summarise(block):
    """A GoogleTest failure in one line: `actual where expected was expected`, after the test's words."""
    block = [line.rstrip() for line in block if line.strip()]
    values, words = [], []
    if block and block[0] == "Expected equality of these values:":
        for line in block[1:]:
            if line.startswith("    Which is: ") and values:
                values[-1] = line.split("Which is: ", 1)[1]
            elif line.startswith("  ") and not words:
                values.append(line.strip())
            else:
                words.append(line.strip())
        compared = f"{values[0]} where {values[1]} was expected" if len(values) == 2 else ""
    elif block and block[0].startswith("Value of: "):
        actual = next((line.split(":", 1)[1].strip() for line in block if line.strip().startswith("Actual:")), "")
        expected = next((line.split(":", 1)[1].strip() for line in block if line.startswith("Expected:")), "")
        words = [line for line in block[1:] if not line.strip().startswith(("Actual:", "Expected:", "Which is:"))]
        compared = f"{block[0][len('Value of: '):]} was {actual} where {expected} was expected"
    else:
        compared, words = "", block
    return ": ".join(part for part in (" ".join(words), compared) if part) or "(no words)"


def broken_fixtures(results, tests_run):
    """The fixtures among CTest's `results` (its junit test cases, by name) that did not pass, each
    with the last lines it printed and why CTest says it failed, in one line; "" when all passed."""
    said = []
    for name, case in results.items():
        if name in tests_run or case.get("status") == "run":
            continue
        lines = [line.strip() for line in (case.findtext("system-out") or "").splitlines() if line.strip()]
        failure = case.find("failure")
        reason = (failure.get("message") if failure is not None else "") or f"CTest: {case.get('status')}"
        said.append(f"{name} said: {' / '.join(lines[-3:] + [reason])}")
    return "; ".join(said)


def junit_results(junit):
    """CTest's junit test cases, by name; {} when it left none to read."""
    try:
        return {case.get("name"): case for case in ElementTree.parse(junit).getroot().iter("testcase")}
    except (OSError, ElementTree.ParseError):
        return {}


def judge(row, junit, outcome, session_broken):
    """What one run of the named tests (the row's among them) says about the row's fault:
    ("caught", the case and its failure), ("passed", None), ("gone", why) or ("no catch", why).
    `session_broken` says why the session the tests ran in could not judge them ("" when it could)."""
    if outcome == "timed out":
        return "no catch", f"this script's own limit of {TEST_SECONDS} s ended the run: no verdict"
    if session_broken:
        return "no catch", f"the session failed: no verdict ({session_broken})"
    try:
        cases = ElementTree.parse(junit).getroot().iter("testcase")
    except (OSError, ElementTree.ParseError) as error:
        return "no catch", f"CTest left no results ({error})"
    results = {case.get("name"): case for case in cases}
    if row["test"] not in results:
        return "gone", f"no CTest test is named {row['test']}"
    test = results[row["test"]]
    status = test.get("status")
    output = test.findtext("system-out") or ""
    if status == "run":
        if not any(filter_matches(row["filter"], case) for case in cases_run(output)):
            return "gone", f"the filter {row['filter']} matches none of the cases that {row['test']} ran"
        return "passed", None
    if status != "fail":
        return "no catch", f"{row['test']} did not run (CTest: {status})"
    if "0 tests from 0 test suites ran" in output:
        return "gone", f"the filter {row['filter']} matches no case of {row['test']}"
    failed = failed_cases(output)
    within = {case: failure for case, failure in failed.items() if filter_matches(row["filter"], case)}
    if within:
        case, failure = next(iter(within.items()))
        return "caught", f"{case}: {failure}"
    if failed:
        return "no catch", f"{row['test']} failed only outside the filter {row['filter']}: {', '.join(failed)}"
    failure = test.find("failure")
    reason = failure.get("message") if failure is not None else "no reason given"
    return "no catch", f"{row['test']} failed in no case (CTest: {reason})"


def session_processes(prefix):
    """The processes of the Wine session whose prefix is `prefix`: its Xvfb and wineserver, Wine's
    services and every Windows program run in it, all started with WINEPREFIX set to it. Each is
    (process id, start time, program): a process id may be taken again by another process."""
    return {(pid, start, PROCESSES["program"](arguments))
            for pid, start, arguments in PROCESSES["carrying"](f"WINEPREFIX={prefix}")}


def programs(processes):
    """The programs of session_processes()'s `processes`, for a reader."""
    return ", ".join(sorted(program for _, _, program in processes))


def describe(gone, added):
    """What changed in a session: the programs whose processes ended, and those it has in addition."""
    said = [f"ended: {programs(gone)}"] if gone else []
    return "; ".join(said + ([f"running: {programs(added)}"] if added else []))


def note(log, words):
    with open(log, "a", encoding="utf-8") as out:
        out.write(f"\n({words})\n")


class SharedSession:
    """The copy's x86_64 Wine session, kept for its runs one after another, as a lane's session is
    kept for all its tests: starting and stopping one for each fault took about half of each
    fault's time. It is started as CTest starts it for a test (its fixtures WineSession and
    WineDesktop), which the runs in it then leave out. Each run starts in the session as it
    started: the same processes, each the very one. One that leaves a program running is followed
    by a new session; so is one during which a process of the session ended, and that one is not
    judged."""

    FIXTURES = "^(WineSession|WineDesktop)$"
    # How long the programs of a run may take to end after its CTest did.
    ENDING_SECONDS = 2
    # How long the processes of a stopped session may take to end.
    STOP_SECONDS = 30

    def __init__(self, source, log):
        self.source, self.log = source, log
        self.build = source / "build" / PRESET
        self.folder = self.build / "wine"
        self.prefix = os.path.realpath(self.folder) + "/prefix"  # as scripts/wine-env.sh sets it
        self.processes = None  # the session's, as it started; None while it is not running

    def start(self):
        """Starts the session: "" once it runs, else why it did not start."""
        junit = self.log.with_suffix(".xml")
        junit.unlink(missing_ok=True)
        command = ["ctest", "--test-dir", str(self.build), "-R", r"^wine\.session\.(start|desktop)$",
                   "--fixture-exclude-cleanup", "WineSession", "--output-on-failure", "--output-junit", str(junit)]
        outcome = run(command, self.source, self.log, TEST_SECONDS)
        if outcome == "passed":
            self.processes = session_processes(self.prefix)
            return ""
        self.stop()
        said = broken_fixtures(junit_results(junit), set()) or f"CTest: {outcome}"
        return f"it did not start, as {self.log.name} beside the run's log shows: {said}"

    def changes(self, seconds=0):
        """The processes of the session that ended since it started, and those that it has now and had
        not then, awaiting for up to `seconds` the end of those."""
        now = session_processes(self.prefix)
        ending = time.monotonic() + seconds
        while now - self.processes and time.monotonic() < ending:
            time.sleep(0.1)
            now = session_processes(self.prefix)
        return self.processes - now, now - self.processes

    def run(self, command, log, env):
        """Runs a CTest `command` of the build's Wine tests in the session, started first where it is
        not running or not as it started: run()'s outcome, and why the session could not judge the
        tests ("" when it could)."""
        if self.processes is not None:
            # Also what the check after the last run may have missed: a program still starting.
            gone, added = self.changes()
            if gone or added:
                note(log, f"the session was not as it started ({describe(gone, added)}): started anew")
                self.stop()
        if self.processes is None:
            why = self.start()
            if why:
                return "failed", why
        outcome = run(command + ["--fixture-exclude-any", self.FIXTURES], self.source, log, TEST_SECONDS, env)
        gone, left = self.changes(self.ENDING_SECONDS)
        if gone or left:
            note(log, f"the session is not as it started ({describe(gone, left)}): the next run gets a new one")
            self.stop()
        if gone:
            return outcome, f"its {programs(gone)} ended during the run"
        return outcome, ""

    def stop(self):
        """Ends the session, where it runs (this one, or one that an interrupted CTest left running:
        the tests of the settings start theirs as a lane does), and awaits the end of each of its
        processes. One still ending would otherwise be taken for a process of the next session, and
        its end for a fault of that session's first run. Those still running at the bound are
        killed, and the log says so."""
        self.end()
        left = PROCESSES["awaited_end"](lambda: session_processes(self.prefix), self.STOP_SECONDS)
        if left:
            PROCESSES["kill"](left)
            still = PROCESSES["awaited_end"](lambda: session_processes(self.prefix), self.STOP_SECONDS)
            note(self.log, f"the stopped session's {programs(left)} did not end within {self.STOP_SECONDS} s: killed"
                           + (f"; {programs(still)} still running" if still else ""))
        self.processes = None

    def end(self):
        """Asks the session to end: Wine's server ends every program of the prefix, then Xvfb goes."""
        if (self.folder / "xvfb.pid").exists():
            subprocess.run([str(ROOT / "scripts" / "wine-session.sh"), "stop", str(self.folder)],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60, check=False)


def read_tests(source, preset):
    """What the configured copy's CTest tests run, by test: the filter that a test's own command gives
    GoogleTest (--gtest_filter=), which overrides GTEST_FILTER, so that a row's filter cannot choose the
    cases there; and the build targets of the Windows programs that its command starts, with those of
    the fixtures it requires, which are all a fault row's build must bring up to date (each target
    builds what it depends on)."""
    filters, own_targets, required, setups = {}, {}, {}, {}
    build = (source / "build" / preset).resolve()
    for test in listed_tests(source, "--test-dir", str(build)):
        name = test["name"]
        own_targets[name] = set()
        for argument in test.get("command", []):
            if argument.startswith("--gtest_filter="):
                filters[name] = argument.split("=", 1)[1]
            elif argument.endswith(".exe") and Path(argument).resolve().is_relative_to(build):
                own_targets[name].add(Path(argument).stem)
        properties = {item["name"]: item["value"] for item in test.get("properties", [])}
        required[name] = properties.get("FIXTURES_REQUIRED", [])
        for fixture in properties.get("FIXTURES_SETUP", []):
            setups.setdefault(fixture, []).append(name)

    def targets_of(name, seen):
        if name in seen:
            return set()
        seen.add(name)
        found = set(own_targets.get(name, ()))
        for fixture in required.get(name, []):
            for setup in setups.get(fixture, []):
                found |= targets_of(setup, seen)
        return found

    return filters, {name: sorted(targets_of(name, set())) for name in own_targets if own_targets[name]}


def listed_tests(source, *selection):
    """The CTest tests that `selection` (a build folder, or a test preset) names, as CTest lists them."""
    listing = subprocess.run(["ctest", *selection, "--show-only=json-v1"], cwd=source, check=True,
                             capture_output=True, text=True, timeout=60).stdout
    return json.loads(listing)["tests"]


def cases_run(output):
    """The cases that a GoogleTest program started, in order."""
    return re.findall(r"^\[ RUN      \] (\S+)", output, re.MULTILINE)


def sync_tree(source):
    """Makes `source` hold the checkout as it is, without its build and Git folders; `source`'s own
    build stays. A file is written only where its content differs, and then anew: the build sees
    exactly what changed since the last run, a fault left over from it included."""
    wanted = set()
    for folder, folders, files in os.walk(ROOT):
        relative = Path(folder).relative_to(ROOT)
        if relative == Path("."):
            folders[:] = [name for name in folders if name not in ("build", ".git")]
        (source / relative).mkdir(parents=True, exist_ok=True)
        wanted.add(relative)
        for name in files:
            wanted.add(relative / name)
            original, copy = Path(folder) / name, source / relative / name
            content = original.read_bytes()
            if not copy.is_file() or copy.read_bytes() != content:
                copy.write_bytes(content)
                shutil.copymode(original, copy)
    for folder, folders, files in os.walk(source, topdown=False):
        relative = Path(folder).relative_to(source)
        if relative.parts[:1] == ("build",):
            continue
        for name in files:
            if relative / name not in wanted:
                (Path(folder) / name).unlink()
        if relative not in wanted:
            Path(folder).rmdir()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0],
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--table", type=Path, default=HERE / "known-faults.tsv")
    parser.add_argument("--only", help="only the rows whose fault contains this text")
    args = parser.parse_args()

    rows = [row for row in read_table(args.table) if not args.only or args.only in row["fault"]]
    if not rows:
        sys.exit(f"no fault in {args.table} to try")
    work = ROOT / "build" / "faults"
    logs = work / "logs"
    shutil.rmtree(logs, ignore_errors=True)
    logs.mkdir(parents=True)
    failed = {}  # the table's line of each row that failed: why

    def fail(row, why):
        failed[row["line"]] = why
        print(f"FAILED  {row['fault']}: {why}", flush=True)

    # A row whose text is gone or ambiguous is looked at again before anything is built.
    pristine = {}
    for row in rows:
        path = ROOT / row["file"]
        if not path.is_file():
            fail(row, f"{row['file']} does not exist")
            continue
        # Bytes decoded as they are, line ends included, so that restoring gives the same file.
        content = pristine.setdefault(row["file"], path.read_bytes().decode("utf-8"))
        found = content.count(row["text"])
        if found != 1:
            fail(row, f"its text is found {found} times in {row['file']}, not once: the code changed, "
                      "look at the row again")

    if all(row["line"] in failed for row in rows):
        return report(rows, failed, 0, args.table)
    source = work / "source"
    sync_tree(source)
    session = SharedSession(source, logs / "session.log")
    atexit.register(session.stop)
    started = time.monotonic()
    build_log = logs / "build.log"
    # The builds that the rows' tests need; the publisher's settings are tried in PRESET's.
    presets = [PRESET] + ([WIN32_PRESET] if any(row["preset"] == WIN32_PRESET for row in rows) else [])
    # The 32-bit Wine that the win32 lane runs, prepared while the copy builds; ended with this script.
    wine32_log = logs / "wine32.log"
    if WIN32_PRESET in presets:
        wine32 = Started([str(ROOT / "scripts" / "wine32-prepare.sh")], ROOT, wine32_log, FIRST_BUILD_SECONDS)
        atexit.register(wine32.end)
    own_filters, test_targets = {}, {}
    for preset in presets:
        # The copy wraps its readme with the BudouX that scripts/install-deps.sh unpacked in this checkout.
        configure = ["cmake", "--preset", preset, f"-DKALVOR_BUDOUX_DIR={ROOT / 'build' / 'deps' / 'budoux'}"]
        if run(configure, source, build_log, FIRST_BUILD_SECONDS) != "passed":
            sys.exit(f"faults: the copy of the tree does not configure ({preset}); see {build_log.relative_to(ROOT)}")
        own_filters[preset], test_targets[preset] = read_tests(source, preset)
    settings_tests = [] if args.only else [test["name"] for test in listed_tests(source, "--preset", PRESET)]

    def build_command(tests, preset):
        """Builds the programs that `tests` of `preset` run; everything, where a test names none."""
        targets = sorted({target for test in tests for target in test_targets[preset].get(test, [])})
        if any(test not in test_targets[preset] for test in tests):
            targets = []
        return ["cmake", "--build", str(Path("build") / preset)] + (["--target"] + targets if targets else [])

    for preset in presets:
        named_tests = [row["test"] for row in rows if row["line"] not in failed and row["preset"] == preset]
        wanted = named_tests + (settings_tests if preset == PRESET else [])
        if run(build_command(wanted, preset), source, build_log, FIRST_BUILD_SECONDS) != "passed":
            sys.exit(f"faults: the copy of the tree does not build ({preset}); see {build_log.relative_to(ROOT)}")
    print(f"built the copy in {time.monotonic() - started:.0f} s", flush=True)
    for row in rows:
        own = own_filters[row["preset"]]
        if row["line"] not in failed and own.get(row["test"], row["filter"]) != row["filter"]:
            print(f"note    {row['fault']}: {row['test']} runs the cases of its command's own filter, "
                  f"{own[row['test']]} (it overrides GTEST_FILTER); only failures within the row's, "
                  f"{row['filter']}, count", flush=True)

    # The preset's own tests of the publisher's settings (not with --only, which asks for some rows).
    settings_failed = False
    if settings_tests:
        settings_log = logs / "publisher-settings.log"
        if run(["ctest", "--preset", PRESET], source, settings_log, TEST_SECONDS) == "passed":
            print("passed  every publisher setting, unlike its default, reaches the copy's program and readme",
                  flush=True)
        else:
            settings_failed = True
            print("FAILED  the copy's tests of the publisher's settings; their output follows", flush=True)
            print(settings_log.read_text(encoding="utf-8", errors="replace"), flush=True)

    def try_tests(tests, gtest_filter, log, preset):
        """Runs the tests of `preset`, in one session, with the filter; judge()'s verdict for any row
        among them."""
        env = dict(os.environ)
        env["GTEST_FILTER"] = gtest_filter
        junit = log.with_suffix(".xml")
        junit.unlink(missing_ok=True)
        # Every test's whole output in the results: the failing case is read from it.
        names = "|".join(sorted(tests))
        command = ["ctest", "--test-dir", str(source / "build" / preset), "-R", f"^({names})$", "--output-on-failure",
                   "--output-junit", str(junit), "--test-output-size-passed", "10000000",
                   "--test-output-size-failed", "10000000"]
        def attempt():
            """run()'s outcome, and why the session could not judge it ("" when it could)."""
            junit.unlink(missing_ok=True)
            if preset == PRESET:
                return session.run(command, log, env)
            # The 32-bit Wine that the win32 lane runs, prepared while the copy built, in a session
            # of the view's own.
            outcome = run([str(ROOT / "scripts" / "wine32-run.sh"), "--prepared"] + command, source, log,
                          TEST_SECONDS, env)
            broken = broken_fixtures(junit_results(junit), tests)
            return outcome, broken and f"its fixture failed: {broken}"

        outcome, broken = attempt()
        # A session that did not hold judges nothing: it gets one more try, which the lane shows.
        if broken:
            print(f"note    {', '.join(sorted(tests))}: the session failed ({broken}); "
                  f"tried once more; see {log.relative_to(ROOT)}", flush=True)
            outcome, broken = attempt()
        return lambda row: judge(row, junit, outcome, broken)

    # Without a fault every named test passes: otherwise its failure under a fault proves nothing.
    # One run of them all, under every row's filter at once (a row whose filter excludes cases, with
    # its '-', has a run of its own): each row's cases run, and what passes for all passes for each.
    pending = [row for row in rows if row["line"] not in failed]
    if any(row["preset"] == WIN32_PRESET for row in pending) and wine32.result() != "passed":
        sys.exit(f"faults: the 32-bit Wine could not be prepared; see {wine32_log.relative_to(ROOT)}")
    groups = []
    for preset in presets:
        of_preset = [row for row in pending if row["preset"] == preset]
        groups += [[row for row in of_preset if "-" not in row["filter"]]]
        groups += [[row] for row in of_preset if "-" in row["filter"]]
    for number, group in enumerate((group for group in groups if group), 1):
        log = logs / f"without-fault-{number}.log"
        patterns = dict.fromkeys(pattern for row in group for pattern in row["filter"].split(":"))
        verdict_of = try_tests({row["test"] for row in group}, ":".join(patterns), log, group[0]["preset"])
        for row in group:
            verdict, why = verdict_of(row)
            if verdict == "gone":
                fail(row, f"gone: {why}")
            elif verdict != "passed":
                fail(row, f"{row['test']} ({row['filter']}) fails without any fault: "
                          f"{why}; see {log.relative_to(ROOT)}")

    caught = 0
    for number, row in enumerate(rows, 1):
        if row["line"] in failed:
            continue
        started = time.monotonic()
        log = logs / f"fault-{number}.log"
        target = source / row["file"]
        target.write_bytes(pristine[row["file"]].replace(row["text"], row["replacement"]).encode("utf-8"))
        try:
            if run(build_command([row["test"]], row["preset"]), source, log, BUILD_SECONDS) != "passed":
                fail(row, f"the fault does not build; see {log.relative_to(ROOT)}")
                continue
            verdict, why = try_tests({row["test"]}, row["filter"], log, row["preset"])(row)
            if verdict == "caught":
                caught += 1
                print(f"caught  {row['fault']}: {why} ({time.monotonic() - started:.0f} s)", flush=True)
            elif verdict == "passed":
                fail(row, f"not caught: {row['test']} ({row['filter']}) passed with the fault "
                          f"in {row['file']}")
            else:
                fail(row, f"{verdict}: {why}; see {log.relative_to(ROOT)}")
        finally:
            target.write_bytes(pristine[row["file"]].encode("utf-8"))

    return report(rows, failed, caught, args.table) or int(settings_failed)


def report(rows, failed, caught, table):
    print(f"faults: {caught} of {len(rows)} caught")
    for row in rows:
        if row["line"] in failed:
            print(f"  {table.name}:{row['line']} '{row['fault']}': {failed[row['line']]}")
    return 1 if failed else 0


if __name__ == "__main__":
    for signal_number in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        signal.signal(signal_number, on_signal)
    try:
        sys.exit(main())
    except Interrupted as interrupt:
        # What this script started ends as it exits (atexit): the x86_64 Wine session among it.
        # (The 32-bit one ends with the view that scripts/wine32-run.sh runs it in.)
        signal.signal(signal.SIGINT, signal.SIG_IGN)
        signal.signal(signal.SIGTERM, signal.SIG_IGN)
        sys.exit(f"faults: interrupted by {interrupt}: the run was ended, the fault undone, and it did not pass")
