// The staircase smoothing of an A4 600 dpi 8-bit layer of line art and its conversion to a 1-bit layer
// by threshold at the same resolution, beside a flat 3 x 3 box sum over the same bytes; and the photo
// conversion of a 4000 x 3000 8-bit photo into lines (directional masks and edge detection) and into
// tone levels, beside a flat 3 x 3 integer convolution over the same bytes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "app/filters/edgesmoother.h"
#include "app/filters/filter2dlt.h"
#include "app/filters/filtershd.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvbitmaplayer.h"
#include "core/layers/qvlayoutinfo.h"

namespace {

// Builds two fixtures on first use, a line art page and a photo, each holding the same pixels as a
// block image for the filters and as a flat vector for the reference loops. Both constructors come
// through here, and the IsCreated test lets the second one keep the memory the first one made.
// Fill carries the flat pixels into the block image. The flat vectors are not changed after
// construction, whereas the line art layer is smoothed in place and has to be restored from its
// pristine copy before it is used again.
void EnsureMemory() {
  if (!ucGetVirtualMemory()->IsCreated()) ucGetVirtualMemory()->Create(1536u << 20, static_cast<const char *>(nullptr), 0);
}

void Fill(UCVOffscreen *image, const std::vector<uint8_t> &flat) {
  UCVOffscreenAutoLock lock(image, 1);
  const int w = image->GetWidth();
  for (int y = 0; y < image->GetHeight(); ++y)
    for (int x = 0; x < w;) {
      int count = 0;
      unsigned char *d = image->GetSpan(x, y, count);
      const uint8_t *s = flat.data() + size_t(y) * size_t(w) + size_t(x);
      // Spans that are all 0 are not written at all, so the image must be blank beforehand. The
      // byte count equals the pixel count only because the images filled here have 8 bits.
      if (std::any_of(s, s + count, [](uint8_t v) { return v != 0; })) std::memcpy(d, s, size_t(count));
      // GetSpan sets count to the length of the run, and the loop ends only if that is above 0.
      x += count;
    }
}

// Line art: thick and thin strokes at many angles and some discs, ink 255 on empty paper.
struct LineArt {
  LineArt() {
    EnsureMemory();
    page.GetPageInfo()->SetBaseResolution(600);
    page.GetPageInfo()->SetUnit(2);
    page.GetPageInfo()->SetPageSize(UCLength(210, 2), UCLength(297, 2));
    // The pixel size is read back from the page, so that the flat buffer and the layer share the
    // same width and height.
    width = page.GetPageInfo()->GetWidth().GetAsPixel(600);
    height = page.GetPageInfo()->GetHeight().GetAsPixel(600);
    flat.assign(size_t(width) * size_t(height), 0);
    std::mt19937 rng(11);
    auto dot = [&](int x, int y) {
      // Strokes and discs may run over the page edge; this test cuts them off there.
      if (x >= 0 && y >= 0 && x < width && y < height) flat[size_t(y) * size_t(width) + size_t(x)] = 255;
    };
    for (int i = 0; i < 400; ++i) {
      // Angles come in steps of 0.1 degree over the full circle: 900 / 1800 * pi is a quarter
      // turn. The fixed seed gives the same drawing in every run.
      const double x0 = rng() % width, y0 = rng() % height, a = (rng() % 3600) / 1800.0 * M_PI;
      const double len = 200 + rng() % 1500, thick = 1 + rng() % 5;
      // Half a pixel per step leaves no gaps at any angle. Thickness is added downwards only, so a
      // level stroke of 5 is five pixels thick and an upright one stays one pixel wide.
      for (double t = 0; t < len; t += 0.5)
        for (int k = 0; k < thick; ++k) dot(int(x0 + t * std::cos(a)), int(y0 + t * std::sin(a)) + k);
    }
    for (int i = 0; i < 40; ++i) {
      const int cx = rng() % width, cy = rng() % height, r = 20 + rng() % 200;
      for (int y = -r; y <= r; ++y)
        for (int x = -r; x <= r; ++x)
          if (x * x + y * y <= r * r) dot(cx + x, cy + y);
    }
    layer.SetPageDocument(&page);
    layer.Create(width, height, 8, 600, "lines");
    Fill(layer.GetOffscreenImage(), flat);
    // Taken after Fill and before any benchmark can touch the layer.
    pristine.reset(layer.GetOffscreenImage()->CreateAndCopyAll());
  }
  QVPageDocument page;
  QVBitmapLayer layer;
  struct Deleter {
    // Offscreens are released through DeleteOffscreen, so each unique_ptr that owns one, here and
    // for the photo, needs this deleter.
    void operator()(UCVOffscreen *i) const { UCVOffscreen::DeleteOffscreen(i); }
  };
  std::unique_ptr<UCVOffscreen, Deleter> pristine;
  std::vector<uint8_t> flat;
  int width = 0, height = 0;
};

LineArt &Art() {
  static LineArt art;
  return art;
}

void BM_LayerSmoothA4(benchmark::State &state) {
  LineArt &a = Art();
  for (auto _ : state) {
    state.PauseTiming();
    // Smooth changes the layer itself. Without this copy, made with the clock stopped, the second
    // pass would smooth an already smoothed page.
    a.layer.GetOffscreenImage()->CopyAll(a.pristine.get());
    state.ResumeTiming();
    CLayerEdgeSmoother().Smooth(&a.layer, UCRect());
  }
}
BENCHMARK(BM_LayerSmoothA4)->Unit(benchmark::kMillisecond);

void BM_ShdA4To1Bit(benchmark::State &state) {
  LineArt &a = Art();
  // The smoothing benchmark shares this layer and may have left it smoothed.
  a.layer.GetOffscreenImage()->CopyAll(a.pristine.get());
  for (auto _ : state) {
    CFilterSHD filter;
    // The returned layer belongs to made and is deleted within the timed body, so the time
    // includes its release.
    std::unique_ptr<QVLayer> made(filter.Execute(&a.layer, 600, 1, CFilterSHD::kThreshold, 127));
    benchmark::DoNotOptimize(made->GetOffscreenImage());
  }
}
BENCHMARK(BM_ShdA4To1Bit)->Unit(benchmark::kMillisecond);

// The 3 x 3 box sum of every pixel of a flat image into a second one.
void BoxLoop(const std::vector<uint8_t> &in, std::vector<uint8_t> &out, int w, int h) {
  // The outermost rows and columns are left out, so that all nine reads stay inside the image;
  // their output remains 0.
  for (int y = 1; y < h - 1; ++y) {
    const uint8_t *r0 = in.data() + size_t(y - 1) * size_t(w), *r1 = r0 + w, *r2 = r1 + w;
    uint8_t *o = out.data() + size_t(y) * size_t(w);
    // The sum is at most 9 * 255 = 2295, which gives 255 again and fits a byte. A pixel with three
    // inked neighbours of 255 gets 765 / 9 = 85.
    for (int x = 1; x < w - 1; ++x)
      o[x] = static_cast<uint8_t>((r0[x - 1] + r0[x] + r0[x + 1] + r1[x - 1] + r1[x] + r1[x + 1] + r2[x - 1] + r2[x] +
                                   r2[x + 1]) / 9);
  }
}

void BM_FlatBoxLoopA4(benchmark::State &state) {
  LineArt &a = Art();
  std::vector<uint8_t> out(a.flat.size());
  for (auto _ : state) {
    BoxLoop(a.flat, out, a.width, a.height);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_FlatBoxLoopA4)->Unit(benchmark::kMillisecond);

// A photo: soft light and shade, a few dark objects with hard edges, and grain.
struct Photo {
  static constexpr int kWidth = 4000, kHeight = 3000;
  Photo() {
    EnsureMemory();
    flat.resize(size_t(kWidth) * kHeight);
    std::mt19937 rng(3);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        // The later tests win where shapes overlap: (2900, 2300) lies on the bright diagonal and
        // in the rectangle, and ends at 110 before grain.
        double d = 60 + 50 * std::sin(x / 700.0) * std::cos(y / 500.0);
        if (std::hypot(x - 1500.0, y - 1400.0) < 700) d = 170 + 30 * std::sin(y / 90.0);
        if (std::abs(x - y - 600) < 40) d = 240;
        if (x > 2800 && x < 3600 && y > 400 && y < 2600) d = 110;
        // Grain runs from -4 to 4. The cast to int comes before the subtraction, which would wrap
        // around in unsigned arithmetic.
        d += int(rng() % 9) - 4;
        flat[size_t(y) * kWidth + size_t(x)] = static_cast<uint8_t>(std::clamp(d, 0.0, 255.0));
      }
    source.reset(UCVOffscreen::CreateOffscreen(8));
    source->Create(ucGetVirtualMemory(), kWidth, kHeight, 300);
    Fill(source.get(), flat);
  }
  std::unique_ptr<UCVOffscreen, LineArt::Deleter> source;
  std::vector<uint8_t> flat;
};

Photo &PhotoImage() {
  static Photo photo;
  return photo;
}

// Arguments: mode, line method.
void BM_PhotoConversion(benchmark::State &state) {
  Photo &p = PhotoImage();
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<UCVOffscreen, LineArt::Deleter> target(UCVOffscreen::CreateOffscreen(8));
    target->Create(ucGetVirtualMemory(), Photo::kWidth, Photo::kHeight, 300);
    QV2DLTLayerInfo holder;
    // Fields set through f are meant for the same info that Execute receives from holder.
    C2DLTFields f(holder.Info());
    f.sourceImage = p.source.get();
    f.convertMode = static_cast<uint32_t>(state.range(0));
    f.lineMethod = static_cast<int32_t>(state.range(1));
    state.ResumeTiming();
    CFilter2DLT filter;
    benchmark::DoNotOptimize(filter.Execute(holder.Info(), nullptr, target.get()));
    state.PauseTiming();
    // The photo is only lent to the info and stays owned by the fixture, so the pointer is taken
    // out before holder is destroyed. The target is also released while the clock is stopped.
    f.sourceImage = nullptr;
    target.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PhotoConversion)->Args({0, 1})->Args({0, 0})->Args({2, 1})->Args({4, 1})->Unit(benchmark::kMillisecond);

void BM_FlatConvolution3x3(benchmark::State &state) {
  Photo &p = PhotoImage();
  // The weights add up to 0, so an even area gives 0 whatever its brightness.
  static constexpr int kMask[3][3] = {{-1, -1, -1}, {-1, 2, -1}, {1, 1, 1}};
  std::vector<uint8_t> out(p.flat.size());
  const int w = Photo::kWidth, h = Photo::kHeight;
  for (auto _ : state) {
    for (int y = 1; y < h - 1; ++y) {
      const uint8_t *r[3] = {p.flat.data() + size_t(y - 1) * w, p.flat.data() + size_t(y) * w,
                             p.flat.data() + size_t(y + 1) * w};
      uint8_t *o = out.data() + size_t(y) * w;
      for (int x = 1; x < w - 1; ++x) {
        int s = 0;
        for (int i = 0; i < 3; ++i)
          for (int j = 0; j < 3; ++j) s += kMask[i][j] * r[i][x - 1 + j];
        // With 100 in the upper two rows, a lower row of 130 gives 390 - 300 = 90 and stays 0,
        // while 131 gives 93 and becomes 255.
        o[x] = std::clamp(s, 0, 255) >= 91 ? 255 : 0;
      }
    }
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_FlatConvolution3x3)->Unit(benchmark::kMillisecond);

}  // namespace
