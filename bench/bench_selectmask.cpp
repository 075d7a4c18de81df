// The selection's whole-mask work on an A4 page at 600 dpi (4961 x 7016, 1 bit): inverting it and growing
// a rectangle selection by 50 pixels, beside a memcpy of the mask's bytes, the least any pass over the
// mask costs; and rebuilding the outline mask of a 1920 x 1080 view over that page at a quarter scale,
// straight and turned by 30 degrees, beside a memcpy of the outline mask's bytes. Rates are megapixels
// (of the page mask, or of the view) per second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "app/view/pageview.h"
#include "app/view/selectarea.h"
#include "app/view/selectmaskops.h"
#include "app/view/testsupport/popupview.h"
#include "bench/benchimage.h"
#include "bench/benchpage.h"
#include "common/image/ucvoffscreenlock.h"
#include "core/render/qvbitmap.h"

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

// A 1920 x 1080 view (scroll bars included) of the A4 page with a rectangle selection.
class BenchView : public QvPopupView<CPageView> {
 public:
  void GetWndClassName(UCString &name) override { name = "QvBenchPageView"; }
  int IsInActiveWindow() override { return 1; }
  void Turn(int degrees) {
    SetRotationValue(degrees);
    RecalcLayout();
  }
};

struct ViewPage : QvBenchViewPage<BenchView> {
  ViewPage() : QvBenchViewPage(kWidth, kHeight, RECT{0, 0, 1920, 1080}) {
    view.SetScaleValue(1024);
    view.RecalcLayout();
    handler->GetSelectArea()->CreateMaskLayers(1);
    handler->GetSelectArea()->SelectRect(&view, UCRect(300, 400, kWidth - 300, kHeight - 400), SELECT_NEW, 0, 0);
  }
};

void setViewRate(benchmark::State &state) {
  state.counters["Mpx/s"] = benchmark::Counter(1920.0 * 1080 * state.iterations() / 1e6, benchmark::Counter::kIsRate);
}

void BM_OutlineMemcpyReference(benchmark::State &state) {
  const size_t bytes = size_t((1922 + 31) / 32 * 4) * 1082;
  std::vector<uint8_t> from(bytes, 0x55), to(bytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::ClobberMemory();
  }
  setViewRate(state);
}
BENCHMARK(BM_OutlineMemcpyReference)->Unit(benchmark::kMicrosecond);

void BM_OutlineMaskStraight(benchmark::State &state) {
  ViewPage p;
  p.view.RenderOverlay(1);
  for (auto _ : state) {
    p.view.SetSelectionMaskValid(0);
    p.view.DrawSelectionOutline(nullptr);
  }
  setViewRate(state);
}
BENCHMARK(BM_OutlineMaskStraight)->Unit(benchmark::kMicrosecond);

void BM_OutlineMaskTurned(benchmark::State &state) {
  ViewPage p;
  p.view.Turn(30);
  UCRect R;
  p.view.GetViewRect(R, 1);
  const int32_t map[9] = {p.view.GetScaleValue(),       p.view.GetPageOffset().x,     p.view.GetPageOffset().y,
                          p.view.GetToViewMatrix()[0],  p.view.GetToViewMatrix()[1],  p.view.GetToViewMatrix()[2],
                          p.view.GetToViewMatrix()[3],  p.view.GetToPageOffset().x,   p.view.GetToPageOffset().y};
  const int hs = p.view.GetHScrollPos(), vs = p.view.GetVScrollPos();
  const UCRect area(hs, vs, hs + R.Width(), vs + R.Height());
  QVBitmap mask;
  UCVOffscreen *image = p.handler->GetSelectArea()->GetOffscreen(0);
  for (auto _ : state) {
    p.view.BuildSelectionMaskTransformed(&mask, image, map, area);
    mask.DigSelectArea(UCRect(0, 0, R.right, R.bottom));
  }
  setViewRate(state);
}
BENCHMARK(BM_OutlineMaskTurned)->Unit(benchmark::kMicrosecond);

}  // namespace
