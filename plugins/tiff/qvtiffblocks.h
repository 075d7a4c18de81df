// The pieces the plug-in's reads and writes share: the block size, the cancel, the lock, and the walk of
// a band of rows through the image's blocks.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "core/plugins/qvfpiinterface.h"

namespace qvtiffblocks {

inline constexpr int kBlock = 256;

inline bool Aborted(const FILEPLUGINRECORD *record) { return record->abort && record->abort->IsAbort(); }

// Locks the offscreen for the object's life.
class Locked {
 public:
  Locked(IUCOffscreen *image, int mode) : m_image(image) {
    m_image->Lock(mode);
    m_image->MoveCursor(0, 0);
  }
  ~Locked() { m_image->Unlock(); }
  Locked(const Locked &) = delete;
  Locked &operator=(const Locked &) = delete;

 private:
  IUCOffscreen *m_image;
};

// The rows y0 .. y0 + rows - 1 of one band of blocks (y0 a multiple of 256), a block at a time: the
// cursor is moved once per block and the rows below its first lie a block row apart, so a page is not
// locked block by block for every row. The span is given the pixels from x and the address of the block
// row (null where the block has no memory).
template <class Span>
void ForEachBlockRow(IUCOffscreen *image, int32_t y0, int32_t rows, int32_t width, Span span) {
  for (int32_t x = 0; x < width; x += kBlock) {
    const int32_t n = std::min(kBlock, width - x);
    image->MoveCursor(x, y0);
    unsigned char *first = image->GetCurrentAddress();
    ptrdiff_t stride = 0;
    if (first && rows > 1) {
      image->MoveCursor(x, y0 + 1);
      stride = image->GetCurrentAddress() - first;
    }
    for (int32_t r = 0; r < rows; ++r) span(x, n, y0 + r, first ? first + r * stride : nullptr);
  }
}

// The rows a read writes whole, a block row at a time: the host then makes their blocks without
// clearing them first. A block row's fill begins with the first rows copied into it, so that the same
// blocks are made as without it, and ends with the rows written so far (a cancel or a failure leaves
// the rest cleared).
class RowFill {
 public:
  RowFill(IUCOffscreen *image, int32_t height) : m_image(image), m_height(height) {}
  ~RowFill() {
    try {
      End();
    } catch (...) {  // a block the host cannot reach again keeps what it holds
    }
  }
  RowFill(const RowFill &) = delete;
  RowFill &operator=(const RowFill &) = delete;
  // Before rows from y are copied.
  void Before(int32_t y) {
    const int32_t top = y / kBlock * kBlock;
    if (m_open && top == m_top) return;
    End();
    m_top = top;
    m_written = 0;
    m_open = m_image->BeginRowFill(top, std::min(kBlock, m_height - top)) != 0;
  }
  // After the rows up to end (exclusive) are copied.
  void Wrote(int32_t end) { m_written = end - m_top; }
  void End() {
    if (m_open) m_image->EndRowFill(m_written);
    m_open = false;
  }

 private:
  IUCOffscreen *m_image;
  int32_t m_height, m_top = 0, m_written = 0;
  bool m_open = false;
};

// Rows of a band of a file row rowBytes long: a power of two up to a block's height, so that a band
// lies in one block row, and small enough that the band stays in the processor's cache while its
// blocks are filled from it.
inline int32_t BandRows(size_t rowBytes) {
  constexpr size_t kBandBytes = 192 * 1024;
  int32_t rows = kBlock;
  while (rows > 1 && size_t(rows) * rowBytes > kBandBytes) rows /= 2;
  return rows;
}

}  // namespace qvtiffblocks
