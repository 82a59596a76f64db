#!/usr/bin/env python3
"""Checks the release's readme as the build wrote it, the file that the archive ships:
- UTF-8 with its byte order mark, and CRLF line ends only;
- no line wider than Notepad shows without scrolling, and no character that Shift_JIS cannot hold;
- its template's text with each placeholder's value in this build (from the build's cache, or given)
  where the placeholder stands, the publisher's settings among them; blanks and line ends aside,
  which the wrapping moves;
- each line that the template ends inside a paragraph ends between two phrases, where the build's
  wrapping (res/wrap-readme.py) could have ended it;
- no line ends inside a quoted text, 「…」, that fits on a line, or inside a short aside, （…）, which
  the wrapping keeps whole;
- a history whose newest entry is the version built, each entry with a real date and what changed,
  newest first.

    check_readme.py README --template TEMPLATE --cache CMakeCache.txt --version VERSION
                    [--value NAME=TEXT]... --shows SETTING... --node NODE --budoux DIR
    check_readme.py README @ARGUMENTS    the arguments from a file, one a line, as the build writes them
"""
import argparse
import datetime
import re
import runpy
import sys
import unicodedata
from pathlib import Path

# The widest line, in columns: a character that a Japanese font draws full width (a kanji, a kana,
# a full-width digit, ■ or ・) takes two.
COLUMNS = 70


def columns(line):
    return sum(2 if unicodedata.east_asian_width(c) in "WFA" else 1 for c in line)


# The history's heading, and each entry's first line: its date and its version. What changed follows
# it, an item (・) a change.
HISTORY = "■ 更新履歴"
ENTRY = re.compile(r"^(\d{4})/(\d{2})/(\d{2})　Ver\.(\d+(?:\.\d+)*)$")


# A placeholder of the template, which the build fills with a variable's value.
PLACEHOLDER = re.compile(r"@([A-Za-z_]+)@")
# The readme's wrapper, whose rules say where a line may end.
WRAPPER = Path(__file__).resolve().parents[2] / "res" / "wrap-readme.py"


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


def placement_faults(text, template, values):
    """Where the readme departs from its template with each placeholder's value where it stands,
    blanks and line ends aside: the first such place, since what follows it cannot be lined up."""
    readme, at = blanks_removed(text), 0
    parts = PLACEHOLDER.split(template)  # the template's texts, and between them the placeholders' names
    for index, part in enumerate(parts):
        placeholder = index % 2 == 1
        expected = blanks_removed(values.get(part, "") if placeholder else part)
        if not readme.startswith(expected, at):
            what = f"the value of @{part}@ ('{values.get(part, '')}')" if placeholder else "the template's text"
            return [f"{what} is not where it stands: after '{readme[max(0, at - 20):at]}' the readme has "
                    f"'{readme[at:at + 30]}', where it should have '{expected[:30]}'"]
        at += len(expected)
    if at < len(readme):
        return [f"the readme goes on after its template's end: '{readme[at:at + 30]}'"]
    return []


def held_break_faults(lines, width):
    """The lines that end inside what the wrapper never breaks: a quoted text that fits on a line, which
    names what the reader looks for on the screen, or a short aside in brackets."""
    wrapper = runpy.run_path(str(WRAPPER))
    faults = []
    for number, (line, following) in enumerate(zip(lines, lines[1:]), 1):
        joined = line + following.lstrip(" ")
        room = width - len(wrapper["ITEM_MARK"].match(line).group(1))
        for start, end in wrapper["held_spans"](joined, room):
            if start < len(line) < end:
                faults.append(f"line {number} ends inside {joined[start:end]}, which is never broken: it fits on "
                              f"one line, as the wrapper keeps it")
    return faults


