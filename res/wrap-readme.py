#!/usr/bin/env python3
"""Writes the release's readme as Windows editors expect it: UTF-8 with a byte order mark, CRLF line
ends, and no line wider than 70 columns, a full-width character counting two. Notepad does not wrap
by default. The template is wrapped by hand; what the build's settings put in it is wrapped here, by
the rules of Japanese text: a line may break between any two Japanese characters, but not before a
closing bracket, a comma, a full stop or a small kana, nor after an opening bracket; a run of other
characters breaks only at a blank. A continued line keeps the indentation of the list item it
continues.

    wrap-readme.py IN OUT
"""
import re
import sys
import unicodedata

COLUMNS = 70
# Characters that may not begin a line, and those that may not end one.
NO_LINE_START = set("、。，．・：；？！ーぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ）」』】〕〉》")
NO_LINE_END = set("（「『【〔〈《")
# Where a phrase ends: a line preferably breaks there, when that leaves it at most PHRASE_SLACK
# columns short.
PHRASE_ENDS = set("、。 ")
PHRASE_SLACK = 16
# A list item's mark: its continued lines begin under the text that follows it.
ITEM_MARK = re.compile(r"^( *(?:・|□ |■ |\d+\. )?)")


def columns(text):
    """The width of a text in a Japanese editor's columns: full-width and ambiguous characters
    (such as ■) take two."""
    return sum(2 if unicodedata.east_asian_width(c) in "WFA" else 1 for c in text)


def units(text):
    """The text in pieces that never break inside: a blank, a run of other narrow characters, or
    one wide character."""
    return re.findall(r" |[\x21-\x7e]+|.", text)


def wrap(line):
    if columns(line) <= COLUMNS:
        return [line]
    indent = " " * columns(ITEM_MARK.match(line).group(1))
    pieces = units(line)
    lines, current, start = [], "", 0
    while start < len(pieces):
        # The longest run of pieces from `start` that fits and ends where a break is allowed; or,
        # where one nearly as long ends a phrase (at a comma, a full stop or a blank), that one.
        end, width, fit, phrase = start, columns(current), None, None
        while end < len(pieces) and width + columns(pieces[end]) <= COLUMNS:
            width += columns(pieces[end])
            end += 1
            if end == len(pieces) or breakable(pieces[end - 1], pieces[end]):
                fit = end
                if pieces[end - 1][-1] in PHRASE_ENDS and width > COLUMNS - PHRASE_SLACK:
                    phrase = end
        if end < len(pieces) and phrase is not None:
            fit = phrase
        if fit is None:
            fit = max(end, start + 1)  # a piece wider than a line stands alone
        lines.append((current + "".join(pieces[start:fit])).rstrip(" "))
        start = fit
        while start < len(pieces) and pieces[start] == " ":
            start += 1
        current = indent
    return lines


def breakable(before, after):
    """Whether a line may end after `before` and the next begin with `after`."""
    if after == " " or before == " ":
        return True
    if after[0] in NO_LINE_START or before[-1] in NO_LINE_END:
        return False
    return not (before.isascii() and after.isascii())


def main():
    source, target = sys.argv[1:]
    text = open(source, encoding="utf-8-sig").read()
    lines = [wrapped for line in text.splitlines() for wrapped in wrap(line)]
    with open(target, "w", encoding="utf-8-sig", newline="\r\n") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
