#!/usr/bin/env python3
"""Draws the layer palette's pictures: the colour, new-layer, new-folder and lock buttons (16 x 16) and
the cursor of a layer drag (an arrow with a small sheet). Run from platform/res; writes images/ui/*.png
and prints the manifest lines."""
import struct
import zlib

CLEAR = (0, 0, 0, 0)
BLACK = (0, 0, 0, 255)
WHITE = (255, 255, 255, 255)
GREY = (96, 96, 96, 255)
RED = (220, 40, 40, 255)
BLUE = (40, 90, 220, 255)
YELLOW = (235, 190, 60, 255)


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


def canvas(w, h):
    return [[CLEAR] * w for _ in range(h)]


def box(px, x0, y0, x1, y1, fill, edge=BLACK):
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            px[y][x] = edge if x in (x0, x1) or y in (y0, y1) else fill


def colour():
    px = canvas(16, 16)
    box(px, 5, 5, 14, 14, BLUE)
    box(px, 1, 1, 10, 10, RED)
    return px


def sheet(px, dx=0, dy=0):
    box(px, 3 + dx, 2 + dy, 12 + dx, 13 + dy, WHITE)
    for x in range(9 + dx, 13 + dx):
        px[2 + dy][x] = CLEAR
    for i in range(4):
        px[2 + dy + i][9 + dx + i] = BLACK


def new_layer():
    px = canvas(16, 16)
    sheet(px)
    return px


def new_folder():
    px = canvas(16, 16)
    box(px, 1, 5, 14, 13, YELLOW)
    box(px, 1, 3, 6, 5, YELLOW)
    return px


def cursor():
    px = canvas(32, 32)
    # The arrow, hot spot at (1, 1).
    for y in range(1, 17):
        for x in range(1, y + 1):
            if x > 11 or (y > 12 and x > 16 - y + 8):
                continue
            px[y][x] = BLACK if x in (1, y) or y == 16 else WHITE
    box(px, 14, 18, 27, 29, WHITE)
    for x in range(16, 26, 2):
        px[22][x] = GREY
        px[25][x] = GREY
    return px


def main():
    lines = []
    # The lock button takes the layer property dialog's closed lock, 20262 (tool/layerpictures.py).
    for id_, draw in ((20204, colour), (20222, new_layer), (20210, new_folder)):
        png("images/ui/button%d.png" % id_, 16, 16, draw())
        lines.append("qvwRes     ICON     %-17d -         images/ui/button%d.png" % (id_, id_))
    png("images/ui/cursor129.png", 32, 32, cursor())
    lines.append("qvwRes     CURSOR   129               -         images/ui/cursor129.png hotspot=1,1")
    print("\n".join(lines))


if __name__ == "__main__":
    main()
