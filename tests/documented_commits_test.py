#!/usr/bin/env python3
"""Every commit that the documents name exists in the repository's history: README.md and docs/,
and the comments of the scripts, the tests and the build. A commit is named by a word of 7 to 40
hexadecimal digits with a letter and a digit among them (a checksum is written whole, 64 digits).
In a shallow clone, whose history is cut, or outside a Git checkout, the test is skipped (exit
status 77) and says why.

    documented_commits_test.py
"""
import re
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
COMMIT = re.compile(r"(?<![0-9A-Za-z_])(?=[0-9a-f]*[a-f])(?=[0-9a-f]*[0-9])[0-9a-f]{7,40}(?![0-9A-Za-z_])")
# A comment's line in the scripts, the tests and the build: their own hexadecimal data is no commit.
COMMENT = re.compile(r"^\s*(#|//|;)")


def git(*arguments):
    return subprocess.run(["git", *arguments], cwd=ROOT, capture_output=True, text=True)


def named():
    """(file, commit) for each commit a document names, once per file."""
    found = set()
    files = git("ls-files", "-z", "--cached", "--others", "--exclude-standard").stdout.split("\0")
    for name in filter(None, files):
        path = ROOT / name
        document = name == "README.md" or name.startswith("docs/")
        if not document and not name.startswith(("scripts/", "tests/", "bench/", "cmake/", "res/")) \
                and not name.endswith(("CMakeLists.txt", ".cmake")):
            continue
        try:
            lines = path.read_text(encoding="utf-8").splitlines()
        except (UnicodeDecodeError, OSError):
            continue  # (a picture, an icon)
        for line in lines:
            if document or COMMENT.match(line):
                found.update((name, commit) for commit in COMMIT.findall(line))
    return sorted(found)


def main():
    if git("rev-parse", "--git-dir").returncode != 0:
        print(f"skipped: {ROOT} is no Git checkout, whose history the documents' commits are looked for in")
        return 77
    if git("rev-parse", "--is-shallow-repository").stdout.strip() == "true":
        print("skipped: a shallow clone lacks the history that the documents name commits of: clone it whole")
        return 77
    failed = 0
    commits = named()
    for name, commit in commits:
        if git("cat-file", "-e", f"{commit}^{{commit}}").returncode != 0:
            print(f"FAILED  {name} names {commit}, which is no commit of this repository")
            failed += 1
    print(f"{len(commits) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
