// The tone filters' table over an A4 page at 600 dpi, 8 and 32 bits, on the blocks' memory and through
// a shaped selection's per-pixel path, beside one flat loop with the same table and a memcpy of the
// same bytes; and the cubic resize of the 8-bit page to 300 dpi beside pixman's separable cubic filter.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "app/filters/layerfilterapply.h"
#include "app/view/pageview.h"
#include "app/view/selectarea.h"
#include "app/view/testsupport/popupview.h"
#include "bench/benchpage.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"

namespace {

// Times a tone table and a cubic reduction on a large page, each against a plain equivalent. The
// source pages come from a small cache that is filled on first use, and the table from one fixed
// pair of settings, so the direct, masked and flat runs all use the same mapping. Every benchmark
// ends in setRate, which counts the pixels of the full page, so the rates can be compared even
// where the output is smaller.
constexpr int kWidth = 4961, kHeight = 7016;

// Every block of the page allocated, its bytes from their place and the seed.
UCVOffscreen *page(int bits, int seed) {
  // One slot for each pairing of depth and seed, so seed must be 0 or 1, and any depth but 8 uses
  // the second row. image is a reference to the slot, so assigning to it fills the cache.
  static UCVOffscreen *images[2][2] = {};
  UCVOffscreen *&image = images[bits == 8 ? 0 : 1][seed];
  if (!image) {
    image = qvBenchImage(bits, kWidth, kHeight);
    UCVOffscreenAutoLock lock(image, 1);
    const int bytes = bits / 8;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth;) {
        int n = 0;
        // Returns the address of (x, y) and sets n to the pixels that can be reached from it,
        // which is how far x then moves.
        unsigned char *p = image->GetSpan(x, y, n);
        // The value depends on the byte's place in the row, not on where a span begins. At 32
        // bits, x = 10, i = 0, y = 2 and seed 1 give 280 + 26 + 1 = 307, stored as 51.
        for (int i = 0; i < n * bytes; ++i) p[i] = static_cast<unsigned char>((x * bytes + i) * 7 + y * 13 + seed);
        x += n;
      }
  }
  return image;
}

UCLookUpTable contrastTable() {
  CLayerFilterApply apply(1);
  apply.filterData.contrast = 40;
  apply.filterData.brightness = -30;
  UCLookUpTable t;
  apply.MakeLookUpTable(t);
  return t;
}

// Call it after the timed loop, when the iteration count is final. One pass counts 4961 * 7016 =
// 34806376 pixels, about 34.8 Mpx.
void setRate(benchmark::State &state) {
  state.counters["Mpx/s"] =
      benchmark::Counter(double(kWidth) * kHeight * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

void BM_ApplyTable(benchmark::State &state) {
  const int bits = static_cast<int>(state.range(0));
  // The page with seed 1 serves as the destination and is overwritten, while seed 0 is only read,
  // so every pass starts from the same source.
  UCVOffscreen *source = page(bits, 0), *destination = page(bits, 1);
  const UCLookUpTable t = contrastTable();
  CLayerFilterApply apply(1);
  for (auto _ : state) apply.ApplyLookUpTable(destination, 0, 0, kWidth, kHeight, source, 0, 0, t, 0);
  setRate(state);
}
// Rates are based on elapsed time, not on the CPU time of the calling thread.
BENCHMARK(BM_ApplyTable)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond)->UseRealTime();

class BenchView : public QvPopupView<CPageView> {
 public:
  void GetWndClassName(UCString &name) override { name = "QvBenchFilterView"; }
};

// The page's current layer under an ellipse selection over most of it, so that every pixel is tested.
void BM_ApplyTableMasked(benchmark::State &state) {
  const int bits = static_cast<int>(state.range(0));
  QvBenchViewPage<BenchView> p(kWidth, kHeight, RECT{0, 0, 800, 600});
  QVLayer *layer = p.page->CreateNewLayer(0, 0, bits, 600, "layer", QVKIND_RASTER_V3, 0);
  p.page->InsertLayer(layer, -1, 0);
  // The layer has to be inserted and made current before the selection is made, so that the filter
  // works on the layer the selection belongs to.
  p.page->GetLayerArray()->SetCurrentLayer(layer, 0, 1);
  CSelectArea *area = p.handler->GetSelectArea();
  area->CreateMaskLayers(1);
  // The ellipse fills a box 100 pixels inside the page, which comes to roughly 73 per cent of its
  // pixels, so the run meets many pixels on either side of the edge.
  area->SelectEllipse(&p.view, UCRect(100, 100, kWidth - 100, kHeight - 100), SELECT_NEW, 0, 0);
  UCVOffscreen *source = page(bits, 0);
  const UCLookUpTable t = contrastTable();
  CLayerFilterApply apply(1);
  // Gives the filter the view, and through it the selection. BM_ApplyTable doesn't set it.
  apply.pageView = &p.view;
  for (auto _ : state) apply.ApplyLookUpTable(layer->GetOffscreenImage(), 0, 0, kWidth, kHeight, source, 0, 0, t, 0);
  setRate(state);
}
BENCHMARK(BM_ApplyTableMasked)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FlatTableReference(benchmark::State &state) {
  // A 32-bit pixel counts as four bytes and so four lookups, all through the same table.
  const size_t bytes = size_t(kWidth) * kHeight * size_t(state.range(0) / 8);
  std::vector<unsigned char> from(bytes), to(bytes);
  for (size_t i = 0; i < bytes; ++i) from[i] = static_cast<unsigned char>(i * 7);
  const UCLookUpTable t = contrastTable();
  // Points into t, which must therefore outlive the loop. It is indexed by a byte value from 0 to
  // 255.
  const unsigned char *table = t.Get32BitTable();
  for (auto _ : state) {
    for (size_t i = 0; i < bytes; ++i) to[i] = table[from[i]];
    benchmark::ClobberMemory();
  }
  setRate(state);
}
BENCHMARK(BM_FlatTableReference)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MemcpyReference(benchmark::State &state) {
  const size_t bytes = size_t(kWidth) * kHeight * size_t(state.range(0) / 8);
  std::vector<unsigned char> from(bytes, 0x55), to(bytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::ClobberMemory();
  }
  setRate(state);
}
BENCHMARK(BM_MemcpyReference)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond)->UseRealTime();

