#!/usr/bin/env python3
"""Draws the pictures of the on-canvas controls: their cursors and the selection launcher's button strips
(four 30 x 30 faces side by side: normal, spare, pressed, hovered); and the colour controls' slider knob
strip marker and field ring, magenta where what lies beneath shows. Run from platform/res; writes
images/ui/*.png and prints the manifest lines."""
import math
import struct
import zlib

CLEAR = (0, 0, 0, 0)
BLACK = (0, 0, 0, 255)
WHITE = (255, 255, 255, 255)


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


def line(px, x0, y0, x1, y1, c, width=1):
    n = int(max(abs(x1 - x0), abs(y1 - y0))) + 1
    for i in range(n + 1):
        t = i / n
        x, y = x0 + (x1 - x0) * t, y0 + (y1 - y0) * t
        for dx in range(width):
            for dy in range(width):
                xi, yi = int(round(x)) + dx, int(round(y)) + dy
                if 0 <= yi < len(px) and 0 <= xi < len(px[0]):
                    px[yi][xi] = c


def outlined(px, segments):
    """Each segment drawn white three pixels wide, then black one pixel wide over it."""
    for s in segments:
        line(px, s[0] - 1, s[1] - 1, s[2] - 1, s[3] - 1, WHITE, 3)
    for s in segments:
        line(px, *s, BLACK)


def arrow(x0, y0, x1, y1):
    """A two-headed arrow from (x0, y0) to (x1, y1)."""
    a = math.atan2(y1 - y0, x1 - x0)
    segs = [(x0, y0, x1, y1)]
    for (x, y, d) in ((x0, y0, a), (x1, y1, a + math.pi)):
        for s in (0.6, -0.6):
            segs.append((x, y, x + 5 * math.cos(d + s), y + 5 * math.sin(d + s)))
    return segs


def cursor(segments):
    px = [[CLEAR for _ in range(32)] for _ in range(32)]
    outlined(px, segments)
    return px


CURSORS = [
    # id, hotspot, segments
    (146, (1, 30), [(1, 30, 12, 19), (12, 19, 22, 9), (22, 9, 26, 13), (26, 13, 12, 27), (12, 27, 1, 30)]),
    (238, (1, 1), [(1, 1, 1, 20), (1, 1, 14, 14), (1, 20, 6, 15), (14, 14, 8, 14), (6, 15, 10, 23)]),
    (239, (15, 15), arrow(15, 4, 15, 26) + arrow(4, 15, 26, 15)),
    (328, (15, 15), [(4, 26, 26, 4), (15, 10, 15, 20), (10, 15, 20, 15)]),
    (329, (15, 15), arrow(4, 15, 26, 15)),
    (330, (15, 15), arrow(6, 24, 24, 6)),
    (331, (15, 15), arrow(15, 4, 15, 26)),
    (332, (15, 15), arrow(6, 6, 24, 24)),
]


def circle(cx, cy, r, a0=0.0, a1=2 * math.pi, steps=24):
    pts = [(cx + r * math.cos(a0 + (a1 - a0) * i / steps), cy + r * math.sin(a0 + (a1 - a0) * i / steps))
           for i in range(steps + 1)]
    return [(pts[i][0], pts[i][1], pts[i + 1][0], pts[i + 1][1]) for i in range(steps)]


def magnifier(sign):
    """A lens on (12, 12) with its handle; sign 1 adds a plus, -1 a minus, 0 nothing."""
    segs = circle(12, 12, 8) + [(18, 18, 27, 27)]
    if sign:
        segs.append((8, 12, 16, 12))
    if sign > 0:
        segs.append((12, 8, 12, 16))
    return segs


def turn(angle):
    """A curved arrow around the hotspot, its head pointing along the turn, the whole turned by angle."""
    a0 = angle - 0.9
    a1 = angle + 0.9
    segs = circle(15, 15, 10, a0, a1, 12)
    ex, ey = 15 + 10 * math.cos(a1), 15 + 10 * math.sin(a1)
    d = a1 + math.pi / 2
    for s in (0.6, -0.6):
        segs.append((ex, ey, ex - 5 * math.cos(d + s), ey - 5 * math.sin(d + s)))
    return segs


