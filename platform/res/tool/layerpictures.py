#!/usr/bin/env python3
"""Draws the layer property dialog's pictures: the lock closed and open, and the colour swap. Run from
platform/res; writes images/ui/lock20262.png, lock20263.png and swap20324.png."""
import struct
import zlib

CLEAR = (0, 0, 0, 0)
INK = (60, 60, 60, 255)
GOLD = (214, 170, 60, 255)


def png(path, pixels):
    h, w = len(pixels), len(pixels[0])
    rows = b"".join(b"\0" + b"".join(bytes(p) for p in row) for row in pixels)
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) +
                chunk(b"IEND", b""))


def lock(closed):
    px = [[CLEAR] * 16 for _ in range(16)]
    for y in range(8, 15):
        for x in range(3, 13):
            px[y][x] = INK if y in (8, 14) or x in (3, 12) else GOLD
    # The shackle: both legs down when closed, the right one lifted when open.
    lift = 0 if closed else 2
    for y in range(2 - lift if not closed else 2, 8):
        px[y][5] = INK
    for y in range(2, 8 - (0 if closed else 3)):
        px[y][10] = INK
    for x in range(5, 11):
        px[2 - (0 if closed else 0)][x] = INK
    px[11][7] = px[11][8] = INK
    return px


def swap():
    px = [[CLEAR] * 16 for _ in range(16)]
    for x in range(2, 12):
        px[4][x] = INK
        px[11][x + 2] = INK
    for d in range(1, 3):
        px[4 - d][11 - d] = px[4 + d][11 - d] = INK
        px[11 - d][2 + d + 2 - 2] = px[11 + d][2 + d + 2 - 2] = INK
    return px


png("images/ui/lock20262.png", lock(True))
png("images/ui/lock20263.png", lock(False))
png("images/ui/swap20324.png", swap())
