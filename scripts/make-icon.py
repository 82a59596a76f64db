#!/usr/bin/env python3
"""Draws the application icon, res/Kalvor.ico: three 16 x 16 images.

- 32 bits with alpha and 256 colours: an information sign, a blue lower-case i
  on a white disc with a pale blue rim, antialiased.
- 16 colours: the older form of the sign, a blue serif i in a white speech
  balloon with a grey and black outline, a dithered shadow and a tail.

Run it again after changing the drawing: python3 scripts/make-icon.py
"""
import math
import pathlib
import struct

SIZE = 16
BLUE = (0x1F, 0x5F, 0xC8)
RIM = (0x9C, 0xC4, 0xEC)
WHITE = (0xFF, 0xFF, 0xFF)


def shape_colour(x, y):
    """The colour of the modern sign at a point, or None outside it."""
    cx = cy = SIZE / 2
    r = math.hypot(x - cx, y - cy)
    if r > 7.6:
        return None
    if math.hypot(x - 8.0, y - 4.2) <= 1.4:  # the dot of the i
        return BLUE
    if 6.9 <= x <= 9.1 and 7.0 <= y <= 12.4:  # its stem
        return BLUE
    if r > 6.4:
        return RIM
    return WHITE


def draw_modern():
    """RGBA rows, top row first, by 4 x 4 supersampling."""
    rows = []
    for py in range(SIZE):
        row = []
        for px in range(SIZE):
            samples = [shape_colour(px + (sx + 0.5) / 4, py + (sy + 0.5) / 4) for sy in range(4) for sx in range(4)]
            inside = [s for s in samples if s is not None]
            if not inside:
                row.append((0, 0, 0, 0))
                continue
            r, g, b = (round(sum(c[i] for c in inside) / len(inside)) for i in range(3))
            row.append((r, g, b, round(255 * len(inside) / len(samples))))
        rows.append(row)
    return rows


# The classic balloon, drawn in the 16 colours of the standard Windows palette.
BALLOON = [
    "....KKKKKKKK....",
    "..KKWWWWWWWWKK..",
    ".KWWWWWWBBWWWWK.",
    ".KWWWWWWBBWWWGKD",
    "KWWWWWWWWWWWWWGK",
    "KWWWWWBBBWWWWWGK",
    "KWWWWWWBBWWWWWGK",
    "KWWWWWWBBWWWWWGK",
    "KWWWWWWBBWWWWWGK",
    ".KWWWWWBBWWWWGKD",
    ".KWWWBBBBBBWWGKD",
    "..KKWWWWWWGGKKD.",
    "....KKKWWKKKKD.D",
    "......KWKD.D.D..",
    "......KKD.D.....",
    ".......D.D......",
]
VGA = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128),
    (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255),
    (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BALLOON_INDEX = {"K": 0, "B": 4, "G": 7, "D": 8, "W": 15}


def and_mask(opaque):
    """The 1-bit transparency mask, bottom row first, rows padded to 4 bytes."""
    data = b""
    for y in reversed(range(SIZE)):
        bits = 0
        for x in range(SIZE):
            if not opaque[y][x]:
                bits |= 1 << (15 - x)
        data += struct.pack(">H", bits) + b"\0\0"
    return data


def dib(bits_per_pixel, palette, pixel_rows, opaque):
    colours = len(palette)
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, 2 * SIZE, 1, bits_per_pixel, 0, 0, 0, 0, colours, 0)
    table = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in palette)
    xor = b""
    for y in reversed(range(SIZE)):
        row = pixel_rows[y]
        if bits_per_pixel == 4:
            line = bytes((row[x] << 4) | row[x + 1] for x in range(0, SIZE, 2))
        elif bits_per_pixel == 8:
            line = bytes(row)
        else:
            line = b"".join(struct.pack("<BBBB", b, g, r, a) for r, g, b, a in row)
        xor += line + b"\0" * (-len(line) % 4)
    return header + table + xor + and_mask(opaque)


def classic_image():
    indices = [[BALLOON_INDEX.get(c, 0) for c in line] for line in BALLOON]
    opaque = [[c != "." for c in line] for line in BALLOON]
    return dib(4, VGA, indices, opaque)


def paletted_image(modern):
    # Partly covered edge pixels are blended onto white, the usual dialog background.
    opaque = [[a >= 64 for (_, _, _, a) in row] for row in modern]
    flat = [
        [tuple(round(c * a / 255 + 255 * (1 - a / 255)) for c in (r, g, b)) for (r, g, b, a) in row] for row in modern
    ]
    palette = sorted({c for row in flat for c in row} | {(0, 0, 0)})
    index = {c: i for i, c in enumerate(palette)}
    palette += [(0, 0, 0)] * (256 - len(palette))
    return dib(8, palette, [[index[c] for c in row] for row in flat], opaque)


def true_colour_image(modern):
    return dib(32, [], modern, [[a > 0 for (_, _, _, a) in row] for row in modern])


def main():
    modern = draw_modern()
    images = [(16, 4, classic_image()), (0, 8, paletted_image(modern)), (0, 32, true_colour_image(modern))]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for colour_count, bits, data in images:
        out += struct.pack("<BBBBHHII", SIZE, SIZE, colour_count, 0, 1, bits, len(data), offset)
        offset += len(data)
    out += b"".join(data for _, _, data in images)
    target = pathlib.Path(__file__).resolve().parent.parent / "res" / "Kalvor.ico"
    target.write_bytes(out)
    print(f"wrote {target} ({len(out)} bytes)")


if __name__ == "__main__":
    main()
