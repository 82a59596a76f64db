#!/usr/bin/env python3
"""Checks the release's readme as the build wrote it, the file that the archive ships: UTF-8 with
its byte order mark and CRLF line ends only, no line wider than Notepad shows without scrolling, no
character that Shift_JIS cannot hold, every placeholder of its template filled with its value in
this build (from the build's cache, or given), the publisher's settings among them, and a history
whose newest entry is the version built.

    check_readme.py README --template TEMPLATE --cache CMakeCache.txt --version VERSION
                    [--value NAME=TEXT]... --shows SETTING...
"""
import argparse
import datetime
import re
import sys
import unicodedata

# The widest line, in columns: a character that a Japanese font draws full width (a kanji, a kana,
# a full-width digit, ■ or ・) takes two.
COLUMNS = 70


def columns(line):
    return sum(2 if unicodedata.east_asian_width(c) in "WFA" else 1 for c in line)


# The history's heading, and each entry's first line: its date and its version. What changed follows
# it, an item (・) a change.
HISTORY = "■ 更新履歴"
ENTRY = re.compile(r"^(\d{4})/(\d{2})/(\d{2})　Ver\.(\d+(?:\.\d+)*)$")


def blanks_removed(text):
    """A text without its blanks and line ends: a value wrapped over lines is still found."""
    return re.sub(r"\s", "", text)


def cached(cache):
    """The values in a CMake cache (NAME:TYPE=value, one a line)."""
    values = {}
    with open(cache, encoding="utf-8") as lines:
        for line in lines:
            entry, equals, value = line.rstrip("\n").partition("=")
            if equals and not line.startswith(("#", "//")):
                values[entry.split(":", 1)[0]] = value
    return values


def history_faults(lines, version):
    """What is wrong with the history: the version built must have the newest entry, each entry a
    real date and at least one change, newest first."""
    if HISTORY not in lines:
        return [f"no history: a heading {HISTORY}, then an entry for each version"]
    entries = []  # (date, version numbers, changes)
    for line in lines[lines.index(HISTORY) + 1:]:
        if line.startswith("■"):
            break
        entry = ENTRY.match(line)
        if entry:
            try:
                date = datetime.date(*map(int, entry.group(1, 2, 3)))
            except ValueError:
                return [f"the history's entry '{line}' has no real date"]
            entries.append((date, tuple(map(int, entry.group(4).split("."))), []))
        elif line.startswith("・") and entries:
            entries[-1][2].append(line)
    built = tuple(map(int, version.split(".")))
    if not entries or entries[0][1] != built:
        newest = ".".join(map(str, entries[0][1])) if entries else "none"
        return [f"the history has no entry for {version}, the version built (its newest is {newest}): add one "
                f"at the top of {HISTORY} in res/readme.txt.in, the day the version was raised and what "
                f"changed, as 'YYYY/MM/DD　Ver.{version}' and then a line '・…' for each change"]
    faults = [f"the history's entry for {'.'.join(map(str, numbers))} says nothing of what changed"
              for _, numbers, changes in entries if not changes]
    for newer, older in zip(entries, entries[1:]):
        if not (newer[1] > older[1] and newer[0] >= older[0]):
            faults.append(f"the history is not newest first: {'.'.join(map(str, newer[1]))} ({newer[0]}) "
                          f"stands above {'.'.join(map(str, older[1]))} ({older[0]})")
    return faults


def outside_shift_jis(line):
    """The characters of a line that Shift_JIS (code page 932, Japanese Windows') cannot hold."""
    missing = []
    for character in line:
        try:
            character.encode("cp932")
        except UnicodeEncodeError:
            missing.append(character)
    return missing


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("readme")
    parser.add_argument("--template", required=True)
    parser.add_argument("--cache", required=True)
    parser.add_argument("--version", required=True, help="the version built, which the history must have")
    parser.add_argument("--value", action="append", default=[], help="NAME=TEXT of a variable not in the cache")
    parser.add_argument("--shows", nargs="+", required=True, help="the settings that the readme must show")
    args = parser.parse_args()

    data = open(args.readme, "rb").read()
    faults = []
    if not data.startswith(b"\xef\xbb\xbf"):
        faults.append("no UTF-8 byte order mark: Notepad on a Japanese Windows would read it as Shift_JIS")
    try:
        text = data.decode("utf-8-sig")
    except UnicodeDecodeError as error:
        sys.exit(f"{args.readme}: not UTF-8: {error}")
    bare = len(re.findall(r"\r(?!\n)|(?<!\r)\n", text))
    if bare:
        faults.append(f"{bare} line ends are not CRLF")
    if not text.endswith("\r\n"):
        faults.append("the last line has no line end")
    lines = text.splitlines()
    for number, line in enumerate(lines, 1):
        if columns(line) > COLUMNS:
            faults.append(f"line {number} is {columns(line)} columns wide, more than {COLUMNS}: {line}")
        missing = outside_shift_jis(line)
        if missing:
            faults.append(f"line {number} has {' '.join(missing)}, which Shift_JIS cannot hold: a Japanese "
                          f"site that copies the readme shows it garbled: {line}")
    faults += history_faults(lines, args.version)

    # The build fills a placeholder that names no variable with nothing: each must have its value.
    values = cached(args.cache)
    values.update(value.split("=", 1) for value in args.value)
    placeholders = sorted(set(re.findall(r"@([A-Za-z_]+)@", open(args.template, encoding="utf-8").read())))
    faults += [f"the template has no placeholder @{name}@" for name in args.shows if name not in placeholders]
    for name in placeholders:
        if not values.get(name, "").strip():
            faults.append(f"the placeholder @{name}@ has no value in this build")
        elif blanks_removed(values[name]) not in blanks_removed(text):
            faults.append(f"the value of @{name}@ ('{values[name]}') is not in it")

    for fault in faults:
        print(f"{args.readme}: {fault}")
    if not faults:
        print(f"{args.readme}: UTF-8 with its byte order mark, CRLF line ends, lines within {COLUMNS} "
              f"columns in Shift_JIS's characters, the values of {', '.join(placeholders)}, and the history of "
              f"{args.version}")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
