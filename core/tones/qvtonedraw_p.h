// The tone loops' raw pixel access and writers, shared by the drawing files.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "core/tones/qvtonedraw.h"

namespace qvtonedraw {

// Raw pixel access through a block-row pointer cached per row and block column, so that the loops make no
// virtual call per pixel. With pins the rows come from the pinned blocks and the image is not touched.
class RowCursor {
 public:
  explicit RowCursor(UCVOffscreen *image, const UCVOffscreenBlockPins *pins = nullptr)
      : m_image(image), m_pins(pins), m_bits(image ? image->GetBitCount() : 0) {}
  int Bits() const { return m_bits; }
  int Width() const { return m_image ? m_image->GetWidth() : 0; }
  // The block row holding (x, y) and x's offset in it; null outside the image or without memory.
  unsigned char *Row(int x, int y, int &offset) {
    if (!m_image || x < 0 || y < 0 || x >= m_image->GetWidth() || y >= m_image->GetHeight()) return nullptr;
    const int bx = x >> UCVOffscreen::kBlockShift;
    if (y != m_y || bx != m_bx) {
      int n = 0;
      m_row = m_pins ? m_pins->Held(bx << UCVOffscreen::kBlockShift, y)
                     : m_image->GetSpan(bx << UCVOffscreen::kBlockShift, y, n);
      m_y = y;
      m_bx = bx;
    }
    offset = x - (bx << UCVOffscreen::kBlockShift);
    return m_row;
  }
  // Non-zero for a set mask pixel.
  unsigned Value(int x, int y) {
    int off;
    const unsigned char *row = Row(x, y, off);
    if (!row) return 0;
    switch (m_bits) {
      case 1:
        return (row[off >> 3] >> UCVOffscreen::cb1BitShift[off & 7]) & 1;
      case 2:
        return (row[off >> 2] >> UCVOffscreen::cb2BitShift[off & 3]) & 3;
      case 8:
        return row[off];
      case 16:
        return row[off * 2];
      case 24:
        return 1;
      default:
        return row[off * 4 + 3];
    }
  }
  // A 32-bit colour value (alpha on top) of a picture pixel.
  uint32_t Colour(int x, int y) {
    int off;
    const unsigned char *row = Row(x, y, off);
    if (!row) return 0;
    switch (m_bits) {
      case 24: {
        const unsigned char *p = row + off * 3;
        return 0xFF000000u | uint32_t(p[2]) | uint32_t(p[1]) << 8 | uint32_t(p[0]) << 16;
      }
      case 32: {
        const unsigned char *p = row + off * 4;
        return uint32_t(p[3]) << 24 | uint32_t(p[2]) | uint32_t(p[1]) << 8 | uint32_t(p[0]) << 16;
      }
      case 16: {
        const unsigned char *p = row + off * 2;
        return uint32_t(p[0]) << 24 | uint32_t(p[1]) * 0x010101u;
      }
      default:
        return Value(x, y);
    }
  }

