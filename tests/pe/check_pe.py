#!/usr/bin/env python3
"""Checks what a built Kalvor.exe gives Windows and its user: machine, subsystem,
security flags, imported DLLs, and the resources (dialog, icon, version record,
manifest) byte for byte as the loader will read them.

    check_pe.py EXE --arch x86|amd64 --resource-header resource.h --version VERSION --company NAME
                --copyright TEXT --publisher-line TEXT --wine-prefix-registry wine-prefix.reg
    check_pe.py EXE @ARGUMENTS    the arguments from a file, one a line, as the build writes them
"""
import argparse
import pathlib
import re
import struct
import sys
import xml.etree.ElementTree as ElementTree

from pe_reader import (RT_DIALOG, RT_GROUP_ICON, RT_ICON, RT_MANIFEST, RT_VERSION, SCN_EXECUTE, SCN_SHARED,
                       SCN_WRITE, PeFile, parse_dialogex, parse_version_block)

JAPANESE, ENGLISH_US = 1041, 1033
MACHINES = {"x86": (0x14C, 0x10B), "amd64": (0x8664, 0x20B)}
# DllCharacteristics and Characteristics flags.
HIGH_ENTROPY_VA, DYNAMIC_BASE, NX_COMPAT, NO_SEH = 0x20, 0x40, 0x100, 0x400
RELOCS_STRIPPED = 0x1
IMPORT_DIRECTORY, BASE_RELOCATION_DIRECTORY, IMPORT_ADDRESS_DIRECTORY = 1, 5, 12
# The DLLs of Windows itself that the program may use; nothing of the toolchain's.
SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "shell32.dll", "comctl32.dll", "msvcrt.dll"}

STATIC, EDIT, BUTTON_CLASS = 0x82, 0x81, 0x80
# Windows' own identifiers of the dialog's buttons.
WINDOWS_IDS = {"IDOK": 1, "IDCANCEL": 2}
EXPECTED_TABLE = pathlib.Path(__file__).with_name("expected_resources.txt")


def read_resource_header(path):
    """The numeric #defines of the resource header: {name: int}."""
    defines = {}
    for line in open(path, encoding="utf-8"):
        match = re.match(r"#define\s+(\w+)\s+(-?\d+)\s*$", line)
        if match:
            defines[match.group(1)] = int(match.group(2))
    return defines


def table_rows(kind, fields):
    """The rows of expected_resources.txt that start with `kind` (every control row, for None),
    each split into at most `fields` fields, the last one the rest of the line."""
    rows = []
    for line in open(EXPECTED_TABLE, encoding="utf-8"):
        if not line.strip() or line.startswith("#"):
            continue
        row = line.rstrip("\n").split(None, fields - 1)
        if row[0] == kind or (kind is None and row[0] not in TABLE_KINDS):
            rows.append(row)
    return rows


# The rows of the table that are not controls.
TABLE_KINDS = {"dialog", "caption", "style", "version"}


def expected_dialog():
    """The dialog of the table: (style, ex-style, (x, y, width, height), caption, (points, font, weight,
    italic, charset))."""
    dialog, = table_rows("dialog", 12)
    caption, = table_rows("caption", 2)
    style, ex_style, *numbers = dialog[1:11]
    x, y, width, height, points, weight, italic, charset = (int(n) for n in numbers)
    return (int(style, 16), int(ex_style, 16), (x, y, width, height), caption[1],
            (points, dialog[11], weight, italic, charset))


def expected_version_texts():
    """The version record's fixed texts of the table, by name."""
    return {name: text for _, name, text in table_rows("version", 3)}


def font_replacements(path):
    """The font names that a Wine registry file maps to others, under Fonts\\Replacements."""
    names, in_section = set(), False
    for line in open(path, encoding="utf-8"):
        line = line.strip()
        if line.startswith("["):
            in_section = line.endswith("\\Fonts\\Replacements]")
        elif in_section and line.startswith('"'):
            names.add(line.split('"')[1])
    return names


