// A page view in a window of its own for the page benchmarks, shown at a scale with its centre on the
// page's centre and drawn at once rather than progressively.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/view/pageview.h"
#include "app/view/testsupport/popupview.h"
#include "bench/benchpage.h"
#include "common/image/ucvoffscreenlock.h"
#include "core/layers/qvlayerkind.h"
#include "core/render/qvrender.h"

class QvBenchCentredView : public QvPopupView<CPageView> {
 public:
  void GetWndClassName(UCString &name) override { name = "QvBenchPageView"; }
  // s in 4096ths.
  void Show(int s) {
    scale = s;
    renderScale = s;
    RecalcLayout();
    ResizeRenderCache(1);
    UCRect v;
    GetViewRect(v, 1);
    for (int bar = 0; bar < 2; ++bar) {
      SCROLLINFO info{};
      info.cbSize = sizeof info;
      info.fMask = SIF_RANGE | SIF_POS | SIF_PAGE;
      info.nMax = 1 << 30;
      info.nPage = 1;
      info.nPos = bar == 0 ? pageOffset.x + extentSize.cx / 2 - v.Width() / 2
                           : pageOffset.y + extentSize.cy / 2 - v.Height() / 2;
      SetScrollInfo(GetDlgItem(m_hWnd, bar), SB_CTL, &info, FALSE);
    }
    progressiveRender = 0;
  }
};

inline constexpr int kQvBenchViewW = 1920, kQvBenchViewH = 1080;

inline void qvBenchViewBytes(benchmark::State &state) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kQvBenchViewW * kQvBenchViewH * 4);
}

// The reference: memcpy of the view's bytes.
inline void qvBenchViewMemcpy(benchmark::State &state) {
  std::vector<uint8_t> a(size_t{kQvBenchViewW} * kQvBenchViewH * 4, 7), b(a.size());
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), a.size());
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
  }
  qvBenchViewBytes(state);
}

// The whole page stale, rendered and presented at once, at percent on threads renderer threads (0: one
// per core).
inline void qvBenchFullRedraw(benchmark::State &state, QvBenchCentredView &view, int percent, int threads) {
  view.Show(percent * 4096 / 100);
  view.GetRender()->SetThreadCount(threads);
  // One redraw untimed: the new cache's blocks and the threads' stacks are touched for the first time.
  view.InvalidateDocRect(nullptr);
  view.OnPaint(nullptr, nullptr);
  for (auto _ : state) {
    view.InvalidateDocRect(nullptr);
    view.OnPaint(nullptr, nullptr);
  }
  state.counters["threads"] = view.GetRender()->GetThreadCount();
  view.GetRender()->SetThreadCount(0);
  qvBenchViewBytes(state);
}

inline constexpr int kQvBenchB4W = 6071, kQvBenchB4H = 8598;  // B4, 257 x 364 mm at 600 dpi

// page made a B4 page at 600 dpi of count raster layers of 1, 8 and 32 bits in turn, one in every step
// of them drawn with six shapes spread over the page, a different place per layer. Answers the last
// drawn 8-bit layer.
inline QVLayer *qvBenchRasterPage(QVPageDocument *page, int count, int step) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  qvBenchMain();
  QVPageInfo info;
  info.SetBaseResolution(600);
  info.SetUnit(0);
  info.SetPageSize(UCLength(kQvBenchB4W, 0, 600), UCLength(kQvBenchB4H, 0, 600));
  page->CreateNewPage(info, 0);
  while (page->GetLayerCount() > 0) page->DeleteLayer(page->GetLayer(page->GetLayerCount() - 1), 1);
  const int bits[3] = {1, 8, 32};
  QVLayer *ink = nullptr;
  for (int i = 0; i < count; ++i) {
    QVLayer *l = page->CreateNewLayer(kQvBenchB4W, kQvBenchB4H, bits[i % 3], 600, "layer", QVKIND_RASTER_V3, 1);
    page->InsertLayer(l, -1, 0);
    if (i % step) continue;
    UCVOffscreen *image = l->GetOffscreenImage();
    UCVOffscreenAutoLock lock(image, 1);
    for (int k = 0; k < 6; ++k) {
      const int x = (i * 397 + k * 1013) % (kQvBenchB4W - 900), y = (i * 811 + k * 1409) % (kQvBenchB4H - 700);
      image->RectFill(UCRect(x, y, x + 900, y + 700), 0, 0xFF000000u | static_cast<uint32_t>(i * 0x050709));
    }
    if (bits[i % 3] == 8) ink = l;
  }
  return ink;
}
