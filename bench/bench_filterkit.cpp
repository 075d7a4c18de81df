// The filter kit's copy of a whole host offscreen into memory, an A4 page at 600 ppi in 8 bits, alone and
// with a halftone mask made for every pixel (round dots, 85 lines, 45 degrees), beside memcpy of the same
// bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "common/vmem/ucvirtualmemory.h"
#include "core/plugins/qvfpraster.h"

namespace {

constexpr int kWidth = 4960, kHeight = 7016;

struct Fixture {
  Fixture() {
    ucGetVirtualMemory()->Create(512u << 20, static_cast<const char *>(nullptr), 0);
    offscreen.CreateOffscreen(kWidth, kHeight, 8, 600);
    QVFPOffscreenLocker lock(&offscreen, 1);
    // Every block holds ink, as a scanned page does.
    for (int y = 0; y < kHeight; y += 7)
      for (int x = (y * 3) % 11; x < kWidth; x += 11) {
        offscreen.MoveCursor(x, y);
        offscreen.Set8BitColor(static_cast<unsigned char>(x + y));
      }
  }
  QVFilterRecord host;
  QVFPFilterRecord record{host};
  QVFPOffscreen offscreen;
};

Fixture &F() {
  static Fixture f;
  return f;
}

void Bytes(benchmark::State &state) {
  state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kHeight);
}

void BM_OffscreenImage(benchmark::State &state) {
  QVFPOffscreenImage image;
  for (auto _ : state) {
    image.Create(F().offscreen, 0);
    benchmark::DoNotOptimize(image.GetOrigin());
  }
  Bytes(state);
}

void BM_OffscreenImageWithMasks(benchmark::State &state) {
  QVFPOffscreenImage image;
  QVFPHalfToneSel screen;
  screen.SetParam(HALFTONE_ROUND_DOT, 600, 85, 45);
  std::vector<unsigned char> mask(size_t(kWidth) * 256);
  for (auto _ : state) {
    image.Create(F().offscreen, 0);
    for (int y = 0; y < kHeight; y += 256) {
      screen.GetMask(mask.data(), kWidth, 0, y, kWidth, std::min(256, kHeight - y));
      benchmark::DoNotOptimize(mask.data());
    }
  }
  Bytes(state);
}

void BM_Memcpy(benchmark::State &state) {
  std::vector<unsigned char> from(size_t(kWidth) * kHeight, 1), to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::DoNotOptimize(to.data());
  }
  Bytes(state);
}

BENCHMARK(BM_OffscreenImage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OffscreenImageWithMasks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);

}  // namespace
