#!/usr/bin/env python3
"""Draws the review window's first-row and last-row icons (15 x 15, 32-bit ICO):
assets/images/up_end.ico (a bar over an upward triangle) and down_end.ico (a downward
triangle over a bar). Run from the repository root: python3 tools/draw_step_icons.py"""
import struct

SIZE = 15
INK = (0x22, 0x22, 0x22, 0xFF)  # B, G, R, A


def inside_triangle(x, y, apex_y, base_y):
    # isosceles triangle with its apex at (7, apex_y) and its base at base_y, 12 wide
    if not min(apex_y, base_y) <= y <= max(apex_y, base_y):
        return False
    t = abs(y - apex_y) / abs(base_y - apex_y)
    return abs(x - 7) <= 6 * t + 0.25


def up_end(x, y):
    return (1 <= y <= 2 and 1 <= x <= 13) or inside_triangle(x, y, 4, 13)


def down_end(x, y):
    return inside_triangle(x, y, 10, 1) or (12 <= y <= 13 and 1 <= x <= 13)


def ico(pixel):
    rows = []
    for y in reversed(range(SIZE)):  # bottom-up
        rows.append(b"".join(bytes(INK) if pixel(x, y) else b"\0\0\0\0" for x in range(SIZE)))
    xor = b"".join(rows)
    and_mask = b"\0" * (4 * SIZE)  # transparency comes from the alpha channel
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 32, 0, len(xor) + len(and_mask), 0, 0, 0, 0)
    image = header + xor + and_mask
    icondir = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, 1, 32, len(image), 6 + 16)
    return icondir + entry + image


if __name__ == "__main__":
    for name, pixel in (("up_end", up_end), ("down_end", down_end)):
        with open(f"assets/images/{name}.ico", "wb") as f:
            f.write(ico(pixel))