# The zoom tool's lenses, the rotation cursors for eight directions about the reference point (0 degrees
# to the right, counting counter-clockwise on screen), the guide placement's cross and the frame tool's.
CURSORS += [
    (131, (12, 12), magnifier(1)),
    (143, (12, 12), magnifier(0)),
    (147, (12, 12), magnifier(-1)),
]
for cid, direction in ((148, 0), (150, 45), (149, 90), (151, 135), (155, 180), (154, 225), (152, 270), (153, 315)):
    CURSORS.append((cid, (15, 15), turn(-math.radians(direction))))
CURSORS += [
    (1104, (15, 15), [(15, 2, 15, 28), (2, 15, 28, 15)]),
    (1110, (15, 15), [(15, 4, 15, 12), (15, 18, 15, 26), (4, 15, 12, 15), (18, 15, 26, 15),
                      (19, 19, 28, 19), (28, 19, 28, 28), (28, 28, 19, 28), (19, 28, 19, 19)]),
]

# The object selection tool's cross: alone, adding (plus), removing (minus), adding a vertex (a square
# with a plus).
CURSORS += [
    (1105, (15, 15), [(15, 2, 15, 28), (2, 15, 28, 15), (22, 26, 30, 26), (26, 22, 26, 30)]),
    (1106, (15, 15), [(15, 2, 15, 28), (2, 15, 28, 15), (22, 26, 30, 26)]),
    (996, (15, 15), [(15, 2, 15, 28), (2, 15, 28, 15), (19, 19, 24, 19), (24, 19, 24, 24), (24, 24, 19, 24),
                     (19, 24, 19, 19), (26, 28, 31, 28), (28, 26, 28, 31)]),
]

# The text tool's I-beams: lying for vertical writing, upright for horizontal.
CURSORS += [
    (1098, (15, 15), [(6, 15, 24, 15), (6, 11, 6, 19), (24, 11, 24, 19)]),
    (1099, (15, 15), [(15, 6, 15, 24), (11, 6, 19, 6), (11, 24, 19, 24)]),
]