def expected_controls(identifiers, publisher_line):
    """The controls of the table: (class, id, text, (x, y, width, height), style)."""
    styles = {name: int(value, 16) for _, name, value in table_rows("style", 3)}
    controls = []
    for fields in table_rows(None, 8):
        cls, name, x, y, width, height, style = fields[:7]
        text = fields[7] if len(fields) > 7 else ""
        cid = int(name) if name.lstrip("-").isdigit() else identifiers[name]
        controls.append((class_ordinal(cls), cid, text.replace("{publisher_line}", publisher_line),
                         (int(x), int(y), int(width), int(height)), styles[style]))
    return controls


class Checker:
    def __init__(self):
        self.passed = 0
        self.failures = []

    def equal(self, what, actual, expected):
        if actual == expected:
            self.passed += 1
        else:
            self.failures.append(what)
            print(f"FAIL {what}: {actual!r}, expected {expected!r}")


def class_ordinal(name):
    # windres writes the predefined classes by ordinal, as Microsoft's compiler does.
    return {"button": BUTTON_CLASS, "edit": EDIT, "static": STATIC}.get(str(name).lower(), name)


def named(table, dll):
    """What an import table lists for `dll`, whatever the case of its name."""
    return next((functions for name, functions in table.items() if name.lower() == dll), [])


def check_headers(check, pe, arch, imports):
    machine, magic = MACHINES[arch]
    check.equal("machine", pe.machine, machine)
    check.equal("optional header", pe.magic, magic)
    check.equal("subsystem (2: Windows GUI)", pe.subsystem, 2)
    check.equal("symbol table stripped", (pe.symbol_table, pe.symbol_count), (0, 0))
    # No link time in the header: the same sources give the same bytes.
    check.equal("time stamp", pe.timestamp, 0)
    check.equal("checksum agrees with the bytes", hex(pe.stored_checksum()), hex(pe.computed_checksum()))
    dlls = {name.lower() for name in imports}
    check.equal("DLLs beyond those of Windows", sorted(dlls - SYSTEM_DLLS), [])
    check.equal("registers with the restart manager", "RegisterApplicationRestart" in named(imports, "kernel32.dll"),
                True)


def check_hardening(check, pe, arch):
    """The rules a Windows reviewer's binary analyser checks in an image that GCC built."""
    check.equal("ASLR (dynamic base)", bool(pe.dll_characteristics & DYNAMIC_BASE), True)
    # ASLR needs the relocations to move the image.
    check.equal("relocations kept",
                (pe.characteristics & RELOCS_STRIPPED, pe.directories[BASE_RELOCATION_DIRECTORY][0] != 0), (0, True))
    check.equal("DEP (NX compatible)", bool(pe.dll_characteristics & NX_COMPAT), True)
    if arch == "amd64":
        check.equal("high-entropy ASLR", bool(pe.dll_characteristics & HIGH_ENTROPY_VA), True)
    else:
        # GNU ld writes no SafeSEH table: an x86 image declares that it has no handlers at all.
        check.equal("no structured exception handlers (NO_SEH)", bool(pe.dll_characteristics & NO_SEH), True)
    check.equal("sections writable and executable",
                [s.name for s in pe.sections if s.flags & SCN_WRITE and s.flags & SCN_EXECUTE], [])
    check.equal("sections shared and writable",
                [s.name for s in pe.sections if s.flags & SCN_SHARED and s.flags & SCN_WRITE], [])
    tables = {pe.section_of(rva) for rva, _ in (pe.directories[IMPORT_DIRECTORY],
                                                pe.directories[IMPORT_ADDRESS_DIRECTORY]) if rva}
    check.equal("import tables in executable sections", [s.name for s in tables if s.flags & SCN_EXECUTE], [])


def check_shell_call(check, pe, imports):
    """The shell is not loaded at every start: the publisher line's click looks ShellExecuteW
    up at run time, so the DLL and the function must be named in the image."""
    check.equal("SHELL32 imported at start-up", named(imports, "shell32.dll"), [])
    looked_up = "shell32.dll".encode("utf-16-le") in pe.data.lower() and b"\0ShellExecuteW\0" in pe.data
    check.equal("ShellExecuteW looked up at run time", looked_up, True)


