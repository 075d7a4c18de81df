/*
 * Draws fills, polygon spans and lines into an image. The rectangle and row fills copy from a
 * prepared row buffer, which is rebuilt through FillRowLineBuffer when marked stale, while polygon
 * spans, blending and lines take the foreground values directly. RectFill keeps to the exact
 * rectangle, whereas RectFillScamp may widen it to whole words. Except for FillLineRowForPolygon,
 * which relies on its caller for valid positions, the drawing functions clip to the image or skip
 * points outside it.
 */
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "common/offscreen/ucoffscreen.h"
#include "common/offscreen/ucoffscreen_p.h"
#include "common/offscreen/ucoffscreencursor.h"

namespace {

// Sets or clears pixels [x, x + count) of a 1-bit row, whole bytes where a byte boundary leaves 8 or more.
void Fill1BitRun(BYTE *row, int x, int count, bool black) {
  int i = 0;
  while (i < count) {
    const int px = x + i;
    // The count check keeps a byte write from running past the run. With x = 5 and count = 14,
    // pixels 5 to 7 go singly, 8 to 15 as one byte and 16 to 18 singly.
    if ((px & 7) == 0 && count - i >= 8) {
      row[px >> 3] = black ? 0xFF : 0x00;
      i += 8;
      continue;
    }
    if (black)
      row[px >> 3] |= UCOffscreen::cbBitArray[px & 7];
    else
      row[px >> 3] &= UCOffscreen::cbXorBitArray[px & 7];
    ++i;
  }
}

}  // namespace

void UCOffscreen::RectFill(const RECT &rect) {
  if (!ucOffscreenReady(this) || !m_rowBufferAddress) return;
  // A rectangle covering the full image has no neighbouring pixels to protect, so the widened fill
  // can do it.
  if (rect.left == 0 && rect.top == 0 && rect.right == GetWidth() && rect.bottom == GetHeight()) {
    RectFillScamp(rect);
    return;
  }
  const int left = std::max<int>(rect.left, 0);
  const int top = std::max<int>(rect.top, 0);
  const int right = std::min<int>(rect.right, GetWidth());
  const int bottom = std::min<int>(rect.bottom, GetHeight());
  if (left >= right || top >= bottom) return;
  // Comes after the clipping, so an empty rectangle costs no rebuild.
  if (m_rowBufferStale) FillRowLineBuffer();
  const int bits = GetBitCount();
  for (int y = top; y < bottom; ++y) {
    BYTE *row = GetBaseAddress() + static_cast<intptr_t>(y) * GetRowBytes();
    // The buffer is read from its first pixel whatever left is, so it must hold one colour
    // throughout; for 1 bit its first byte alone tells black from white.
    if (bits == 1)
      Fill1BitRun(row, left, right - left, m_rowBufferAddress[0] != 0);
    else
      std::memcpy(row + static_cast<intptr_t>(left) * GetPixelSize(), m_rowBufferAddress,
                  static_cast<size_t>((right - left) * GetPixelSize()));
  }
}

void UCOffscreen::RectFillScamp(const RECT &rect) {
  if (!ucOffscreenReady(this) || !m_rowBufferAddress) return;
  int left = std::max<int>(rect.left, 0);
  const int top = std::max<int>(rect.top, 0);
  int right = std::min<int>(rect.right, GetWidth());
  const int bottom = std::min<int>(rect.bottom, GetHeight());
  if (left >= right || top >= bottom) return;
  if (m_rowBufferStale) FillRowLineBuffer();
  int offset = 0, bytes = 0;
  // At 1 bit, pixels left and right of the rectangle that share a word with it are filled too.
  ucOffscreenWidenSpan(GetBitCount(), left, right, offset, bytes);
  for (int y = top; y < bottom; ++y)
    std::memcpy(GetBaseAddress() + static_cast<intptr_t>(y) * GetRowBytes() + offset, m_rowBufferAddress,
                static_cast<size_t>(bytes));
}

void UCOffscreen::Fill() {
  const RECT all = {0, 0, GetWidth(), GetHeight()};
  RectFill(all);
}

// The cursor supplies the start column and the row address, so it must belong to this image. It
// isn't moved.
void UCOffscreen::FillLineRow(int count, UCOffscreenCursor &cursor) {
  if (!ucOffscreenReady(this) || !m_rowBufferAddress) return;
  if (!cursor.CursorYInOffscreen()) return;
  int x = cursor.GetX();
  if (x >= GetWidth()) return;
  if (x < 0) {
    // Drops the part left of the image: x = -3 with count 10 leaves 7 pixels from column 0.
    count += x;
    x = 0;
  }
  count = std::min(count, GetWidth() - x);
  if (count <= 0) return;
  if (m_rowBufferStale) FillRowLineBuffer();
  BYTE *row = cursor.GetRowAddress();
  if (GetBitCount() == 1) {
    const bool black = m_rowBufferAddress[0] != 0;
    for (int i = 0; i < count; ++i) {
      if (black)
        row[(x + i) >> 3] |= cbBitArray[(x + i) & 7];
      else
        row[(x + i) >> 3] &= cbXorBitArray[(x + i) & 7];
    }
  } else {
    std::memcpy(row + static_cast<intptr_t>(x) * GetPixelSize(), m_rowBufferAddress,
                static_cast<size_t>(count * GetPixelSize()));
  }
}

