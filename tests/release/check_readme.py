#!/usr/bin/env python3
"""Checks the release's readme as the build wrote it, the file that the archive ships: UTF-8 with
its byte order mark and CRLF line ends only, no line wider than Notepad shows without scrolling,
every placeholder of its template filled with its value in this build (from the build's cache, or
given), and the publisher's settings among them.

    check_readme.py README --template TEMPLATE --cache CMakeCache.txt [--value NAME=TEXT]...
                    --shows SETTING...
"""
import argparse
import re
import sys
import unicodedata

# The widest line, in columns: a character that a Japanese font draws full width (a kanji, a kana,
# a full-width digit, ■ or ・) takes two.
COLUMNS = 70


def columns(line):
    return sum(2 if unicodedata.east_asian_width(c) in "WFA" else 1 for c in line)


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


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("readme")
    parser.add_argument("--template", required=True)
    parser.add_argument("--cache", required=True)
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
    for number, line in enumerate(text.splitlines(), 1):
        if columns(line) > COLUMNS:
            faults.append(f"line {number} is {columns(line)} columns wide, more than {COLUMNS}: {line}")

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
              f"columns, and the values of {', '.join(placeholders)}")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
