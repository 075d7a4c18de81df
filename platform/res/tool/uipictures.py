#!/usr/bin/env python3
"""Draws the program's own shared UI pictures: the button image sets, the layer-kind icons and the
numbered layer-list bitmaps. Run from platform/res; writes images/ui/*.png and prints the manifest lines."""
import colorsys
import struct
import zlib

MAGENTA = (255, 0, 255)

# The image sets still drawn here; the others are rendered from icons/*.svg by svgicons.py.
BUTTON_SETS = [20007, 20009, 20010, 20011, 20063, 20038, 20039, 1184, 20033, 20034, 20035, 20407, 20032,
               20042, 20043, 20044, 20045, 20046, 20047, 20048, 20037, 20150]
NUMBERED = [649, 651, 654, 653, 650, 661, 655, 657, 659, 715, 662, 676, 687, 667, 666, 1232, 1233, 1231, 716, 717,
            718, 719, 705, 1746]
KINDS = [696, 674, 713, 707, 684, 791, 680, 711, 703, 699, 702, 700, 701, 681, 685, 683, 712, 706, 714, 819, 689,
         698, 1107, 679, 677, 709, 708, 789, 790, 693, 694, 695, 697, 671, 672, 673, 675, 710, 721, 722, 720, 777,
         778, 776, 1179, 1181, 1180]


def png(path, w, h, pixels, alpha):
    rows = b""
    for y in range(h):
        rows += b"\0"
        for x in range(w):
            p = pixels[y][x]
            rows += bytes(p if alpha else p[:3])
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", w, h, 8, 6 if alpha else 2, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) +
                chunk(b"IEND", b""))


def hue(n):
    r, g, b = colorsys.hsv_to_rgb((n * 0.61803) % 1.0, 0.65, 0.85)
    return (int(r * 255), int(g * 255), int(b * 255))


def sheet(n, w=16, h=16):
    """A page with a folded corner, a band of the id's colour and a pattern of its own."""
    c = hue(n)
    px = [[MAGENTA for _ in range(w)] for _ in range(h)]
    for y in range(1, h - 1):
        for x in range(2, w - 2):
            edge = x in (2, w - 3) or y in (1, h - 2)
            if x - (w - 7) > y - 1 and y < 5:
                continue  # the folded corner
            px[y][x] = (90, 90, 90) if edge else (255, 255, 255)
    kind = n % 4
    for y in range(5, h - 3):
        for x in range(4, w - 4):
            on = (kind == 0 and (x + y) % 3 == 0) or (kind == 1 and y % 2 == 0) or \
                 (kind == 2 and (x % 2 == 0 and y % 2 == 0)) or (kind == 3 and x % 3 != 0)
            if on:
                px[y][x] = c
    return px


def button(n, w=16, h=16):
    """A rounded square of the id's colour with a light mark, on transparency."""
    c = hue(n)
    px = [[(0, 0, 0, 0) for _ in range(w)] for _ in range(h)]
    for y in range(1, h - 1):
        for x in range(1, w - 1):
            if (x in (1, w - 2)) and (y in (1, h - 2)):
                continue
            px[y][x] = c + (255,)
    mark = n % 3
    for i in range(4, w - 4):
        if mark == 0:
            px[h // 2][i] = (255, 255, 255, 255)
        elif mark == 1:
            px[i][w // 2] = (255, 255, 255, 255)
        else:
            px[i][i] = (255, 255, 255, 255)
    return px


def main():
    lines = []
    for rid in BUTTON_SETS:
        png("images/ui/button%d.png" % rid, 16, 16, button(rid), True)
        lines.append("qvwRes     ICON     %-17d -         images/ui/button%d.png" % (rid, rid))
    # Two halves of one picture: the clipping-folder arrows.
    w, h = 24, 20
    px = [[MAGENTA for _ in range(w)] for _ in range(h)]
    for y in range(4, 16):
        for x in range(2, 10):
            if abs(y - 10) <= (x - 2) // 1.4:
                px[y][x] = (60, 60, 60)
        for x in range(14, 22):
            if abs(y - 10) <= (21 - x) // 1.4:
                px[y][x] = (60, 60, 60)
    png("images/ui/arrows1091.png", w, h, px, False)
    lines.append("qvwRes     BITMAP   1091              -         images/ui/arrows1091.png bits=24")
    for rid in NUMBERED + KINDS:
        png("images/ui/layer%d.png" % rid, 16, 16, sheet(rid), False)
        lines.append("qvwRes     BITMAP   %-17d -         images/ui/layer%d.png bits=24" % (rid, rid))
    # The tone preview's cursor: four arrows from the middle, black with a white rim.
    w = h = 16
    px = [[(0, 0, 0, 0) for _ in range(w)] for _ in range(h)]
    ink = set()
    for i in range(2, 14):
        ink.add((7, i))
        ink.add((i, 7))
    for d in range(1, 4):
        for t in range(-d + 1, d):
            ink.update({(7 + t, 1 + d), (7 + t, 13 - d), (1 + d, 7 + t), (13 - d, 7 + t)})
    for (x, y) in ink:
        for dx in (-1, 0, 1):
            for dy in (-1, 0, 1):
                if 0 <= x + dx < w and 0 <= y + dy < h and (x + dx, y + dy) not in ink:
                    px[y + dy][x + dx] = (255, 255, 255, 255)
    for (x, y) in ink:
        px[y][x] = (0, 0, 0, 255)
    png("images/ui/cursor136.png", w, h, px, True)
    lines.append("qvwRes     CURSOR   136               -         images/ui/cursor136.png hotspot=7,7")
    print("\n".join(lines))


if __name__ == "__main__":
    main()
