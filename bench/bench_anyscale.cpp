// A raster layer drawn at a scale no block kernel takes (the navigator's own scale, about 1 : 14 of a
// 600 dpi page): each destination pixel is the mean of a box of source pixels. The layer's road for 1-,
// 2- and 8-bit images beside the same box sums over one plain array of the same pixels.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "bench/benchrasterlayer.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/layers/qvrenderlayerinfo.h"

namespace {

constexpr int kWidth = 2048, kHeight = 2816;
constexpr double kSourceDpi = 600, kTargetDpi = 42;

struct Layer : QvBenchRasterLayer {
  explicit Layer(int bits) : QvBenchRasterLayer(bits, kWidth, kHeight, kSourceDpi) {}
};

int TargetSide(int source) { return static_cast<int>(source * kTargetDpi / kSourceDpi); }

void BM_AnyScaleLayer(benchmark::State &state) {
  const int bits = static_cast<int>(state.range(0));
  Layer l(bits);
  const int w = TargetSide(kWidth), h = TargetSide(kHeight);
  UCVOffscreen *dst = UCVOffscreen::CreateOffscreen(32);
  dst->Create(ucGetVirtualMemory(), w, h, kTargetDpi);
  _RENDERLAYERINFO info;
  info.targetRect = UCRect(0, 0, w, h);
  for (auto _ : state) {
    {
      UCVOffscreenAutoLock lock(dst, 1);
      dst->RectFill(UCRect(0, 0, w, h), 0, 0xFFFFFFFFu);
    }
    l.layer.Render(dst, nullptr, info);
  }
  UCVOffscreen::DeleteOffscreen(dst);
  state.SetItemsProcessed(state.iterations() * int64_t(kWidth) * kHeight);
}
BENCHMARK(BM_AnyScaleLayer)->Arg(1)->Arg(2)->Arg(8)->Unit(benchmark::kMillisecond);

// The reference: the same boxes summed over a plain array of one byte per source pixel, written to a
// plain 32-bit target.
void BM_AnyScaleReference(benchmark::State &state) {
  std::vector<uint8_t> source(size_t(kWidth) * kHeight);
  std::mt19937 rng(9);
  for (auto &v : source) v = uint8_t(rng());
  const int w = TargetSide(kWidth), h = TargetSide(kHeight);
  const double g = kSourceDpi / kTargetDpi;
  const int box = static_cast<int>(g + 1);
  std::vector<uint32_t> target(size_t(w) * h);
  for (auto _ : state) {
    for (int y = 0; y < h; ++y) {
      const int py = static_cast<int>(y * g);
      for (int x = 0; x < w; ++x) {
        const int px = static_cast<int>(x * g);
        unsigned sum = 0, n = 0;
        for (int j = 0; j < box && py + j < kHeight; ++j)
          for (int i = 0; i < box && px + i < kWidth; ++i, ++n) sum += source[size_t(py + j) * kWidth + size_t(px + i)];
        target[size_t(y) * w + size_t(x)] = n ? 0xFF000000u | sum / n : 0;
      }
    }
    benchmark::DoNotOptimize(target.data());
  }
  state.SetItemsProcessed(state.iterations() * int64_t(kWidth) * kHeight);
}
BENCHMARK(BM_AnyScaleReference)->Unit(benchmark::kMillisecond);

}  // namespace
