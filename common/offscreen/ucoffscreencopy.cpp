/*
 * Moves rectangular pixel blocks between two images, or within one, row by row. Copy, CopyMask and
 * the colour-keyed copies clip the block through CalcSafetyArea, then walk it with cursors whose
 * getters and setters convert between depths. CopyEx, CopyScamp and CopyAlign8Bit need equal
 * depths and move raw bytes, so in 1-bit images they can change pixels beside the block that share
 * a byte or word with it. Reverse and GetExtentRect work on the image alone; GetExtentRect takes
 * its own lock, while the others return early unless ucOffscreenReady accepts the images.
 */
#include <algorithm>
#include <cstring>

#include "common/offscreen/ucoffscreen.h"
#include "common/offscreen/ucoffscreen_p.h"
#include "common/offscreen/ucoffscreencursor.h"

namespace {

// Takes the smaller value of each 8-bit channel, lowest byte first: 0x102030 and 0x301040 with 3
// channels give 0x101030.
DWORD MinChannels(DWORD a, DWORD b, int channels) {
  DWORD out = 0;
  for (int i = 0; i < channels; ++i) {
    const DWORD shift = static_cast<DWORD>(8 * i);
    out |= std::min((a >> shift) & 0xFF, (b >> shift) & 0xFF) << shift;
  }
  return out;
}

// The cursors come by value, so stepping along the row leaves the caller's pair at the row start,
// ready for NextCursorY. What wins depends on the destination depth: 1 and 8 bits store density,
// so the smaller value is the lighter one, while 24 and 32 bits store light, so the smaller
// channel is the darker one.
void MergeRow(UCOffscreenCursor d, UCOffscreenCursor s, int width, int dstBits, int srcBits) {
  for (int i = 0; i < width; ++i, d.NextCursorX(), s.NextCursorX()) {
    switch (dstBits) {
      case 1:
        // Only white source pixels write, so black survives just where both images are black.
        if (s.Get1BitPixel() == 0) d.Set1BitPixel(UCOffscreen::cbWhite1Bit);
        break;
      case 8: {
        const BYTE v = srcBits == 8 ? *s.GetCurAddress() : s.Get8BitPixel();
        if (v < *d.GetCurAddress()) *d.GetCurAddress() = v;
        break;
      }
      case 24: {
        const DWORD c = MinChannels(d.Get24BitPixel(), s.Get24BitPixel(), 3);
        d.Set24BitPixel(c);
        break;
      }
      case 32: {
        // With four channels alpha is reduced to the smaller value too; a source of lower depth
        // reads as alpha 255 and so leaves the destination's alpha alone.
        const DWORD c = MinChannels(d.Get32BitPixel(), s.Get32BitPixel(), 4);
        d.Set32BitPixel(c);
        break;
      }
      default:
        return;
    }
  }
}

void CopyRow(UCOffscreenCursor d, UCOffscreenCursor s, int width, int dstBits, int srcBits) {
  switch (dstBits) {
    case 1:
      // Whole bytes can move only when both cursors stand on the same bit, since the pixels then
      // sit at equal places in their bytes. From bit 3 with width 20, 5 single pixels reach the
      // boundary, one byte carries 8 and 7 single pixels remain.
      if (srcBits == 1 && d.GetCurBit() == s.GetCurBit()) {
        // Same bit phase: single bits up to the byte boundary, then whole bytes, then the rest.
        int i = 0;
        for (; i < width && d.GetCurBit() != 0; ++i, d.NextCursorX(), s.NextCursorX()) d.Set1BitPixel(s.Get1BitPixel());
        const int bytes = (width - i) / 8;
        if (bytes > 0) {
          std::memmove(d.GetCurAddress(), s.GetCurAddress(), static_cast<size_t>(bytes));
          // memmove leaves the cursors where they were, so both must be advanced before the tail
          // loop.
          d.OffsetCursorX(bytes * 8);
          s.OffsetCursorX(bytes * 8);
          i += bytes * 8;
        }
        for (; i < width; ++i, d.NextCursorX(), s.NextCursorX()) d.Set1BitPixel(s.Get1BitPixel());
      } else {
        for (int i = 0; i < width; ++i, d.NextCursorX(), s.NextCursorX()) d.Set1BitPixel(s.Get1BitPixel());
      }
      break;
    case 8:
      if (srcBits == 8) {
        // Equal depths need no conversion, and memmove copes with an overlap inside the row.
        std::memmove(d.GetCurAddress(), s.GetCurAddress(), static_cast<size_t>(width));
      } else {
        for (int i = 0; i < width; ++i, d.NextCursorX(), s.NextCursorX()) d.Set8BitPixel(s.Get8BitPixel());
      }
      break;
    case 24:
      for (int i = 0; i < width; ++i, d.NextCursorX(), s.NextCursorX()) d.Set24BitPixel(s.Get24BitPixel());
      break;
    case 32:
      for (int i = 0; i < width; ++i, d.NextCursorX(), s.NextCursorX()) d.Set32BitPixel(s.Get32BitPixel());
      break;
    default:
      break;
  }
}

// Bytes of a row block of width pixels.
int BlockBytes(int width, int bitCount) {
  // For 1 bit the count assumes a start on a byte boundary: 9 pixels give 2 bytes. An unknown
  // depth gives 0, so the callers move nothing.
  switch (bitCount) {
    case 1:
      return (width + 7) / 8;
    case 8:
      return width;
    case 24:
      return 3 * width;
    case 32:
      return 4 * width;
    default:
      return 0;
  }
}

// Address of pixel x in a row (for 1 bit, of its byte).
BYTE *PixelAt(BYTE *row, int x, int bitCount) {
  return bitCount == 1 ? row + (x >> 3) : row + static_cast<intptr_t>(x) * (bitCount / 8);
}

}  // namespace