def phrase_break_faults(template, values, width, node, budoux):
    """The template's line ends inside a paragraph that fall where the wrapper would not end a line:
    inside a phrase, or between two words of a phrase that belong together. A paragraph's lines
    follow one another without a blank line, none of them beginning a list item or a heading. A heading,
    and a setting shown on lines of its own, are paragraphs of their own: the wrapper breaks a setting."""
    wrapper = runpy.run_path(str(WRAPPER))
    paragraphs, ended = [], True
    for line in template.splitlines():
        alone = PLACEHOLDER.fullmatch(line.strip()) is not None
        line = PLACEHOLDER.sub(lambda match: values.get(match.group(1), ""), line)
        mark = wrapper["ITEM_MARK"].match(line).group(1).strip()
        if ended or alone or mark or not line.strip():
            paragraphs.append([])
        if line.strip():
            paragraphs[-1].append(line)
        # A heading is a paragraph of its own line, as is a setting.
        ended = alone or mark in ("■", "□")
    paragraphs = [lines for lines in paragraphs if len(lines) > 1]
    joined, junctions = [], []
    for lines in paragraphs:
        text, ends = lines[0], []
        for line in lines[1:]:
            line = line.strip(" ")
            # The wrapper ends a line between two runs of Latin letters only at a blank, which it drops.
            if wrapper["UNBREAKABLE"].fullmatch(text[-1]) and wrapper["UNBREAKABLE"].fullmatch(line[0]):
                text += " "
            ends.append(len(text))
            text += line
        joined.append(text)
        junctions.append(ends)
    faults = []
    phrases = wrapper["phrases_of"](joined, node, budoux) if joined else []
    for text, ends, text_phrases in zip(joined, junctions, phrases):
        indent = len(wrapper["ITEM_MARK"].match(text).group(1))
        pieces = wrapper["pieces_of"](text_phrases, width - indent)
        starts, offset = {}, 0
        for index, (piece, _) in enumerate(pieces):
            starts[offset] = index
            offset += len(piece)
        for end in ends:
            index = starts.get(end)
            if index and wrapper["may_break"](pieces[index - 1][0], pieces[index][0], pieces[index][1]):
                continue
            phrase_start = 0
            for phrase in text_phrases:
                if phrase_start + len(phrase) > end:
                    break
                phrase_start += len(phrase)
            faults.append(f"the template ends a line inside a phrase, '{text[phrase_start:end]}／"
                          f"{text[end:phrase_start + len(phrase)]}': write the paragraph on one line, which the "
                          f"build wraps between phrases")
    return faults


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
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0],
                                     formatter_class=argparse.RawDescriptionHelpFormatter, fromfile_prefix_chars="@")
    parser.add_argument("readme")
    parser.add_argument("--template", required=True)
    parser.add_argument("--cache", required=True)
    parser.add_argument("--version", required=True, help="the version built, which the history must have")
    parser.add_argument("--value", action="append", default=[], help="NAME=TEXT of a variable not in the cache")
    parser.add_argument("--shows", nargs="+", required=True, help="the settings that the readme must show")
    parser.add_argument("--node", required=True, help="the Node.js program that runs BudouX")
    parser.add_argument("--budoux", required=True, help="the folder of the BudouX package")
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
    faults += held_break_faults(lines, COLUMNS)

    # The build fills a placeholder that names no variable with nothing: each must have its value.
    values = cached(args.cache)
    values.update(value.split("=", 1) for value in args.value)
    template = open(args.template, encoding="utf-8-sig").read()
    placeholders = sorted(set(PLACEHOLDER.findall(template)))
    faults += [f"the template has no placeholder @{name}@" for name in args.shows if name not in placeholders]
    faults += [f"the placeholder @{name}@ has no value in this build" for name in placeholders
               if not values.get(name, "").strip()]
    faults += placement_faults(text, template, values)
    faults += phrase_break_faults(template, values, COLUMNS, args.node, args.budoux)

    for fault in faults:
        print(f"{args.readme}: {fault}")
    if not faults:
        print(f"{args.readme}: UTF-8 with its byte order mark, CRLF line ends, lines within {COLUMNS} "
              f"columns in Shift_JIS's characters, its template with the values of {', '.join(placeholders)} "
              f"where they stand, its lines ended between phrases and never inside a quoted text or a short aside, "
              f"and the history of {args.version}")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
