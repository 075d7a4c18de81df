// Story thumbnails scaled into their cells: nearest pixel and the area average of the story view, beside
// pixman's nearest filter and its box-by-box separable convolution of the same buffers (SRC operator).
// A 283 x 400 thumbnail into a 72 x 102 cell and into a 170 x 240 list cell. Rates are destination
// megapixels per second.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <random>
#include <vector>

#include "app/windows/storyview.h"

namespace {

constexpr int kWidth = 283, kHeight = 400;
const int kCells[][2] = {{72, 102}, {170, 240}};

// The fixed seed gives every benchmark here the same pixels. The mask clears the top byte, which
// the x8r8g8b8 format ignores.
std::vector<uint32_t> source() {
  std::mt19937 rng(11);
  std::vector<uint32_t> s(static_cast<size_t>(kWidth) * kHeight);
  for (uint32_t &p : s) p = rng() & 0xFFFFFF;
  return s;
}

// The pixel count is for one iteration. It is multiplied by the iterations run, and kIsRate
// divides by the elapsed time: a 72 x 102 cell adds 7344 pixels each time round.
void SetRate(benchmark::State &state, int64_t pixels) {
  state.counters["MP/s"] = benchmark::Counter(double(pixels) * double(state.iterations()) / 1e6,
                                              benchmark::Counter::kIsRate);
}

void BM_Scale(benchmark::State &state, int smooth) {
  const int w = kCells[state.range(0)][0], h = kCells[state.range(0)][1];
  const std::vector<uint32_t> src = source();
  std::vector<uint32_t> dst(static_cast<size_t>(w) * h);
  for (auto _ : state) {
    qvScaleThumbnail(src.data(), kWidth, kHeight, dst.data(), w, h, smooth);
    benchmark::DoNotOptimize(dst.data());
  }
  SetRate(state, int64_t(w) * h);
}

void BM_Pixman(benchmark::State &state, int smooth) {
  const int w = kCells[state.range(0)][0], h = kCells[state.range(0)][1];
  std::vector<uint32_t> src = source();
  std::vector<uint32_t> dst(static_cast<size_t>(w) * h);
  // Pixman wraps these buffers without copying them, so both vectors must outlive the images.
  // Strides are in bytes, hence width * 4.
  pixman_image_t *s = pixman_image_create_bits(PIXMAN_x8r8g8b8, kWidth, kHeight, src.data(), kWidth * 4);
  pixman_image_t *d = pixman_image_create_bits(PIXMAN_x8r8g8b8, w, h, dst.data(), w * 4);
  // A pixman transform maps destination positions back to source ones, so the factors are source
  // over destination: 283 / 72 steps about 3.93 source pixels per cell pixel.
  const double sx = double(kWidth) / w, sy = double(kHeight) / h;
  pixman_transform_t t;
  pixman_transform_init_scale(&t, pixman_double_to_fixed(sx), pixman_double_to_fixed(sy));
  pixman_image_set_transform(s, &t);
  int n = 0;
  pixman_fixed_t *params = nullptr;
  if (smooth) {
    params = pixman_filter_create_separable_convolution(&n, pixman_double_to_fixed(sx), pixman_double_to_fixed(sy),
                                                        PIXMAN_KERNEL_BOX, PIXMAN_KERNEL_BOX, PIXMAN_KERNEL_IMPULSE,
                                                        PIXMAN_KERNEL_IMPULSE, 1, 1);
    // The image keeps its own copy of the parameters, so this function still owns the array and
    // frees it after the loop. In the nearest case it stays null, which free accepts.
    pixman_image_set_filter(s, PIXMAN_FILTER_SEPARABLE_CONVOLUTION, params, n);
  } else {
    pixman_image_set_filter(s, PIXMAN_FILTER_NEAREST, nullptr, 0);
  }
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_SRC, s, nullptr, d, 0, 0, 0, 0, 0, 0, w, h);
    benchmark::DoNotOptimize(dst.data());
  }
  free(params);
  pixman_image_unref(s);
  pixman_image_unref(d);
  SetRate(state, int64_t(w) * h);
}

void BM_ThumbnailNearest(benchmark::State &s) { BM_Scale(s, 0); }
void BM_ThumbnailSmooth(benchmark::State &s) { BM_Scale(s, 1); }
void BM_PixmanNearest(benchmark::State &s) { BM_Pixman(s, 0); }
void BM_PixmanBox(benchmark::State &s) { BM_Pixman(s, 1); }
// The range 0 to 1 covers the two rows of kCells; a new cell needs a wider range in all four
// registrations.
BENCHMARK(BM_ThumbnailNearest)->DenseRange(0, 1);
BENCHMARK(BM_PixmanNearest)->DenseRange(0, 1);
BENCHMARK(BM_ThumbnailSmooth)->DenseRange(0, 1);
BENCHMARK(BM_PixmanBox)->DenseRange(0, 1);

}  // namespace
