// A 1000-point pressure stroke of the pen tool at 30 px on an 8- and a 32-bit layer of a B4 page at 600 dpi, driven
// one event per packet from the press to the pixels in the layer (scratch merge and undo record
// included), beside a flat loop stamping the same discs into a plain buffer and beside libmypaint's dabs
// along the same path and pressures. Then the smoothing cost per sample of the stroke operation alone.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <cmath>
#include <vector>

#include "app/history/domanager.h"
#include "app/tools/pentool.h"
#include "app/tools/testsupport/pengesture.h"
#include "app/windows/pagedochandler.h"
#include "bench/benchpentrack.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvpageinfo.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/layers/qvdummylayermanager.h"

#if __has_include(<libmypaint/mypaint-brush.h>)
#include <libmypaint/mypaint-brush.h>
#include <libmypaint/mypaint-fixed-tiled-surface.h>
#define QV_BENCH_MYPAINT 1
#endif

namespace {

constexpr int kPoints = QvBenchPenTrack::kPoints;
constexpr int kWidth = QvBenchPenTrack::kWidth, kHeight = QvBenchPenTrack::kHeight;
constexpr double kSize = 30;

using Path = QvBenchPenTrack;
const Path &path() { return QvBenchPenTrack::Get(); }

void BM_PenToolStroke(benchmark::State &state) {
  if (!ucGetVirtualMemory()->IsCreated())
    ucGetVirtualMemory()->Create(512u << 20, static_cast<const char *>(nullptr), 0);
  PenGesture g;
  QVLayer *layer = g.page.page->CreateNewLayer(kWidth, kHeight, int(state.range(0)), 600, "ink", QVKIND_RASTER_V3, 1);
  g.page.page->InsertLayer(layer, -1, 0);
  g.page.page->SetCurrentLayer(layer);
  QvBenchPenStroke(state, g, g.page.handler->GetDoManager(), kSize);
}
BENCHMARK(BM_PenToolStroke)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond);

// The same discs, one per path point and four between neighbours, with a smooth edge, kept at their
// darkest in a flat 8-bit buffer of the page's size.
void BM_FlatStrokeReference(benchmark::State &state) {
  std::vector<unsigned char> pixels(size_t(kWidth) * kHeight, 0);
  const Path &p = path();
  for (auto _ : state) {
    for (int i = 1; i < kPoints; ++i) {
      const UCPoint a = p.points[size_t(i - 1)], b = p.points[size_t(i)];
      for (int k = 0; k < 4; ++k) {
        const double t = k / 4.0;
        const double cx = a.x + (b.x - a.x) * t, cy = a.y + (b.y - a.y) * t;
        const double pa = p.pressures[size_t(i - 1)], pb = p.pressures[size_t(i)];
        const double r = kSize / 2 * (pa + (pb - pa) * t);
        const int x0 = std::max(0, int(cx - r - 1)), x1 = std::min(kWidth - 1, int(cx + r + 1));
        const int y0 = std::max(0, int(cy - r - 1)), y1 = std::min(kHeight - 1, int(cy + r + 1));
        for (int y = y0; y <= y1; ++y) {
          unsigned char *row = pixels.data() + size_t(y) * kWidth;
          const double dy = y + 0.5 - cy;
          for (int x = x0; x <= x1; ++x) {
            const double dx = x + 0.5 - cx;
            const double cover = std::clamp(r + 0.5 - std::sqrt(dx * dx + dy * dy), 0.0, 1.0);
            const auto v = static_cast<unsigned char>(cover * 255);
            if (v > row[x]) row[x] = v;
          }
        }
      }
    }
    benchmark::DoNotOptimize(pixels.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_FlatStrokeReference)->Unit(benchmark::kMillisecond);

#ifdef QV_BENCH_MYPAINT

// libmypaint's brush along the same points and pressures, 30 px hard round tip at the dab spacing of
// the brush benchmark (10 % of the tip). Its fixed surface holds the path's bounds only (a whole B4
// page in 16-bit RGBA would take 400 MB), so the path is moved to the surface's origin.
void BM_MyPaintSamePath(benchmark::State &state) {
  const Path &p = path();
  int left = kWidth, top = kHeight, right = 0, bottom = 0;
  for (const UCPoint &q : p.points) {
    left = std::min(left, q.x);
    top = std::min(top, q.y);
    right = std::max(right, q.x);
    bottom = std::max(bottom, q.y);
  }
  const int margin = int(kSize);
  const int w = (right - left + 2 * margin + 63) / 64 * 64, h = (bottom - top + 2 * margin + 63) / 64 * 64;
  MyPaintFixedTiledSurface *fixed = mypaint_fixed_tiled_surface_new(w, h);
  MyPaintSurface *surface = mypaint_fixed_tiled_surface_interface(fixed);
  MyPaintBrush *brush = mypaint_brush_new();
  mypaint_brush_from_defaults(brush);
  const double spacing = kSize * 0.1;
  mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_RADIUS_LOGARITHMIC, float(std::log(kSize / 2)));
  mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_DABS_PER_ACTUAL_RADIUS, float(kSize / 2 / spacing));
  mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_DABS_PER_BASIC_RADIUS, 0.0f);
  mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_DABS_PER_SECOND, 0.0f);
  mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_HARDNESS, 1.0f);
  for (auto _ : state) {
    mypaint_brush_new_stroke(brush);
    mypaint_surface_begin_atomic(surface);
    for (int i = 0; i < kPoints; ++i) {
      const UCPoint q = p.points[size_t(i)];
      mypaint_brush_stroke_to(brush, surface, float(q.x - left + margin), float(q.y - top + margin),
                              float(p.pressures[size_t(i)]), 0, 0, 0.01);
    }
    MyPaintRectangle roi;
    mypaint_surface_end_atomic(surface, &roi);
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
  state.SetLabel("points");
  mypaint_brush_unref(brush);
  mypaint_surface_unref(surface);
}
BENCHMARK(BM_MyPaintSamePath)->Unit(benchmark::kMillisecond);

