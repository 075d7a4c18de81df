#!/usr/bin/env python3
"""Draws the page template browser's pictures: its tool bar buttons and the template images of its list
(a user and a factory template, large and small). Run from platform/res; writes images/ui/*.png and
prints the manifest lines."""
from uipictures import MAGENTA, button, png

BUTTONS = [20304, 20317, 20318, 20320, 20321, 20328, 20329, 20330]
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
    for rid in BUTTONS:
        png("images/ui/button%d.png" % rid, 16, 16, button(rid), True)
        lines.append("qvwRes     ICON     %-17d -         images/ui/button%d.png" % (rid, rid))
    for rid, (size, band) in TEMPLATES.items():
        png("images/ui/template%d.png" % rid, size, size, template(size, band), False)
        lines.append("qvwRes     BITMAP   %-17d -         images/ui/template%d.png bits=24" % (rid, rid))
    print("\n".join(lines))


if __name__ == "__main__":
    main()
