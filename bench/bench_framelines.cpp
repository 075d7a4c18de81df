// The frame-line layer's page image rebuilt for 50 panels (a quarter of them with double lines, 1 mm
// lines) on a B4 page at 600 dpi (6071 x 8598), and the same frames drawn straight onto a 1600 x 1200
// display bitmap at 25 % and 100 %; beside pixman rasterising the same frame outlines (four edge
// trapezoids each) into an a8 image of the page.
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench/benchframes.h"
#include "common/image/ucvoffscreen.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/testsupport/qvfakepageview.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/documents/testsupport/qvpagetest.h"
#include "core/frames/qvframelinelayer.h"
#include "core/render/qvbitmap.h"

namespace {

constexpr int kWidth = kQvBenchFramePageWidth, kHeight = kQvBenchFramePageHeight;
constexpr int kGap = 120;

struct Page {
  QVTestMain main;
  QVPageDocument page;
  QVFrameLineLayer layer;
  Page() {
    if (!ucGetVirtualMemory()->IsCreated())
      ucGetVirtualMemory()->Create(1024u << 20, static_cast<const char *>(nullptr), 0);
    qvTestGeometry(page, kWidth, kHeight);
    layer.SetPageDocument(&page);
    layer.Create("frames", 0, 0);
    int i = 0;
    for (const QvBenchFrame &f : qvBenchFrames(kGap)) {
      QVRulerObject *r = qvBenchFrameRuler(f);
      r->SetLineDitch(i++ % 4 == 0 ? 1 : 0, UCLength(1.5, 2, 600));
      layer.AddRulerObject(r);
    }
    layer.GetRuler()->SetFillWhite(1);
  }
};

void BM_FrameImageRefresh(benchmark::State &state) {
  Page p;
  for (auto _ : state) {
    p.layer.RefreshRulerImage();
    benchmark::DoNotOptimize(p.layer.GetOffscreenImage());
  }
  state.SetItemsProcessed(state.iterations() * 50);
}

void Display(benchmark::State &state, int scaleWord) {
  Page p;
  QVFakePageView view(&p.page, scaleWord);
  QVBitmap bitmap;
  bitmap.Create(1600, 1200, 32);
  for (auto _ : state) {
    std::memset(bitmap.GetBaseAddress(), 0, static_cast<size_t>(bitmap.GetRowBytes()) * bitmap.GetHeight());
    p.layer.DrawRulerForBitmap(&bitmap, &view, UCRect(0, 0, 1600, 1200));
    benchmark::DoNotOptimize(bitmap.GetBaseAddress());
  }
  state.SetItemsProcessed(state.iterations() * 50);
}

void BM_FrameDisplay25(benchmark::State &state) { Display(state, 1024); }
void BM_FrameDisplay100(benchmark::State &state) { Display(state, 4096); }

void BM_PixmanTrapezoids(benchmark::State &state) { qvBenchPixmanFrames(state, qvBenchFrames(kGap)); }

}  // namespace

BENCHMARK(BM_FrameImageRefresh)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameDisplay25)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameDisplay100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PixmanTrapezoids)->Unit(benchmark::kMillisecond);