#endif

// The stroke operation's own work per sample: flicker reduction (first argument) and sampling level
// (second; 0 off) on the same path, into a scratch stroke that is never rendered.
void BM_PenOpTrack(benchmark::State &state) {
  if (!ucGetVirtualMemory()->IsCreated())
    ucGetVirtualMemory()->Create(512u << 20, static_cast<const char *>(nullptr), 0);
  QVTestMain main;
  QVPageDocument page;
  page.GetPageInfo()->SetBaseResolution(600);
  std::unique_ptr<QVLayer> layer(QVLayer::CreateLayer(QVKIND_BITMAP, 1, &page, 0));
  layer->Create(kWidth, kHeight, 8, 600, "raster");
  QVDummyLayerManager scratch;
  scratch.SetCurrentLayer(layer.get(), 1, 8, 3, 1);
  PEN_HEAD_STRUCT head{1.0f, 0, 0, 0, {}};
  CBrushControlParam pressure{CBrushControlParam::kPressure};
  PEN_STROKE_PARAM param;
  param.targetLayer = layer.get();
  param.scratch = &scratch;
  param.penHead = &head;
  param.radius = float(kSize / 2 * 16);
  param.color = 0xFF000000u;
  param.headFlags = 0x2;
  param.pressureWidth = 1;
  param.widthSelector = &pressure;
  param.flickerStrength = int(state.range(0));
  param.samplingLevel = double(state.range(1));
  CPenOp op;
  const Path &p = path();
  auto at = [&](int i) {
    TOOL_EVENT e;
    e.page = p.points[size_t(i)];
    e.packet.pressure = p.pressures[size_t(i)];
    e.packet.pointerKind = QVD_POINTER_PEN;
    return e;
  };
  for (auto _ : state) {
    TOOL_EVENT first = at(0);
    op.Start(first, param, 0, 0, 1, nullptr, nullptr);
    UCRect a, b, c;
    for (int i = 1; i < kPoints; ++i) {
      TOOL_EVENT e = at(i);
      op.Track(e, a, b, c, 0, 1, 0, nullptr);
    }
    TOOL_EVENT last = at(kPoints - 1);
    op.Finish(last, a, b, 0);
    state.PauseTiming();
    op.GetSampler().Clear();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_PenOpTrack)
    ->ArgsProduct({{0, 6, 20}, {0, 4, 20}})
    ->ArgNames({"flicker", "level"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
