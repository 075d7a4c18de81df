// Thirty balloons on a B4 page at 600 dpi (6071 x 8598), each an ellipse with two tails, every other one
// filled with a 60-line dot tone: their images made again (tails merged into the outlines, outline and
// inside drawn), and the balloons rendered into a 16-bit grey page image; beside pixman filling the same
// merged outlines (the ellipse as a fan of triangles, each tail as a triangle) into an a8 image.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "common/image/ucvoffscreen.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/documents/testsupport/qvpagetest.h"
#include "core/frames/qvruler.h"
#include "core/layers/qvrenderlayerinfo.h"
#include "core/text/qvtextframev4layer.h"
#include "core/tones/qvtonelayer.h"

namespace {

// Times the making of balloon images and the drawing of those images into a page, with pixman
// filling similar outlines as the yardstick. Shapes lays the balloons out in page pixels, and both
// sides build from it: Page turns the shapes into layers, and the pixman benchmark turns them into
// triangles. Each benchmark does its setup before the timed loop and counts one balloon as one
// item.
constexpr int kWidth = 6071, kHeight = 8598;
// Columns times rows must stay 30, the number the benchmarks use for their item counts.
constexpr int kColumns = 5, kRows = 6, kPoints = 32;
constexpr double kPi = 3.14159265358979;

struct Shape {
  double cx, cy, rx, ry;
  // Each tail runs from its root inside the ellipse, over a middle point, to its tip.
  UCPointD tails[2][3];
};

std::vector<Shape> Shapes() {
  std::vector<Shape> out;
  // Each balloon has a cell of about 1214 x 1433 pixels. The first is centred at 607.1, 716.5 with
  // radii 425 and 430; its tips reach y = 1361 and x = 12, so the tails' centre lines stay within
  // the cell.
  const double w = kWidth / double(kColumns), h = kHeight / double(kRows);
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kColumns; ++c) {
      Shape s{};
      s.cx = (c + 0.5) * w;
      s.cy = (r + 0.5) * h;
      s.rx = w * 0.35;
      s.ry = h * 0.3;
      s.tails[0][0] = UCPointD(s.cx, s.cy + s.ry * 0.6);
      s.tails[0][1] = UCPointD(s.cx + s.rx * 0.3, s.cy + s.ry * 1.2);
      s.tails[0][2] = UCPointD(s.cx + s.rx * 0.6, s.cy + s.ry * 1.5);
      s.tails[1][0] = UCPointD(s.cx - s.rx * 0.6, s.cy);
      s.tails[1][1] = UCPointD(s.cx - s.rx * 1.1, s.cy - s.ry * 0.4);
      s.tails[1][2] = UCPointD(s.cx - s.rx * 1.4, s.cy - s.ry * 0.8);
      out.push_back(s);
    }
  return out;
}

// i may equal kPoints: the angle is then a full turn and gives the first point again up to
// rounding, which closes the triangle fan.
UCPointD OnEllipse(const Shape &s, int i) {
  const double a = i * 2 * kPi / kPoints;
  return UCPointD(s.cx + s.rx * std::cos(a), s.cy + s.ry * std::sin(a));
}

// The order of the members matters: they are destroyed in reverse, so the balloons go before the
// page they point to. The balloons are owned here and not inserted into the page's layers.
struct Page {
  QVTestMain main;
  QVPageDocument page;
  std::vector<std::unique_ptr<QVTextFrameV4Layer>> balloons;
  Page() {
    if (!ucGetVirtualMemory()->IsCreated())
      ucGetVirtualMemory()->Create(1024u << 20, static_cast<const char *>(nullptr), 0);
    qvTestGeometry(page, kWidth, kHeight);
    QVTone tone;
    tone.SetDensity(20);
    tone.SetLine(60);
    int n = 0;
    for (const Shape &s : Shapes()) {
      auto *b = static_cast<QVTextFrameV4Layer *>(QVLayer::CreateLayer(QVKIND_TEXT_FRAME_V4, 1, &page, 0));
      balloons.emplace_back(b);
      b->SetPageDocument(&page);
      b->Create("balloon", 1, 0);
      b->SetProgressFlag(0);
      QVRulerObject *e = QVRuler::CreateRulerObject(0);
      for (int i = 0; i < kPoints; ++i) {
        const UCPointD p = OnEllipse(s, i);
        // Vertices are stored in sixteenths of a pixel. The first balloon's first point, at x =
        // 1032.07, goes in as 16513.12.
        e->AddVertex(UCPointD(p.x * 16, p.y * 16));
      }
      e->SetClosed(1);
      e->SetLineWidth(UCLength(0.5, 2, 600));
      e->SetDrawMode(3);
      b->AddRulerObject(e);
      for (const auto &tail : s.tails) {
        QVRulerObject *t = QVRuler::CreateRulerObject(0);
        for (const UCPointD &p : tail) t->AddVertex(UCPointD(p.x * 16, p.y * 16));
        t->SetTail(1);
        t->SetClosed(0);
        t->SetTailWidth(UCLength(4, 2, 600));
        t->SetLineWidth(UCLength(0.5, 2, 600));
        t->SetDrawMode(3);
        b->AddRulerObject2(t);
      }
      // Counting from 0, the odd balloons get the tone, 15 of the 30.
      if (n++ % 2) {
        b->SetUseTone(1);
        b->SetInsideColor(0xFF000000u);
        b->GetToneLayer()->SetTone(tone);
      }
    }
  }
};

