#!/usr/bin/env python3
"""The build's check of a publisher's settings (res/CheckPublisherSettings.cmake), run as the build
runs it: each setting configured alone with a value that the dialog or the readme cannot hold, or
that could break out of its string, must be refused with its message; one holding characters that
Shift_JIS cannot hold must be warned of, naming the setting; the longest that fit must be taken
without a word.

    publisher_settings_test.py --cmake CMAKE --node NODE --budoux DIR
"""
import argparse
import re
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
CHECK = ROOT / "res" / "CheckPublisherSettings.cmake"
# Settings that the build takes; each case changes one.
TAKEN_SETTINGS = {
    "KALVOR_PUBLISHER_URL": "https://kalvor-app.test/",
    "KALVOR_PUBLISHER_DOMAIN": "kalvor-app.test",
    "KALVOR_COMPANY_NAME": "和暦ソフト工房",
    "KALVOR_LEGAL_COPYRIGHT": "Copyright (C) 2019 和暦ソフト工房",
    "KALVOR_TERMS": "転載は自由です。",
    "KALVOR_DISCLAIMER": "作者は責任を負いません。",
    "KALVOR_CONTACT": "Web ページのフォームからどうぞ。",
}
# A domain that the publisher line shows whole, and an address that a readme line holds whole.
LONGEST_DOMAIN = "wareki-soft.com"  # 15 characters
LONGEST_URL = "https://kalvor-app.test/" + "d" * 41 + ".html"  # 70 characters
# An address of 84 characters in a sentence of the terms: it cannot break, and no line holds it.
LONG_ADDRESS = "https://kalvor-app.test/download/software/japanese-calendar/kalvor/terms-of-use.html"

# What the check must do with a case's settings.
TAKEN = "taken"        # exit status 0, no warning
WARNED = "warned"      # exit status 0, a warning with the message
REFUSED = "refused"    # an exit status not 0, with the message

