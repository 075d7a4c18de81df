#!/usr/bin/env python3
"""Draws the sample pictures the assistant's stroke preview lays under a tool's sample stroke: a pale hint
of what the tool works on (an under-drawing to ink, a shape to fill, an area to erase, a selection's
marching outline, a layer to move). Magenta is the ground, which the preview turns white. Run from
platform/res; writes images/ui/preview*.png and prints the manifest lines."""
import math

# The 24-bit writer of the selection dialogs' pictures serves here as well.
from selectpictures import png

W, H = 140, 120
GROUND = (255, 0, 255)
SKETCH = (170, 200, 235)
PALE = (205, 205, 205)
MID = (150, 150, 150)
ANTS = (90, 90, 90)


def blank():
    return [[GROUND for _ in range(W)] for _ in range(H)]


def dot(p, x, y, c, width=1):
    for dx in range(width):
        for dy in range(width):
            xi, yi = int(round(x)) + dx, int(round(y)) + dy
            if 0 <= yi < H and 0 <= xi < W:
                p[yi][xi] = c


def path(p, points, c, width=1, dash=0):
    """A polyline through the points; with dash, alternating dash-long runs of colour and gaps."""
    walked = 0.0
    for (x0, y0), (x1, y1) in zip(points, points[1:]):
        n = int(max(abs(x1 - x0), abs(y1 - y0))) + 1
        for i in range(n):
            t = i / n
            if not dash or int(walked) // dash % 2 == 0:
                dot(p, x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, c, width)
            walked += math.hypot(x1 - x0, y1 - y0) / n


def ellipse_points(cx, cy, rx, ry, n=72):
    return [(cx + rx * math.cos(2 * math.pi * i / n), cy + ry * math.sin(2 * math.pi * i / n)) for i in range(n + 1)]


def blob_points(cx, cy, r):
    return [(cx + r * (1 + 0.18 * math.sin(3 * a)) * math.cos(a), cy + r * (1 + 0.18 * math.sin(3 * a)) * math.sin(a))
            for a in (2 * math.pi * i / 90 for i in range(91))]


def fill(p, inside, c):
    for y in range(H):
        for x in range(W):
            if inside(x, y):
                p[y][x] = c


def in_polygon(points, x, y):
    hit = False
    for (x0, y0), (x1, y1) in zip(points, points[1:]):
        if (y0 > y) != (y1 > y) and x < x0 + (y - y0) * (x1 - x0) / (y1 - y0):
            hit = not hit
    return hit


def rect_points(x0, y0, x1, y1):
    return [(x0, y0), (x1, y0), (x1, y1), (x0, y1), (x0, y0)]


# ---- the drawing tools: an under-drawing of a face in pale blue, which the stroke inks over

def face(p):
    path(p, ellipse_points(70, 58, 34, 40), SKETCH, 2)
    path(p, [(36, 52), (104, 52)], SKETCH)
    path(p, [(70, 18), (70, 98)], SKETCH)
    path(p, ellipse_points(56, 56, 5, 3), SKETCH)
    path(p, ellipse_points(84, 56, 5, 3), SKETCH)
    path(p, [(62, 80), (70, 84), (78, 80)], SKETCH)
    return p


def pen():
    return face(blank())


def pencil():
    p = blank()
    for y in range(20, 110, 15):
        path(p, [(8, y), (132, y)], PALE)
    return face(p)


def magic():
    p = face(blank())
    fill(p, lambda x, y: (x - 70) ** 2 / 34 ** 2 + (y - 58) ** 2 / 40 ** 2 < 0.8 and (x + y) % 6 == 0, SKETCH)
    return p


def brush():
    p = blank()
    for i, y in enumerate((30, 60, 90)):
        path(p, [(20 + 30 * math.sin(x / 15 + i), y + 8 * math.sin(x / 11)) for x in range(0, 101, 2)], SKETCH, 3)
    return p


def sumi():
    p = blank()
    path(p, [(30 + 6 * math.sin(y / 9), y) for y in range(14, 108, 2)], SKETCH, 4)
    path(p, [(30, 40), (110, 34)], SKETCH, 3)
    path(p, [(70, 40), (96, 100)], SKETCH, 3)
    return p


# ---- erasing and filling

def eraser():
    p = blank()
    fill(p, lambda x, y: 20 <= x < 120 and 24 <= y < 96, MID)
    return p


def bucket():
    p = blank()
    outline = blob_points(70, 60, 40)
    path(p, outline, ANTS, 2)
    path(p, rect_points(50, 44, 90, 76), MID, 2)
    return p


