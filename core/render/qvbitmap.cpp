// The display bitmap: memory, the pixel rule and the drawing primitives.
//
// Sections: memory and header, the pixel rule, lines and circles, polygon fills, rectangles, text,
// selection outlines, window-bitmap copy, output to the window system.
#include "core/render/qvbitmap.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "common/base/ucexception.h"
#include "common/bitmap/ucbitmap.h"
#include "common/geometry/ucpoint.h"
#include "common/geometry/ucrect.h"
#include "common/memory/uchandle.h"
#include "common/offscreen/ucoffscreen.h"
#include "common/window/ucfont.h"
#include "common/window/ucgdi.h"
#include "core/render/qvbitmap_p.h"
#include "platform/ulw/ulmath.h"

namespace {

// Red counts once, green four times and blue twice, out of seven; alpha plays no part. White gives
// 1785 / 7 = 255 exactly, pure green 1020 / 7 = 145 and pure red 255 / 7 = 36.
inline unsigned GrayOf(uint32_t c) { return ((c & 255) + 4 * ((c >> 8) & 255) + 2 * ((c >> 16) & 255)) / 7; }
constexpr uint8_t kBit[8] = {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01};

}  // namespace

// ---- memory and header

QVBitmap::QVBitmap()
    : m_handle(nullptr), m_base(nullptr), m_width(0), m_height(0), m_bitCount(0), m_rowBytes(0), m_threshold(127),
      m_bltMode(SRCCOPY) {
  // Zeroing also blackens every palette entry, so indexed depths need SetMonochromePalettes or
  // entries written through GetPalettes before they show anything but black.
  std::memset(&m_info, 0, sizeof m_info);
  m_info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  m_info.bmiHeader.biPlanes = 1;
  m_info.bmiHeader.biCompression = BI_RGB;
}

// Delegating to the default constructor first matters: Copy ends up in Release, which tests
// m_handle and would otherwise read an uninitialised pointer.
QVBitmap::QVBitmap(const QVBitmap &src) : QVBitmap() { Copy(src); }

QVBitmap &QVBitmap::operator=(const QVBitmap &src) {
  if (this != &src) Copy(src);
  return *this;
}

QVBitmap::~QVBitmap() { Release(); }

// Only an owned block has a handle, so memory described by SetReference is left alone. m_base
// still holds the old address afterwards; Destroy is what clears it.
void QVBitmap::Release() {
  if (m_handle) {
    m_handle->Unlock();
    delete m_handle;
    m_handle = nullptr;
  }
}

void QVBitmap::Describe(int width, int height, int bitCount) {
  m_width = width;
  m_height = height;
  m_bitCount = bitCount;
  // Rounds the row up to whole 32-bit words: 10 pixels at 24 bits are 240 bits, which become 256
  // bits or 32 bytes, two of them padding.
  m_rowBytes = ((width * bitCount + 31) & ~31) / 8;
  BITMAPINFOHEADER &h = m_info.bmiHeader;
  h.biSize = sizeof(BITMAPINFOHEADER);
  h.biWidth = width;
  // A negative height marks the DIB as top-down, which matches Row(), where row 0 is the first in
  // memory.
  h.biHeight = -height;
  h.biPlanes = 1;
  h.biBitCount = static_cast<WORD>(bitCount);
  h.biCompression = BI_RGB;
  h.biSizeImage = 0;
  h.biXPelsPerMeter = h.biYPelsPerMeter = 0;
  h.biClrImportant = 0;
  if (bitCount == 1) h.biClrUsed = 2;
  if (bitCount == 4) h.biClrUsed = 16;
  if (bitCount == 8) h.biClrUsed = 256;
}

