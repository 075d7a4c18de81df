// Panel frames for the frame and ruler benchmarks: a grid of closed rectangles on a B4 page at 600 dpi
// (6071 x 8598) with 1 mm lines, and pixman rasterising the same outlines as the reference.
#pragma once

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/frames/qvruler.h"

struct QvBenchFrame {
  double left, top, right, bottom;
};

constexpr int kQvBenchFramePageWidth = 6071, kQvBenchFramePageHeight = 8598;
constexpr double kQvBenchFrameLine = 600 / 25.4;  // 1 mm in pixels

// Five columns by ten rows inside a 200-pixel margin, gap pixels apart.
inline std::vector<QvBenchFrame> qvBenchFrames(int gap) {
  constexpr int kColumns = 5, kRows = 10, kMargin = 200;
  std::vector<QvBenchFrame> out;
  const double w = (kQvBenchFramePageWidth - 2.0 * kMargin - (kColumns - 1) * gap) / kColumns;
  const double h = (kQvBenchFramePageHeight - 2.0 * kMargin - (kRows - 1) * gap) / kRows;
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kColumns; ++c) {
      const double x = kMargin + c * (w + gap), y = kMargin + r * (h + gap);
      out.push_back({x, y, x + w, y + h});
    }
  return out;
}

// The frame as a closed ruler of 1 mm lines, in the ruler's sixteenths of a pixel.
inline QVRulerObject *qvBenchFrameRuler(const QvBenchFrame &f) {
  QVRulerObject *r = QVRuler::CreateRulerObject(0);
  for (const UCPointD &p : {UCPointD(f.left, f.top), UCPointD(f.right, f.top), UCPointD(f.right, f.bottom),
                            UCPointD(f.left, f.bottom)})
    r->AddVertex(UCPointD(p.x * 16, p.y * 16));
  r->SetClosed(1);
  r->SetLineWidth(UCLength(1, 2, 600));
  return r;
}

// pixman rasterising the frames' outlines (four edge trapezoids each) into an a8 image of the page.
inline void qvBenchPixmanFrames(benchmark::State &state, const std::vector<QvBenchFrame> &frames) {
  const auto fixed = [](double v) { return pixman_double_to_fixed(v); };
  const auto box = [&](double l, double t, double r, double b) {
    pixman_trapezoid_t z;
    z.top = fixed(t);
    z.bottom = fixed(b);
    z.left.p1 = {fixed(l), fixed(t)};
    z.left.p2 = {fixed(l), fixed(b)};
    z.right.p1 = {fixed(r), fixed(t)};
    z.right.p2 = {fixed(r), fixed(b)};
    return z;
  };
  std::vector<pixman_trapezoid_t> traps;
  const double h = kQvBenchFrameLine / 2;
  for (const QvBenchFrame &f : frames) {
    traps.push_back(box(f.left - h, f.top - h, f.right + h, f.top + h));
    traps.push_back(box(f.left - h, f.bottom - h, f.right + h, f.bottom + h));
    traps.push_back(box(f.left - h, f.top + h, f.left + h, f.bottom - h));
    traps.push_back(box(f.right - h, f.top + h, f.right + h, f.bottom - h));
  }
  const int width = kQvBenchFramePageWidth, height = kQvBenchFramePageHeight;
  const int stride = (width + 3) / 4 * 4;
  std::vector<uint8_t> bits(static_cast<size_t>(stride) * height);
  for (auto _ : state) {
    std::fill(bits.begin(), bits.end(), 0);
    pixman_image_t *mask =
        pixman_image_create_bits(PIXMAN_a8, width, height, reinterpret_cast<uint32_t *>(bits.data()), stride);
    pixman_add_trapezoids(mask, 0, 0, static_cast<int>(traps.size()), traps.data());
    pixman_image_unref(mask);
    benchmark::DoNotOptimize(bits.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(frames.size()));
}
