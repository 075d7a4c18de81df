// The vanishing-point dialog's drawing of sub-lines: three points with a line every 5 degrees drawn into
// an A4 page at 1200 dpi (8-bit, 9921 x 14031) and merged over a layer that holds a drawing. Beside it a
// memcpy of the lines' extent, the least work that putting that many pixels into the layer takes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "app/dialogs/vanishsettingdlg.h"
#include "common/image/ucvoffscreen.h"
#include "common/vmem/ucvirtualmemory.h"

namespace {

constexpr int kW = 9921, kH = 14031;
constexpr double kDpi = 1200;

void Memory() {
  if (!ucGetVirtualMemory()->IsCreated()) ucGetVirtualMemory()->Create(2048u << 20, static_cast<const char *>(nullptr), 0);
}

// Three points: two on an eye level a third of the way down and one far below, in ruler units.
QVRulerVanishV3 Ruler() {
  QVRulerVanishV3 r;
  for (int i = r.GetVanishCount() - 1; i >= 0; --i) r.DeleteVanishPoint(i);
  const double u = 9600 / kDpi;
  r.AddVanishPoint(UCPointD(-2000 * u, 4000 * u), UCPointD(kW / 2 * u, 4000 * u), 1, 5.0, 0xFFC0C0C0u);
  r.AddVanishPoint(UCPointD(12000 * u, 4000 * u), UCPointD(kW / 2 * u, 4000 * u), 1, 5.0, 0xFFC0C0C0u);
  r.AddVanishPoint(UCPointD(kW / 2 * u, 30000 * u), UCPointD(kW / 2 * u, 4000 * u), 1, 5.0, 0xFFC0C0C0u);
  for (int i = 0; i < r.GetVanishCount(); ++i) {
    r.GetVanishPointInfoDirect(i)->assistVisible = 1;
    r.GetVanishPointInfoDirect(i)->assistStep = 5;
  }
  return r;
}

std::unique_ptr<UCVOffscreen> Layer() {
  std::unique_ptr<UCVOffscreen> image(UCVOffscreen::CreateOffscreen(8));
  image->Create(ucGetVirtualMemory(), kW, kH, kDpi);
  image->RectFill(UCRect(1000, 9000, 8000, 13000), 0, 0xFF000000u);
  return image;
}

void BM_SubLinesRenderedAndMerged(benchmark::State &state) {
  Memory();
  const QVRulerVanishV3 ruler = Ruler();
  std::unique_ptr<UCVOffscreen> layer = Layer();
  int64_t pixels = 0;
  for (auto _ : state) {
    std::unique_ptr<UCVOffscreen> lines(DrawVanishSubLines(ruler, layer.get(), UCPoint(0, 0), 5));
    const UCRect area = MergeVanishSubLines(lines.get(), layer.get());
    pixels = int64_t(area.Width()) * area.Height();
    benchmark::ClobberMemory();
  }
  state.counters["extent_px"] = static_cast<double>(pixels);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SubLinesRenderedAndMerged)->Unit(benchmark::kMillisecond);

void BM_ExtentMemcpy(benchmark::State &state) {
  Memory();
  std::unique_ptr<UCVOffscreen> layer = Layer();
  std::unique_ptr<UCVOffscreen> lines(DrawVanishSubLines(Ruler(), layer.get(), UCPoint(0, 0), 5));
  RECT extent{};
  lines->GetExtentRect(extent, nullptr);
  lines.reset();
  const size_t bytes = size_t(extent.right - extent.left) * size_t(extent.bottom - extent.top);
  std::vector<unsigned char> from(bytes, 0x80), to(bytes, 0);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ExtentMemcpy)->Unit(benchmark::kMillisecond);

}  // namespace
