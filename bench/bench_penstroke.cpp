// The pen stroke operation's smoothing cost per sample: CPenOp::Track over a 1000-point pressure drag
// at flicker reduction 0, 6 and 20 and sampling level 0, 4 and 20, without rendering, beside the
// sampler fed directly with the same positions (the work the operation wraps).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "app/tools/brushcurve.h"
#include "app/tools/penop.h"
#include "app/tools/toolevent.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvpageinfo.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/layers/qvdummylayermanager.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvvectorv4layer.h"

namespace {

// Both benchmarks report iterations times this count as their items, so it has to stay the real
// length of the drag. Drag divides by kPoints - 1 and needs at least two points.
constexpr int kPoints = 1000;

// One sweep from left to right in whole pixels: x runs from 200 to 2000 and y stays within 600 to
// 1400, inside the 2400 x 2000 layer of Scene. Pressure climbs from 0.2 to about 1.0 halfway and
// falls back to about 0.2.
struct Drag {
  std::vector<UCPoint> points;
  std::vector<double> pressures;
  Drag() {
    for (int i = 0; i < kPoints; ++i) {
      const double t = i / double(kPoints - 1);
      points.emplace_back(int(200 + 1800 * t), int(1000 + 400 * std::sin(t * 6.28)));
      pressures.push_back(0.2 + 0.8 * std::sin(t * 3.14));
    }
  }
};

// param holds raw pointers to the layer, scratch, head and pressure of the same object, so a Scene
// has to stay where it was built. Members are destroyed in reverse order: the scratch manager goes
// before the layer it was given, and the layer before its page.
struct Scene {
  QVTestMain main;
  QVPageDocument page;
  std::unique_ptr<QVLayer> layer;
  QVDummyLayerManager scratch;
  PEN_HEAD_STRUCT head{1.0f, 0, 0, 0, {}};
  CBrushControlParam pressure{CBrushControlParam::kPressure};
  PEN_STROKE_PARAM param;
  Scene() {
    page.GetPageInfo()->SetBaseResolution(600);
    layer.reset(QVLayer::CreateLayer(QVKIND_BITMAP, 1, &page, 0));
    layer->Create(2400, 2000, 8, 600, "raster");
    scratch.SetCurrentLayer(layer.get(), 1, 8, 3, 1);
    param.targetLayer = layer.get();
    param.scratch = &scratch;
    param.penHead = &head;
    // 15 px in sixteenths of a pixel, which makes 240, the unit of the reference's positions too.
    param.radius = 15 * 16;
    param.color = 0xFF000000u;
    param.headFlags = 0x2;
    param.pressureWidth = 1;
    param.widthSelector = &pressure;
  }
};

TOOL_EVENT At(const UCPoint &p, double pressure) {
  TOOL_EVENT e;
  e.page = p;
  e.packet.pressure = pressure;
  e.packet.pointerKind = QVD_POINTER_PEN;
  return e;
}

void BM_PenOpTrack(benchmark::State &state) {
  static Drag drag;
  Scene scene;
  scene.param.flickerStrength = int(state.range(0));
  scene.param.samplingLevel = double(state.range(1));
  CPenOp op;
  for (auto _ : state) {
    TOOL_EVENT press = At(drag.points[0], drag.pressures[0]);
    op.Start(press, scene.param, 0, 0, 1, nullptr, nullptr);
    UCRect a, b, c;
    for (int i = 1; i < kPoints; ++i) {
      TOOL_EVENT e = At(drag.points[size_t(i)], drag.pressures[size_t(i)]);
      benchmark::DoNotOptimize(op.Track(e, a, b, c, 0, 1, 0, nullptr));
    }
    TOOL_EVENT up = At(drag.points.back(), drag.pressures.back());
    // The release point is tracked flickerStrength + 1 times: once at strength 0, 21 times at 20.
    // These calls are timed, but the item count stays at the drag's 1000 points.
    for (int i = 0; i <= scene.param.flickerStrength; ++i) op.Track(up, a, b, c, 0, 0, 0, nullptr);
    benchmark::DoNotOptimize(op.Finish(up, a, b, 0));
    // The operation is reused, so its sampler is emptied before the next iteration starts a
    // stroke.
    op.GetSampler().Clear();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kPoints);
}
BENCHMARK(BM_PenOpTrack)->ArgsProduct({{0, 6, 20}, {0, 4, 20}})->Unit(benchmark::kMicrosecond);

// The reference: the same drag straight into the sampler, positions already in 1/16 pixel.
void BM_SamplerReference(benchmark::State &state) {
  static Drag drag;
  Scene scene;
  // The level enters squared: 4 gives 16 and 20 gives 400, and the 1 + 3 * e below then becomes 49
  // and 1201.
  const float e = float(state.range(1) * state.range(1));
  QVVec4Sampling sampler(1);
  for (auto _ : state) {
    sampler.SetLayer(scene.scratch.GetLineLayer(0), 1, 0);
    sampler.InitFlicker(int(state.range(0)));
    sampler.StartSampling(e, 0, 0, 8.0f / scene.param.radius, 1 + 3 * e, 0x2, &scene.head, scene.param.radius,
                          0xFF000000u, 0, 0, 600);
    UCRect a, b, c;
    for (int i = 0; i < kPoints; ++i) {
      UCPoint p(drag.points[size_t(i)].x * 16, drag.points[size_t(i)].y * 16);
      float pr = float(drag.pressures[size_t(i)]);
      // Runs ahead of Sampling, on the same p and pr that are then sampled; strength 0 bypasses
      // it.
      if (state.range(0)) sampler.FlickerReduction(p, pr);
      benchmark::DoNotOptimize(sampler.Sampling(p.x, p.y, pr, 0, 1, i == 0 ? 1 : 0, i, a, c, &b));
    }
    benchmark::DoNotOptimize(sampler.EndSampling(a));
    sampler.Clear();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kPoints);
}
BENCHMARK(BM_SamplerReference)->ArgsProduct({{0, 6, 20}, {0, 4, 20}})->Unit(benchmark::kMicrosecond);

}  // namespace
