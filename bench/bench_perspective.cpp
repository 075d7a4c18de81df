// A redraw of a page view's perspective ruler: five vanishing points with four guides each and assist
// fans every 5 degrees, drawn into a 1920 x 1080 32-bit view bitmap (the page of 16 x 9 inches at 120
// dpi fills it at scale 1). Beside it the same bitmap copied with memcpy, the least work a redraw does to
// the bitmap.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "core/documents/qvpagedocument.h"
#include "core/documents/testsupport/qvfakepageview.h"
#include "core/documents/testsupport/qvpagetest.h"
#include "core/frames/qvruler.h"
#include "core/frames/qvrulervanish.h"
#include "core/render/qvbitmap.h"

namespace {

constexpr int kW = 1920, kH = 1080;

class WideView : public QVFakePageView {
 public:
  using QVFakePageView::QVFakePageView;
  void GetViewRect(UCRect &out, int) override { out.SetRect(0, 0, kW, kH); }
};

QVBitmap Bitmap() {
  QVBitmap b;
  b.Create(kW, kH, 32);
  std::memset(b.GetBaseAddress(), 0xFF, size_t(b.GetRowBytes()) * kH);
  return b;
}

void BM_PerspectiveRuler(benchmark::State &state) {
  QVPageDocument page;
  qvTestGeometry(page, kW, kH, 120);
  WideView view(&page);
  QVRuler ruler;
  ruler.SetPageResolution(120);
  ruler.SetColor(0x00FF6000u);
  ruler.SetSelectColor(0x000000FFu);
  ruler.SetSelectLineColor(0x0000C0FFu);
  QVRulerVanishV3 r;
  while (r.GetVanishCount() < 5) r.AddVanishPoint(UCPointD(0, 0), UCPointD(1, 0), 1, 5.0, 0xFFC0C0C0u);
  r.ResetPosition(&view);
  for (int i = 0; i < 5; ++i) {
    r.GetVanishPointInfoDirect(i)->assistVisible = 1;
    while (r.GetVanishPointInfoDirect(i)->guides.size() < 4) r.AddVanishGuide(i);
  }
  r.RevisionMidPoint(&view);
  QVBitmap b = Bitmap();
  for (auto _ : state) {
    ruler.DrawObject(&view, &b, &r, 255, 0, 0);
    benchmark::DoNotOptimize(b.GetBaseAddress());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PerspectiveRuler)->Unit(benchmark::kMicrosecond);

void BM_BitmapCopy(benchmark::State &state) {
  QVBitmap from = Bitmap(), to = Bitmap();
  const size_t bytes = size_t(from.GetRowBytes()) * kH;
  for (auto _ : state) {
    std::memcpy(to.GetBaseAddress(), from.GetBaseAddress(), bytes);
    benchmark::DoNotOptimize(to.GetBaseAddress());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BitmapCopy)->Unit(benchmark::kMicrosecond);

}  // namespace
