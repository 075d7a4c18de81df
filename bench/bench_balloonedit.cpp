// A balloon's frame resized on the page: 1000 drag events on the bottom-right frame handle of a vector
// balloon with three tails, each reshaping the rulers live, reading the extent, reloading the tails and
// flushing a refresh batch; beside it a flat loop mapping the same vertices into the same boxes.
#include <benchmark/benchmark.h>

#include <vector>

#include "app/canvas/testsupport/balloonpage.h"
#include "app/canvas/textframecontrol.h"
#include "app/view/testsupport/pageviewtest.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/frames/qvruler.h"
#include "core/frames/qvrulerobject.h"
#include "core/layers/qvlayerarray.h"
#include "core/text/qvtextframev4layer.h"
#include "core/text/qvtextlayer.h"

namespace {

constexpr int kDrags = 1000;

struct Scene {
  TestPage t{1200, 1600, 1, 1};
  QVTextFrameV4Layer *balloon = new QVTextFrameV4Layer;
  CTextFrameControl *control = nullptr;

  Scene() {
    if (!ucGetVirtualMemory()->IsCreated()) ucGetVirtualMemory()->Create(256u << 20, static_cast<const char *>(nullptr), 0);
    t.view.SetScaleAt(1.0, nullptr, 1);
    balloon->SetLayerID(QVLayer::NextLayerID());
    balloon->SetPageDocument(t.page);
    balloon->Create("balloon", 1, 0);
    balloon->AddRulerObject(balloonpage::Polyline({{200, 200}, {600, 200}, {600, 500}, {200, 500}}, 1, 0));
    balloon->AddRulerObject(balloonpage::Polyline({{300, 500}, {280, 600}, {260, 700}}, 0, 1));
    balloon->AddRulerObject(balloonpage::Polyline({{400, 500}, {420, 620}, {440, 740}, {460, 800}}, 0, 1));
    balloon->AddRulerObject(balloonpage::Polyline({{500, 500}, {560, 580}}, 0, 1));
    balloon->SetAllRulerLineWidth(UCLength(0.5, 2, 600));
    balloon->GetFrameTextLayer()->SetString("ab");
    balloon->RefreshRulerImage();
    t.page->GetLayerArray()->SimpleInsert(balloon, -1);
    t.page->GetLayerArray()->SetCurrentLayer(balloon, 0, 1);
    t.view.UpdateLayerControls(0);
    control = static_cast<CTextFrameControl *>(t.view.GetControlLayer(PAGEVIEW_CONTROL_TEXT_FRAME));
  }
};

// The live reshaping of the control: transform, extent, tails and the refresh batch each event.
void BM_FrameHandleDrag(benchmark::State &state) {
  Scene s;
  const UCPointD corner = s.control->GetFrameSet().handle[4].pos;
  const UCPoint start(static_cast<int>(corner.x), static_cast<int>(corner.y));
  for (auto _ : state) {
    s.control->OnPress(start, &s.t.view);
    for (int i = 1; i <= kDrags; ++i)
      s.control->OnDrag(UCPoint(start.x + 20 + (i % 200), start.y + 20 + (i % 150)), &s.t.view);
    state.PauseTiming();
    // The drag is not released: the next pass starts again from the same frame.
    s.control->OnDrag(UCPoint(start.x + 20, start.y + 20), &s.t.view);
    s.control->OnDrag(start, &s.t.view);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kDrags);
}
BENCHMARK(BM_FrameHandleDrag)->Unit(benchmark::kMillisecond);

// The same vertices mapped from the balloon's box into each dragged box, in a flat loop.
void BM_FlatTransform(benchmark::State &state) {
  Scene s;
  std::vector<UCPointD> points;
  for (int r = 0; r < s.balloon->GetRulerCount(); ++r)
    for (int v = 0; v < s.balloon->GetRulerObject(r)->GetVertexCount(); ++v)
      points.push_back(s.balloon->GetRulerObject(r)->GetPoint(v));
  std::vector<UCPointD> out(points.size());
  const double left = 200 * 16, top = 200 * 16, right = 600 * 16, bottom = 800 * 16;
  for (auto _ : state) {
    for (int i = 1; i <= kDrags; ++i) {
      const double r = (600 + 20 + i % 200) * 16, b = (800 + 20 + i % 150) * 16;
      const double sx = (r - left) / (right - left), sy = (b - top) / (bottom - top);
      for (size_t k = 0; k < points.size(); ++k)
        out[k] = UCPointD(left + (points[k].x - left) * sx, top + (points[k].y - top) * sy);
      benchmark::DoNotOptimize(out.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * kDrags);
}
BENCHMARK(BM_FlatTransform)->Unit(benchmark::kMillisecond);

}  // namespace