def colorpick():
    p = blank()
    for i, c in enumerate(((230, 120, 110), (120, 190, 120), (120, 150, 230))):
        fill(p, lambda x, y, i=i: 14 + 40 * i <= x < 46 + 40 * i and 40 <= y < 80, c)
    path(p, [(86, 22), (118, 22)], ANTS)
    path(p, [(102, 6), (102, 38)], ANTS)
    return p


# ---- the shape tools: a pale guide of the shape

def line_guide():
    p = blank()
    path(p, [(14, 100), (126, 20)], PALE, 2)
    for x, y in ((14, 100), (126, 20)):
        path(p, rect_points(x - 3, y - 3, x + 3, y + 3), MID)
    return p


def rect_guide():
    p = blank()
    path(p, rect_points(22, 22, 118, 98), PALE, 2)
    return p


def ellipse_guide():
    p = blank()
    path(p, ellipse_points(70, 60, 50, 38), PALE, 2)
    path(p, rect_points(20, 22, 120, 98), PALE, 1, 3)
    return p


def curve_guide():
    p = blank()
    path(p, [(14 + t * 112, 96 - 150 * t * (1 - t)) for t in (i / 60 for i in range(61))], PALE, 2)
    path(p, [(14, 96), (70, 8), (126, 96)], PALE, 1, 3)
    return p


def polyline_guide():
    p = blank()
    points = [(14, 96), (40, 24), (76, 80), (104, 20), (126, 70)]
    path(p, points, PALE, 2)
    for x, y in points:
        path(p, rect_points(x - 3, y - 3, x + 3, y + 3), MID)
    return p


# ---- the selection tools: a marching outline round what they take

def select_rect():
    p = blank()
    path(p, rect_points(24, 24, 116, 96), ANTS, 1, 4)
    return p


def select_lasso():
    p = blank()
    path(p, blob_points(70, 60, 40), ANTS, 1, 4)
    return p


def select_polyline():
    p = blank()
    path(p, [(30, 96), (22, 40), (70, 18), (118, 48), (96, 100), (30, 96)], ANTS, 1, 4)
    return p


def select_wand():
    p = blank()
    outline = blob_points(70, 60, 36)
    fill(p, lambda x, y: in_polygon(outline, x, y), PALE)
    path(p, outline, ANTS, 1, 4)
    return p


def select_layer():
    p = blank()
    for i in (2, 1, 0):
        x, y = 30 + 12 * i, 22 + 10 * i
        fill(p, lambda xx, yy, x=x, y=y: x <= xx < x + 70 and y <= yy < y + 56, (255, 255, 255))
        path(p, rect_points(x, y, x + 70, y + 56), MID)
    path(p, rect_points(26, 18, 104, 82), ANTS, 1, 4)
    return p


def select_object():
    p = blank()
    path(p, ellipse_points(70, 60, 30, 24), MID, 2)
    path(p, rect_points(38, 34, 102, 86), ANTS, 1, 4)
    for x in (38, 70, 102):
        for y in (34, 60, 86):
            if (x, y) != (70, 60):
                fill(p, lambda xx, yy, x=x, y=y: abs(xx - x) <= 2 and abs(yy - y) <= 2, ANTS)
    return p


# ---- moving a layer: the sheet and the four ways it goes

def layer_move():
    p = blank()
    path(p, rect_points(34, 28, 106, 92), MID, 2)
    for (x0, y0, x1, y1) in ((70, 60, 70, 36), (70, 60, 70, 84), (70, 60, 46, 60), (70, 60, 94, 60)):
        path(p, [(x0, y0), (x1, y1)], ANTS)
        a = math.atan2(y0 - y1, x0 - x1)
        for s in (0.6, -0.6):
            path(p, [(x1, y1), (x1 + 6 * math.cos(a + s), y1 + 6 * math.sin(a + s))], ANTS)
    return p


PICTURES = [(1068, select_lasso), (1060, select_layer), (1070, select_object), (1071, select_polyline),
            (1072, select_rect), (1059, select_wand), (1073, curve_guide), (1074, ellipse_guide),
            (1075, line_guide), (1081, colorpick), (1076, polyline_guide), (1077, rect_guide), (1065, pen),
            (1066, pencil), (1063, magic), (1062, eraser), (1078, sumi), (1084, brush), (1069, bucket),
            (1102, layer_move)]


def main():
    for rid, draw in PICTURES:
        name = "images/ui/preview%d.png" % rid
        png(name, draw())
        print("qvwRes     BITMAP   %-17d -         %s bits=24" % (rid, name))


if __name__ == "__main__":
    main()
