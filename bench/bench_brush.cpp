// Brush dabs along strokes: a 30 px round tip at a spacing of 10 % of its size on 8-bit and 32-bit
// images, and a 1000-point stroke with pressure, beside libmypaint's dab rendering of the same dabs
// (count and size) when it is installed. Our images are cleared before every round.
#include <benchmark/benchmark.h>

#include <cmath>

#include "common/brush/ucpatterndraw.h"
#include "common/brush/ucpatterndrawparam.h"
#include "common/brush/ucstroke.h"
#include "common/image/ucvoffscreen.h"
#include "common/vmem/ucvirtualmemory.h"

#if __has_include(<libmypaint/mypaint-brush.h>)
#include <libmypaint/mypaint-brush.h>
#include <libmypaint/mypaint-fixed-tiled-surface.h>
#define QV_BENCH_MYPAINT 1
#endif

#include "bench/benchimage.h"

namespace {

constexpr int kSide = 1024;
constexpr int kTip = 30;
constexpr double kSpacing = kTip * 0.1;
constexpr double kLineStart = 20, kLineEnd = 1000, kLineY = 512;
// Dabs of one straight line at the spacing: at 0, 3, 6, ... up to its length.
const int kLineDabs = int((kLineEnd - kLineStart) / kSpacing) + 1;
constexpr int kStrokePoints = 1000;

UCVOffscreen *NewImage(int bits) { return qvBenchImage(bits, kSide, kSide); }

// A round anti-aliased tip of 30 px at 10 % spacing; size follows pressure when asked.
UCPatternDrawParam RoundTip(int pressureSize) {
  UCPatternDrawParam param;
  UCPatternDrawParam::PDPARAM_SIZE size;
  size.nSize = kTip;
  size.nControl = pressureSize ? UCPatternDrawParam::CONTROL_PRESSURE : 0;
  param.SetSizeParam(size);
  UCPatternDrawParam::PDPARAM_INTERVAL interval;
  interval.nFull = 10;
  param.SetIntervalParam(interval);
  param.SetDrawColor(0xFF202020u);
  return param;
}

struct Canvas {
  explicit Canvas(int bits) : dst(NewImage(bits)), composite(NewImage(bits)) {
    info.pDst = dst;
    info.pComposite = composite;
    draw.SetOffscreen(info, 0);
  }
  // Back to blank with the blocks kept, so that every round blends over fresh pixels and no round
  // pays for new blocks; the stroke's cache starts empty, as a tool's next stroke finds it.
  void Clear() {
    dst->RectFill(dst->GetRect(), 1, 0);
    composite->RectFill(composite->GetRect(), 1, 0);
    draw.ReleaseOffscreen();
    draw.SetOffscreen(info, 0);
  }
  ~Canvas() {
    draw.ReleaseOffscreen();
    UCVOffscreen::DeleteOffscreen(dst);
    UCVOffscreen::DeleteOffscreen(composite);
  }
  UCVOffscreen *dst;
  UCVOffscreen *composite;
  UCPatternDraw::PDOFFSCREENINFO info;
  UCPatternDraw draw;
};

UCStrokePoint Point(double x, double y, float pressure) {
  UCStrokePoint p;
  p.x = x;
  p.y = y;
  p.pressure = pressure;
  return p;
}

// The pressure stroke: a wave across the image, pressure rising and falling along it.
UCStrokePoint WavePoint(int i) {
  const double t = double(i) / (kStrokePoints - 1);
  return Point(kLineStart + t * (kLineEnd - kLineStart), kLineY + 200 * std::sin(t * 6.283185307179586 * 2),
               float(0.2 + 0.8 * std::sin(t * 3.141592653589793)));
}

void BM_RoundTipLine(benchmark::State &state) {
  Canvas canvas(int(state.range(0)));
  const UCPatternDrawParam param = RoundTip(0);
  for (auto _ : state) {
    state.PauseTiming();
    canvas.Clear();
    state.ResumeTiming();
    canvas.draw.BeginDraw(&param);
    UCLinerStroke path;
    path.FirstStore(Point(kLineStart, kLineY, 1));
    path.Store(Point(kLineEnd, kLineY, 1));
    canvas.draw.DrawStroke(nullptr, &path, 1);
    canvas.draw.EndDraw(nullptr);
  }
  state.SetItemsProcessed(state.iterations() * kLineDabs);
  state.SetLabel("dabs");
}
BENCHMARK(BM_RoundTipLine)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond);