void UCOffscreen::Copy(int x, int y, int width, int height, UCOffscreen *src, int sx, int sy, int mode) {
  if (!ucOffscreenReady(this) || !ucOffscreenReady(src)) return;
  const RECT rects[2] = {{0, 0, GetWidth(), GetHeight()}, {0, 0, src->GetWidth(), src->GetHeight()}};
  POINT points[2] = {{x, y}, {sx, sy}};
  int w = width;
  int h = height;
  // Clipping shifts both points together and shrinks w and h, which keeps the pixel pairs matched:
  // x = -5, sx = 0 and width 8 become x = 0, sx = 5 and w = 3.
  if (!CalcSafetyArea(rects, points, 2, w, h)) return;
  UCOffscreenCursor d(this, points[0].x, points[0].y);
  UCOffscreenCursor s(src, points[1].x, points[1].y);
  for (int row = 0; row < h; ++row, d.NextCursorY(), s.NextCursorY()) {
    // Mode 1 merges; other values overwrite.
    if (mode == 1)
      MergeRow(d, s, w, GetBitCount(), src->GetBitCount());
    else
      CopyRow(d, s, w, GetBitCount(), src->GetBitCount());
  }
}

// Nothing is clipped, so the caller must keep both blocks inside their images. The direction
// matters when they overlap in one image: a move downwards needs forwardY 0, so that each source
// row is read before a copied row lands on it.
void UCOffscreen::CopyEx(int x, int y, int width, int height, UCOffscreen *src, int sx, int sy, int forwardX,
                         int forwardY) {
  if (!ucOffscreenReady(this) || !ucOffscreenReady(src) || src->GetBitCount() != GetBitCount()) return;
  if (width <= 0 || height <= 0) return;
  const int bits = GetBitCount();
  const int bytes = BlockBytes(width, bits);
  const int pixel = bits == 1 ? 1 : bits / 8;
  for (int k = 0; k < height; ++k) {
    const int i = forwardY ? k : height - 1 - k;
    BYTE *dRow = GetBaseAddress() + static_cast<intptr_t>(y + i) * GetRowBytes();
    BYTE *sRow = src->GetBaseAddress() + static_cast<intptr_t>(sy + i) * src->GetRowBytes();
    if (forwardX) {
      // One memmove is enough for the row, as it handles overlapping ranges by itself.
      std::memmove(PixelAt(dRow, x, bits), PixelAt(sRow, sx, bits), static_cast<size_t>(bytes));
      continue;
    }
    // From the right end: for 1 bit the bytes end at the byte of the last pixel.
    BYTE *dEnd = bits == 1 ? dRow + ((x + width - 1) >> 3) + 1 : PixelAt(dRow, x + width, bits);
    BYTE *sEnd = bits == 1 ? sRow + ((sx + width - 1) >> 3) + 1 : PixelAt(sRow, sx + width, bits);
    // n counts the bytes already moved from the right end. A 24-bit row moves its last three bytes
    // first, then the three before them.
    for (int n = 0; n < bytes; n += pixel) std::memmove(dEnd - n - pixel, sEnd - n - pixel, static_cast<size_t>(pixel));
  }
}

