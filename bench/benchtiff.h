// The TIFF benchmarks' shared parts: the plug-in as the program registers it, an image's pixels as the
// rows a program using libtiff alone would hold, and libtiff writing and decoding strips.
#pragma once

#include <benchmark/benchmark.h>
#include <tiffio.h>

#include <cstdint>
#include <vector>

#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "core/plugins/qvfpimanager.h"
#include "plugins/tiff/qvtiff.h"

class QvBenchTiffModule final : public QVFPIModule {
 public:
  QvBenchTiffModule() : QVFPIModule(QVFPI_TYPE_READ | QVFPI_TYPE_WRITE, {"tif"}, "TIFF") {}

 protected:
  IQVFPIObject *CreateObject() override { return new QVTIFF; }
};

// Bytes of one row of the file: 1-bit rows are packed.
inline size_t qvBenchTiffRowBytes(int width, int bits) {
  return bits == 1 ? (size_t(width) + 7) / 8 : size_t(width) * size_t(bits / 8);
}

// The pixels of an image of 1, 8 or 24 bits as packed top-down rows, colour in RGB order.
inline std::vector<unsigned char> qvBenchTiffRows(UCVOffscreen *image) {
  const int width = image->GetWidth(), height = image->GetHeight();
  const size_t rowBytes = qvBenchTiffRowBytes(width, image->GetBitCount());
  UCVOffscreenAutoLock lock(image, 0);
  if (image->GetBitCount() == 1) {
    std::vector<unsigned char> packed(rowBytes * size_t(height), 0);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        image->MoveCursor(x, y);
        if (image->Get1BitColor()) packed[size_t(y) * rowBytes + size_t(x) / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
      }
    return packed;
  }
  const int bytes = image->GetBitCount() / 8;
  std::vector<unsigned char> out(rowBytes * size_t(height));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width;) {
      int n = 0;
      const unsigned char *p = image->GetSpan(x, y, n);
      if (n <= 0) break;
      unsigned char *d = out.data() + (size_t(y) * width + x) * bytes;
      for (int i = 0; i < n; ++i)
        if (bytes == 3)
          d[3 * i] = p[3 * i + 2], d[3 * i + 1] = p[3 * i + 1], d[3 * i + 2] = p[3 * i];
        else
          d[i] = p[i];
      x += n;
    }
  return out;
}

// libtiff alone writing rows: colour LZW in one strip per row, gray LZW and black-and-white CCITT
// Group 4 in one strip of the whole image, as the plug-in lays them out.
inline void qvBenchLibtiffWriteStrips(const char *path, int width, int height, int bits,
                                      const std::vector<unsigned char> &rows) {
  const int samples = bits == 24 ? 3 : 1;
  TIFF *t = TIFFOpen(path, "w");
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, width);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, height);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, bits == 1 ? 1 : 8);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, samples);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, samples == 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISWHITE);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(t, TIFFTAG_COMPRESSION, bits == 1 ? COMPRESSION_CCITTFAX4 : COMPRESSION_LZW);
  const size_t row = qvBenchTiffRowBytes(width, bits);
  if (samples == 3) {
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 1);
    for (int y = 0; y < height; ++y)
      TIFFWriteEncodedStrip(t, uint32_t(y), const_cast<unsigned char *>(rows.data()) + size_t(y) * row, tmsize_t(row));
  } else {
    // The encoder may work in the buffer it is given.
    std::vector<unsigned char> copy(rows);
    TIFFWriteEncodedStrip(t, 0, copy.data(), tmsize_t(copy.size()));
  }
  TIFFClose(t);
}

inline void qvBenchLibtiffReadStrips(const char *path, std::vector<unsigned char> &out) {
  TIFF *t = TIFFOpen(path, "r");
  tmsize_t done = 0;
  for (uint32_t s = 0; s < TIFFNumberOfStrips(t); ++s) {
    const tmsize_t got = TIFFReadEncodedStrip(t, s, out.data() + done, tmsize_t(out.size()) - done);
    if (got > 0) done += got;
  }
  TIFFClose(t);
  benchmark::DoNotOptimize(out.data());
}

inline void qvBenchPixelRate(benchmark::State &state, int width, int height) {
  state.counters["Mpixel/s"] = benchmark::Counter(double(width) * height * state.iterations() / 1e6,
                                                  benchmark::Counter::kIsRate);
}