// Integer halves: 4961 becomes 2480, so the scale across is slightly more than 2, while 7016
// halves exactly to 3508.
constexpr int kHalfWidth = kWidth / 2, kHalfHeight = kHeight / 2;

void BM_ResampleCubicTo300(benchmark::State &state) {
  UCVOffscreen *source = page(8, 0);
  UCVOffscreen *destination = qvBenchImage(8, kHalfWidth, kHalfHeight);
  CLayerFilterApply apply(1);
  for (auto _ : state) apply.ResampleCubic(destination, 0, 0, kHalfWidth, kHalfHeight, source, 0, 0, kWidth, kHeight);
  setRate(state);
  UCVOffscreen::DeleteOffscreen(destination);
}
BENCHMARK(BM_ResampleCubicTo300)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PixmanCubicTo300(benchmark::State &state) {
  // pixman wants a stride in bytes that is a multiple of 4, so 4961 is rounded up to 4964, while
  // 2480 stays as it is. The buffers are made of uint32_t for the same alignment.
  const int stride = (kWidth + 3) & ~3, halfStride = (kHalfWidth + 3) & ~3;
  std::vector<uint32_t> from(size_t(stride) * kHeight / 4), to(size_t(halfStride) * kHalfHeight / 4);
  auto *bytes = reinterpret_cast<unsigned char *>(from.data());
  for (size_t i = 0; i < from.size() * 4; ++i) bytes[i] = static_cast<unsigned char>(i * 7);
  pixman_image_t *src = pixman_image_create_bits(PIXMAN_a8, kWidth, kHeight, from.data(), stride);
  pixman_image_t *dst = pixman_image_create_bits(PIXMAN_a8, kHalfWidth, kHalfHeight, to.data(), halfStride);
  pixman_transform_t t;
  // The transform maps destination to source coordinates, so making the image smaller takes a
  // scale above 1.
  pixman_transform_init_scale(&t, pixman_double_to_fixed(double(kWidth) / kHalfWidth),
                              pixman_double_to_fixed(double(kHeight) / kHalfHeight));
  pixman_image_set_transform(src, &t);
  int count = 0;
  // The filter is built for the same two ratios as the transform, with the cubic kernel for
  // sampling. pixman allocates the parameters, and they are freed after the loop.
  pixman_fixed_t *params = pixman_filter_create_separable_convolution(
      &count, pixman_double_to_fixed(double(kWidth) / kHalfWidth), pixman_double_to_fixed(double(kHeight) / kHalfHeight),
      PIXMAN_KERNEL_IMPULSE, PIXMAN_KERNEL_IMPULSE, PIXMAN_KERNEL_CUBIC, PIXMAN_KERNEL_CUBIC, 1, 1);
  pixman_image_set_filter(src, PIXMAN_FILTER_SEPARABLE_CONVOLUTION, params, count);
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kHalfWidth, kHalfHeight);
    benchmark::ClobberMemory();
  }
  free(params);
  pixman_image_unref(src);
  pixman_image_unref(dst);
  setRate(state);
}
BENCHMARK(BM_PixmanCubicTo300)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
