#!/usr/bin/env python3
"""Draws the 22 tone folder icons: a folder of the icon's own colour with a small dot screen on its
front. Run from platform/res; writes images/ui/tonefolder*.png and prints the manifest lines."""
import colorsys
import struct
import zlib

IDS = [20370, 20371, 20372, 20373, 20374, 20375, 20376, 20377, 20378, 20379, 20380, 20381, 20382, 20383, 20384,
       20385, 20386, 20387, 20388, 20402, 20403, 20404]
SIZE = 32


def png(path, w, h, pixels):
    rows = b""
    for y in range(h):
        rows += b"\0" + b"".join(bytes(p) for p in pixels[y])
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) +
                chunk(b"IEND", b""))


def folder(n):
    r, g, b = colorsys.hsv_to_rgb(n / len(IDS), 0.55, 0.9)
    body = (int(r * 255), int(g * 255), int(b * 255), 255)
    dark = tuple(int(c * 0.6) for c in body[:3]) + (255,)
    px = [[(0, 0, 0, 0) for _ in range(SIZE)] for _ in range(SIZE)]
    for y in range(6, 10):
        for x in range(3, 14):
            px[y][x] = dark
    for y in range(9, 28):
        for x in range(2, 30):
            edge = x in (2, 29) or y in (9, 27)
            px[y][x] = dark if edge else body
    # The dot screen: its spacing tells the icons apart as well as the colour.
    step = 2 + n % 4
    for y in range(12, 25):
        for x in range(5, 27):
            if (x - 5) % step == 0 and (y - 12) % step == 0:
                px[y][x] = (40, 40, 40, 255)
    return px


for i, icon in enumerate(IDS):
    png(f"images/ui/tonefolder{icon}.png", SIZE, SIZE, folder(i))
    print(f"qvwRes     ICON     {icon}             -         images/ui/tonefolder{icon}.png")