void UCOffscreen::FillLineRow(int x0, int x1, int y) {
  if (!ucOffscreenReady(this)) return;
  UCOffscreenCursor cursor(this, x0, y);
  // x1 is the last pixel filled, hence the + 1. With x1 below x0 the count is 0 or less and
  // nothing is drawn.
  FillLineRow(x1 - x0 + 1, cursor);
}

// Fills x0 to x1 inclusive in the cursor's row without clipping, so the caller must pass a span
// inside the image. Both cursors must already stand on the right row, since only their columns are
// set here. The passed cursor is left at x0.
void UCOffscreen::FillLineRowForPolygon(int &x0, int &x1, UCOffscreenCursor &cursor, UCOffscreenCursor &maskCursor,
                                        const RECT &, const RECT &) {
  if (x1 < x0) return;
  cursor.MoveCursorX(x0);
  const bool masked = m_clipMode == 2 && m_clipMask;
  if (masked) maskCursor.MoveCursorX(OffscreenToClipMaskX(x0));
  const int bits = GetBitCount();
  // Darkening applies only at full transparency value 255, which stands for opaque here; below it
  // the pixels are blended whatever the mode.
  const bool darken = m_transparency == 255 && m_mode == 1;
  const bool opaque = m_transparency == 255;
  // Whole bytes may be written only if each pixel gets the same value regardless of the mask and
  // of what was there before.
  if (bits == 1 && opaque && !darken && !masked) {
    Fill1BitRun(cursor.GetRowAddress(), x0, x1 - x0 + 1, m_fore1Bit == 1);
    return;
  }
  const DWORD fore = m_foreColor;
  const int fr = static_cast<int>(fore & 0xFF), fg = static_cast<int>((fore >> 8) & 0xFF),
            fb = static_cast<int>((fore >> 16) & 0xFF);
  UCOffscreenCursor c = cursor;
  for (int x = x0; x <= x1; ++x, c.NextCursorX()) {
    if (masked) {
      // The mask column is looked up anew for each x, so it needn't advance in step with the
      // image.
      maskCursor.MoveCursorX(OffscreenToClipMaskX(x));
      if (maskCursor.Get1BitPixel() != 1) continue;
    }
    switch (bits) {
      case 1:
        if (darken) {
          // A white foreground can't darken anything, so only black writes.
          if (m_fore1Bit == 1) c.Set1BitPixel(cbBlack1Bit);
        } else {
          // One bit can't hold a mixture, so a transparency below 255 still writes the full
          // foreground.
          c.Set1BitPixel(m_fore1Bit);
        }
        break;
      case 8: {
        BYTE &p = *c.GetCurAddress();
        if (darken) {
          // Density grows towards black, so the darker value is the larger one; the colour depths
          // below take the smaller channel instead.
          if (p < m_fore8Bit) p = m_fore8Bit;
        } else if (opaque) {
          p = m_fore8Bit;
        } else {
          p = static_cast<BYTE>(static_cast<int>(p * m_backWeight + m_fore8Bit * m_foreWeight));
        }
        break;
      }
      case 24:
      case 32: {
        // Read into integers first, so the mix is computed from the old pixel before Set24BitPixel
        // overwrites it.
        const int r = c.GetRConstReference(), g = c.GetGConstReference(), b = c.GetBConstReference();
        DWORD out;
        if (darken) {
          out = RGB(static_cast<BYTE>(std::min(r, fr)), static_cast<BYTE>(std::min(g, fg)),
                    static_cast<BYTE>(std::min(b, fb)));
        } else if (opaque) {
          out = fore;
        } else {
          out = RGB(static_cast<BYTE>(static_cast<int>(r * m_backWeight + fr * m_foreWeight)),
                    static_cast<BYTE>(static_cast<int>(g * m_backWeight + fg * m_foreWeight)),
                    static_cast<BYTE>(static_cast<int>(b * m_backWeight + fb * m_foreWeight)));
        }
        // On a 32-bit image this also sets alpha to 255.
        c.Set24BitPixel(out);
        break;
      }
      default:
        return;
    }
  }
}