// The old contents go first, so a failed allocation leaves an empty bitmap rather than the
// previous one. The handle is stored and the size described only once the block is locked; until
// then the catch block owns it.
void QVBitmap::Create(int width, int height, int bitCount) {
  Destroy();
  const int rowBytes = ((width * bitCount + 31) & ~31) / 8;
  UCHandle *handle = new UCHandle;
  try {
    handle->Alloc(static_cast<DWORD>(rowBytes) * static_cast<DWORD>(height));
    m_base = static_cast<unsigned char *>(handle->Lock());
  } catch (...) {
    delete handle;
    throw;
  }
  m_handle = handle;
  Describe(width, height, bitCount);
}

// The caller's rows must have the 4-byte padding that Describe computes. With no handle IsValid
// answers 0, yet drawing works, because the primitives test m_base instead.
void QVBitmap::SetReference(void *pixels, int width, int height, int bitCount) {
  Destroy();
  m_base = static_cast<unsigned char *>(pixels);
  Describe(width, height, bitCount);
}

// Palette, threshold and blit mode survive, and so do the old header fields; the null m_base is
// what marks the bitmap as empty.
void QVBitmap::Destroy() {
  Release();
  m_base = nullptr;
  m_width = m_height = m_bitCount = m_rowBytes = 0;
}

// Both sides derive the row size from the same width and depth, so the rows can be copied as one
// block, padding included. Threshold and palette come along, but the blit mode stays this bitmap's
// own.
void QVBitmap::Copy(const QVBitmap &src) {
  if (this == &src) return;
  Create(src.m_width, src.m_height, src.m_bitCount);
  if (src.m_base) std::memcpy(m_base, src.m_base, size_t(m_rowBytes) * size_t(m_height));
  m_threshold = src.m_threshold;
  std::memcpy(m_info.bmiColors, src.m_info.bmiColors, sizeof m_info.bmiColors);
}

