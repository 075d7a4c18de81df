// The custom brush's 1000-point pressure stroke at 30 px in stamp and airbrush styles on an 8- and a 32-bit
// layer of a B4 page at 600 dpi, one event per packet from the press to the pixels in the layer (undo record
// included), beside libmypaint's brush stroking the same path when it is installed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "app/history/domanager.h"
#include "app/tools/rasterbrushtool.h"
#include "app/tools/testsupport/pengesture.h"
#include "app/windows/pagedochandler.h"
#include "bench/benchpentrack.h"

#if __has_include(<libmypaint/mypaint-brush.h>)
#include <libmypaint/mypaint-brush.h>
#include <libmypaint/mypaint-fixed-tiled-surface.h>
#define QV_BENCH_MYPAINT 1
#endif

namespace {

constexpr int kPoints = QvBenchPenTrack::kPoints;
constexpr int kWidth = QvBenchPenTrack::kWidth, kHeight = QvBenchPenTrack::kHeight;
constexpr double kSize = 30;

const QvBenchPenTrack &path() { return QvBenchPenTrack::Get(); }

// Arguments: the brush style, the layer's bit count.
void BM_CustomBrushStroke(benchmark::State &state) {
  if (!ucGetVirtualMemory()->IsCreated())
    ucGetVirtualMemory()->Create(1536u << 20, static_cast<const char *>(nullptr), 0);
  PenGesture g;
  QVLayer *layer = g.page.page->CreateNewLayer(kWidth, kHeight, int(state.range(1)), 600, "ink", QVKIND_RASTER_V3, 1);
  g.page.page->InsertLayer(layer, -1, 0);
  g.page.page->SetCurrentLayer(layer);
  g.page.handler->BackupLayer(layer, 1);
  CCustombrushTool tool;
  CCustombrushToolParam param;
  param.m_general.m_size = UCLength(kSize, 0, 600);
  param.m_brushStyle = int(state.range(0));
  param.m_airbrush.m_spraySize = UCLength(kSize * 2, 0, 600);
  param.Activate();
  tool.SetParam(&param);
  tool.Initialize();
  QvBenchTimedStroke(state, tool, g, g.page.handler->GetDoManager(), true);
  tool.SetParam(nullptr);
}
BENCHMARK(BM_CustomBrushStroke)
    ->Args({CRasterbrushToolParam::kStyleStamp, 8})
    ->Args({CRasterbrushToolParam::kStyleStamp, 32})
    ->Args({CRasterbrushToolParam::kStyleAirbrush, 8})
    ->Args({CRasterbrushToolParam::kStyleAirbrush, 32})
    ->Unit(benchmark::kMillisecond);

#ifdef QV_BENCH_MYPAINT

// libmypaint's brush on its tiled 16-bit surface of the page's size, the same path and pressure, 30 px at
// dabs every quarter of the size; airbrush 1 scatters the dabs over the spray.
void BM_MyPaintStroke(benchmark::State &state) {
  // Only the band the path crosses: the whole page at 16 bits per channel would not fit a small machine.
  MyPaintFixedTiledSurface *fixed = mypaint_fixed_tiled_surface_new(4608, 4096);
  MyPaintSurface *surface = mypaint_fixed_tiled_surface_interface(fixed);
  MyPaintBrush *brush = mypaint_brush_new();
  mypaint_brush_from_defaults(brush);
  mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_RADIUS_LOGARITHMIC, std::log(float(kSize / 2)));
  mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_DABS_PER_ACTUAL_RADIUS, 8.0f);
  mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_DABS_PER_BASIC_RADIUS, 0.0f);
  mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_DABS_PER_SECOND, 0.0f);
  mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_HARDNESS, 1.0f);
  if (state.range(0)) mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_OFFSET_BY_RANDOM, 2.0f);
  const QvBenchPenTrack &p = path();
  double worst = 0, total = 0;
  int64_t samples = 0;
  for (auto _ : state) {
    mypaint_brush_new_stroke(brush);
    mypaint_surface_begin_atomic(surface);
    for (int i = 0; i < kPoints; ++i) {
      const auto t0 = std::chrono::steady_clock::now();
      mypaint_brush_stroke_to(brush, surface, float(p.points[size_t(i)].x), float(p.points[size_t(i)].y - 1000),
                              float(p.pressures[size_t(i)]), 0, 0, 0.01);
      const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
      worst = std::max(worst, us);
      total += us;
      ++samples;
    }
    MyPaintRectangle roi;
    mypaint_surface_end_atomic(surface, &roi);
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
  state.counters["mean_us"] = total / double(samples);
  state.counters["worst_us"] = worst;
  mypaint_brush_unref(brush);
  mypaint_surface_unref(surface);
}
BENCHMARK(BM_MyPaintStroke)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

#endif

}  // namespace
