// The pictures of preset lists and the stroke preview control at 200 x 80: a pen's S-curve (2 mm, 11.8 px
// wide), a custom brush's sample stroke (30 px, pressure) and one stamp, beside libmypaint's brush stroking
// the sample path at the same widths on a surface of the picture's size when it is installed.
#include <benchmark/benchmark.h>

#include <cmath>

#include "app/tools/parampreview.h"
#include "app/tools/pentool.h"
#include "app/tools/rasterbrushtool.h"
#include "common/image/ucvoffscreen.h"
#include "common/vmem/ucvirtualmemory.h"

#if __has_include(<libmypaint/mypaint-brush.h>)
#include <libmypaint/mypaint-brush.h>
#include <libmypaint/mypaint-fixed-tiled-surface.h>
#define QV_BENCH_MYPAINT 1
#endif

namespace {

constexpr int kWidth = 200, kHeight = 80;

void ensureMemory() {
  if (!ucGetVirtualMemory()->IsCreated())
    ucGetVirtualMemory()->Create(64u << 20, static_cast<const char *>(nullptr), 0);
}

PARAMPREVIEWREQUEST request(double sizeFactor) {
  PARAMPREVIEWREQUEST r;
  r.width = kWidth;
  r.height = kHeight;
  r.scale1 = 0.5;
  r.scale2 = sizeFactor;
  return r;
}

// Argument: 0 the pen's S-curve, 1 the custom brush's stroke, 2 the custom brush's stamp.
void BM_ParamPreview(benchmark::State &state) {
  ensureMemory();
  CPenToolParam pen;
  pen.m_general.m_size = UCLength(2.0, 2);
  CCustombrushToolParam brush;
  brush.m_general.m_size = UCLength(30, 0, 600);
  brush.m_general.m_sizeControl.m_flags = CBrushControlParam::kPressure;
  const int kind = int(state.range(0));
  CToolParam *block = kind == 0 ? static_cast<CToolParam *>(&pen) : &brush;
  const PARAMPREVIEWREQUEST r = request(kind == 0 ? 0.25 : 1.0);
  for (auto _ : state) {
    UCVOffscreen *picture = MakeParamPreview(r, block, kind == 2 ? 0 : 1);
    benchmark::DoNotOptimize(picture);
    UCVOffscreen::DeleteOffscreen(picture);
  }
}
BENCHMARK(BM_ParamPreview)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

#ifdef QV_BENCH_MYPAINT

// The sample path of the raster stroke through its seven points, in straight steps of about 3 px.
void strokeSamplePath(MyPaintBrush *brush, MyPaintSurface *surface) {
  const double rows[7][3] = {{12, 50, 0.01}, {40, 30, 0.4}, {70, 20, 0.8}, {100, 40, 1.0},
                             {130, 60, 0.8}, {160, 50, 0.4}, {188, 30, 0.01}};
  mypaint_brush_new_stroke(brush);
  mypaint_surface_begin_atomic(surface);
  for (int i = 0; i + 1 < 7; ++i)
    for (int k = 0; k < 10; ++k) {
      const double t = k / 10.0;
      mypaint_brush_stroke_to(brush, surface, float(rows[i][0] + (rows[i + 1][0] - rows[i][0]) * t),
                              float(rows[i][1] + (rows[i + 1][1] - rows[i][1]) * t),
                              float(rows[i][2] + (rows[i + 1][2] - rows[i][2]) * t), 0, 0, 0.01);
    }
  MyPaintRectangle roi;
  mypaint_surface_end_atomic(surface, &roi);
}

// Argument: the diameter in pixels (12 as the pen, 30 as the brush).
void BM_MyPaintPreviewStroke(benchmark::State &state) {
  const float diameter = float(state.range(0));
  MyPaintBrush *brush = mypaint_brush_new();
  mypaint_brush_from_defaults(brush);
  mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_RADIUS_LOGARITHMIC, std::log(diameter / 2));
  mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_DABS_PER_ACTUAL_RADIUS, 8.0f);
  mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_DABS_PER_BASIC_RADIUS, 0.0f);
  mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_DABS_PER_SECOND, 0.0f);
  mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_HARDNESS, 1.0f);
  for (auto _ : state) {
    // A new surface each time, as every preview is a new picture.
    MyPaintFixedTiledSurface *fixed = mypaint_fixed_tiled_surface_new(kWidth, kHeight);
    MyPaintSurface *surface = mypaint_fixed_tiled_surface_interface(fixed);
    strokeSamplePath(brush, surface);
    mypaint_surface_unref(surface);
  }
  mypaint_brush_unref(brush);
}
BENCHMARK(BM_MyPaintPreviewStroke)->Arg(12)->Arg(30)->Unit(benchmark::kMicrosecond);

#endif

}  // namespace
