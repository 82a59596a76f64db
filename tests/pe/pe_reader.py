"""A small reader of Windows PE executables: headers, imports and resources."""
import collections
import struct

RT_ICON, RT_DIALOG, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 5, 14, 16, 24
# Section flags.
SCN_EXECUTE, SCN_WRITE, SCN_SHARED = 0x20000000, 0x80000000, 0x10000000

# `offset` is where the section's bytes lie in the file, `flags` its characteristics and
# `flags_offset` where they lie in the file.
Section = collections.namedtuple("Section", "name rva size offset flags flags_offset")


class PeFile:
    def __init__(self, data):
        self.data = data
        if data[:2] != b"MZ":
            raise ValueError("no MZ header")
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise ValueError("no PE signature")
        (self.machine, sections, self.timestamp, self.symbol_table, self.symbol_count, optional_size,
         self.characteristics) = struct.unpack_from("<HHIIIHH", data, pe + 4)
        self.characteristics_offset = pe + 22
        optional = pe + 24
        self.magic = struct.unpack_from("<H", data, optional)[0]
        self.is_pe32_plus = self.magic == 0x20B
        self.checksum_offset = optional + 64
        self.subsystem, self.dll_characteristics = struct.unpack_from("<HH", data, optional + 68)
        self.dll_characteristics_offset = optional + 70
        directories = optional + (112 if self.is_pe32_plus else 96)
        self.directories = [struct.unpack_from("<II", data, directories + 8 * i) for i in range(16)]
        self.sections = []
        table = optional + optional_size
        for i in range(sections):
            name, vsize, rva, raw_size, raw_offset = struct.unpack_from("<8sIIII", data, table + 40 * i)
            flags_offset = table + 40 * i + 36
            flags = struct.unpack_from("<I", data, flags_offset)[0]
            self.sections.append(
                Section(name.rstrip(b"\0").decode(), rva, max(vsize, raw_size), raw_offset, flags, flags_offset))

    def stored_checksum(self):
        return struct.unpack_from("<I", self.data, self.checksum_offset)[0]

    def computed_checksum(self):
        """The image checksum as Windows computes it: 16-bit words summed with end-around
        carry, the checksum field itself left out, plus the file's length."""
        data = self.data + b"\0" * (len(self.data) % 2)
        total = 0
        for (word,) in struct.iter_unpack("<H", data):
            total += word
        field = self.stored_checksum()
        total -= (field & 0xFFFF) + (field >> 16)
        while total >> 16:
            total = (total & 0xFFFF) + (total >> 16)
        return total + len(self.data)

    def section_of(self, rva):
        for section in self.sections:
            if section.rva <= rva < section.rva + section.size:
                return section
        raise ValueError(f"RVA {rva:#x} is in no section")

    def offset(self, rva):
        section = self.section_of(rva)
        return section.offset + rva - section.rva

    def c_string(self, rva):
        at = self.offset(rva)
        return self.data[at:self.data.index(b"\0", at)].decode("ascii")

    def slots(self, rva):
        """The pointer-sized entries of a table that a zero entry ends, from `rva`."""
        size = 8 if self.is_pe32_plus else 4
        at, entries = self.offset(rva), []
        while entry := int.from_bytes(self.data[at:at + size], "little"):
            entries.append(entry)
            at += size
        return entries

    def function_names(self, rva):
        """The functions a name table lists: by name, or as #ordinal."""
        ordinal_bit = 1 << 63 if self.is_pe32_plus else 1 << 31
        return [f"#{entry & 0xFFFF}" if entry & ordinal_bit else self.c_string(entry + 2) for entry in self.slots(rva)]

    def imports(self):
        """{dll name: [function names]}"""
        rva, _ = self.directories[1]
        result = {}
        if not rva:
            return result
        at = self.offset(rva)
        while True:
            lookup, _, _, name, first_thunk = struct.unpack_from("<IIIII", self.data, at)
            if not name:
                return result
            result[self.c_string(name)] = self.function_names(lookup or first_thunk)
            at += 20

    def resources(self):
        """[(type, name, language, bytes)], names and types as ints or strings."""
        rva, _ = self.directories[2]
        if not rva:
            return []
        base = self.offset(rva)
        found = []

        def label(value):
            if value & 0x80000000:
                at = base + (value & 0x7FFFFFFF)
                length = struct.unpack_from("<H", self.data, at)[0]
                return self.data[at + 2:at + 2 + 2 * length].decode("utf-16-le")
            return value

        def walk(directory, path):
            named, numbered = struct.unpack_from("<HH", self.data, base + directory + 12)
            for i in range(named + numbered):
                name, target = struct.unpack_from("<II", self.data, base + directory + 16 + 8 * i)
                if target & 0x80000000:
                    walk(target & 0x7FFFFFFF, path + [label(name)])
                else:
                    data_rva, size = struct.unpack_from("<II", self.data, base + target)
                    at = self.offset(data_rva)
                    found.append((*path, label(name), self.data[at:at + size]))

        walk(0, [])
        return found


def utf16z(data, at):
    """A NUL-terminated UTF-16 string at `at`: (text, offset after it)."""
    end = at
    while data[end:end + 2] != b"\0\0":
        end += 2
    return data[at:end].decode("utf-16-le"), end + 2


def align4(at):
    return (at + 3) & ~3


def sz_or_ordinal(data, at):
    """A dialog template's menu, class or title field: 0, 0xFFFF + ordinal, or a string."""
    first = struct.unpack_from("<H", data, at)[0]
    if first == 0:
        return None, at + 2
    if first == 0xFFFF:
        return struct.unpack_from("<H", data, at + 2)[0], at + 4
    return utf16z(data, at)


def parse_dialogex(data):
    (version, signature, help_id, ex_style, style, count, x, y, cx, cy) = struct.unpack_from(
        "<HHIIIHhhhh", data, 0)
    dialog = dict(version=version, signature=signature, help_id=help_id, ex_style=ex_style, style=style,
                  rect=(x, y, cx, cy))
    at = 26
    dialog["menu"], at = sz_or_ordinal(data, at)
    dialog["class"], at = sz_or_ordinal(data, at)
    dialog["caption"], at = utf16z(data, at)
    dialog["point_size"], dialog["weight"], dialog["italic"], dialog["charset"] = struct.unpack_from(
        "<HHBB", data, at)
    dialog["typeface"], at = utf16z(data, at + 6)
    controls = []
    for _ in range(count):
        at = align4(at)
        c_help, c_ex, c_style, cx_, cy_, cw, ch, c_id = struct.unpack_from("<IIIhhhhi", data, at)
        at += 24
        class_name, at = sz_or_ordinal(data, at)
        text, at = sz_or_ordinal(data, at)
        extra = struct.unpack_from("<H", data, at)[0]
        at += 2 + extra
        controls.append(dict(help_id=c_help, ex_style=c_ex, style=c_style, rect=(cx_, cy_, cw, ch), id=c_id,
                             class_name=class_name, text=text, extra=extra))
    dialog["controls"] = controls
    return dialog


def parse_version_block(data, at=0):
    """(key, value bytes, [children]) of one block of a version record."""
    length, value_length, kind = struct.unpack_from("<HHH", data, at)
    key, cursor = utf16z(data, at + 6)
    cursor = align4(cursor)
    value_size = value_length * 2 if kind == 1 else value_length
    value = data[cursor:cursor + value_size]
    cursor = align4(cursor + value_size)
    children = []
    while cursor < at + length:
        child = parse_version_block(data, cursor)
        children.append(child[:3])
        cursor = align4(cursor + child[3])
    return key, value, children, length
