#!/usr/bin/env python3
"""Renders the line icons drawn as SVG in icons/ to the PNGs the resources carry: each at 16 x 16 (1x) and
32 x 32 (2x) on a clear ground, the 1x of whole pixels, the 2x antialiased. Only what the icons use is read: path (M L H V C Q Z, either
case), line, polyline, polygon, circle, ellipse and rect, with fill, stroke and stroke-width; strokes have
round ends and joins. Run from platform/res; writes images/ui/<name>.png and <name>_2x.png and prints the
manifest lines for the ids in icons/icons.txt."""
import math
import os
import re
import struct
import sys
import xml.etree.ElementTree as ET
import zlib

SAMPLES = 4  # per pixel side
CURVE_STEPS = 12


def png(path, size, pixels):
    rows = b""
    for y in range(size):
        rows += b"\0" + b"".join(bytes(p) for p in pixels[y])
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) +
                chunk(b"IEND", b""))


def colour(text):
    if not text or text == "none":
        return None
    text = text.strip()
    named = {"black": (0, 0, 0), "white": (255, 255, 255)}
    if text in named:
        return named[text]
    if text.startswith("#") and len(text) == 4:
        return tuple(int(c * 2, 16) for c in text[1:])
    if text.startswith("#") and len(text) == 7:
        return tuple(int(text[i:i + 2], 16) for i in (1, 3, 5))
    raise ValueError("colour " + text)


def path_outlines(d):
    """The path's subpaths as point lists, curves flattened, and whether each is closed."""
    tokens = re.findall(r"[MLHVCQZmlhvcqz]|-?(?:\d+\.?\d*|\.\d+)(?:e-?\d+)?", d)
    out, points, i, cmd = [], [], 0, None
    x = y = sx = sy = 0.0
    def num():
        nonlocal i
        i += 1
        return float(tokens[i - 1])
    while i < len(tokens):
        if re.match(r"[A-Za-z]", tokens[i]):
            cmd = tokens[i]
            i += 1
        rel = cmd.islower()
        c = cmd.upper()
        if c == "Z":
            if points:
                out.append((points, True))
            points = []
            x, y = sx, sy
            continue
        if c == "M":
            if points:
                out.append((points, False))
            nx, ny = num(), num()
            x, y = (x + nx, y + ny) if rel else (nx, ny)
            sx, sy = x, y
            points = [(x, y)]
            cmd = "l" if rel else "L"
        elif c == "L":
            nx, ny = num(), num()
            x, y = (x + nx, y + ny) if rel else (nx, ny)
            points.append((x, y))
        elif c == "H":
            n = num()
            x = x + n if rel else n
            points.append((x, y))
        elif c == "V":
            n = num()
            y = y + n if rel else n
            points.append((x, y))
        elif c in "CQ":
            count = 3 if c == "C" else 2
            ctrl = []
            for _ in range(count):
                nx, ny = num(), num()
                ctrl.append((x + nx, y + ny) if rel else (nx, ny))
            p0 = (x, y)
            for k in range(1, CURVE_STEPS + 1):
                t = k / CURVE_STEPS
                if c == "C":
                    a, b, e = ctrl
                    px = (1 - t) ** 3 * p0[0] + 3 * (1 - t) ** 2 * t * a[0] + 3 * (1 - t) * t * t * b[0] + t ** 3 * e[0]
                    py = (1 - t) ** 3 * p0[1] + 3 * (1 - t) ** 2 * t * a[1] + 3 * (1 - t) * t * t * b[1] + t ** 3 * e[1]
                else:
                    a, e = ctrl
                    px = (1 - t) ** 2 * p0[0] + 2 * (1 - t) * t * a[0] + t * t * e[0]
                    py = (1 - t) ** 2 * p0[1] + 2 * (1 - t) * t * a[1] + t * t * e[1]
                points.append((px, py))
            x, y = ctrl[-1]
        else:
            raise ValueError("path command " + cmd)
    if points:
        out.append((points, False))
    return out


def ellipse_outline(cx, cy, rx, ry):
    n = 48
    return [(cx + rx * math.cos(2 * math.pi * k / n), cy + ry * math.sin(2 * math.pi * k / n)) for k in range(n)]