void BM_BalloonImages(benchmark::State &state) {
  Page p;
  for (auto _ : state)
    for (auto &b : p.balloons) {
      b->RefreshRulerImage();
      benchmark::DoNotOptimize(b->GetOffscreenImage());
    }
  state.SetItemsProcessed(state.iterations() * 30);
}

void BM_BalloonRender(benchmark::State &state) {
  Page p;
  // The images are made beforehand, so the loop times only the drawing. The target is not cleared
  // between passes; each draws over the last.
  for (auto &b : p.balloons) b->RefreshRulerImage();
  std::unique_ptr<UCVOffscreen, void (*)(UCVOffscreen *)> target(qvNewTestImage(16, kWidth, kHeight, 600),
                                                                  UCVOffscreen::DeleteOffscreen);
  _RENDERLAYERINFO info;
  info.targetRect = UCRect(0, 0, kWidth, kHeight);
  for (auto _ : state) {
    for (auto &b : p.balloons) b->Render(target.get(), nullptr, info);
    benchmark::DoNotOptimize(target.get());
  }
  state.SetItemsProcessed(state.iterations() * 30);
}

// pixman's fixed point has 16 bits for the whole part with its sign, up to 32767, which the page's
// 8598 rows fit.
pixman_point_fixed_t Fixed(const UCPointD &p) { return {pixman_double_to_fixed(p.x), pixman_double_to_fixed(p.y)}; }

void BM_PixmanOutlines(benchmark::State &state) {
  std::vector<pixman_triangle_t> triangles;
  for (const Shape &s : Shapes()) {
    const UCPointD c(s.cx, s.cy);
    for (int i = 0; i < kPoints; ++i) triangles.push_back({Fixed(c), Fixed(OnEllipse(s, i)), Fixed(OnEllipse(s, i + 1))});
    for (const auto &tail : s.tails) {
      // Half of a 4 mm tail width at 600 dpi, about 47.2 pixels. The triangle spans this to either
      // side of the root and ends at the tip; the middle point is not used.
      const double half = 4 * 600 / 25.4 / 2;
      triangles.push_back({Fixed(UCPointD(tail[0].x - half, tail[0].y)), Fixed(UCPointD(tail[0].x + half, tail[0].y)),
                           Fixed(tail[2])});
    }
  }
  // pixman wants rows that are a multiple of four bytes: 6071 becomes 6072.
  const int stride = (kWidth + 3) / 4 * 4;
  std::vector<uint8_t> bits(static_cast<size_t>(stride) * kHeight);
  for (auto _ : state) {
    // The triangles are added to what the mask holds, so the coverage of the last pass must go
    // first. Clearing is part of the measured time.
    std::fill(bits.begin(), bits.end(), 0);
    pixman_image_t *mask =
        pixman_image_create_bits(PIXMAN_a8, kWidth, kHeight, reinterpret_cast<uint32_t *>(bits.data()), stride);
    pixman_add_triangles(mask, 0, 0, static_cast<int>(triangles.size()), triangles.data());
    // Frees only the image object; the pixels belong to the vector and are used again in the next
    // pass.
    pixman_image_unref(mask);
    benchmark::DoNotOptimize(bits.data());
  }
  state.SetItemsProcessed(state.iterations() * 30);
}

}  // namespace

BENCHMARK(BM_BalloonImages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BalloonRender)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PixmanOutlines)->Unit(benchmark::kMillisecond);
