// Images of the resource library made into drawing objects: packed bitmaps, icon and cursor images, and
// the group directories that list the sizes of one icon or cursor. Every reader checks the bytes against
// the resource's size and answers null for damaged data.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/win/windows.h"

namespace qvw {

// A packed bitmap (header, colours, rows) as a DIB section of its own layout or as a 32-bit device
// bitmap; stretched to width, height when both are given.
HBITMAP bitmapFromPackedDib(const uint8_t *bytes, size_t size, bool dibSection, int width, int height);

// An icon or cursor image: a header of twice the height, the colour rows, then the mask rows (a set bit
// where the image is transparent). Made at its own size unless width and height are given.
HICON iconFromImage(const uint8_t *bytes, size_t size, bool isIcon, POINT hotspot, int width, int height, bool shared);

// The entry of a group directory closest to the wanted size (larger first on a tie, then more colours):
// its image id and size. False for a damaged directory or one without entries.
struct GroupEntry {
  WORD id = 0;
  int width = 0, height = 0;
};
bool pickGroupEntry(const uint8_t *bytes, size_t size, bool cursor, int width, int height, GroupEntry *out);

}  // namespace qvw
