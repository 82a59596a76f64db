#!/usr/bin/env python3
"""The build's refusals of a publisher's settings (res/CheckPublisherSettings.cmake): each setting
configured alone with a value that the dialog or the readme cannot hold, or that could break out of
its string, must be refused with its message; the longest that fit must be taken.

    publisher_settings_test.py --cmake CMAKE
"""
import argparse
import re
import subprocess
import sys
from pathlib import Path

CHECK = Path(__file__).resolve().parents[2] / "res" / "CheckPublisherSettings.cmake"
# Settings that the build takes; each case changes one.
TAKEN = {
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

CASES = [
    # (the case, the setting, its value, the message expected; None: taken)
    ("the settings taken", None, None, None),
    ("the longest domain shown", "KALVOR_PUBLISHER_DOMAIN", LONGEST_DOMAIN, None),
    ("the longest address", "KALVOR_PUBLISHER_URL", LONGEST_URL, None),
    ("a domain one character too long for the publisher line", "KALVOR_PUBLISHER_DOMAIN", LONGEST_DOMAIN + "x",
     "KALVOR_PUBLISHER_DOMAIN 'wareki-soft.comx' has 16 characters, more than the dialog's publisher line can "
     "show"),
    ("an address one character too long for the readme", "KALVOR_PUBLISHER_URL", LONGEST_URL + "l",
     "has 71 characters, more than the readme's lines hold (70)"),
    ("an address that is not https", "KALVOR_PUBLISHER_URL", "http://kalvor-app.test/",
     "KALVOR_PUBLISHER_URL must be a plain https:// address"),
    ("an address with a quote", "KALVOR_PUBLISHER_URL", 'https://kalvor-app.test/"); x("',
     "KALVOR_PUBLISHER_URL must be a plain https:// address"),
    ("a domain with a quote", "KALVOR_PUBLISHER_DOMAIN", 'kalvor".test',
     "KALVOR_PUBLISHER_DOMAIN must be a plain domain name"),
    ("a company name with a quote", "KALVOR_COMPANY_NAME", 'Kalvor" BLOCK "x',
     "KALVOR_COMPANY_NAME may hold neither quotes nor backslashes"),
    ("a copyright with a backslash", "KALVOR_LEGAL_COPYRIGHT", "Copyright (C) 2019 Kalvor\\",
     "KALVOR_LEGAL_COPYRIGHT may hold neither quotes nor backslashes"),
    ("empty terms", "KALVOR_TERMS", " ", "KALVOR_TERMS must not be empty"),
]


def configure(cmake, settings):
    """The check run on `settings`: its exit status and its messages, lines joined."""
    definitions = [f"-D{name}={value}" for name, value in settings.items()]
    result = subprocess.run([cmake, *definitions, "-P", str(CHECK)], capture_output=True, text=True, check=False)
    return result.returncode, re.sub(r"\s+", " ", result.stdout + result.stderr)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--cmake", required=True)
    args = parser.parse_args()
    failed = 0
    for name, setting, value, message in CASES:
        settings = dict(TAKEN)
        if setting:
            settings[setting] = value
        status, output = configure(args.cmake, settings)
        if message is None and status != 0:
            failed += 1
            print(f"FAILED  {name}: refused: {output}")
        elif message is not None and (status == 0 or message not in output):
            failed += 1
            print(f"FAILED  {name}: expected the refusal '{message}', got exit status {status}: {output}")
        else:
            print(f"passed  {name}")
    print(f"{len(CASES) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