void UCOffscreen::CopyScamp(int x, int y, int width, int height, UCOffscreen *src) {
  if (!ucOffscreenReady(this) || !ucOffscreenReady(src) || src->GetBitCount() != GetBitCount()) return;
  int left = std::max(x, 0);
  int top = std::max(y, 0);
  // Source and destination share the same coordinates, so the block is limited by the smaller of
  // the two images.
  int right = std::min({x + width, GetWidth(), src->GetWidth()});
  const int bottom = std::min({y + height, GetHeight(), src->GetHeight()});
  if (left >= right || top >= bottom) return;
  int offset = 0, bytes = 0;
  // For 1 bit the span grows to whole words: pixels 33 and 34 become 32 to 63. The resulting
  // offset is valid for both images because their columns are the same.
  ucOffscreenWidenSpan(GetBitCount(), left, right, offset, bytes);
  for (int row = top; row < bottom; ++row)
    std::memmove(GetBaseAddress() + static_cast<intptr_t>(row) * GetRowBytes() + offset,
                 src->GetBaseAddress() + static_cast<intptr_t>(row) * src->GetRowBytes() + offset,
                 static_cast<size_t>(bytes));
}

void UCOffscreen::CopyAlign8Bit(int x, int y, int width, int height, UCOffscreen *src, int sx, int sy) {
  if (!ucOffscreenReady(this) || !ucOffscreenReady(src) || src->GetBitCount() != GetBitCount()) return;
  const int bits = GetBitCount();
  const int bytes = BlockBytes(width, bits);
  // Stops empty and negative widths as well as unknown depths before the count is cast to size_t.
  if (bytes <= 0) return;
  for (int i = 0; i < height; ++i) {
    BYTE *dRow = GetBaseAddress() + static_cast<intptr_t>(y + i) * GetRowBytes();
    BYTE *sRow = src->GetBaseAddress() + static_cast<intptr_t>(sy + i) * src->GetRowBytes();
    // For 1 bit both starts are rounded down to their byte, so x = 9 writes from pixel 8. The
    // caller keeps the block inside both images, as no clipping is done.
    std::memmove(PixelAt(dRow, x, bits), PixelAt(sRow, sx, bits), static_cast<size_t>(bytes));
  }
}

void UCOffscreen::CopyMask(int x, int y, int width, int height, UCOffscreen *src, int sx, int sy, UCOffscreen *mask,
                           int mx, int my) {
  if (!ucOffscreenReady(this) || !ucOffscreenReady(src) || !ucOffscreenReady(mask)) return;
  const RECT rects[3] = {{0, 0, GetWidth(), GetHeight()},
                         {0, 0, src->GetWidth(), src->GetHeight()},
                         {0, 0, mask->GetWidth(), mask->GetHeight()}};
  POINT points[3] = {{x, y}, {sx, sy}, {mx, my}};
  int w = width;
  int h = height;
  // The three points are clipped together, so a mask smaller than the block also limits what is
  // copied.
  if (!CalcSafetyArea(rects, points, 3, w, h)) return;
  UCOffscreenCursor d(this, points[0].x, points[0].y);
  UCOffscreenCursor s(src, points[1].x, points[1].y);
  UCOffscreenCursor m(mask, points[2].x, points[2].y);
  const int bits = GetBitCount();
  for (int row = 0; row < h; ++row, d.NextCursorY(), s.NextCursorY(), m.NextCursorY()) {
    UCOffscreenCursor dc = d, sc = s, mc = m;
    for (int i = 0; i < w; ++i, dc.NextCursorX(), sc.NextCursorX(), mc.NextCursorX()) {
      // A black mask pixel lets the source through. Deeper masks are converted on reading; an
      // 8-bit mask passes from 128 upwards.
      if (mc.Get1BitPixel() != 1) continue;
      // The destination depth picks the form of the transfer. A 32-bit destination is written
      // through the 24-bit setter, so source alpha is dropped and the pixel becomes opaque.
      if (bits == 1)
        dc.Set1BitPixel(sc.Get1BitPixel());
      else if (bits == 8)
        dc.Set8BitPixel(sc.Get8BitPixel());
      else if (bits == 24 || bits == 32)
        dc.Set24BitPixel(sc.Get24BitPixel());
    }
  }
}

