// The selection's whole-mask work on an A4 page at 600 dpi (4961 x 7016, 1 bit): inverting it and growing
// a rectangle selection by 50 pixels, beside a memcpy of the mask's bytes, the least any pass over the
// mask costs. Rates are mask megapixels per second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "app/view/selectmaskops.h"
#include "bench/benchimage.h"
#include "common/image/ucvoffscreenlock.h"

namespace {

constexpr int kWidth = 4961, kHeight = 7016;

UCVOffscreen *pageMask() {
  UCVOffscreen *mask = qvBenchImage(1, kWidth, kHeight);
  mask->RectFill(UCRect(300, 400, kWidth - 300, kHeight - 400), 0, 0xFF000000u);
  return mask;
}

void setRate(benchmark::State &state) {
  state.counters["Mpx/s"] =
      benchmark::Counter(double(kWidth) * kHeight * state.iterations() / 1e6, benchmark::Counter::kIsRate);
}

void BM_MaskMemcpyReference(benchmark::State &state) {
  const size_t bytes = size_t(kWidth + 7) / 8 * kHeight;
  std::vector<uint8_t> from(bytes, 0xFF), to(bytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::ClobberMemory();
  }
  setRate(state);
}
BENCHMARK(BM_MaskMemcpyReference)->Unit(benchmark::kMillisecond);

void BM_InvertPageMask(benchmark::State &state) {
  UCVOffscreen *mask = pageMask();
  for (auto _ : state) invertSelectMask(mask, mask->GetRect());
  setRate(state);
  UCVOffscreen::DeleteOffscreen(mask);
}
BENCHMARK(BM_InvertPageMask)->Unit(benchmark::kMillisecond);

void BM_GrowPageMask(benchmark::State &state) {
  UCVOffscreen *mask = pageMask();
  const UCRect bounds(300, 400, kWidth - 300, kHeight - 400);
  UCRect area = bounds;
  area.InflateRect(50, 50);
  for (auto _ : state) {
    state.PauseTiming();
    mask->ClrRect(mask->GetRect());
    mask->RectFill(bounds, 0, 0xFF000000u);
    state.ResumeTiming();
    growSelectMask(mask, bounds, area, 50, static_cast<int>(state.range(0)), 0);
  }
  setRate(state);
  UCVOffscreen::DeleteOffscreen(mask);
}
BENCHMARK(BM_GrowPageMask)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