# The tool palette's icons of the hand, rotate, zoom and panel frame tools (16 x 16).
TOOL_ICONS = {
    # The list popups' view buttons: text rows, faces with samples, large samples; text rows, large,
    # medium and small pictures, pictures beside text, small pictures beside text; the stroke view.
    20175: [(2, 4, 14, 4), (2, 8, 14, 8), (2, 12, 14, 12)],
    20176: [(2, 2, 6, 2), (6, 2, 6, 6), (6, 6, 2, 6), (2, 6, 2, 2), (8, 4, 14, 4), (2, 9, 6, 9), (6, 9, 6, 13), (6, 13, 2, 13), (2, 13, 2, 9), (8, 11, 14, 11)],
    20177: [(3, 14, 8, 2), (8, 2, 13, 14), (5, 10, 11, 10)],
    20182: [(2, 4, 14, 4), (2, 8, 14, 8), (2, 12, 14, 12)],
    20183: [(2, 2, 13, 2), (13, 2, 13, 13), (13, 13, 2, 13), (2, 13, 2, 2)],
    20184: [(2, 2, 7, 2), (7, 2, 7, 7), (7, 7, 2, 7), (2, 7, 2, 2), (9, 2, 14, 2), (14, 2, 14, 7), (14, 7, 9, 7), (9, 7, 9, 2), (2, 9, 7, 9), (7, 9, 7, 14), (7, 14, 2, 14), (2, 14, 2, 9), (9, 9, 14, 9), (14, 9, 14, 14), (14, 14, 9, 14), (9, 14, 9, 9)],
    20179: [(2, 2, 7, 2), (7, 2, 7, 7), (7, 7, 2, 7), (2, 7, 2, 2), (9, 4, 14, 4), (2, 9, 7, 9), (7, 9, 7, 14), (7, 14, 2, 14), (2, 14, 2, 9), (9, 11, 14, 11)],
    20180: [(2, 2, 5, 2), (5, 2, 5, 5), (5, 5, 2, 5), (2, 5, 2, 2), (7, 3, 14, 3), (2, 7, 5, 7), (5, 7, 5, 10), (5, 10, 2, 10), (2, 10, 2, 7), (7, 8, 14, 8), (2, 12, 5, 12), (5, 12, 5, 15), (5, 15, 2, 15), (2, 15, 2, 12), (7, 13, 14, 13)],
    20181: [(1, 10, 4, 6), (4, 6, 7, 9), (7, 9, 10, 5), (10, 5, 14, 8)],
    20140: [(4, 14, 4, 7), (4, 7, 6, 7), (6, 7, 6, 3), (6, 3, 8, 3), (8, 3, 8, 7), (8, 2, 10, 2), (10, 2, 10, 7),
            (10, 3, 12, 3), (12, 3, 12, 9), (12, 9, 11, 14), (11, 14, 4, 14)],
    20141: circle(8, 8, 5, -2.6, 2.0, 10) + [(11, 12, 8, 13), (11, 12, 11, 9)],
    20142: circle(6, 6, 4) + [(9, 9, 14, 14), (4, 6, 8, 6), (6, 4, 6, 8)],
    20105: [(3, 2, 3, 12), (3, 2, 10, 9), (10, 9, 6, 9), (6, 9, 3, 12), (10, 11, 14, 11), (14, 11, 14, 15),
            (14, 15, 10, 15), (10, 15, 10, 11)],
    20108: [(2, 3, 13, 3), (13, 3, 13, 13), (13, 13, 2, 13), (2, 13, 2, 3), (5, 15, 10, 1)],
    1027: [(2, 3, 13, 3), (13, 3, 13, 13), (13, 13, 2, 13), (2, 13, 2, 3), (5, 15, 10, 1)],
    1030: [(3, 2, 3, 12), (3, 2, 10, 9), (10, 9, 6, 9), (6, 9, 3, 12), (10, 11, 14, 11), (14, 11, 14, 15),
           (14, 15, 10, 15), (10, 15, 10, 11)],
    # The rectangle and ellipse tools' small second pictures.
    1011: [(4, 5, 11, 5), (11, 5, 11, 10), (11, 10, 4, 10), (4, 10, 4, 5)],
    1032: circle(7.5, 7.5, 4, steps=16),
    20120: [(3, 2, 12, 2), (3, 3, 12, 3), (7, 2, 7, 13), (8, 2, 8, 13), (5, 13, 10, 13)],
    20369: [(2, 2, 13, 2), (13, 2, 13, 7), (13, 7, 2, 7), (2, 7, 2, 2), (2, 9, 6, 9), (6, 9, 6, 13), (6, 13, 2, 13),
            (2, 13, 2, 9), (8, 9, 13, 9), (13, 9, 13, 13), (13, 13, 8, 13), (8, 13, 8, 9)],
}


def icon(segments):
    px = [[CLEAR for _ in range(16)] for _ in range(16)]
    for s in segments:
        line(px, *s, BLACK)
    return px

# Deselect, expand, reduce, clear, clear outside, cut and paste, copy and paste, scale, fill, new tone.
GLYPHS = {
    935: [(8, 8, 22, 22), (8, 22, 22, 8)],
    1752: [(7, 15, 23, 15), (15, 7, 15, 23)],
    1753: [(7, 15, 23, 15)],
    938: [(9, 9, 21, 9), (21, 9, 21, 21), (21, 21, 9, 21), (9, 21, 9, 9), (9, 21, 21, 9)],
    940: [(6, 6, 24, 6), (24, 6, 24, 24), (24, 24, 6, 24), (6, 24, 6, 6), (11, 11, 19, 11), (19, 11, 19, 19),
          (19, 19, 11, 19), (11, 19, 11, 11)],
    936: [(9, 7, 19, 21), (21, 7, 11, 21), (8, 22, 12, 22), (18, 22, 22, 22)],
    937: [(7, 7, 17, 7), (17, 7, 17, 17), (17, 17, 7, 17), (7, 17, 7, 7), (13, 13, 23, 13), (23, 13, 23, 23),
          (23, 23, 13, 23), (13, 23, 13, 13)],
    939: [(7, 23, 23, 7), (15, 7, 23, 7), (23, 7, 23, 15), (7, 15, 7, 23), (7, 23, 15, 23)],
    941: [(8, 14, 15, 7), (15, 7, 22, 14), (22, 14, 15, 21), (15, 21, 8, 14), (22, 14, 23, 22)],
    942: [(8, 8, 22, 8), (15, 8, 15, 22), (9, 17, 11, 17), (19, 17, 21, 17), (9, 21, 11, 21), (19, 21, 21, 21)],
}


