#!/usr/bin/env python3
"""Shows that the readme's check can fail: each fault, made alone in a copy of a good readme (or of
its template), must be refused with its message, and the readme as built must pass.
scripts/release.sh relies on this check to refuse a release whose readme is broken.

    check_readme_refusals.py README @ARGUMENTS (the arguments of check_readme.py)
"""
import re
import subprocess
import sys
import tempfile
from pathlib import Path

CHECK = Path(__file__).with_name("check_readme.py")
HISTORY = "■ 更新履歴"


def newest_entry(text):
    """The history's first entry line: its date, the ideographic space, its version."""
    after = text[text.index(HISTORY):]
    return re.search(r"^\d{4}/\d{2}/\d{2}　Ver\.[\d.]+$", after, re.MULTILINE).group(0)


def replaced(old, new):
    """A fault: the first `old` of the readme made `new`; `old` must be there."""
    def mutate(text):
        if callable(old):
            found = old(text)
        else:
            found = old
        assert found in text, f"the readme has no '{found}'"
        return text.replace(found, new(found) if callable(new) else new, 1)
    return mutate


def version_of(entry):
    return entry.split("Ver.")[1]


def as_built(text):
    """The readme's bytes as the build writes them: a byte order mark, CRLF line ends."""
    return b"\xef\xbb\xbf" + text.replace("\n", "\r\n").encode("utf-8")


def unchanged(text):
    return text


# (the fault, what it does to the readme's text, how the text is written, what it does to the
# template, a part of the message expected)
CASES = [
    ("a character that Shift_JIS cannot hold", replaced("Copyright (C)", "Copyright ©"), as_built, None,
     "has ©, which Shift_JIS cannot hold"),
    ("an impossible date in the history",
     replaced(newest_entry, lambda entry: "2026/02/30　Ver." + version_of(entry)), as_built, None, "has no real date"),
    ("an older entry above a newer one",
     replaced(newest_entry, lambda entry: f"{entry}\n・…\n2099/12/31　Ver.{version_of(entry)}.1"), as_built, None,
     "the history is not newest first"),
    ("a history whose newest entry is not the version built",
     replaced(newest_entry, lambda entry: entry.replace("Ver." + version_of(entry), "Ver.0.9.0.0")), as_built, None,
     "the history has no entry for"),
    ("an entry with a blank where the ideographic space stands",
     replaced(newest_entry, lambda entry: entry.replace("　", " ")), as_built, None, "the history has no entry for"),
    ("a history entry that says nothing of what changed",
     replaced("・初版。", ""), as_built, None, "says nothing of what changed"),
    ("the version taken out of the title line",
     lambda text: re.sub(r"^Kalvor Ver\.[\d.]+　", "Kalvor Ver.　", text, count=1), as_built, None,
     "the value of @PROJECT_VERSION@"),
    ("words added to the template's own text, after a setting's value",
     replaced("Copyright (C) 2019 Kalvor Project\n", "Copyright (C) 2019 Kalvor Project　試用版\n"), as_built, None,
     "the template's text is not where it stands: after"),
    ("a setting's value missing",
     lambda text: re.sub(r"(■ 連絡先\n)[^\n]*\n", r"\1\n", text, count=1), as_built, None,
     "the value of @KALVOR_CONTACT@"),
    ("a line wider than a readme line",
     lambda text: text.replace("\n\n", "\n" + "あ" * 36 + "\n\n", 1), as_built, None,
     "columns wide, more than 70"),
    ("line ends without CR", unchanged, lambda text: b"\xef\xbb\xbf" + text.encode("utf-8"), None,
     "line ends are not CRLF"),
    ("no byte order mark", unchanged, lambda text: as_built(text)[3:], None, "no UTF-8 byte order mark"),
    ("a quoted label broken over two lines",
     replaced("「インストールされた更新プログラムを表示」", "「インストールされた\n更新プログラムを表示」"), as_built, None,
     "ends inside 「インストールされた更新プログラムを表示」, which is never broken"),
    ("a short aside broken over two lines",
     replaced("（パソコンの日付によります）", "（パソコンの\n   日付によります）"), as_built, None,
     "ends inside （パソコンの日付によります）, which is never broken"),
    ("a template line ended inside a phrase", unchanged, as_built,
     replaced("置き換わります", "置き換わり\nます"), "ends a line inside a phrase, '置き換わり／ます"),
]


def run_check(readme, arguments, template=None):
    extra = ["--template", str(template)] if template else []
    result = subprocess.run([sys.executable, "-B", str(CHECK), str(readme), *arguments, *extra],
                            capture_output=True, text=True, check=False)
    return result.returncode, result.stdout + result.stderr


def template_of(arguments):
    """The template that the arguments name, from the arguments file where they come from one."""
    words = []
    for word in arguments:
        words += Path(word[1:]).read_text(encoding="utf-8").splitlines() if word.startswith("@") else [word]
    return Path(words[words.index("--template") + 1])


def main():
    readme, arguments = Path(sys.argv[1]), sys.argv[2:]
    good = readme.read_bytes().decode("utf-8-sig").replace("\r\n", "\n")
    template = template_of(arguments).read_text(encoding="utf-8-sig")
    status, output = run_check(readme, arguments)
    if status != 0:
        print(f"FAIL the readme as built is refused:\n{output}")
        return 1
    print("passed  the readme as built")
    failed = 0
    with tempfile.TemporaryDirectory() as folder:
        for name, mutate_readme, written, mutate_template, expected in CASES:
            copy = Path(folder) / "readme.txt"
            copy.write_bytes(written(mutate_readme(good)))
            template_copy = None
            if mutate_template:
                template_copy = Path(folder) / "readme.txt.in"
                template_copy.write_text(mutate_template(template), encoding="utf-8-sig")
            status, output = run_check(copy, arguments, template_copy)
            if status != 0 and expected in output:
                print(f"passed  refused: {name}")
            else:
                failed += 1
                print(f"FAILED  {name}: expected a refusal saying '{expected}', got exit status {status}:\n{output}")
    print(f"{len(CASES) + 1 - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
