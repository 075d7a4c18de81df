#!/usr/bin/env python3
"""Draws the template images of the page template browser's list (a user and a factory template, large
and small); its tool bar buttons are rendered from icons/*.svg by svgicons.py. Run from platform/res;
writes images/ui/*.png and prints the manifest lines."""
from uipictures import MAGENTA, png

# id: size, band colour (user templates blue, factory ones orange)
TEMPLATES = {785: (32, (60, 110, 200)), 786: (32, (220, 130, 40)), 787: (16, (60, 110, 200)),
             788: (16, (220, 130, 40))}


def template(size, band):
    """A portrait page with a folded corner and four panels, its top band in the kind's colour."""
    px = [[MAGENTA for _ in range(size)] for _ in range(size)]
    left, right, top, bottom = size // 6, size - size // 6 - 1, 1, size - 2
    fold = size // 4
    for y in range(top, bottom + 1):
        for x in range(left, right + 1):
            if x - (right - fold) > y - top:
                continue
            edge = x in (left, right) or y in (top, bottom) or x - (right - fold) == y - top
            px[y][x] = (80, 80, 80) if edge else (255, 255, 255)
    for y in range(top + 1, top + 1 + max(2, size // 8)):
        for x in range(left + 1, right - fold):
            px[y][x] = band
    mid_x, mid_y = (left + right) // 2, (top + size // 4 + bottom) // 2
    for y in range(top + size // 4, bottom):
        px[y][mid_x] = (120, 120, 120)
    for x in range(left + 2, right - 1):
        px[mid_y][x] = (120, 120, 120)
    return px


def main():
    lines = []
    for rid, (size, band) in TEMPLATES.items():
        png("images/ui/template%d.png" % rid, size, size, template(size, band), False)
        lines.append("qvwRes     BITMAP   %-17d -         images/ui/template%d.png bits=24" % (rid, rid))
    print("\n".join(lines))


if __name__ == "__main__":
    main()
