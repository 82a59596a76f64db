#!/usr/bin/env python3
"""Shows that the executable check can fail: each rule of the image's hardening broken alone,
in a copy of a good Kalvor.exe whose checksum is then made right again, must fail exactly the
rules its row names: that rule, and any other that the same change breaks too.

    check_pe_refusals.py EXE (the arguments of check_pe.py)
"""
import contextlib
import io
import struct
import sys

from check_pe import (DYNAMIC_BASE, HIGH_ENTROPY_VA, IMPORT_DIRECTORY, NO_SEH, NX_COMPAT, RELOCS_STRIPPED,
                      check_image, parse_arguments)
from pe_reader import SCN_EXECUTE, SCN_SHARED, SCN_WRITE, PeFile


def set_word(data, offset, size, change):
    kind = {2: "<H", 4: "<I"}[size]
    struct.pack_into(kind, data, offset, change(struct.unpack_from(kind, data, offset)[0]))


def clear_dll_flag(flag):
    return lambda pe, data: set_word(data, pe.dll_characteristics_offset, 2, lambda v: v & ~flag)


def add_section_flag(flag, pick):
    def mutate(pe, data):
        section = next(s for s in pe.sections if pick(pe, s))
        set_word(data, section.flags_offset, 4, lambda v: v | flag)
    return mutate


def writable(pe, section):
    return bool(section.flags & SCN_WRITE)


def holds_imports(pe, section):
    return section == pe.section_of(pe.directories[IMPORT_DIRECTORY][0])


# (what is broken, the mutation, for which architectures, the rules that must then fail)
MUTATIONS = [
    ("no ASLR", clear_dll_flag(DYNAMIC_BASE), {"x86", "amd64"}, ["ASLR (dynamic base)"]),
    ("relocations stripped",
     lambda pe, data: set_word(data, pe.characteristics_offset, 2, lambda v: v | RELOCS_STRIPPED),
     {"x86", "amd64"}, ["relocations kept"]),
    ("no DEP", clear_dll_flag(NX_COMPAT), {"x86", "amd64"}, ["DEP (NX compatible)"]),
    ("no high-entropy ASLR", clear_dll_flag(HIGH_ENTROPY_VA), {"amd64"}, ["high-entropy ASLR"]),
    ("SEH handlers allowed", clear_dll_flag(NO_SEH), {"x86"}, ["no structured exception handlers (NO_SEH)"]),
    ("a writable section made executable", add_section_flag(SCN_EXECUTE, writable), {"x86", "amd64"},
     ["sections writable and executable"]),
    ("a writable section made shared", add_section_flag(SCN_SHARED, writable), {"x86", "amd64"},
     ["sections shared and writable"]),
    # The import tables' section is writable too, so it is also a writable and executable one.
    ("the import tables made executable", add_section_flag(SCN_EXECUTE, holds_imports), {"x86", "amd64"},
     ["sections writable and executable", "import tables in executable sections"]),
]


def main():
    args = parse_arguments()
    with open(args.exe, "rb") as f:
        good = f.read()
    wrong = 0
    for what, mutate, arches, expected in MUTATIONS:
        if args.arch not in arches:
            continue
        pe = PeFile(good)
        data = bytearray(good)
        mutate(pe, data)
        struct.pack_into("<I", data, pe.checksum_offset, PeFile(bytes(data)).computed_checksum())
        with contextlib.redirect_stdout(io.StringIO()):
            failures = check_image(bytes(data), args).failures
        if sorted(failures) == sorted(expected):
            print(f"refused as it should be: {what}")
        else:
            wrong += 1
            print(f"FAIL {what}: the check failed {failures}, expected {expected}")
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
