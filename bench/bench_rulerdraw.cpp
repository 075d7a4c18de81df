// A redraw of a page view's ruler overlay: 20 straight 70 mm rulers, graduated and numbered, drawn into a
// 1920 x 1080 32-bit view bitmap at 600 dpi, at 1/4 scale (numbered: the argument 1024) and at 1/16 (ticks
// only: 256). Beside it the same bitmap copied with memcpy, the least work a redraw does to the bitmap.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "core/documents/testsupport/qvfakepageview.h"
#include "core/frames/qvrulerobject.h"
#include "core/frames/qvruler.h"
#include "core/render/qvbitmap.h"

namespace {

const bool kOffscreen = [] { return setenv("QT_QPA_PLATFORM", "offscreen", 0) == 0; }();

constexpr int kW = 1920, kH = 1080;
constexpr double kMm = 9600 / 25.4;

QVBitmap Bitmap() {
  QVBitmap b;
  b.Create(kW, kH, 32);
  std::memset(b.GetBaseAddress(), 0xFF, size_t(b.GetRowBytes()) * kH);
  return b;
}

void BM_RulersWithGraduations(benchmark::State &state) {
  (void)kOffscreen;
  QVRuler ruler;
  ruler.SetPageResolution(600);
  ruler.SetColor(0x00FF6000u);
  ruler.SetSelectColor(0x000000FFu);
  ruler.SetSelectLineColor(0x0000C0FFu);
  ruler.SetLockedColor(0x00808080u);
  // The scale word over 4096: at 1/4, 600 x 1/4 = 150 and the major ticks are numbered.
  const int word = static_cast<int>(state.range(0));
  QVFakePageView view(nullptr, word);
  std::vector<std::unique_ptr<QVRulerObject>> rulers;
  for (int i = 0; i < 20; ++i) {
    auto r = std::make_unique<QVRulerObject>(0);
    // Staggered across the view, every other one slanted.
    const double toRuler = 16 * 4096.0 / word;
    const double x = (40 + (i % 4) * 470) * toRuler, y = (40 + (i / 4) * 190) * toRuler;
    r->AddVertex(UCPointD(x, y));
    r->AddVertex(UCPointD(x + 70 * kMm * (i % 2 ? 0.8 : 1), y + 70 * kMm * (i % 2 ? 0.6 : 0)));
    rulers.push_back(std::move(r));
  }
  QVBitmap b = Bitmap();
  for (auto _ : state) {
    for (auto &r : rulers) ruler.DrawObject(&view, &b, r.get(), 255, 0, 0);
    benchmark::DoNotOptimize(b.GetBaseAddress());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RulersWithGraduations)->Arg(1024)->Arg(256)->Unit(benchmark::kMicrosecond);

void BM_CopyViewBitmap(benchmark::State &state) {
  QVBitmap from = Bitmap(), to = Bitmap();
  const size_t bytes = size_t(from.GetRowBytes()) * kH;
  for (auto _ : state) {
    std::memcpy(to.GetBaseAddress(), from.GetBaseAddress(), bytes);
    benchmark::DoNotOptimize(to.GetBaseAddress());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CopyViewBitmap)->Unit(benchmark::kMicrosecond);

}  // namespace