void BM_PressureStroke(benchmark::State &state) {
  Canvas canvas(int(state.range(0)));
  const UCPatternDrawParam param = RoundTip(1);
  for (auto _ : state) {
    state.PauseTiming();
    canvas.Clear();
    state.ResumeTiming();
    canvas.draw.BeginDraw(&param);
    UCLinerStroke path;
    path.FirstStore(WavePoint(0));
    // Drained after every point, as a brush tool does while the pen moves.
    for (int i = 1; i < kStrokePoints; ++i) {
      path.Store(WavePoint(i));
      canvas.draw.DrawStroke(nullptr, &path, 1);
    }
    canvas.draw.EndDraw(nullptr);
  }
  state.SetItemsProcessed(state.iterations() * kStrokePoints);
  state.SetLabel("points");
}
BENCHMARK(BM_PressureStroke)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond);

#ifdef QV_BENCH_MYPAINT

// The same dabs through libmypaint's tiled surface (16-bit RGBA): queued, then rendered at the end of
// the atomic section.
void BM_MyPaintRoundTipLine(benchmark::State &state) {
  MyPaintFixedTiledSurface *fixed = mypaint_fixed_tiled_surface_new(kSide, kSide);
  MyPaintSurface *surface = mypaint_fixed_tiled_surface_interface(fixed);
  for (auto _ : state) {
    mypaint_surface_begin_atomic(surface);
    for (int i = 0; i < kLineDabs; ++i)
      mypaint_surface_draw_dab(surface, float(kLineStart + i * kSpacing), float(kLineY), kTip / 2.0f, 0.125f, 0.125f,
                               0.125f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f);
    MyPaintRectangle roi;
    mypaint_surface_end_atomic(surface, &roi);
  }
  state.SetItemsProcessed(state.iterations() * kLineDabs);
  state.SetLabel("dabs");
  mypaint_surface_unref(surface);
}
BENCHMARK(BM_MyPaintRoundTipLine)->Unit(benchmark::kMillisecond);

void BM_MyPaintPressureStroke(benchmark::State &state) {
  MyPaintFixedTiledSurface *fixed = mypaint_fixed_tiled_surface_new(kSide, kSide);
  MyPaintSurface *surface = mypaint_fixed_tiled_surface_interface(fixed);
  MyPaintBrush *brush = mypaint_brush_new();
  mypaint_brush_from_defaults(brush);
  mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_RADIUS_LOGARITHMIC, std::log(kTip / 2.0f));
  mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_DABS_PER_ACTUAL_RADIUS, float(kTip / 2.0 / kSpacing));
  mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_DABS_PER_BASIC_RADIUS, 0.0f);
  mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_DABS_PER_SECOND, 0.0f);
  mypaint_brush_set_base_value(brush, MYPAINT_BRUSH_SETTING_HARDNESS, 1.0f);
  for (auto _ : state) {
    mypaint_brush_new_stroke(brush);
    mypaint_surface_begin_atomic(surface);
    for (int i = 0; i < kStrokePoints; ++i) {
      const UCStrokePoint p = WavePoint(i);
      mypaint_brush_stroke_to(brush, surface, float(p.x), float(p.y), p.pressure, 0, 0, 0.01);
    }
    MyPaintRectangle roi;
    mypaint_surface_end_atomic(surface, &roi);
  }
  state.SetItemsProcessed(state.iterations() * kStrokePoints);
  state.SetLabel("points");
  mypaint_brush_unref(brush);
  mypaint_surface_unref(surface);
}
BENCHMARK(BM_MyPaintPressureStroke)->Unit(benchmark::kMillisecond);

#endif

}  // namespace
