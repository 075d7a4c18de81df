#!/usr/bin/env python3
"""Draws the pictures of the colour-level, expand and reduce selection dialogs: the four ways picked
colours combine, the three colours to add and the three pen shapes of a growth. Run from platform/res;
writes images/ui/select*.png and prints the manifest lines."""
import os
import struct
import zlib

MAGENTA = (255, 0, 255)
INK = (40, 40, 40)
FILL = (110, 150, 220)


def png(path, pixels):
    rows = b"".join(b"\0" + b"".join(bytes(p) for p in row) for row in pixels)
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", len(pixels[0]), len(pixels), 8, 2, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) +
                chunk(b"IEND", b""))


def blank():
    return [[MAGENTA for _ in range(16)] for _ in range(16)]


def square(p, x0, y0, x1, y1, colour):
    for y in range(y0, y1):
        for x in range(x0, x1):
            p[y][x] = colour


def frame(p, x0, y0, x1, y1):
    for x in range(x0, x1):
        p[y0][x] = p[y1 - 1][x] = INK
    for y in range(y0, y1):
        p[y][x0] = p[y][x1 - 1] = INK


def combine(kind):
    # Two overlapping squares; the filled part shows how they join.
    p = blank()
    a, b = (2, 2, 10, 10), (6, 6, 14, 14)
    inside = lambda r, x, y: r[0] <= x < r[2] and r[1] <= y < r[3]
    for y in range(16):
        for x in range(16):
            ia, ib = inside(a, x, y), inside(b, x, y)
            on = {0: ib, 1: ia or ib, 2: ia and not ib, 3: ia and ib}[kind]
            if on:
                p[y][x] = FILL
    frame(p, *a)
    frame(p, *b)
    return p


def swatch(colour):
    p = blank()
    if colour is None:
        for y in range(3, 13):
            for x in range(3, 13):
                p[y][x] = (200, 200, 200) if (x // 2 + y // 2) % 2 else (255, 255, 255)
    else:
        square(p, 3, 3, 13, 13, colour)
    frame(p, 3, 3, 13, 13)
    return p


def shape(kind, reduce):
    p = blank()
    colour = (220, 110, 90) if reduce else FILL
    for y in range(3, 13):
        for x in range(3, 13):
            dx, dy = abs(x - 7.5), abs(y - 7.5)
            on = {0: True, 1: dx + dy <= 7, 2: dx * dx + dy * dy <= 25}[kind]
            if on:
                p[y][x] = colour
    return p


def main():
    os.makedirs("images/ui", exist_ok=True)
    pictures = {20162: combine(0), 20161: combine(1), 20163: combine(2), 20169: combine(3),
                828: swatch((0, 0, 0)), 832: swatch((255, 255, 255)), 830: swatch(None),
                897: shape(0, 0), 896: shape(1, 0), 898: shape(2, 0), 900: shape(0, 1), 899: shape(1, 1),
                895: shape(2, 1)}
    for n, p in pictures.items():
        png("images/ui/select%d.png" % n, p)
        print("qvwRes     BITMAP   %-17d -         images/ui/select%d.png bits=24" % (n, n))


if __name__ == "__main__":
    main()