def shapes_of(svg):
    """Each drawn element as (outlines, fill, stroke, width)."""
    root = ET.parse(svg).getroot()
    view = [float(v) for v in root.get("viewBox", "0 0 16 16").split()]
    inherited = {"fill": root.get("fill", "black"), "stroke": root.get("stroke", "none"),
                 "stroke-width": root.get("stroke-width", "1")}
    shapes = []
    def walk(node, style):
        style = dict(style)
        for key in ("fill", "stroke", "stroke-width"):
            if node.get(key) is not None:
                style[key] = node.get(key)
        tag = node.tag.split("}")[-1]
        f = lambda k: float(node.get(k, "0"))
        outlines = None
        if tag == "path":
            outlines = path_outlines(node.get("d"))
        elif tag == "line":
            outlines = [([(f("x1"), f("y1")), (f("x2"), f("y2"))], False)]
        elif tag in ("polyline", "polygon"):
            v = [float(n) for n in re.findall(r"-?(?:\d+\.?\d*|\.\d+)", node.get("points"))]
            outlines = [(list(zip(v[0::2], v[1::2])), tag == "polygon")]
        elif tag == "circle":
            outlines = [(ellipse_outline(f("cx"), f("cy"), f("r"), f("r")), True)]
        elif tag == "ellipse":
            outlines = [(ellipse_outline(f("cx"), f("cy"), f("rx"), f("ry")), True)]
        elif tag == "rect":
            x, y, w, h = f("x"), f("y"), f("width"), f("height")
            outlines = [([(x, y), (x + w, y), (x + w, y + h), (x, y + h)], True)]
        if outlines:
            shapes.append((outlines, colour(style["fill"]), colour(style["stroke"]), float(style["stroke-width"])))
        for child in node:
            walk(child, style)
    walk(root, inherited)
    return view, shapes


def inside(outlines, x, y):
    """Even-odd rule over every outline, each taken as closed."""
    hit = False
    for pts, _ in outlines:
        n = len(pts)
        for k in range(n):
            (x0, y0), (x1, y1) = pts[k], pts[(k + 1) % n]
            if (y0 > y) != (y1 > y) and x < x0 + (y - y0) * (x1 - x0) / (y1 - y0):
                hit = not hit
    return hit


def near(outlines, x, y, half):
    for pts, closed in outlines:
        segs = list(zip(pts, pts[1:] + ([pts[0]] if closed else [])))
        if len(pts) == 1:
            segs = [(pts[0], pts[0])]
        for (x0, y0), (x1, y1) in segs:
            dx, dy = x1 - x0, y1 - y0
            l2 = dx * dx + dy * dy
            t = 0 if l2 == 0 else max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / l2))
            ex, ey = x0 + t * dx - x, y0 + t * dy - y
            if ex * ex + ey * ey <= half * half:
                return True
    return False


def render(svg, size, crisp):
    view, shapes = shapes_of(svg)
    scale = view[2] / size
    pixels = [[(0, 0, 0, 0) for _ in range(size)] for _ in range(size)]
    for py in range(size):
        for px in range(size):
            r = g = b = a = 0.0
            samples = 1 if crisp else SAMPLES
            for sy in range(samples):
                for sx in range(samples):
                    x = view[0] + (px + (sx + 0.5) / samples) * scale
                    y = view[1] + (py + (sy + 0.5) / samples) * scale
                    c = None
                    for outlines, fill, stroke, width in shapes:
                        if stroke and near(outlines, x, y, width / 2):
                            c = stroke
                        elif fill and inside(outlines, x, y):
                            c = fill
                    if c:
                        r, g, b, a = r + c[0], g + c[1], b + c[2], a + 1
            if a:
                pixels[py][px] = (round(r / a), round(g / a), round(b / a), round(255 * a / (samples * samples)))
    return pixels


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    res = os.path.dirname(here)
    listing = os.path.join(res, "icons", "icons.txt")
    wanted = sys.argv[1:]
    for line in open(listing):
        line = line.split("#")[0].split()
        if not line:
            continue
        rid, name = line[0], line[1]
        if wanted and name not in wanted:
            continue
        svg = os.path.join(res, "icons", name + ".svg")
        # At 1x each pixel takes what its centre lies on, as the other pictures of the palettes are
        # drawn: a soft edge on a 16-pixel picture blurs it.
        for size, suffix in ((16, ""), (32, "_2x")):
            png(os.path.join(res, "images", "ui", name + suffix + ".png"), size, render(svg, size, size == 16))
        for suffix in ("", "_2x"):
            print("qvwRes     ICON     %-17s -         images/ui/%s%s.png" % (rid, name, suffix))


if __name__ == "__main__":
    main()