namespace {

// Mixes the foreground into one 32-bit pixel, with the top byte of fore as its alpha. With over
// set, the destination's alpha is respected and accumulated; otherwise the destination is treated
// as opaque and ends up so.
void BlendPixel(UCOffscreenCursor &c, DWORD fore, bool over) {
  const int af = static_cast<int>(fore >> 24), rf = static_cast<int>(fore & 0xFF),
            gf = static_cast<int>((fore >> 8) & 0xFF), bf = static_cast<int>((fore >> 16) & 0xFF);
  BYTE &a = c.GetAReference();
  BYTE &r = c.GetRReference();
  BYTE &g = c.GetGReference();
  BYTE &b = c.GetBReference();
  if (over) {
    // A fully transparent destination has no visible colour to mix in, so the foreground is taken
    // as it is.
    if (a == 0) {
      a = static_cast<BYTE>(af);
      r = static_cast<BYTE>(rf);
      g = static_cast<BYTE>(gf);
      b = static_cast<BYTE>(bf);
      return;
    }
    const double u = af / 255.0;
    const double v = a / 255.0;
    // The two weights add up to 1. With both alphas at 51, u and v are 0.2, so pw is 0.16 and fw
    // is 0.84: the fainter the destination, the more the foreground counts.
    const double pw = v * (1 - u);
    const double fw = u + (1 - u) * (1 - v);
    r = static_cast<BYTE>(static_cast<int>(pw * r + fw * rf));
    g = static_cast<BYTE>(static_cast<int>(pw * g + fw * gf));
    b = static_cast<BYTE>(static_cast<int>(pw * b + fw * bf));
    // The alphas are added and capped: 200 and 100 give 255.
    a = static_cast<BYTE>(std::min(255, af + a));
    return;
  }
  // The mix divides by 256, so 255 is raised to 256 to give exactly the foreground colour. With
  // alpha 128, channels 200 and 100 mix to 150.
  const int e = af == 255 ? 256 : af;
  r = static_cast<BYTE>((r * (256 - e) + rf * e) >> 8);
  g = static_cast<BYTE>((g * (256 - e) + gf * e) >> 8);
  b = static_cast<BYTE>((b * (256 - e) + bf * e) >> 8);
  a = 255;
}

}  // namespace

void UCOffscreen::TransrateFillLineRow(int x0, int x1, int y, int over) {
  if (!ucOffscreenReady(this) || GetBitCount() != 32 || y < 0 || y >= GetHeight()) return;
  if (x0 >= GetWidth()) return;
  // Both ends are inclusive; a span wholly left of the image ends with x1 below x0 and draws
  // nothing.
  x0 = std::max(x0, 0);
  x1 = std::min(x1, GetWidth() - 1);
  UCOffscreenCursor c(this, x0, y);
  for (int x = x0; x <= x1; ++x, c.NextCursorX()) BlendPixel(c, m_foreColor, over != 0);
}

void UCOffscreen::TransparentPlot(int x, int y) {
  if (!ucOffscreenReady(this) || GetBitCount() != 32 || !PointInOffscreen(x, y)) return;
  UCOffscreenCursor c(this, x, y);
  BlendPixel(c, m_foreColor, false);
}

// Steps one pixel at a time along the longer axis and uses an integer error term to decide when to
// step along the shorter one. A penSize square is stamped at each step, both end points included.
void UCOffscreen::Line(int x1, int y1, int x2, int y2, int penSize) {
  if (!ucOffscreenReady(this) || penSize <= 0) return;
  const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
  const int sx = (x2 > x1) - (x2 < x1), sy = (y2 > y1) - (y2 < y1);
  const bool yMajor = dx < dy;
  int major = yMajor ? dy : dx;
  const int minor = yMajor ? dx : dy;
  // With equal end points both signs are 0, so the two steps stamp the same square.
  if (major == 0) major = 1;
  // For (0,0) to (4,2) error starts at 0, straight is 4 and diagonal is -4, which plots (0,0),
  // (1,1), (2,1), (3,2) and (4,2).
  int error = 2 * minor - major;
  const int straight = 2 * minor;
  const int diagonal = 2 * minor - 2 * major;
  int px = x1, py = y1;
  const DWORD color = m_foreColor;
  // A pen of 3 covers one pixel on each side of the centre; a pen of 2 covers the centre and the
  // pixel before it.
  const int half = penSize / 2;
  for (int step = 0; step <= major; ++step) {
    for (int yy = py - half; yy < py - half + penSize; ++yy) {
      // Clipping is done per pixel, so a line may start or end outside the image.
      if (yy < 0 || yy >= GetHeight()) continue;
      for (int xx = px - half; xx < px - half + penSize; ++xx)
        if (xx >= 0 && xx < GetWidth()) Set24BitPixel(color, xx, yy);
    }
    if (error < 0) {
      error += straight;
    } else {
      if (yMajor)
        px += sx;
      else
        py += sy;
      error += diagonal;
    }
    if (yMajor)
      py += sy;
    else
      px += sx;
  }
}

// Right and bottom are exclusive, so the lines run along the last column and row inside the
// rectangle. They are centred on that edge: a pen of 3 also reaches one pixel outside it. Corners
// are drawn twice, which changes nothing as Line writes a plain colour.
void UCOffscreen::RectFrame(const RECT &rect, int penSize) {
  Line(rect.left, rect.top, rect.right - 1, rect.top, penSize);
  Line(rect.right - 1, rect.top, rect.right - 1, rect.bottom - 1, penSize);
  Line(rect.left, rect.bottom - 1, rect.right - 1, rect.bottom - 1, penSize);
  Line(rect.left, rect.top, rect.left, rect.bottom - 1, penSize);
}