// Goes by the current depth, so it has to follow Create or SetReference.
void QVBitmap::SetMonochromePalettes() {
  if (m_bitCount == 1) {
    m_info.bmiColors[0] = RGBQUAD{0, 0, 0, 0};
    m_info.bmiColors[1] = RGBQUAD{255, 255, 255, 0};
  } else if (m_bitCount == 8) {
    for (int i = 0; i < 256; ++i) m_info.bmiColors[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
  }
}

// ---- the pixel rule

void QVBitmap::Pixel(unsigned char *row, int x, uint32_t c, int blend) {
  // No clipping here: x and the row must be inside the bitmap. At 1 bit only the alpha decides:
  // any nonzero value sets the pixel and zero clears it, whatever the colour. At 8 and 24 bits
  // alpha and blend are ignored.
  switch (m_bitCount) {
    case 1:
      if (c >> 24)
        row[x >> 3] |= kBit[x & 7];
      else
        row[x >> 3] &= uint8_t(~kBit[x & 7]);
      break;
    case 8:
      row[x] = uint8_t(GrayOf(c));
      break;
    case 24: {
      uint8_t *p = row + 3 * x;
      p[0] = uint8_t(c >> 16);
      p[1] = uint8_t(c >> 8);
      p[2] = uint8_t(c);
      break;
    }
    case 32: {
      uint8_t *p = row + 4 * x;
      const unsigned as = c >> 24, ad = p[3];
      // A pixel with alpha 0 holds no ink yet, so the colour replaces it outright even when
      // blending.
      if (!blend || !ad) {
        p[0] = uint8_t(c >> 16);
        p[1] = uint8_t(c >> 8);
        p[2] = uint8_t(c);
        p[3] = uint8_t(as);
        break;
      }
      // New ink counts only for the share the pixel leaves uncovered, and it darkens by its
      // distance from white. With both alphas 128, k is 127 * 128 / 255 = 63; black ink takes a
      // channel from 200 to 137, and the alpha becomes 255 - 63 = 192. Over an opaque pixel k is 0
      // and nothing changes.
      const unsigned k = (255 - ad) * as / 255;
      const unsigned s[3] = {(c >> 16) & 255, (c >> 8) & 255, c & 255};
      for (int i = 0; i < 3; ++i) {
        const unsigned t = (255 - s[i]) * k / 255;
        p[i] = uint8_t(p[i] > t ? p[i] - t : 0);
      }
      p[3] = uint8_t(255 - (255 - as) * (255 - ad) / 255);
      break;
    }
    default:
      break;
  }
}

// ---- lines and circles

void QVBitmap::Stamp(int x, int y, int size, uint32_t colour, int blend) {
  // (x, y) is the upper left corner of the square, not its centre. The clipping here is what
  // allows the call to the unclipped DrawSimpleSegment.
  const int x0 = std::max(x, 0), x1 = std::min(x + size, m_width);
  const int y0 = std::max(y, 0), y1 = std::min(y + size, m_height);
  if (x1 - x0 == 1)
    for (int j = y0; j < y1; ++j) Pixel(Row(j), x0, colour, blend);
  else if (x1 > x0)
    for (int j = y0; j < y1; ++j) DrawSimpleSegment(0, j, x0, x1 - x0, colour, blend);
}

void QVBitmap::DrawSegment(int x0, int y0, int x1, int y1, int size, uint32_t colour, int blend) {
  if (size < 1 || !m_base) return;
  if (m_bitCount != 1 && m_bitCount != 8 && m_bitCount != 24 && m_bitCount != 32) return;
  // Thick blended lines overlap their own stamps: each takes its share of the alpha.
  if (blend && m_bitCount == 32 && size >= 2) colour = (colour & 0xFFFFFF) | (((colour >> 24) / unsigned(size)) << 24);
  // Each point's square extends right and down, so a thick line lies to the lower right of its
  // coordinates. At size 3 a blended alpha of 200 arrives here as 66, and an alpha smaller than
  // size arrives as 0.
  qvb::WalkSegment(x0, y0, x1, y1, [&](int x, int y) { Stamp(x, y, size, colour, blend); });
}

// Right and bottom are drawn on, unlike in RectFill, which excludes them. Each corner belongs to
// two segments and is therefore stamped by both.
void QVBitmap::DrawRect(int l, int t, int r, int b, int size, uint32_t colour, int blend) {
  DrawSegment(l, t, r, t, size, colour, blend);
  DrawSegment(r, t, r, b, size, colour, blend);
  DrawSegment(r, b, l, b, size, colour, blend);
  DrawSegment(l, b, l, t, size, colour, blend);
}

// fixed is the column of a vertical run and the row of a horizontal one; start counts along the
// other axis.
void QVBitmap::DrawSimpleSegment(int vertical, int fixed, int start, int length, uint32_t colour, int blend) {
  if (length < 1 || !m_base) return;
  if (vertical) {
    for (int y = start; y < start + length; ++y) Pixel(Row(y), fixed, colour, blend);
    return;
  }
  unsigned char *row = Row(fixed);
  // Plain runs are filled without the per-pixel rule.
  if (m_bitCount == 8) {
    std::memset(row + start, int(GrayOf(colour)), size_t(length));
    return;
  }
  if (m_bitCount == 32 && !blend) {
    // Swaps red and blue so that the little-endian word lands in memory as blue, green, red,
    // alpha: 0x80112233 becomes 0x80332211, stored as 11 22 33 80.
    const uint32_t px = (colour & 0xFF00FF00u) | ((colour & 0xFF) << 16) | ((colour >> 16) & 0xFF);
    unsigned char *p = row + 4 * start;
    for (int i = 0; i < length; ++i, p += 4) std::memcpy(p, &px, 4);
    return;
  }
  if (m_bitCount != 1) {
    for (int x = start; x < start + length; ++x) Pixel(row, x, colour, blend);
    return;
  }
  // Bytes at a time: only pixels [start, start + length) change.
  const bool on = (colour >> 24) != 0;
  // For start 3 and length 10 the last pixel is 12: head 0x1F covers pixels 3 to 7 of byte 0, and
  // tail 0xF8 covers pixels 8 to 12 of byte 1.
  const int last = start + length - 1, b0 = start >> 3, b1 = last >> 3;
  const uint8_t head = uint8_t(0xFF >> (start & 7)), tail = uint8_t(0xFF << (7 - (last & 7)));
  auto put = [&](int i, uint8_t m) { row[i] = on ? uint8_t(row[i] | m) : uint8_t(row[i] & ~m); };
  // A run within one byte needs both limits at once: start 2 and length 3 give 0x3F & 0xF8 = 0x38,
  // pixels 2 to 4.
  if (b0 == b1) {
    put(b0, head & tail);
    return;
  }
  put(b0, head);
  if (b1 > b0 + 1) std::memset(row + b0 + 1, on ? 0xFF : 0x00, size_t(b1 - b0 - 1));
  put(b1, tail);
}

// Draws count chords between points at whole degrees: the integer division turns 360 / 7 into 51.
// y is subtracted because rows run downwards, so angles grow counterclockwise on screen.
void QVBitmap::DrawCircle(int cx, int cy, int radius, int count, int size, uint32_t colour, int blend) {
  if (count < 1) return;
  int px = 0, py = 0;
  for (int k = 0; k <= count; ++k) {
    const double a = ((360 * k) / count) * M_PI / 180.0;
    const int x = cx + ulDouble2Int(radius * std::cos(a)), y = cy - ulDouble2Int(radius * std::sin(a));
    if (k) DrawSegment(px, py, x, y, size, colour, blend);
    px = x;
    py = y;
  }
}

// Here the angles keep their fractions and the sweep may run either way; 0 to 90 with count 3
// visits 0, 30, 60 and 90 degrees. The ends are not joined to each other.
void QVBitmap::DrawCircle(int cx, int cy, int radius, int count, double startAngle, double endAngle, int size,
                          uint32_t colour, int blend) {
  if (count < 1) return;
  int px = 0, py = 0;
  for (int i = 0; i <= count; ++i) {
    const double a = (startAngle + i * (endAngle - startAngle) / count) * M_PI / 180.0;
    const int x = cx + ulDouble2Int(radius * std::cos(a)), y = cy - ulDouble2Int(radius * std::sin(a));
    if (i) DrawSegment(px, py, x, y, size, colour, blend);
    px = x;
    py = y;
  }
}

// ---- polygon fills

void QVBitmap::FillPolygon(const UCPoint *pt, int count, uint32_t colour, int blend) {
  // An even-odd scanline fill that also takes concave and self-crossing outlines; the last point
  // is joined back to the first.
  if (!m_base || !pt || count < 2) return;
  struct Edge {
    int upperY, lowerY;
    double slope, x;
  };
  std::vector<Edge> edges;
  std::vector<double> xs;
  std::vector<int> flat;
  // Reserving for the largest possible number of entries means the insertions below never
  // reallocate, so a shortage of memory is met here, before anything has been drawn.
  try {
    edges.reserve(size_t(count));
    xs.reserve(size_t(count));
    flat.reserve(size_t(count));
  } catch (const std::bad_alloc &) {
    return;
  }
  for (int i = 0; i < count; ++i) {
    const UCPoint &a = pt[i], &b = pt[(i + 1) % count];
    // A horizontal edge has no slope per row; its index is kept for the separate pass at the end.
    if (a.y == b.y) {
      flat.push_back(i);
      continue;
    }
    const UCPoint &u = a.y < b.y ? a : b;
    const int lowerY = a.y < b.y ? b.y : a.y;
    // The edge from (0, 0) to (10, 4) gets slope 2.5 and is active on rows 0 to 3. Leaving out the
    // lower end keeps a vertex shared by an upper and a lower edge from counting twice.
    edges.push_back(Edge{u.y, lowerY, double(a.x - b.x) / double(a.y - b.y), double(u.x)});
  }
  std::stable_sort(edges.begin(), edges.end(), [](const Edge &p, const Edge &q) { return p.upperY < q.upperY; });
  auto run = [&](int y, int l, int r) {
    l = std::max(l, 0);
    r = std::min(r, m_width);
    if (r > l) DrawSimpleSegment(0, y, l, r - l, colour, blend);
  };
  if (!edges.empty()) {
    // Starts at the topmost edge even above the bitmap, since each edge's x advances row by row
    // and must be right by the time row 0 is reached.
    for (int y = edges.front().upperY; y < m_height; ++y) {
      xs.clear();
      for (Edge &e : edges) {
        if (e.upperY > y || y >= e.lowerY) continue;
        xs.insert(std::upper_bound(xs.begin(), xs.end(), e.x), e.x);
        e.x += e.slope;
      }
      // The outline is closed, so its active rows have no gaps; the first row without a crossing
      // lies below the polygon.
      if (xs.empty()) break;
      if (y < 0) continue;
      // Sorted crossings pair up as the left and right limits of the filled spans, the right one
      // excluded.
      for (size_t i = 0; i + 1 < xs.size(); i += 2) run(y, ulDouble2Int(xs[i]), ulDouble2Int(xs[i + 1]));
    }
  }
  // The scan leaves out the lowest row, so a flat bottom is drawn only here: a square from row 0
  // to row 4 gets rows 0 to 3 above and row 4 from its bottom edge.
  for (int i : flat) {
    const UCPoint &a = pt[i], &b = pt[(i + 1) % count];
    if (a.y >= 0 && a.y < m_height) run(a.y, std::min(a.x, b.x), std::max(a.x, b.x));
  }
}

// ScanConvex yields one run per row, already clipped to the bitmap as DrawSimpleSegment requires.
// A concave outline would be filled across its notches; FillPolygon handles those, and 1-bit
// targets too.
void QVBitmap::FillPolygonConvex(const UCPoint *pt, int count, uint32_t colour, int blend) {
  if (!m_base || (m_bitCount != 8 && m_bitCount != 24 && m_bitCount != 32)) return;
  qvb::ScanConvex(pt, count, m_width, m_height,
             [&](int y, int x, int n) { DrawSimpleSegment(0, y, x, n, colour, blend); });
}

// ---- rectangles

void QVBitmap::RectFill(const UCRect &rect, uint32_t colour, int blend) {
  // An inverted rectangle, or one wholly outside, leaves the loops empty.
  if (!m_base || (m_bitCount != 8 && m_bitCount != 24 && m_bitCount != 32)) return;
  const int l = std::max<int>(rect.left, 0), t = std::max<int>(rect.top, 0);
  const int r = std::min<int>(rect.right, m_width), b = std::min<int>(rect.bottom, m_height);
  for (int y = t; y < b; ++y) {
    unsigned char *row = Row(y);
    for (int x = l; x < r; ++x) Pixel(row, x, colour, blend);
  }
}

// The cleared value depends on the depth: 24-bit pixels turn white, 32-bit ones white with alpha
// 0, so that the next blended pixel replaces them, and other depths go to zero, which is black in
// the gray ramp.
void QVBitmap::ClearRect(const UCRect &rect, int byteWise) {
  if (!m_base) return;
  const int l = rect.left, r = rect.right;
  for (int y = rect.top; y < rect.bottom; ++y) {
    unsigned char *row = Row(y);
    if ((m_bitCount == 1 || m_bitCount == 2) && byteWise) {
      // Widens the range to whole bytes: at 1 bit, columns 3 to 9 become bytes 0 and 1, clearing
      // pixels 0 to 15. Callers must accept losing those neighbours.
      const int per = 8 / m_bitCount, b0 = l / per, b1 = (r + per - 1) / per;
      if (b1 > b0) std::memset(row + b0, 0, size_t(b1 - b0));
    } else if (m_bitCount == 1) {
      for (int x = l; x < r; ++x) row[x >> 3] &= uint8_t(~kBit[x & 7]);
    } else if (m_bitCount == 2) {
      // Four pixels share a byte, the leftmost in the top two bits: x = 5 is in byte 1 under mask
      // 0x30.
      for (int x = l; x < r; ++x) row[x >> 2] &= uint8_t(~(0xC0 >> (2 * (x & 3))));
    } else if (m_bitCount == 24) {
      if (r > l) std::memset(row + 3 * l, 255, size_t(r - l) * 3);
    } else if (m_bitCount == 32) {
      for (int x = l; x < r; ++x) {
        uint8_t *p = row + 4 * x;
        p[0] = p[1] = p[2] = 255;
        p[3] = 0;
      }
    } else {
      const int n = m_bitCount * (r - l) / 8;
      if (n > 0) std::memset(row + m_bitCount * l / 8, 0, size_t(n));
    }
  }
}

// ---- text

void QVBitmap::DrawString(const char *text, int x, int y, uint32_t colour, int centre, int align, int blend,
                          const HFONT *font) {
  if (!m_base || !text || !*text || (m_bitCount != 8 && m_bitCount != 24 && m_bitCount != 32)) return;
  // The screen's context serves only to measure the text. Its previous font is selected back
  // before the release, because the context is shared with the window system.
  HDC screen = GetDC(nullptr);
  HFONT face = font && *font ? *font : static_cast<HFONT>(GetCurrentObject(screen, OBJ_FONT));
  HGDIOBJ old = SelectObject(screen, face);
  SIZE size{0, 0};
  GetTextExtentPoint32A(screen, text, static_cast<int>(std::strlen(text)), &size);
  SelectObject(screen, old);
  ReleaseDC(nullptr, screen);
  const int w = size.cx, h = size.cy;
  if (w <= 0 || h <= 0) return;

  // Rendered black on white without antialiasing by the common text path, then read back.
  UCOffscreen plate;
  plate.Create(w, h, 24, 0xFFFFFF, 1);
  UCStLockOff lock(&plate);
  plate.SetForeColor(DWORD(0));
  UCFont wrapped(face);
  plate.DrawString(text, RECT{0, 0, w, h}, wrapped, align);
  // Only the value 1 centres the text on (x, y); otherwise that point is the upper left corner of
  // the text box.
  if (centre == 1) {
    x -= w / 2;
    y -= h / 2;
  }
  // Starting at -y and -x skips the part of the text above or left of the bitmap: with x = -5 the
  // first column read is 5.
  for (int i = std::max(0, -y); i < h && y + i < m_height; ++i) {
    unsigned char *row = Row(y + i);
    for (int j = std::max(0, -x); j < w && x + j < m_width; ++j)
      if ((plate.Get24BitPixel(j, i) & 0xFFFFFF) == 0) Pixel(row, x + j, colour, blend);
  }
}

// ---- selection outlines

void QVBitmap::DrawSelectArea(QVBitmap &target, const UCRect &rect, int phase) const {
  // Because of the mask's margin, target pixel (x, y) is governed by mask pixel (x + 1, y + 1),
  // and rect is in target coordinates.
  if (!m_base || !target.m_base || m_bitCount != 1 || target.m_bitCount != 32) return;
  for (int y = rect.top; y < rect.bottom && y + 1 < m_height && y < target.m_height; ++y) {
    if (y < 0) continue;
    const unsigned char *mask = Row(y + 1);
    unsigned char *out = target.Row(y);
    for (int x = rect.left & ~7; x < rect.right; ++x) {
      const int mx = x + 1;
      // Skips eight unset mask pixels at once: at x = 7, mx is 8 and mask byte 1 covers targets 7
      // to 14. Adding 7 and the loop's own increment leads to the next byte.
      if ((mx & 7) == 0 && x + 8 <= rect.right && mx + 8 <= m_width && !mask[mx >> 3]) {
        x += 7;
        continue;
      }
      if (x < 0 || mx >= m_width || x >= target.m_width) continue;
      if (!(mask[mx >> 3] & kBit[mx & 7])) continue;
      // Gives diagonal stripes, four pixels white and four black. With phase 0 on row 0, x = 2
      // sums to 4 and is white, while x = 6 sums to 8 and is black. Raising phase by one moves the
      // stripes by a pixel, which animates the outline.
      const uint8_t v = ((phase + y + 1 + mx) & 4) ? 255 : 0;
      uint8_t *p = out + 4 * x;
      p[0] = p[1] = p[2] = v;
      p[3] = 255;
    }
  }
}

// Hollows the mask to its outline by clearing each pixel whose four direct neighbours are set: a
// solid 5 x 5 block loses its inner 3 x 3. Neighbours are read from a copy, as pixels already
// cleared would otherwise make the next ones look like border.
void QVBitmap::DigSelectArea(const UCRect &rect) {
  if (!m_base || m_bitCount != 1) return;
  QVBitmap copy(*this);
  auto on = [&](int x, int y) { return (copy.Row(y)[x >> 3] & kBit[x & 7]) != 0; };
  // Only the size of rect counts; the walk starts at mask pixel (1, 1), inside the margin. The
  // limit of two less than the mask's size keeps the neighbour reads in range.
  const int rows = std::min<int>(rect.Height(), m_height - 2), cols = std::min<int>(rect.Width(), m_width - 2);
  for (int y = 1; y <= rows; ++y)
    for (int x = 1; x <= cols; ++x)
      if (on(x, y) && on(x - 1, y) && on(x + 1, y) && on(x, y - 1) && on(x, y + 1)) Row(y)[x >> 3] &= uint8_t(~kBit[x & 7]);
}

// ---- window-bitmap copy

void QVBitmap::Copy(UCBitmap &src, int dx, int dy, int sx, int sy, int width, int height, int opacity) {
  // Pixels are overwritten, not composited. Opacity 0 leaves the target untouched rather than
  // writing transparent pixels, and values above 255 count as 255.
  const int depth = src.GetBitCount();
  if (!m_base || m_bitCount != 32 || !opacity || (depth != 24 && depth != 32)) return;
  const unsigned alpha = unsigned(std::min(opacity, 255));
  qvb::WalkWindowBitmap(src, dx, dy, sx, sy, width, height, m_width, m_height,
                        [&](int x, int y, uint8_t red, uint8_t green, uint8_t blue, uint8_t a) {
                          // Magenta is the transparent key of 24-bit window bitmaps.
                          if (depth == 24 && red == 255 && green == 0 && blue == 255) return;
                          uint8_t *d = Row(y) + 4 * x;
                          d[0] = blue;
                          d[1] = green;
                          d[2] = red;
                          // At 32 bits the source alpha scales the opacity: 128 with a source
                          // alpha of 200 gives 100. The colour bytes are stored unscaled.
                          d[3] = uint8_t(depth == 24 ? alpha : alpha * a / 255);
                        });
}

void QVBitmap::Copy(UCBitmap &src, int dx, int dy, int opacity) {
  Copy(src, dx, dy, 0, 0, src.GetWidth(), src.GetHeight(), opacity);
}

// ---- output to the window system

void QVBitmap::DrawGDI(HDC dc, int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh) const {
  // Works for owned and referenced rows alike. Indexed depths are shown through the bitmap's own
  // palette, so it must be filled beforehand.
  if (!m_base) return;
  StretchDIBits(dc, dx, dy, dw, dh, sx, sy, sw, sh, m_base, GetInfo(), DIB_RGB_COLORS, m_bltMode);
}

void QVBitmap::DrawGDI(UCGdi *gdi, int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh) const {
  if (gdi) DrawGDI(static_cast<HDC>(*gdi), dx, dy, dw, dh, sx, sy, sw, sh);
}

void QVBitmap::DrawGDI(UCGdi *gdi, int dx, int dy, int dw, int dh) const {
  DrawGDI(gdi, dx, dy, dw, dh, 0, 0, m_width, m_height);
}
