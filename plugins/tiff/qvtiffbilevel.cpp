#include "plugins/tiff/qvtiffbilevel.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "plugins/tiff/qvtiffblocks.h"
#include "plugins/tiff/qvtifffile.h"

using namespace qvtiffblocks;

namespace {

constexpr size_t kBlockBytes = kBlock / 8;

// Whether any of n bytes is not 0: sixteen at a time where the processor has the registers.
inline bool AnyInk(const unsigned char *p, size_t n) {
  size_t i = 0;
#if defined(__SSE2__)
  __m128i any = _mm_setzero_si128();
  for (; i + 32 <= n; i += 32)
    any = _mm_or_si128(any, _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i)),
                                         _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i + 16))));
  for (; i + 16 <= n; i += 16) any = _mm_or_si128(any, _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i)));
  if (_mm_movemask_epi8(_mm_cmpeq_epi8(any, _mm_setzero_si128())) != 0xFFFF) return true;
#endif
  uint64_t word = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t a;
    std::memcpy(&a, p + i, 8);
    word |= a;
  }
  for (; i < n; ++i) word |= p[i];
  return word != 0;
}

}  // namespace

// Rows are decoded a band at a time and each block of the band is written from the band while the
// cursor holds it. A block whose columns stay white in a block row is not made: a new 1-bit image
// reads white (0) where it has no block, as it reads in a block made for it, which the host clears.
// A block is made at the band's first row with ink in its columns; its rows above that are white and
// stay as the host cleared them, and rows not read (a cancel, a failure) stay white too.
int32_t QVTIFFReadBilevel(QVTIFFFile &file, IUCOffscreen *image, const FILEPLUGINRECORD *record, bool invert) {
  const int32_t w = image->GetWidth(), h = image->GetHeight();
  const size_t rowBytes = (size_t(w) + 7) / 8;
  const int32_t bandRows = BandRows(rowBytes);
  std::unique_ptr<unsigned char[]> band(new (std::nothrow) unsigned char[rowBytes * size_t(bandRows)]);
  if (!band) return QVFPI_RESULT_NO_MEMORY;
  const size_t columns = (size_t(w) + kBlock - 1) / kBlock;
  // Per block column of the band, the first row with ink, -1 for none yet.
  std::vector<int32_t> firstInk(columns);
  const unsigned char tail = (w & 7) ? static_cast<unsigned char>(0xFF00 >> (w & 7)) : 0xFF;
  const auto columnBytes = [&](size_t c) { return std::min(kBlockBytes, rowBytes - c * kBlockBytes); };
  // The band's rows [.., read) into the blocks that have ink.
  const auto flush = [&](int32_t top, int32_t read) {
    for (size_t c = 0; c < columns; ++c) {
      const int32_t first = firstInk[c];
      if (first < 0 || first >= read) continue;
      const int32_t x = int32_t(c) * kBlock;
      image->MoveCursor(x, top + first);
      unsigned char *to = image->GetCurrentAddress();
      if (!to) continue;
      ptrdiff_t stride = 0;
      if (read - first > 1) {
        image->MoveCursor(x, top + first + 1);
        stride = image->GetCurrentAddress() - to;
      }
      const size_t bytes = columnBytes(c);
      const unsigned char *from = band.get() + size_t(first) * rowBytes + c * kBlockBytes;
      for (int32_t r = first; r < read; ++r, to += stride, from += rowBytes) std::memcpy(to, from, bytes);
    }
  };
  // The host's lock has made the first block, cleared: an image that clears to ink has every block
  // made and written whole.
  image->MoveCursor(0, 0);
  const unsigned char *first = image->GetCurrentAddress();
  const bool clearsWhite = first && *first == 0;
  file.SetInvert(invert);
  for (int32_t top = 0; top < h; top += bandRows) {
    const int32_t n = std::min(bandRows, h - top);
    std::fill(firstInk.begin(), firstInk.end(), clearsWhite ? -1 : 0);
    size_t white = clearsWhite ? columns : 0;  // columns still without ink in the band
    for (int32_t r = 0; r < n; ++r) {
      // Each row is asked about before it is decoded, and a cancel keeps the rows before it.
      if (Aborted(record)) {
        flush(top, r);
        return QVFPI_RESULT_CANCELLED;
      }
      unsigned char *row = band.get() + size_t(r) * rowBytes;
      if (!file.ReadRow(uint32_t(top + r), row)) {
        flush(top, r);
        return QVFPI_RESULT_FAILED;
      }
      if (tail != 0xFF) row[rowBytes - 1] &= tail;
      // Most rows of a page are white: the row is looked at whole first.
      if (white == 0 || !AnyInk(row, rowBytes)) continue;
      for (size_t c = 0; c < columns; ++c)
        if (firstInk[c] < 0 && AnyInk(row + c * kBlockBytes, columnBytes(c))) {
          firstInk[c] = r;
          --white;
        }
    }
    flush(top, n);
  }
  return 0;
}
