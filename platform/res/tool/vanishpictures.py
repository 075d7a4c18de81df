#!/usr/bin/env python3
"""Draws the vanishing-point dialog's mode buttons in the shared button style. Run from platform/res;
writes images/ui/button*.png and prints the manifest lines."""
import sys

sys.path.insert(0, "tool")
from uipictures import button, png  # noqa: E402

IDS = [20332, 20333]


def main():
    for rid in IDS:
        png("images/ui/button%d.png" % rid, 16, 16, button(rid), True)
        print("qvwRes     ICON     %-17d -         images/ui/button%d.png" % (rid, rid))


if __name__ == "__main__":
    main()
