// The frame-line layer's page image rebuilt for 50 panels (a quarter of them with double lines, 1 mm
// lines) on a B4 page at 600 dpi (6071 x 8598), and the same frames drawn straight onto a 1600 x 1200
// display bitmap at 25 % and 100 %; beside pixman rasterising the same frame outlines (four edge
// trapezoids each) into an a8 image of the page.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "common/image/ucvoffscreen.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/testsupport/qvfakepageview.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/documents/testsupport/qvpagetest.h"
#include "core/frames/qvframelinelayer.h"
#include "core/frames/qvruler.h"
#include "core/render/qvbitmap.h"

namespace {

constexpr int kWidth = 6071, kHeight = 8598;
constexpr int kColumns = 5, kRows = 10, kMargin = 200, kGap = 120;
constexpr double kLine = 600 / 25.4;  // 1 mm in pixels

struct Frame {
  double left, top, right, bottom;
};

std::vector<Frame> Frames() {
  std::vector<Frame> out;
  const double w = (kWidth - 2.0 * kMargin - (kColumns - 1) * kGap) / kColumns;
  const double h = (kHeight - 2.0 * kMargin - (kRows - 1) * kGap) / kRows;
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kColumns; ++c) {
      const double x = kMargin + c * (w + kGap), y = kMargin + r * (h + kGap);
      out.push_back({x, y, x + w, y + h});
    }
  return out;
}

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
    for (const Frame &f : Frames()) {
      QVRulerObject *r = QVRuler::CreateRulerObject(0);
      for (const UCPointD &p : {UCPointD(f.left, f.top), UCPointD(f.right, f.top), UCPointD(f.right, f.bottom),
                                UCPointD(f.left, f.bottom)})
        r->AddVertex(UCPointD(p.x * 16, p.y * 16));
      r->SetClosed(1);
      r->SetLineWidth(UCLength(1, 2, 600));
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

pixman_fixed_t Fixed(double v) { return pixman_double_to_fixed(v); }

// A rectangle as one trapezoid.
pixman_trapezoid_t Box(double l, double t, double r, double b) {
  pixman_trapezoid_t z;
  z.top = Fixed(t);
  z.bottom = Fixed(b);
  z.left.p1 = {Fixed(l), Fixed(t)};
  z.left.p2 = {Fixed(l), Fixed(b)};
  z.right.p1 = {Fixed(r), Fixed(t)};
  z.right.p2 = {Fixed(r), Fixed(b)};
  return z;
}

void BM_PixmanTrapezoids(benchmark::State &state) {
  std::vector<pixman_trapezoid_t> traps;
  const double h = kLine / 2;
  for (const Frame &f : Frames()) {
    traps.push_back(Box(f.left - h, f.top - h, f.right + h, f.top + h));
    traps.push_back(Box(f.left - h, f.bottom - h, f.right + h, f.bottom + h));
    traps.push_back(Box(f.left - h, f.top + h, f.left + h, f.bottom - h));
    traps.push_back(Box(f.right - h, f.top + h, f.right + h, f.bottom - h));
  }
  const int stride = (kWidth + 3) / 4 * 4;
  std::vector<uint8_t> bits(static_cast<size_t>(stride) * kHeight);
  for (auto _ : state) {
    std::fill(bits.begin(), bits.end(), 0);
    pixman_image_t *mask = pixman_image_create_bits(PIXMAN_a8, kWidth, kHeight,
                                                    reinterpret_cast<uint32_t *>(bits.data()), stride);
    pixman_add_trapezoids(mask, 0, 0, static_cast<int>(traps.size()), traps.data());
    pixman_image_unref(mask);
    benchmark::DoNotOptimize(bits.data());
  }
  state.SetItemsProcessed(state.iterations() * 50);
}

}  // namespace

BENCHMARK(BM_FrameImageRefresh)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameDisplay25)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameDisplay100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PixmanTrapezoids)->Unit(benchmark::kMillisecond);