namespace {

// Copies the source pixels whose value equals the colour (or differs from it, when unequal is set).
void CopyByColor(UCOffscreen *dst, int x, int y, int width, int height, UCOffscreen *src, int sx, int sy, DWORD color,
                 bool unequal) {
  if (!ucOffscreenReady(dst) || !ucOffscreenReady(src)) return;
  // Comparison happens in the source's depth, so color must be in that form: 0 or 1 for 1 bit, a
  // density for 8 bits. The setters then convert to the destination's depth.
  const int bits = src->GetBitCount();
  if (bits != 1 && bits != 8 && bits != 24 && bits != 32) return;
  const RECT rects[2] = {{0, 0, dst->GetWidth(), dst->GetHeight()}, {0, 0, src->GetWidth(), src->GetHeight()}};
  POINT points[2] = {{x, y}, {sx, sy}};
  int w = width;
  int h = height;
  if (!UCOffscreen::CalcSafetyArea(rects, points, 2, w, h)) return;
  UCOffscreenCursor d(dst, points[0].x, points[0].y);
  UCOffscreenCursor s(src, points[1].x, points[1].y);
  for (int row = 0; row < h; ++row, d.NextCursorY(), s.NextCursorY()) {
    UCOffscreenCursor dc = d, sc = s;
    for (int i = 0; i < w; ++i, dc.NextCursorX(), sc.NextCursorX()) {
      switch (bits) {
        case 1: {
          const BYTE v = sc.Get1BitPixel();
          // Comparing the match with unequal flips the choice: a match copies when unequal is
          // false, a mismatch when it is true.
          if ((v == static_cast<BYTE>(color)) != unequal) dc.Set1BitPixel(v);
          break;
        }
        case 8: {
          const BYTE v = sc.Get8BitPixel();
          if ((v == static_cast<BYTE>(color)) != unequal) dc.Set8BitPixel(v);
          break;
        }
        case 24: {
          const DWORD v = sc.Get24BitPixel();
          if ((v == color) != unequal) dc.Set24BitPixel(v);
          break;
        }
        default: {
          const DWORD v = sc.Get32BitPixel();
          // Alpha takes part here, so an opaque pixel matches only a color with 0xFF in its top
          // byte.
          if ((v == color) != unequal) dc.Set32BitPixel(v);
          break;
        }
      }
    }
  }
}

}  // namespace

void UCOffscreen::CopyMaskColor(int x, int y, int width, int height, UCOffscreen *src, int sx, int sy, DWORD color) {
  CopyByColor(this, x, y, width, height, src, sx, sy, color, false);
}

void UCOffscreen::CopyMaskColorEx(int x, int y, int width, int height, UCOffscreen *src, int sx, int sy,
                                  DWORD color) {
  CopyByColor(this, x, y, width, height, src, sx, sy, color, true);
}

void UCOffscreen::Reverse() {
  if (!ucOffscreenReady(this)) return;
  int bytes = 0;
  // The count ends at the last byte that holds a pixel: 10 pixels give 2 bytes, and the rest of
  // the row stays as it is. Images of 24 and 32 bits are left unchanged.
  if (GetBitCount() == 1)
    bytes = GetWidth() / 8 + (GetWidth() % 8 ? 1 : 0);
  else if (GetBitCount() == 8)
    bytes = GetWidth();
  else
    return;
  for (int row = 0; row < GetHeight(); ++row) {
    BYTE *p = GetBaseAddress() + static_cast<intptr_t>(row) * GetRowBytes();
    for (int i = 0; i < bytes; ++i) p[i] = static_cast<BYTE>(~p[i]);
  }
}

int UCOffscreen::GetExtentRect(RECT &rect) {
  if (!IsValid()) return 0;
  // Must come before the cursor, which stores the pixel address when it is built; the lock is
  // released on either return below.
  UCStLockOff lock(this);
  // The start values lie outside the image on the opposite sides, so the first pixel found
  // replaces all four.
  int left = GetWidth(), top = GetHeight(), right = -1, bottom = -1;
  UCOffscreenCursor c(this, 0, 0);
  for (int y = 0; y < GetHeight(); ++y, c.NextCursorY()) {
    UCOffscreenCursor p = c;
    for (int x = 0; x < GetWidth(); ++x, p.NextCursorX()) {
      // White is tested after conversion to 24 bits: an 8-bit pixel counts from density 1 upwards,
      // and the alpha of a 32-bit pixel is ignored.
      if (p.Get24BitPixel() == 0xFFFFFF) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  // No pixel was found, and rect keeps the caller's values.
  if (right < 0) return 0;
  // Right and bottom are exclusive, so a single pixel at (4, 7) gives 4, 7, 5, 8.
  rect = RECT{left, top, right + 1, bottom + 1};
  return 1;
}
