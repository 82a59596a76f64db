#!/usr/bin/env python3
"""Proves that the tests catch the faults they were written for.

Each row of the table (known-faults.tsv beside this file) names a fault: a product file, an exact
text in it and the text that replaces it, and the test that must fail with it. In a copy of the
tree (build/faults/source), the x86_64 build is made once; then each fault alone is applied, the
build brought up to date and only the named test run. The lane fails, naming the row, when that
test passes with the fault, when the fault does not build, when the row's text is no longer found
exactly once in its file (the code changed: look at the row again), and when a named test fails
without any fault.
"""
import argparse
import os
import shutil
import subprocess
import sys
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
ROOT = HERE.parent.parent
COLUMNS = ("fault", "file", "text", "replacement", "test", "filter")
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
        if len(cells) not in (len(COLUMNS), len(COLUMNS) - 1):
            sys.exit(f"{path.name}:{number}: {len(cells)} tab-separated cells, expected {len(COLUMNS)} "
                     f"({', '.join(COLUMNS)}; the filter may be left out)")
        row = dict(zip(COLUMNS, cells + [""]))
        row["line"] = number
        for key in ("text", "replacement"):
            row[key] = unescape(row[key])
        rows.append(row)
    return rows


def run(command, cwd, log, seconds, env=None):
    """Runs a command with its output in `log`; True when it exits 0 within `seconds`."""
    with open(log, "ab") as out:
        out.write(f"\n$ {' '.join(command)}\n".encode())
        out.flush()
        process = subprocess.Popen(command, cwd=cwd, stdout=out, stderr=subprocess.STDOUT, env=env,
                                   start_new_session=True)
        try:
            return process.wait(timeout=seconds) == 0
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, 9)
            process.wait()
            out.write(f"\n(ended after {seconds} s)\n".encode())
            return False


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
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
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
    started = time.monotonic()
    build_log = logs / "build.log"
    if not (run(["cmake", "--preset", "win64"], source, build_log, FIRST_BUILD_SECONDS) and
            run(["cmake", "--build", "--preset", "win64"], source, build_log, FIRST_BUILD_SECONDS)):
        sys.exit(f"faults: the copy of the tree does not build; see {build_log.relative_to(ROOT)}")
    print(f"built the copy in {time.monotonic() - started:.0f} s", flush=True)

    def test_passes(row, log):
        env = dict(os.environ)
        env.pop("GTEST_FILTER", None)
        if row["filter"]:
            env["GTEST_FILTER"] = row["filter"]
        return run(["ctest", "--preset", "win64", "-R", f"^{row['test']}$", "--output-on-failure"], source, log,
                   TEST_SECONDS, env)

    # Without a fault every named test passes: otherwise its failure under a fault proves nothing.
    passes_without_fault = {}
    for row in rows:
        if row["line"] in failed:
            continue
        key = (row["test"], row["filter"])
        if key not in passes_without_fault:
            log = logs / f"without-fault-{len(passes_without_fault) + 1}.log"
            passes_without_fault[key] = (test_passes(row, log), log)
        passed, log = passes_without_fault[key]
        if not passed:
            fail(row, f"{row['test']} ({row['filter'] or 'every case'}) fails without any fault, or runs no "
                      f"case (is the test or its filter gone?); see {log.relative_to(ROOT)}")

    caught = 0
    for number, row in enumerate(rows, 1):
        if row["line"] in failed:
            continue
        started = time.monotonic()
        log = logs / f"fault-{number}.log"
        target = source / row["file"]
        target.write_bytes(pristine[row["file"]].replace(row["text"], row["replacement"]).encode("utf-8"))
        try:
            if not run(["cmake", "--build", "--preset", "win64"], source, log, BUILD_SECONDS):
                fail(row, f"the fault does not build; see {log.relative_to(ROOT)}")
            elif test_passes(row, log):
                fail(row, f"not caught: {row['test']} ({row['filter'] or 'every case'}) passed with the fault "
                          f"in {row['file']}")
            else:
                caught += 1
                print(f"caught  {row['fault']}: {row['test']} failed ({time.monotonic() - started:.0f} s)",
                      flush=True)
        finally:
            target.write_bytes(pristine[row["file"]].encode("utf-8"))

    return report(rows, failed, caught, args.table)


def report(rows, failed, caught, table):
    print(f"faults: {caught} of {len(rows)} caught")
    for row in rows:
        if row["line"] in failed:
            print(f"  {table.name}:{row['line']} '{row['fault']}': {failed[row['line']]}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