 private:
  UCVOffscreen *m_image;
  const UCVOffscreenBlockPins *m_pins;
  int m_bits;
  unsigned char *m_row = nullptr;
  int m_y = -1, m_bx = -1;
};

inline int Unpremultiply(int s, int a) { return std::max(0, static_cast<int>(255 - (255 - s) * 255.0 / a)); }
inline int Premultiply(int v, int a) { return 255 - (255 - v) * a / 255; }

// The writers on 8- and 2-bit pixels, which the tone loops call most.
inline void Put8(unsigned char *p, int c) { *p = static_cast<unsigned char>(c < 255 ? c : 255); }
inline void Put2(unsigned char *row, int offset, uint32_t colour, int flags) {
  if (flags & QVTONE_WRITE_PREVIEW) return;
  const unsigned char code = (colour & 0xFFFFFF) == 0xFFFFFF ? UCVOffscreen::cbWhite2Bit : UCVOffscreen::cbBlack2Bit;
  unsigned char &byte = row[offset >> 2];
  byte = static_cast<unsigned char>((byte & UCVOffscreen::cb2BitMask[offset & 3]) |
                                    (code << UCVOffscreen::cb2BitShift[offset & 3]));
}

// The gray of a drawing colour (red in bits 0-7).
inline int GrayOfColour(uint32_t colour) {
  return (int(colour & 0xFF) + 4 * int((colour >> 8) & 0xFF) + 2 * int((colour >> 16) & 0xFF)) / 7;
}
// A plain (not premultiplied) gray pixel: coverage in byte 0, gray g in byte 1; c is 1 or more.
inline void Put16Plain(unsigned char *p, int c, int g) {
  if (c >= 255) {
    p[1] = static_cast<unsigned char>(g), p[0] = 255;
    return;
  }
  const int t = 255 - c;
  p[1] = static_cast<unsigned char>((g * c + p[1] * t) / 255);
  p[0] = static_cast<unsigned char>((255 * c + p[0] * t) / 255);
}

// A plain (not premultiplied) colour pixel, coverage on top; c is 1 or more.
inline void Put32Plain(unsigned char *p, int c, uint32_t colour) {
  const int ks[3] = {int((colour >> 16) & 0xFF), int((colour >> 8) & 0xFF), int(colour & 0xFF)};
  if (c >= 255) {
    p[0] = static_cast<unsigned char>(ks[0]), p[1] = static_cast<unsigned char>(ks[1]);
    p[2] = static_cast<unsigned char>(ks[2]), p[3] = 255;
    return;
  }
  const int t = 255 - c;
  for (int i = 0; i < 3; ++i) p[i] = static_cast<unsigned char>((ks[i] * c + p[i] * t) / 255);
  p[3] = static_cast<unsigned char>((255 * c + p[3] * t) / 255);
}

// One pixel at coverage c in colour, as the target's depth and the write flags take it.
void Put(unsigned char *p, int bits, int bitOffset, int c, uint32_t colour, int flags);
// n 32-bit pixels, pixel i at coverage[i], in one colour: as Put on each.
void PutRow32(unsigned char *p, const int *coverage, int n, uint32_t colour, int flags);

class Writer {
 public:
  Writer(UCVOffscreen *target, int flags, const UCVOffscreenBlockPins *pins = nullptr)
      : m_cursor(target, pins), m_flags(flags) {}
  void Write(int x, int y, int c, uint32_t colour) {
    if (c <= 0) return;
    const int bits = m_cursor.Bits();
    if (bits == 1) return;
    int off;
    unsigned char *row = m_cursor.Row(x, y, off);
    if (!row) return;
    if (bits == 8)
      Put8(row + off, c);
    else if (bits == 16 && !(m_flags & (QVTONE_WRITE_PREVIEW | QVTONE_WRITE_PREMULTIPLIED)))
      Put16Plain(row + 2 * off, c, GrayOfColour(colour));
    else if (bits == 2)
      Put2(row, off, colour, m_flags);
    else if (bits == 32 && !(m_flags & (QVTONE_WRITE_PREVIEW | QVTONE_WRITE_PREMULTIPLIED)))
      Put32Plain(row + 4 * off, c, colour);
    else
      Put(row + off * (bits / 8), bits, off, c, colour, m_flags);
  }
  // Pixels x0..x1 - 1 of row y, pixel x at coverage[x - x0], as Write on each.
  void WriteRow(int x0, int x1, int y, const int *coverage, uint32_t colour) {
    const int bits = m_cursor.Bits();
    if (bits == 1) return;
    const bool plain = !(m_flags & (QVTONE_WRITE_PREVIEW | QVTONE_WRITE_PREMULTIPLIED));
    const int g = GrayOfColour(colour);
    for (int x = std::max(x0, 0), end = std::min(x1, m_cursor.Width()); x < end;) {
      int off = 0;
      unsigned char *row = m_cursor.Row(x, y, off);
      const int n = std::min(end - x, UCVOffscreen::kBlockSize - (x & (UCVOffscreen::kBlockSize - 1)));
      const int *c = coverage + (x - x0);
      x += n;
      if (!row) continue;
      switch (bits) {
        case 8:
          for (int i = 0; i < n; ++i)
            if (c[i] > 0) Put8(row + off + i, c[i]);
          continue;
        case 2:
          for (int i = 0; i < n; ++i)
            if (c[i] > 0) Put2(row, off + i, colour, m_flags);
          continue;
        case 16:
          if (!plain) break;
          for (int i = 0; i < n; ++i)
            if (c[i] > 0) Put16Plain(row + 2 * (off + i), c[i], g);
          continue;
        case 32:
          if (m_flags & QVTONE_WRITE_PREVIEW) break;
          PutRow32(row + 4 * off, c, n, colour, m_flags);
          continue;
        default:
          break;
      }
      for (int i = 0; i < n; ++i) Put(row + (off + i) * (bits / 8), bits, off + i, c[i], colour, m_flags);
    }
  }
  int Flags() const { return m_flags; }

 private:
  RowCursor m_cursor;
  int m_flags;
};

// The cell range along both screen axes that may touch rect: the corners' lattice coordinates, widened.
tagRECT CellRange(const tagRECT &rect, double p, double s, double c, double ox, double oy);

// Tests draw through the cell walk and the per-pixel density alone to compare them with the cell plane
// and the density rows.
void UseCellPlane(bool on);
bool UsesCellPlane();

// The rows' run of inside pixels of each tile row (first, end), empty where the row has none.
std::vector<std::pair<int, int>> TileRuns(const std::vector<unsigned char> &tileMask, int width);

}  // namespace qvtonedraw

// One period of a halftone's cell lattice (cells at i (a, b) + j (-b, a) + shift from the tone origin): for each
// pixel the tile index of the one cell whose run covers it, -1 for none. With it rows are drawn in order,
// not cell by cell. index is empty where cells overlap or the period is too long to keep.
struct QVToneCellPlane {
  int32_t a = 0, b = 0, width = 0, period = 0;
  tagPOINT shift{0, 0};
  std::vector<std::pair<int, int>> runs;
  std::vector<int32_t> index;

  static std::shared_ptr<const QVToneCellPlane> Build(int a, int b, int width, tagPOINT shift,
                                                      std::vector<std::pair<int, int>> runs);
  bool Matches(int a_, int b_, int width_, tagPOINT shift_, const std::vector<std::pair<int, int>> &runs_) const {
    return a == a_ && b == b_ && width == width_ && shift.x == shift_.x && shift.y == shift_.y && runs == runs_;
  }
};