CASES = [
    # (the case, the setting, its value, what the check must do, the message expected)
    ("the settings taken", None, None, TAKEN, None),
    ("the longest domain shown", "KALVOR_PUBLISHER_DOMAIN", LONGEST_DOMAIN, TAKEN, None),
    ("the longest address", "KALVOR_PUBLISHER_URL", LONGEST_URL, TAKEN, None),
    ("an address as long as a line, in the terms", "KALVOR_TERMS", f"規約：{LONGEST_URL}", TAKEN, None),
    ("a semicolon, which CMake's lists split at", "KALVOR_TERMS", "転載は自由です; 改変は禁止です。", TAKEN, None),
    ("characters of Shift_JIS that are not in ASCII", "KALVOR_COMPANY_NAME", "～①㈱・■ 和暦ソフト工房", TAKEN, None),
    ("a domain one character too long for the publisher line", "KALVOR_PUBLISHER_DOMAIN", LONGEST_DOMAIN + "x",
     REFUSED, "KALVOR_PUBLISHER_DOMAIN 'wareki-soft.comx' has 16 characters, more than the dialog's publisher "
     "line can show"),
    ("an address one character too long for the readme", "KALVOR_PUBLISHER_URL", LONGEST_URL + "l", REFUSED,
     f"KALVOR_PUBLISHER_URL holds '{LONGEST_URL}l', which cannot be broken over two lines of the readme: 71 "
     "columns, more than a line holds (70)"),
    ("an address too long for the readme, in the terms", "KALVOR_TERMS",
     f"利用条件は次のページをご覧ください：{LONG_ADDRESS}", REFUSED,
     f"KALVOR_TERMS holds '{LONG_ADDRESS}', which cannot be broken over two lines of the readme: 84 columns"),
    ("a word of Latin letters too long for the readme, in the contact", "KALVOR_CONTACT",
     "メールは " + "kalvor.support.desk." * 3 + "example@example.com まで。", REFUSED,
     "KALVOR_CONTACT holds '" + "kalvor.support.desk." * 3 + "example@example.com', which cannot be broken "
     "over two lines of the readme: 79 columns"),
    ("an address that is not https", "KALVOR_PUBLISHER_URL", "http://kalvor-app.test/", REFUSED,
     "KALVOR_PUBLISHER_URL must be a plain https:// address"),
    ("an address with a quote", "KALVOR_PUBLISHER_URL", 'https://kalvor-app.test/"); x("', REFUSED,
     "KALVOR_PUBLISHER_URL must be a plain https:// address"),
    ("a domain with a quote", "KALVOR_PUBLISHER_DOMAIN", 'kalvor".test', REFUSED,
     "KALVOR_PUBLISHER_DOMAIN must be a plain domain name"),
    ("a company name with a quote", "KALVOR_COMPANY_NAME", 'Kalvor" BLOCK "x', REFUSED,
     "KALVOR_COMPANY_NAME may hold neither quotes nor backslashes"),
    ("a copyright with a backslash", "KALVOR_LEGAL_COPYRIGHT", "Copyright (C) 2019 Kalvor\\", REFUSED,
     "KALVOR_LEGAL_COPYRIGHT may hold neither quotes nor backslashes"),
    ("empty terms", "KALVOR_TERMS", " ", REFUSED, "KALVOR_TERMS must not be empty"),
    ("an empty disclaimer", "KALVOR_DISCLAIMER", "", REFUSED, "KALVOR_DISCLAIMER must not be empty"),
    ("an empty contact", "KALVOR_CONTACT", "\t", REFUSED, "KALVOR_CONTACT must not be empty"),
    ("a copyright sign, which Shift_JIS cannot hold", "KALVOR_LEGAL_COPYRIGHT", "Copyright © 2019 和暦ソフト工房",
     WARNED, "KALVOR_LEGAL_COPYRIGHT holds ©, which Shift_JIS (code page 932) cannot hold"),
    ("the era name Reiwa in one character, in the contact", "KALVOR_CONTACT", "㋿ 8 年 1 月からお答えします。", WARNED,
     "KALVOR_CONTACT holds ㋿, which Shift_JIS (code page 932) cannot hold"),
]


def configure(cmake, wrapper, settings):
    """The check run on `settings`: its exit status and its messages, lines joined."""
    definitions = [f"-D{name}={value}" for name, value in settings.items()]
    result = subprocess.run([cmake, *definitions, f"-DKALVOR_WRAP_README={';'.join(wrapper)}", "-P", str(CHECK)],
                            capture_output=True, text=True, check=False)
    return result.returncode, re.sub(r"\s+", " ", result.stdout + result.stderr)


def judged(expected, message, status, output):
    """Why the check's answer is not the one expected, or None."""
    warned = "CMake Warning" in output
    if expected == REFUSED:
        if status == 0 or message not in output:
            return f"expected the refusal '{message}'"
    elif status != 0:
        return "refused"
    elif expected == WARNED and (not warned or message not in output):
        return f"expected the warning '{message}'"
    elif expected == TAKEN and warned:
        return "warned"
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0],
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--cmake", required=True)
    parser.add_argument("--node", required=True)
    parser.add_argument("--budoux", required=True)
    args = parser.parse_args()
    # The readme's wrapper, as cmake/ReadmeWrapping.cmake gives it to the check.
    wrapper = [sys.executable, "-B", str(ROOT / "res" / "wrap-readme.py"), "--node", args.node, "--budoux",
               args.budoux]
    failed = 0
    for name, setting, value, expected, message in CASES:
        settings = dict(TAKEN_SETTINGS)
        if setting:
            settings[setting] = value
        status, output = configure(args.cmake, wrapper, settings)
        fault = judged(expected, message, status, output)
        if fault:
            failed += 1
            print(f"FAILED  {name}: {fault}; got exit status {status}: {output}")
        else:
            print(f"passed  {name}")
    print(f"{len(CASES) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
