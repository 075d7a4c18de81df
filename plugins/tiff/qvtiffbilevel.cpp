#include "plugins/tiff/qvtiffbilevel.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "plugins/tiff/qvtiffblocks.h"
#include "plugins/tiff/qvtifffile.h"

using namespace qvtiffblocks;

namespace {

constexpr size_t kBlockBytes = kBlock / 8;

// The block row's blocks, left to right: where each holds the row top, and how far apart its rows lie.
struct BlockRow {
  std::vector<unsigned char *> first;
  std::vector<ptrdiff_t> stride;
  void Find(IUCOffscreen *image, int32_t top, int32_t rows) {
    for (size_t c = 0; c < first.size(); ++c) {
      const int32_t x = int32_t(c) * kBlock;
      image->MoveCursor(x, top);
      first[c] = image->GetCurrentAddress();
      stride[c] = 0;
      if (first[c] && rows > 1) {
        image->MoveCursor(x, top + 1);
        stride[c] = image->GetCurrentAddress() - first[c];
      }
    }
  }
};

}  // namespace

int32_t QVTIFFReadBilevel(QVTIFFFile &file, IUCOffscreen *image, const FILEPLUGINRECORD *record, bool invert) {
  const int32_t w = image->GetWidth(), h = image->GetHeight();
  const size_t rowBytes = (size_t(w) + 7) / 8;
  // One row, decoded where it stays in the processor's cache, then copied into its blocks.
  std::unique_ptr<unsigned char[]> row(new (std::nothrow) unsigned char[rowBytes]);
  if (!row) return QVFPI_RESULT_NO_MEMORY;
  const size_t columns = (size_t(w) + kBlock - 1) / kBlock, whole = size_t(w) / kBlock;
  BlockRow blocks{std::vector<unsigned char *>(columns), std::vector<ptrdiff_t>(columns)};
  const unsigned char tail = (w & 7) ? static_cast<unsigned char>(0xFF00 >> (w & 7)) : 0xFF;
  // Every byte of a row inside the image is written: the host makes the blocks without clearing them,
  // and a cancel or a failure leaves the rows not read cleared.
  RowFill fill(image, h);
  file.SetInvert(invert);
  int32_t top = -1;
  for (int32_t y = 0; y < h; ++y) {
    // Each row is asked about before it is decoded.
    if (Aborted(record)) return QVFPI_RESULT_CANCELLED;
    if (y / kBlock * kBlock != top) {
      top = y / kBlock * kBlock;
      fill.Before(top);
      blocks.Find(image, top, std::min(kBlock, h - top));
    }
    if (!file.ReadRow(uint32_t(y), row.get())) return QVFPI_RESULT_FAILED;
    row[rowBytes - 1] &= tail;
    // Whole block rows in fixed copies, the last block's part after them.
    const ptrdiff_t r = y - top;
    const unsigned char *from = row.get();
    for (size_t c = 0; c < whole; ++c, from += kBlockBytes)
      if (unsigned char *to = blocks.first[c]) std::memcpy(to + r * blocks.stride[c], from, kBlockBytes);
    if (whole < columns && blocks.first[whole])
      std::memcpy(blocks.first[whole] + r * blocks.stride[whole], from, rowBytes - whole * kBlockBytes);
    fill.Wrote(y + 1);
  }
  return 0;
}
