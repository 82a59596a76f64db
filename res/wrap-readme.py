#!/usr/bin/env python3
"""Writes the release's readme as Windows editors expect it: UTF-8 with a byte order mark, CRLF line
ends, and lines within the readme's width in columns, but for a run that cannot break (below), which is
written whole. Notepad does not wrap by default. The template gives each paragraph and each list item
on one line, and the build's settings fill it; every line wider than the readme is wrapped here, as a
Japanese writer wraps it:
- A line breaks between two phrases (文節), which BudouX finds (phrases.js). Inside a phrase it breaks
  only after full-width punctuation, at a blank between two words of Latin text, and, in a phrase
  wider than a line, between any two characters. A blank inside a phrase of Japanese text
  (「Enter キー」, 「3 つ」) holds.
- A line breaks after 。 or 、 or at a blank where one is near the line's end, after 。 where one
  is nearly as near.
- No line begins with a closing bracket, 、, 。, ー or a small kana, and none ends with an opening
  bracket.
- A quoted text, 「…」, that fits on a line is never broken: it names what the reader looks for on
  the screen (「インストールされた更新プログラムを表示」). Nor is a short aside in brackets, （…）.
- A run of printable ASCII characters (a word, a number, an address) never breaks: one wider than a
  line is written whole, on a line of its own.
- A continued line keeps the indentation of the list item it continues.
- The last line is not a short leftover, where an earlier break can give it more.
A character that a Japanese editor draws full width, or may (such as ■), counts two columns, any other
one. A character that Shift_JIS (code page 932) cannot hold, such as ©, counts one, though a Japanese
font may draw it wider: a Japanese site that copies the readme into its pages shows it garbled, so the
settings' check warns of it and the readme's check refuses it.

    wrap-readme.py --node NODE --budoux DIR --columns N wrap IN OUT
    wrap-readme.py --node NODE --budoux DIR --columns N settings NAME=TEXT...
        what the readme cannot hold of each setting shown on lines of its own: a run that cannot
        break wider than a line, refused (on standard error, exit status 1); characters that
        Shift_JIS cannot hold, warned of (on standard output)
"""
import argparse
import json
import re
import subprocess
import sys
import unicodedata
from pathlib import Path

# Characters that may not begin a line, and those that may not end one.
NO_LINE_START = set("、。，．・：；？！ーぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ）」』】〕〉》")
NO_LINE_END = set("（「『【〔〈《")
# Where a phrase ends at a full stop, a comma or a blank, a line preferably breaks there, when that
# leaves it at most so many columns short: a sentence's end is worth more room.
PHRASE_SLACK = {"。": 24, "、": 16, " ": 16}
# A paragraph's last line holds at least ORPHAN columns where an earlier break, in the second half of
# the line before it, leaves that many: a short leftover alone on a line reads as a fault.
ORPHAN = 16
# The widest aside in brackets, （…）, that a line never breaks: a short one is read at a glance.
SHORT_ASIDE = 40
# A quoted text, and an aside: their brackets.
HELD = (("「", "」"), ("（", "）"))
# A list item's mark: its continued lines begin under the text that follows it.
ITEM_MARK = re.compile(r"^( *(?:・|□ |■ |\d+\. )?)")
# Full-width punctuation, after which a line may break inside a phrase too (配布元：https://…).
PUNCTUATION_ENDS = set("、。，．：；？！）」』】〕〉》")
# What never breaks inside: a run of printable ASCII characters.
UNBREAKABLE = re.compile(r"[\x21-\x7e]+")


def columns(text):
    """The width of a text in a Japanese editor's columns: full-width and ambiguous characters
    (such as ■ and ・) take two."""
    return sum(2 if unicodedata.east_asian_width(c) in "WFA" else 1 for c in text)


def pieces_of(phrases, room):
    """A line's phrases in pieces that never break inside (a blank, a run of printable ASCII
    characters, or the Japanese text between them), each with whether the phrases let a line break
    before it: between two phrases, after full-width punctuation, and at a blank between two words
    of Latin letters. A phrase wider than `room` may break anywhere, in pieces of one character,
    but between two printable ASCII characters (may_break)."""
    pieces = []
    for phrase in phrases:
        if columns(phrase) > room:
            pieces += [(character, True) for character in phrase]
            continue
        parts = [part for part in re.split(r"( |[\x21-\x7e]+)", phrase) if part]
        latin = phrase.isascii()
        for index, part in enumerate(parts):
            before = parts[index - 1] if index else ""
            allowed = (not before or (latin and " " in (part, before)) or before[-1] in PUNCTUATION_ENDS)
            pieces.append((part, allowed))
    return pieces


def may_break(before, after, allowed):
    """Whether a line may end with the piece `before` and the next begin with `after`."""
    if not allowed:
        return False
    if before == " " or after == " ":
        return True
    if after[0] in NO_LINE_START or before[-1] in NO_LINE_END:
        return False
    return not (UNBREAKABLE.fullmatch(before) and UNBREAKABLE.fullmatch(after))


def held_spans(text, room):
    """The spans of `text` (start, end) that a line never breaks inside: each 「…」 of at most `room`
    columns, and each （…） of at most SHORT_ASIDE."""
    spans = []
    for (opening, closing), widest in zip(HELD, (room, SHORT_ASIDE)):
        for start in (i for i, c in enumerate(text) if c == opening):
            end = text.find(closing, start)
            if end >= 0 and columns(text[start:end + 1]) <= widest:
                spans.append((start, end + 1))
    return spans


