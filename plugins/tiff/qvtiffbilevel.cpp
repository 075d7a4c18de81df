#include "plugins/tiff/qvtiffbilevel.h"

#include <algorithm>
#include <memory>
#include <new>

#include "plugins/tiff/qvtiffblocks.h"
#include "plugins/tiff/qvtifffile.h"
#include "plugins/tiff/qvtiffsamples.h"

using namespace qvtiffblocks;

int32_t QVTIFFReadBilevel(QVTIFFFile &file, IUCOffscreen *image, const FILEPLUGINRECORD *record, bool invert) {
  const int32_t w = image->GetWidth(), h = image->GetHeight();
  const size_t rowBytes = (size_t(w) + 7) / 8;
  const int32_t bandRows = BandRows(rowBytes);
  std::unique_ptr<unsigned char[]> band(new (std::nothrow) unsigned char[rowBytes * size_t(bandRows)]);
  if (!band) return QVFPI_RESULT_NO_MEMORY;
  const auto copy = [&](int32_t x, int32_t n, int32_t y, unsigned char *out) {
    if (!out) return;
    const size_t bytes = (size_t(n) + 7) / 8;
    const unsigned char *in = band.get() + size_t(y % bandRows) * rowBytes + size_t(x) / 8;
    // Stored past the caches: a page's blocks are not read again while the page is read.
    QVTIFFStreamBytes(in, out, bytes);
    if (n & 7) out[bytes - 1] &= static_cast<unsigned char>(0xFF00 >> (n & 7));
  };
  // Each row is asked about before it is decoded, and a cancel keeps the rows before it. A
  // black-and-white block is small enough that clearing it costs less than the fill's visits.
  RowFill fill(image, h, false);
  file.SetInvert(invert);
  for (int32_t y0 = 0; y0 < h; y0 += bandRows) {
    const int32_t n = std::min(bandRows, h - y0);
    int32_t read = 0;
    for (; read < n && !Aborted(record); ++read)
      if (!file.ReadRow(uint32_t(y0 + read), band.get() + size_t(read) * rowBytes, size_t(read) * rowBytes))
        return QVFPI_RESULT_FAILED;
    if (read) {
      fill.Before(y0);
      ForEachBlockRow(image, y0, read, w, copy);
      QVTIFFStreamEnd();
      fill.Wrote(y0 + read);
    }
    if (read < n) return QVFPI_RESULT_CANCELLED;
  }
  return 0;
}
