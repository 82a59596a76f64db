#!/usr/bin/env python3
"""The readme's wrapper (res/wrap-readme.py) on texts that a publisher's settings may bring: each
text and the lines that a Japanese writer would break it into at 70 columns; a run that cannot
break (an address) is written whole, however wide. The warning of characters that Shift_JIS cannot
hold is among the settings' cases (publisher_settings_test.py).

    wrap_readme_test.py --node NODE --budoux DIR
"""
import argparse
import runpy
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
COLUMNS = 70
# A katakana compound of 34 characters (68 columns), which BudouX keeps as one phrase: what
# follows it in a text of one phrase falls at the line's end.
COMPOUND = "ソフトウェアアップデートインフォメーションセンターダウンロードページ"

CASES = [
    # (what the case shows, the text, the lines it must give)
    ("a line breaks between phrases, not inside a word",
     "配布元の Web ページでは最新版のダウンロードと使い方の説明と不具合のご報告の受け付けを行っています。",
     ["配布元の Web ページでは最新版のダウンロードと使い方の説明と不具合の",
      "ご報告の受け付けを行っています。"]),
    ("a line breaks after 、 or 。 near its end",
     "本ソフトウェアはフリーソフトウェアです。個人・法人を問わず、無料でお使いいただけます。"
     "転載・再配布は自由ですが、内容を変えず、この説明書を添えてください。",
     ["本ソフトウェアはフリーソフトウェアです。個人・法人を問わず、",
      "無料でお使いいただけます。転載・再配布は自由ですが、内容を変えず、",
      "この説明書を添えてください。"]),
    ("a line breaks at the end of a sentence further from its end",
     "利用条件と、転載・再配布の条件は配布元が定めます。配布元の Web ページをご覧ください。",
     ["利用条件と、転載・再配布の条件は配布元が定めます。",
      "配布元の Web ページをご覧ください。"]),
    ("no short leftover alone on the last line",
     "ご意見や不具合のご報告は、配布元の Web ページのフォームからお寄せください。",
     ["ご意見や不具合のご報告は、配布元の Web ページのフォームから",
      "お寄せください。"]),
    ("no line begins with a long vowel mark",
     COMPOUND + "データベースサーバー",
     [COMPOUND, "データベースサーバー"]),
    ("no line begins with a small kana",
     COMPOUND + "ショッピングモール",
     [COMPOUND, "ショッピングモール"]),
    ("no line begins with a closing bracket",
     "「" + COMPOUND + "」をご覧ください。",
     ["「ソフトウェアアップデートインフォメーションセンターダウンロードペー",
      "ジ」をご覧ください。"]),
    ("no line ends with an opening bracket",
     COMPOUND + "【重要】お知らせをご覧ください。",
     [COMPOUND, "【重要】お知らせをご覧ください。"]),
    ("a quoted text that fits on a line is never broken: it goes whole to the next line",
     "コントロール パネルの左側にある「インストールされた更新プログラムを表示」をクリックします。",
     ["コントロール パネルの左側にある",
      "「インストールされた更新プログラムを表示」をクリックします。"]),
    ("nor is a short aside in brackets",
     "1. Kalvor.exe を起動すると、4 つの欄に今年が表示されます（パソコンの日付によります）。",
     ["1. Kalvor.exe を起動すると、4 つの欄に今年が表示されます",
      "   （パソコンの日付によります）。"]),
    ("a list item's continued lines begin under its text",
     "1. 年を入力して「更新」ボタンを押すと、ほかの 3 つの欄がそれぞれの暦に変わり、変換元の欄は入力したままです。",
     ["1. 年を入力して「更新」ボタンを押すと、ほかの 3 つの欄がそれぞれの暦に",
      "   変わり、変換元の欄は入力したままです。"]),
    ("a blank inside a phrase holds: the publisher line stays whole",
     "欄の下には「更新」ボタンと「終了」ボタンがあり、その下の右側の「2019 example.com」をクリックすると開きます。",
     ["欄の下には「更新」ボタンと「終了」ボタンがあり、その下の右側の",
      "「2019 example.com」をクリックすると開きます。"]),
    ("a word of Latin letters breaks only at a blank",
     "Copyright (C) 2019-2026 Wareki Software Studio. All rights reserved worldwide.",
     ["Copyright (C) 2019-2026 Wareki Software Studio. All rights",
      "reserved worldwide."]),
    ("a line breaks after full-width punctuation inside a phrase, before an address",
     "最新版のダウンロード、ご意見とご要望のフォームはこちらのページです：https://kalvor-app.test/form",
     ["最新版のダウンロード、ご意見とご要望のフォームはこちらのページです：",
      "https://kalvor-app.test/form"]),
    ("an indented address wider than a line is written whole, after its indentation",
     "  https://kalvor-app.test/download/software/japanese-calendar/kalvor/latest.html?from=readme",
     ["  https://kalvor-app.test/download/software/japanese-calendar/kalvor/latest.html?from=readme"]),
    ("an address wider than a line is written whole, on a line of its own",
     "配布元：https://kalvor-app.test/download/software/japanese-calendar/kalvor/latest.html?from=readme",
     ["配布元：",
      "https://kalvor-app.test/download/software/japanese-calendar/kalvor/latest.html?from=readme"]),
]

def load_wrapper():
    """The wrapper's functions, by name: its file name is no module name."""
    return runpy.run_path(str(ROOT / "res" / "wrap-readme.py"))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0],
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--node", required=True)
    parser.add_argument("--budoux", required=True)
    args = parser.parse_args()
    wrapper = load_wrapper()
    failed = 0
    for name, text, expected in CASES:
        lines = wrapper["wrap_text"](text, COLUMNS, args.node, args.budoux)
        if lines == expected:
            print(f"passed  {name}")
            continue
        failed += 1
        print(f"FAILED  {name}:\n  gave      {lines}\n  expected  {expected}")
    print(f"{len(CASES) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