def wrap(line, phrases, width):
    """The line in lines of at most `width` columns, but where a piece that cannot break is wider."""
    if columns(line) <= width:
        return [line]
    indent = " " * columns(ITEM_MARK.match(line).group(1))
    pieces = pieces_of(phrases, width - len(indent))
    texts = [text for text, _ in pieces]
    # breaks[i]: whether a line may begin with piece i.
    breaks = [False] + [may_break(texts[i - 1], texts[i], pieces[i][1]) for i in range(1, len(pieces))] + [True]
    held = held_spans(line, width - len(indent))
    offset = 0
    for i, text in enumerate(texts):
        if any(start < offset < end for start, end in held):
            breaks[i] = False
        offset += len(text)
    lines, current, start = [], "", 0
    while start < len(pieces):
        # The longest run of pieces from `start` that fits and ends where a break is allowed; or,
        # where one nearly as long ends at a comma, a full stop or a blank, that one.
        end, used, fit, preferred, written = start, columns(current), None, None, False
        while end < len(pieces) and used + columns(texts[end]) <= width:
            used += columns(texts[end])
            written = written or texts[end] != " "
            end += 1
            # A line's leading blanks alone are no line.
            if breaks[end] and written:
                fit = end
                if used > width - PHRASE_SLACK.get(texts[end - 1][-1], 0):
                    preferred = end
        if end < len(pieces) and preferred is not None:
            fit = preferred
        if fit is None:
            # Nothing fits that may end a line: up to the first place where one may end, however wide.
            fit = next(i for i in range(start + 1, len(pieces) + 1)
                       if breaks[i] and "".join(texts[start:i]).strip(" "))
        elif fit < len(pieces) and columns(indent + "".join(texts[fit:]).strip(" ")) <= width:
            fit = longer_last_line(texts, breaks, start, fit, current, indent, width)
        lines.append((current + "".join(texts[start:fit])).rstrip(" "))
        start = fit
        while start < len(pieces) and texts[start] == " ":
            start += 1
        current = indent
    return lines


def longer_last_line(texts, breaks, start, fit, current, indent, width):
    """Where the line before the last ends: `fit`, or an earlier break that gives the last line at
    least ORPHAN columns and leaves this one at least half the width."""
    if columns("".join(texts[fit:]).strip(" ")) >= ORPHAN:
        return fit
    for earlier in range(fit - 1, start, -1):
        if columns(current + "".join(texts[start:earlier]).rstrip(" ")) < width // 2:
            break
        rest = columns("".join(texts[earlier:]).strip(" "))
        if breaks[earlier] and len(indent) + rest <= width and rest >= ORPHAN:
            return earlier
    return fit


def phrases_of(texts, node, budoux):
    """Each text's phrases, from BudouX."""
    helper = Path(__file__).with_name("phrases.js")
    result = subprocess.run([node, str(helper), budoux], input=json.dumps(texts), capture_output=True,
                            text=True, encoding="utf-8", check=False)
    if result.returncode != 0:
        sys.exit(f"wrap-readme.py: {helper.name} failed (is BudouX in {budoux}? "
                 f"scripts/install-deps.sh installs it):\n{result.stderr}")
    return json.loads(result.stdout)


def wrap_text(text, width, node, budoux):
    """The text's lines, each within `width` columns but where a piece that cannot break is wider."""
    lines = text.splitlines()
    long_lines = [line for line in lines if columns(line) > width]
    phrases = dict(zip(long_lines, phrases_of(long_lines, node, budoux))) if long_lines else {}
    return [wrapped for line in lines for wrapped in wrap(line, phrases.get(line), width)]


def setting_faults(settings, width, node, budoux):
    """What the readme cannot hold of the publisher's settings, each (NAME, TEXT) shown on lines of its
    own: the refusals, of a run that cannot break and is wider than a line; and the warnings, of
    characters that Shift_JIS (code page 932) cannot hold, which a Japanese site that copies the
    readme into its pages shows garbled."""
    refusals, warnings = [], []
    for name, text in settings:
        for line in wrap_text(text, width, node, budoux):
            if columns(line) > width:
                run = line.strip(" ")
                refusals.append(f"{name} holds '{run}', which cannot be broken over two lines of the readme: "
                                f"{columns(run)} columns, more than a line holds ({width}): shorten it")
        missing = sorted({c for c in text if not can_encode(c)})
        if missing:
            warnings.append(f"{name} holds {' '.join(missing)}, which Shift_JIS (code page 932) cannot hold: a "
                            f"Japanese site that copies the readme into its pages shows it garbled")
    return refusals, warnings


def can_encode(character):
    try:
        character.encode("cp932")
        return True
    except UnicodeEncodeError:
        return False


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0],
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--node", required=True, help="the Node.js program that runs BudouX")
    parser.add_argument("--budoux", required=True, help="the folder of the BudouX package")
    parser.add_argument("--columns", type=int, required=True, help="the widest line, in columns")
    actions = parser.add_subparsers(dest="action", required=True)
    wrap_action = actions.add_parser("wrap", help="write the readme, wrapped")
    wrap_action.add_argument("source")
    wrap_action.add_argument("target")
    settings_action = actions.add_parser("settings", help="what the readme cannot hold of the settings")
    settings_action.add_argument("settings", nargs="*", metavar="NAME=TEXT")
    args = parser.parse_args()
    if args.action == "settings":
        refusals, warnings = setting_faults([setting.split("=", 1) for setting in args.settings], args.columns,
                                            args.node, args.budoux)
        for warning in warnings:
            print(warning)
        for refusal in refusals:
            print(refusal, file=sys.stderr)
        return 1 if refusals else 0
    text = open(args.source, encoding="utf-8-sig").read()
    lines = wrap_text(text, args.columns, args.node, args.budoux)
    with open(args.target, "w", encoding="utf-8-sig", newline="\r\n") as out:
        out.write("\n".join(lines) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
