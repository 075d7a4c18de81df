// The focus-line and speed-line filters with their default parameters on an A4 page: into an 8-bit
// layer at 600 ppi directly, and into one at 300 ppi over-sampled four times. Beside them pixman
// composites the same coverage (the drawn layer's own pixels as an 8-bit mask) into a layer of the same
// size, the work a plain compositor would do with lines it was handed.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include <pixman.h>

#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/layers/qvbitmaplayer.h"
#include "core/plugins/qvfilterlines.h"

namespace {

constexpr int kPageW = 4961, kPageH = 7016;  // A4 at 600 ppi

// Every layer gets its pixels through this call first. The function-local static runs Create once
// per process, whichever benchmark comes first, and later calls do nothing. The size is 1024 << 20
// = 1 GiB.
void Memory() {
  static const bool ready = [] {
    ucGetVirtualMemory()->Create(1024u << 20, static_cast<const char *>(nullptr), 0);
    return true;
  }();
  (void)ready;
}

// The page size is scaled from 600 ppi and the fraction cut off: at 300 ppi, 4961 * 300 / 600 =
// 2480.5 gives 2480 and 7016 gives 3508.
std::unique_ptr<QVBitmapLayer> Layer(double resolution) {
  Memory();
  auto layer = std::make_unique<QVBitmapLayer>();
  layer->Create(static_cast<int>(kPageW * resolution / 600), static_cast<int>(kPageH * resolution / 600), 8,
                resolution, UCString(""));
  return layer;
}

template <class Filter>
std::unique_ptr<Filter> Defaults(int overSampling) {
  auto f = std::make_unique<Filter>();
  // The two filters keep their settings in differently named members, so the choice has to be made
  // at compile time: the branch not taken is discarded and never compiled for that Filter.
  if constexpr (std::is_same_v<Filter, QVFilterConcentrateLine>) {
    f->m_clData.Center = UCPoint(kPageW / 2, kPageH / 2);
    f->m_clData.OverSampling = overSampling;
  } else {
    f->m_slData.Center = UCPoint(kPageW / 2, kPageH / 2);
    f->m_slData.OverSampling = overSampling;
  }
  return f;
}

template <class Filter>
void Run(benchmark::State &state, double resolution, int overSampling) {
  auto layer = Layer(resolution);
  auto filter = Defaults<Filter>(overSampling);
  // The rectangle and the 600 describe the page at full size even when the layer is 300 ppi,
  // matching the centre set in Defaults. Initialize and Finalize stay outside the timed loop,
  // which measures DoFilter alone.
  filter->Initialize(layer.get(), nullptr, nullptr, UCRect(0, 0, kPageW, kPageH), 600, nullptr, 0);
  for (auto _ : state) filter->DoFilter(0);
  filter->Finalize();
}

void BM_FocusLines600(benchmark::State &s) { Run<QVFilterConcentrateLine>(s, 600, 0); }
void BM_FocusLines300OverSampled(benchmark::State &s) { Run<QVFilterConcentrateLine>(s, 300, 1); }
void BM_SpeedLines600(benchmark::State &s) { Run<QVFilterStreamLine>(s, 600, 0); }
void BM_SpeedLines300OverSampled(benchmark::State &s) { Run<QVFilterStreamLine>(s, 300, 1); }

// The drawn layer's pixels as one flat 8-bit mask.
template <class Filter>
std::vector<uint8_t> Coverage(double resolution, int overSampling, int &w, int &h) {
  auto layer = Layer(resolution);
  auto filter = Defaults<Filter>(overSampling);
  filter->Initialize(layer.get(), nullptr, nullptr, UCRect(0, 0, kPageW, kPageH), 600, nullptr, 0);
  filter->DoFilter(0);
  filter->Finalize();
  UCVOffscreen *image = layer->GetOffscreenImage();
  w = image->GetWidth(), h = image->GetHeight();
  // Rows are padded to a multiple of 4 bytes because pixman takes its rows as uint32_t: a width of
  // 4961 gives 4964, while 2480 stays as it is.
  const int stride = (w + 3) & ~3;
  // The vector starts zeroed, so blocks skipped below as absent count as no coverage.
  std::vector<uint8_t> out(static_cast<size_t>(stride) * h);
  UCVOffscreenAutoLock lock(image, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; x += UCVOffscreen::kBlockSize) {
      if (!image->GetBlockExist(x, y)) continue;
      image->MoveCursor(x, y);
      // The last block of a row may reach past the layer's edge. With blocks of 256, the one at x
      // = 4864 copies 4961 - 4864 = 97 bytes.
      const int n = std::min(UCVOffscreen::kBlockSize, w - x);
      std::memcpy(&out[static_cast<size_t>(y) * stride + x], image->GetCurrentAddress(), n);
    }
  return out;
}

template <class Filter>
void Pixman(benchmark::State &state, double resolution, int overSampling) {
  int w = 0, h = 0;
  std::vector<uint8_t> coverage = Coverage<Filter>(resolution, overSampling, w, h);
  // Must be the same rounding as in Coverage, or each row of the mask would be read from a shifted
  // position.
  const int stride = (w + 3) & ~3;
  std::vector<uint8_t> target(coverage.size());
  // pixman uses the vectors' memory without copying or owning it, so both must outlive the images.
  pixman_image_t *mask = pixman_image_create_bits(PIXMAN_a8, w, h, reinterpret_cast<uint32_t *>(coverage.data()), stride);
  pixman_image_t *dest = pixman_image_create_bits(PIXMAN_a8, w, h, reinterpret_cast<uint32_t *>(target.data()), stride);
  pixman_color_t black{0, 0, 0, 0xFFFF};
  pixman_image_t *ink = pixman_image_create_solid_fill(&black);
  for (auto _ : state) {
    // Clearing is part of the measured time. Without it OVER would build up from pass to pass:
    // coverage 128 over an earlier 128 gives about 192.
    std::memset(target.data(), 0, target.size());
    pixman_image_composite32(PIXMAN_OP_OVER, ink, mask, dest, 0, 0, 0, 0, 0, 0, w, h);
    benchmark::DoNotOptimize(target.data());
  }
  pixman_image_unref(ink);
  pixman_image_unref(dest);
  pixman_image_unref(mask);
}

void BM_FocusLines600_Pixman(benchmark::State &s) { Pixman<QVFilterConcentrateLine>(s, 600, 0); }
void BM_FocusLines300_Pixman(benchmark::State &s) { Pixman<QVFilterConcentrateLine>(s, 300, 1); }
void BM_SpeedLines600_Pixman(benchmark::State &s) { Pixman<QVFilterStreamLine>(s, 600, 0); }
void BM_SpeedLines300_Pixman(benchmark::State &s) { Pixman<QVFilterStreamLine>(s, 300, 1); }

}  // namespace

// Each filter is registered just before its pixman counterpart, so the two times stand together in
// the report.
BENCHMARK(BM_FocusLines600)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FocusLines600_Pixman)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FocusLines300OverSampled)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FocusLines300_Pixman)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpeedLines600)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpeedLines600_Pixman)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpeedLines300OverSampled)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpeedLines300_Pixman)->Unit(benchmark::kMillisecond);
