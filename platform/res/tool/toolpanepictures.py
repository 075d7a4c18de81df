#!/usr/bin/env python3
"""Draws the pictures of the shape and bucket option panes: the four creation types of a shape and the
bucket's expand-to-dark, soak and drag-fill toggles. Run from platform/res; writes images/ui/*.png and
prints the manifest lines."""
import struct
import zlib

INK = (40, 40, 40, 255)
BLUE = (70, 110, 200, 255)
RED = (200, 70, 60, 255)
GREY = (150, 150, 150, 255)


def png(path, px):
    rows = b"".join(b"\0" + b"".join(bytes(p) for p in row) for row in px)
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", 16, 16, 8, 6, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) +
                chunk(b"IEND", b""))


def blank():
    return [[(0, 0, 0, 0) for _ in range(16)] for _ in range(16)]


def line(p, x0, y0, x1, y1, c):
    n = max(abs(x1 - x0), abs(y1 - y0), 1)
    for i in range(n + 1):
        p[round(y0 + (y1 - y0) * i / n)][round(x0 + (x1 - x0) * i / n)] = c


def box(p, x0, y0, x1, y1, c):
    line(p, x0, y0, x1, y0, c)
    line(p, x0, y1, x1, y1, c)
    line(p, x0, y0, x0, y1, c)
    line(p, x1, y0, x1, y1, c)


def stroke():
    p = blank()
    for x in range(2, 14):
        y = 11 - (x - 2) * 6 // 11
        p[y][x] = p[y + 1][x] = INK
    return p


def ruler():
    p = blank()
    line(p, 2, 12, 13, 3, BLUE)
    for i in range(3, 13, 3):
        line(p, i, 13 - (i * 9) // 11, i + 1, 14 - (i * 9) // 11, BLUE)
    return p


def frameline():
    p = blank()
    box(p, 2, 3, 13, 12, INK)
    box(p, 3, 4, 12, 11, INK)
    return p


def panel():
    p = blank()
    box(p, 1, 2, 7, 13, INK)
    box(p, 9, 2, 14, 7, INK)
    box(p, 9, 9, 14, 13, INK)
    return p


def todark():
    p = blank()
    for y in range(3, 13):
        for x in range(3, 13):
            p[y][x] = (255 - x * 18, 255 - x * 18, 255 - x * 18, 255)
    box(p, 2, 2, 13, 13, INK)
    return p


def soak():
    p = blank()
    line(p, 2, 2, 13, 2, INK)
    line(p, 2, 13, 13, 13, INK)
    for y in range(5, 11):
        for x in range(2, 14):
            p[y][x] = BLUE if (y in (7, 8) or x < 9) else (0, 0, 0, 0)
    return p


def dragfill():
    p = blank()
    for y in range(4, 12):
        for x in range(2, 9):
            p[y][x] = BLUE
    line(p, 9, 8, 14, 8, RED)
    line(p, 12, 6, 14, 8, RED)
    line(p, 12, 10, 14, 8, RED)
    return p


PICTURES = [(20191, stroke), (20192, ruler), (20193, frameline), (20190, panel), (1235, todark), (1237, soak),
            (1236, dragfill)]


def main():
    for rid, draw in PICTURES:
        name = "images/ui/button%d.png" % rid
        png(name, draw())
        print("qvwRes     ICON     %-17d -         %s" % (rid, name))


if __name__ == "__main__":
    main()
