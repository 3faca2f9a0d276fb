#!/usr/bin/env python3
"""Draws the sign-in frame's logo (assets/images/orlenlogo1.png): the program's round badge
with a "T" over an open book, in the program's green, cream and amber. Pure Python (zlib
PNG, 4x4 supersampling), so it runs anywhere:

    python3 tools/logo/draw_logo.py assets/images/orlenlogo1.png
"""
import math
import struct
import sys
import zlib

SIZE = 256
SS = 4  # samples per pixel side

GREEN = (0x2B, 0x3D, 0x2D)
AMBER = (0xBB, 0x6C, 0x25)
CREAM = (0xFE, 0xF9, 0xE0)
SPINE = (0xDD, 0xA1, 0x5C)


def inside_polygon(x, y, pts):
    inside = False
    j = len(pts) - 1
    for i in range(len(pts)):
        xi, yi = pts[i]
        xj, yj = pts[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            inside = not inside
        j = i
    return inside


C = SIZE / 2
R_OUT = SIZE / 2 - 2
R_IN = R_OUT - 16

# the "T": bar and stem
T_BAR = (C - 62, 46, C + 62, 80)
T_STEM = (C - 17, 46, C + 17, 146)
# an open book under it: two pages curving up to the spine
LEFT_PAGE = [(C - 4, 170), (C - 4, 206), (C - 30, 198), (C - 60, 196), (C - 84, 202), (C - 84, 166),
             (C - 60, 160), (C - 30, 162)]
RIGHT_PAGE = [(2 * C - x, y) for (x, y) in LEFT_PAGE]


def colour_at(x, y):
    d = math.hypot(x - C, y - C)
    if d > R_OUT:
        return None
    if d > R_IN:
        return AMBER
    if T_BAR[0] <= x <= T_BAR[2] and T_BAR[1] <= y <= T_BAR[3]:
        return CREAM
    if T_STEM[0] <= x <= T_STEM[2] and T_STEM[1] <= y <= T_STEM[3]:
        return CREAM
    if C - 4 <= x <= C + 4 and 164 <= y <= 208:
        return SPINE
    if inside_polygon(x, y, LEFT_PAGE) or inside_polygon(x, y, RIGHT_PAGE):
        return CREAM
    return GREEN


def render():
    rows = []
    n = SS * SS
    for py in range(SIZE):
        row = bytearray([0])  # filter type 0
        for px in range(SIZE):
            r = g = b = a = 0
            for sy in range(SS):
                for sx in range(SS):
                    c = colour_at(px + (sx + 0.5) / SS, py + (sy + 0.5) / SS)
                    if c:
                        r += c[0]
                        g += c[1]
                        b += c[2]
                        a += 1
            if a:
                row += bytes((r // a, g // a, b // a, 255 * a // n))
            else:
                row += bytes((255, 255, 255, 0))
        rows.append(bytes(row))
    return b"".join(rows)


def png(width, height, raw):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


if __name__ == "__main__":
    out = sys.argv[1] if len(sys.argv) > 1 else "orlenlogo1.png"
    with open(out, "wb") as f:
        f.write(png(SIZE, SIZE, render()))
