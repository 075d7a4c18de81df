// The ruler layer's cached image rebuilt for 50 panel frames (closed rectangles, 1 mm lines) on a B4 page
// at 600 dpi (6071 x 8598): black lines through vector strokes, grey lines by the raster form; beside
// pixman rasterising the same frame outlines (four edge trapezoids each) into an a8 image.
#include <benchmark/benchmark.h>

#include "bench/benchframes.h"
#include "common/image/ucvoffscreen.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/testsupport/qvpagetest.h"
#include "core/frames/qvrulerlayer.h"

namespace {

constexpr int kWidth = kQvBenchFramePageWidth, kHeight = kQvBenchFramePageHeight;
constexpr int kGap = 60;

struct Page {
  QVTestMain main;
  QVPageDocument page;
  QVRulerLayer layer;
  Page() {
    if (!ucGetVirtualMemory()->IsCreated())
      ucGetVirtualMemory()->Create(1024u << 20, static_cast<const char *>(nullptr), 0);
    qvTestGeometry(page, kWidth, kHeight);
    layer.SetPageDocument(&page);
    layer.Create("frames");
    for (const QvBenchFrame &f : qvBenchFrames(kGap)) {
      QVRulerObject *r = qvBenchFrameRuler(f);
      r->SetDrawMode(1);
      layer.AddRulerObject(r);
    }
    layer.SetProgressFlag(0);
  }
};

void Rebuild(benchmark::State &state, uint32_t lineColour) {
  Page p;
  p.layer.SetLineColor(lineColour);
  for (auto _ : state) {
    p.layer.RefreshRulerImage();
    benchmark::DoNotOptimize(p.layer.GetOffscreenImage());
  }
  state.SetItemsProcessed(state.iterations() * 50);
}

void BM_RulerImageVectorPath(benchmark::State &state) { Rebuild(state, 0xFF000000u); }
void BM_RulerImageRasterPath(benchmark::State &state) { Rebuild(state, 0xFF404040u); }

void BM_PixmanTrapezoids(benchmark::State &state) { qvBenchPixmanFrames(state, qvBenchFrames(kGap)); }

}  // namespace

BENCHMARK(BM_RulerImageVectorPath)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RulerImageRasterPath)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PixmanTrapezoids)->Unit(benchmark::kMillisecond);