def check_dialog(check, resources, header, publisher_line, wine_registry):
    dialogs = [r for r in resources if r[0] == RT_DIALOG]
    check.equal("dialogs (name, language)", [(r[1], r[2]) for r in dialogs], [(header["IDD_KALVOR_DIALOG"], JAPANESE)])
    if not dialogs:
        return
    d = parse_dialogex(dialogs[0][3])
    check.equal("dialog version, signature, help id", (d["version"], d["signature"], d["help_id"]), (1, 0xFFFF, 0))
    style, ex_style, rect, caption, font = expected_dialog()
    check.equal("dialog style", hex(d["style"]), hex(style))
    check.equal("dialog extended style", hex(d["ex_style"]), hex(ex_style))
    check.equal("dialog rectangle", d["rect"], rect)
    check.equal("dialog menu and class", (d["menu"], d["class"]), (None, None))
    check.equal("dialog caption", d["caption"], caption)
    check.equal("dialog font", (d["point_size"], d["typeface"], d["weight"], d["italic"], d["charset"]), font)
    # Else the tests' Wine draws the dialog in whatever font it finds instead.
    check.equal("dialog font mapped to a packaged one in the tests' Wine prefix",
                d["typeface"] in font_replacements(wine_registry), True)
    expected = expected_controls({**header, **WINDOWS_IDS}, publisher_line)
    check.equal("control count", len(d["controls"]), len(expected))
    for number, (control, (cls, cid, text, rect, style)) in enumerate(zip(d["controls"], expected), 1):
        actual = (class_ordinal(control["class_name"]), control["id"], control["text"] or "", control["rect"],
                  hex(control["style"]), control["ex_style"], control["help_id"], control["extra"])
        check.equal(f"control {number}", actual, (cls, cid, text, rect, hex(style), 0, 0, 0))


def check_icon(check, resources, header):
    groups = [r for r in resources if r[0] == RT_GROUP_ICON]
    check.equal("icon groups (name, language)", [(r[1], r[2]) for r in groups], [(header["IDR_MAINFRAME"], JAPANESE)])
    if not groups:
        return
    data = groups[0][3]
    reserved, kind, count = struct.unpack_from("<HHH", data, 0)
    check.equal("icon group header", (reserved, kind, count), (0, 1, 3))
    images = {r[1]: r[3] for r in resources if r[0] == RT_ICON}
    found = []
    for i in range(count):
        width, height, colours, _, planes, bits, size, image_id = struct.unpack_from("<BBBBHHIH", data, 6 + 14 * i)
        image = images.get(image_id, b"")
        header = struct.unpack_from("<IiiHH", image, 0) if len(image) >= 16 else None
        found.append((width, height, planes, bits, size == len(image), header and header[1:] == (16, 32, 1, bits)))
    check.equal("icon images (w, h, planes, bits, size agrees, bitmap agrees)", found,
                [(16, 16, 1, 4, True, True), (16, 16, 1, 8, True, True), (16, 16, 1, 32, True, True)])