def strip(glyph):
    faces = [((236, 236, 236), (60, 60, 60)), ((236, 236, 236), (160, 160, 160)),
             ((150, 170, 200), (20, 20, 20)), ((255, 240, 190), (180, 40, 20))]
    px = [[(0, 0, 0) for _ in range(120)] for _ in range(30)]
    for f, (back, ink) in enumerate(faces):
        x0 = 30 * f
        for y in range(30):
            for x in range(30):
                edge = x in (0, 29) or y in (0, 29)
                px[y][x0 + x] = (110, 110, 110) if edge else back
        for (a, b, c, d) in glyph:
            line(px, x0 + a, b, x0 + c, d, ink, 2)
    return px


MAGENTA = (255, 0, 255, 255)


def knob():
    """11 x 18: a hollow upright bar with a wedge at each end; the track shows through its middle."""
    px = []
    for y in range(18):
        row = []
        for x in range(11):
            d = abs(x - 5)
            if y < 4:
                c = BLACK if d == 4 - y or (y == 0 and d <= 4) else (WHITE if d < 4 - y else MAGENTA)
            elif y >= 14:
                t = y - 14
                c = BLACK if d == t + 1 or (y == 17 and d <= 4) else (WHITE if d <= t else MAGENTA)
            else:
                c = BLACK if d == 2 else (WHITE if d == 1 else MAGENTA)
            row.append(c)
        px.append(row)
    return px


def marker():
    """7 x 11: a wedge pointing left."""
    px = []
    for y in range(11):
        d = abs(y - 5)
        edge = d + 1
        px.append([MAGENTA if x < edge else (BLACK if x == edge or x == 6 or d == 5 else WHITE) for x in range(7)])
    return px


def ring():
    """11 x 11: a black ring round a white one, hollow so the field shows through the middle."""
    px = []
    for y in range(11):
        row = []
        for x in range(11):
            d2 = (x - 5) ** 2 + (y - 5) ** 2
            row.append(BLACK if 16 <= d2 <= 26 else (WHITE if 9 <= d2 < 16 else MAGENTA))
        px.append(row)
    return px


def main():
    lines = []
    png("images/ui/knob970.png", 11, 11, ring(), False)
    png("images/ui/knob973.png", 11, 18, knob(), False)
    png("images/ui/marker972.png", 7, 11, marker(), False)
    for rid, (hx, hy), segs in CURSORS:
        png("images/ui/cursor%d.png" % rid, 32, 32, cursor(segs), True)
        lines.append("qvwRes     CURSOR   %-17d -         images/ui/cursor%d.png hotspot=%d,%d" % (rid, rid, hx, hy))
    for rid, segs in TOOL_ICONS.items():
        png("images/ui/button%d.png" % rid, 16, 16, icon(segs), True)
        lines.append("qvwRes     ICON     %-17d -         images/ui/button%d.png" % (rid, rid))
    for rid, glyph in GLYPHS.items():
        png("images/ui/launcher%d.png" % rid, 120, 30, strip(glyph), False)
        lines.append("qvwRes     BITMAP   %-17d -         images/ui/launcher%d.png bits=24" % (rid, rid))
    print("\n".join(lines))


main()
