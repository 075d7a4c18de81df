#!/usr/bin/env python3
"""Draws the material library's pictures: the 13 virtual folder icons (32 x 32) and their small bitmaps
(16 x 16, magenta transparent), the frame of large layer-kind icons, the default material folder
picture and the fixed picture of page-size materials. Run from platform/res; writes images/ui/ and
prints the manifest lines."""
import struct
import zlib

MAGENTA = (255, 0, 255, 255)
CLEAR = (0, 0, 0, 0)
# Kind: icon id, bitmap id, family (0 tones, 1 materials) and mark.
VIRTUAL = {
    1: (20292, 1033, 0, "root"), 2: (20284, 1043, 1, "root"), 3: (20289, 1053, 0, "star"),
    4: (20281, 1037, 1, "star"), 5: (20291, 1057, 0, "clock"), 6: (20283, 1041, 1, "clock"),
    7: (20290, 1055, 0, "lens"), 8: (20282, 1039, 1, "lens"), 9: (20280, 1035, 1, "plain"),
    10: (20285, 1045, 1, "frame"), 11: (20286, 1047, 1, "dots"), 12: (20287, 1049, 1, "balloon"),
    13: (20288, 1051, 1, "lines"),
}
BODY = [(96, 150, 220, 255), (236, 170, 70, 255)]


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


def mark(px, kind, x0, y0, s, ink):
    """The folder's mark in a box of s x s at (x0, y0)."""
    def put(x, y):
        if 0 <= y0 + y < len(px) and 0 <= x0 + x < len(px[0]):
            px[y0 + y][x0 + x] = ink
    c = s // 2
    for y in range(s):
        for x in range(s):
            dx, dy = x - c, y - c
            on = False
            if kind == "root":
                on = (x + y) % 3 == 0 and abs(dx) < c and abs(dy) < c
            elif kind == "star":
                on = abs(dx) + abs(dy) <= c - 1 and (dx == 0 or dy == 0 or abs(dx) == abs(dy))
            elif kind == "clock":
                r = dx * dx + dy * dy
                on = (c - 2) ** 2 <= r <= (c - 1) ** 2 or (dx == 0 and -c + 2 < dy <= 0) or (dy == 0 and 0 <= dx < c - 2)
            elif kind == "lens":
                r = (dx + 1) ** 2 + (dy + 1) ** 2
                on = (c - 3) ** 2 <= r <= (c - 2) ** 2 or (dx == dy and dx >= c // 2)
            elif kind == "frame":
                on = x in (1, s - 2) or y in (1, s - 2) or x == c
            elif kind == "dots":
                on = x % 3 == 1 and y % 3 == 1
            elif kind == "balloon":
                on = (dx * dx) * 4 + (dy * dy) * 9 <= (c * c) * 4 and not ((dx * dx) * 4 + (dy * dy) * 9 <= ((c - 2) ** 2) * 4)
            elif kind == "lines":
                on = y % 3 == 1
            if on:
                put(x, y)


def folder(size, family, kind, background):
    px = [[background for _ in range(size)] for _ in range(size)]
    body = BODY[family]
    dark = tuple(int(v * 0.55) for v in body[:3]) + (255,)
    top, left, right, bottom = size * 5 // 16, size // 16, size - size // 16 - 1, size - size // 8
    for y in range(size * 3 // 16, top + 1):
        for x in range(left, left + size * 3 // 8):
            px[y][x] = dark
    for y in range(top, bottom + 1):
        for x in range(left, right + 1):
            px[y][x] = dark if x in (left, right) or y in (top, bottom) else body
    if kind != "plain":
        s = (bottom - top) - 2
        mark(px, kind, (size - s) // 2, top + 2, s, (30, 30, 30, 255))
    return px


def frame():
    """The frame large layer-kind icons are drawn into: a light tile with a grey border, magenta outside."""
    n = 32
    px = [[MAGENTA for _ in range(n)] for _ in range(n)]
    for y in range(2, n - 2):
        for x in range(2, n - 2):
            px[y][x] = (120, 120, 120, 255) if x in (2, n - 3) or y in (2, n - 3) else (250, 250, 250, 255)
    return px


def default_folder():
    n = 58
    px = folder(n, 1, "plain", (255, 255, 255, 255))
    return px


def fixed():
    """The picture of materials of a fixed page size: a page with a ruled panel layout."""
    w, h = 40, 52
    px = [[(255, 255, 255, 255) for _ in range(w)] for _ in range(h)]
    for y in range(h):
        for x in range(w):
            if x in (0, w - 1) or y in (0, h - 1):
                px[y][x] = (90, 90, 90, 255)
            elif 4 <= x <= w - 5 and 4 <= y <= h - 5 and (x in (4, w - 5, w // 2) or y in (4, h - 5, h // 2)):
                px[y][x] = (20, 20, 20, 255)
    return px


for kind, (icon, bitmap, family, what) in sorted(VIRTUAL.items()):
    png(f"images/ui/virtual{icon}.png", 32, 32, folder(32, family, what, CLEAR))
    png(f"images/ui/virtual{bitmap}.png", 16, 16, folder(16, family, what, MAGENTA))
    print(f"qvwRes     ICON     {icon}             -         images/ui/virtual{icon}.png")
    print(f"qvwRes     BITMAP   {bitmap}              -         images/ui/virtual{bitmap}.png bits=24")
png("images/ui/material833.png", 32, 32, frame())
print("qvwRes     BITMAP   833               -         images/ui/material833.png bits=24")
png("images/ui/material990.png", 58, 58, default_folder())
print("qvwRes     BITMAP   990               -         images/ui/material990.png bits=24")
png("images/ui/material20301.png", 40, 52, fixed())
print("qvwRes     BITMAP   20301             -         images/ui/material20301.png bits=24")