def check_version(check, resources, version, company, copyright_line):
    versions = [r for r in resources if r[0] == RT_VERSION]
    check.equal("version records (name, language)", [(r[1], r[2]) for r in versions], [(1, JAPANESE)])
    if not versions:
        return
    key, fixed, children, _ = parse_version_block(versions[0][3])
    check.equal("version record key", key, "VS_VERSION_INFO")
    (signature, _, file_ms, file_ls, product_ms, product_ls, mask, flags, os, file_type,
     subtype) = struct.unpack_from("<11I", fixed, 0)
    numbers = [int(part) for part in version.split(".")]
    numbers += [0] * (4 - len(numbers))
    most, least = numbers[0] << 16 | numbers[1], numbers[2] << 16 | numbers[3]
    check.equal("fixed file info", (hex(signature), file_ms, file_ls, product_ms, product_ls),
                (hex(0xFEEF04BD), most, least, most, least))
    check.equal("flags mask, flags, OS, type, subtype", (hex(mask), flags, hex(os), file_type, subtype),
                (hex(0x3F), 0, hex(0x40004), 1, 0))
    blocks = {k: (v, c) for k, v, c in children}
    tables = blocks.get("StringFileInfo", (b"", []))[1]
    check.equal("string tables", [t[0] for t in tables], ["041104b0"])
    strings = {k: v.decode("utf-16-le").rstrip("\0") for k, v, _ in (tables[0][2] if tables else [])}
    check.equal("version strings", strings, {
        **expected_version_texts(),
        "CompanyName": company,
        "FileVersion": version,
        "LegalCopyright": copyright_line,
        "ProductVersion": version,
    })
    variables = {k: v for k, v, _ in blocks.get("VarFileInfo", (b"", []))[1]}
    translation = variables.get("Translation", b"\0\0\0\0")
    check.equal("translation", struct.unpack_from("<HH", translation), (0x0411, 0x04B0))


def check_manifest(check, resources, arch):
    manifests = [r for r in resources if r[0] == RT_MANIFEST]
    check.equal("manifests (name, language): one, none from the toolchain", [(r[1], r[2]) for r in manifests],
                [(1, ENGLISH_US)])
    if not manifests:
        return
    root = ElementTree.fromstring(manifests[0][3])
    asm_v1, asm_v3 = "{urn:schemas-microsoft-com:asm.v1}", "{urn:schemas-microsoft-com:asm.v3}"
    identities = [e.attrib for e in root.iter(f"{asm_v1}assemblyIdentity")]
    check.equal("common controls dependency", identities, [{
        "type": "win32", "name": "Microsoft.Windows.Common-Controls", "version": "6.0.0.0",
        "processorArchitecture": arch, "publicKeyToken": "6595b64144ccf1df", "language": "*"}])
    levels = [e.attrib for e in root.iter(f"{asm_v3}requestedExecutionLevel")]
    check.equal("execution level", levels, [{"level": "asInvoker", "uiAccess": "false"}])
    dpi = [e.text for e in root.iter("{http://schemas.microsoft.com/SMI/2005/WindowsSettings}dpiAware")]
    check.equal("DPI awareness", dpi, ["true"])


def parse_arguments(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0],
                                     formatter_class=argparse.RawDescriptionHelpFormatter, fromfile_prefix_chars="@")
    parser.add_argument("exe")
    parser.add_argument("--arch", choices=sorted(MACHINES), required=True)
    parser.add_argument("--resource-header", required=True, help="res/resource.h: the identifiers")
    parser.add_argument("--version", required=True, help="the project's version, as project() gives it")
    parser.add_argument("--company", required=True)
    parser.add_argument("--copyright", required=True)
    parser.add_argument("--publisher-line", required=True)
    parser.add_argument("--wine-prefix-registry", required=True,
                        help="scripts/wine-prefix.reg: the tests' Wine prefix, which maps the dialog's font")
    return parser.parse_args(argv)


def check_image(data, args):
    """Every check of the file's bytes; returns the Checker with what passed and what failed."""
    pe = PeFile(data)
    check = Checker()
    imports = pe.imports()
    check_headers(check, pe, args.arch, imports)
    check_hardening(check, pe, args.arch)
    check_shell_call(check, pe, imports)
    resources = pe.resources()
    header = read_resource_header(args.resource_header)
    check_dialog(check, resources, header, args.publisher_line, args.wine_prefix_registry)
    check_icon(check, resources, header)
    check_version(check, resources, args.version, args.company, args.copyright)
    check_manifest(check, resources, args.arch)
    return check


def main():
    args = parse_arguments()
    with open(args.exe, "rb") as f:
        check = check_image(f.read(), args)
    print(f"{args.exe}: {check.passed} passed, {len(check.failures)} failed")
    return 1 if check.failures else 0


if __name__ == "__main__":
    sys.exit(main())
