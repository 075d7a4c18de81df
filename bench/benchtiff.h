// The reference side of the TIFF-reading benchmarks: libtiff decoding every strip of a file.
#pragma once

#include <benchmark/benchmark.h>
#include <tiffio.h>

#include <cstdint>
#include <vector>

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
