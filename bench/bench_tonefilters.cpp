// The tone filters over an A4 page at 600 dpi: the Gaussian blur at radii 2, 20 and 60 beside a flat
// separable loop with the same kernel and libvips's blur at the matching sigma; levels, posterize and the
// tone curve passes at 8 and 32 bits beside libvips's table mapping with the same table; threshold,
// dither and error diffusion beside flat loops over the same bytes. The single steps a preview tick
// runs (a block, a band) are measured on their own, to hold against the 100 ms tick.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "app/filters/filteradjust.h"
#include "app/filters/filtergaussblur.h"
#include "app/filters/filterthreshold.h"
#include "app/filters/layerfilterapply.h"
#include "app/view/pageview.h"
#include "app/view/testsupport/popupview.h"
#include "bench/benchpage.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"

#if QV_BENCH_VIPS
#include <vips/vips.h>
#endif

namespace {

// Times tone filters next to plain loops and libvips on the same synthetic page, so that their
// rates can be compared directly. page() keeps shared images that fillPage paints from shade(),
// and flatPage() writes the same formula into contiguous memory for the references. Inputs and
// tables are prepared before the timed loops, and setRate() then turns the iteration count into
// megapixels per second. Benchmarks that write to page(8, 1) overwrite each other's result, so
// none may rely on what it finds there.
constexpr int kWidth = 4961, kHeight = 7016;

// The tone moves by 29 every 37 columns and by 17 every 53 rows, wrapping at 256: x = 370, y = 0,
// i = 0 gives 290 & 0xFF = 34. Both page builders must go on using this one formula, or the
// filters and their references would see different input.
unsigned char shade(int x, int y, int i) { return static_cast<unsigned char>(((x / 37) * 29 + (y / 53) * 17 + i * 5) & 0xFF); }

// Every block allocated; blocky tones with steps, so that runs and edges both occur.
void fillPage(UCVOffscreen *image) {
  UCVOffscreenAutoLock lock(image, 1);
  const int bytes = image->GetBitCount() / 8;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth;) {
      int n = 0;
      // GetSpan reports in n how many pixels lie contiguously from (x, y), so the row is written
      // run by run, and x advances by that count.
      unsigned char *p = image->GetSpan(x, y, n);
      for (int k = 0; k < n; ++k)
        for (int i = 0; i < bytes; ++i) p[k * bytes + i] = bytes == 4 && i == 3 ? 255 : shade(x + k, y, i);
      x += n;
    }
}

// Images are made on first request and kept for the whole run, so only the first caller pays for
// the fill. Index 0 serves as the source and 1 as the destination; bits other than 8 select the
// second row.
UCVOffscreen *page(int bits, int which) {
  static UCVOffscreen *images[2][2] = {};
  UCVOffscreen *&image = images[bits == 8 ? 0 : 1][which];
  if (!image) {
    image = qvBenchImage(bits, kWidth, kHeight);
    fillPage(image);
  }
  return image;
}

std::vector<unsigned char> flatPage(int bytes) {
  std::vector<unsigned char> v(size_t(kWidth) * kHeight * size_t(bytes));
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      for (int i = 0; i < bytes; ++i) v[(size_t(y) * kWidth + x) * size_t(bytes) + size_t(i)] = shade(x, y, i);
  return v;
}

// kIsRate divides the total by the elapsed time, which is wall time under UseRealTime. The default
// counts a whole page, about 34.8 Mpx per iteration; a benchmark that does less per round must
// pass its own pixel count.
void setRate(benchmark::State &state, double pixels = double(kWidth) * kHeight) {
  state.counters["Mpx/s"] = benchmark::Counter(pixels * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

// ---- blur

void BM_BlurImage(benchmark::State &state) {
  UCVOffscreen *source = page(8, 0), *destination = page(8, 1);
  CFilterGaussBlur blur;
  const UCRect all(0, 0, kWidth, kHeight);
  for (auto _ : state) blur.BlurImage(all, destination, source, nullptr, all, double(state.range(0)));
  setRate(state);
}
BENCHMARK(BM_BlurImage)->Arg(2)->Arg(20)->Arg(60)->Unit(benchmark::kMillisecond)->UseRealTime();

// One step of the filter kind: a row band of 16 rows across the page, or a column band of 16 columns.
void BM_BlurBandStep(benchmark::State &state) {
  UCVOffscreen *source = page(8, 0), *destination = page(8, 1);
  CFilterGaussBlur blur;
  // The kernel is built ahead of the loop, so a step's time holds the band work alone.
  blur.MakeKernel(double(state.range(0)));
  const UCRect all(0, 0, kWidth, kHeight);
  const bool column = state.range(1) != 0;
  UCVOffscreenAutoLock a(source, 0), b(destination, 1);
  int i = 0;
  for (auto _ : state) {
    if (column) {
      // Each round takes the next band, and the modulo keeps the 16 columns inside the page: left
      // is at most 4944, so the band ends at 4960 of 4961. Moving on also keeps a round from
      // measuring the same cached pixels again.
      const int left = (i++ * 16) % (kWidth - 16);
      blur.BlurColumnBand(UCRect(left, 0, left + 16, kHeight), destination, source, nullptr, all);
    } else {
      const int top = (i++ * 16) % (kHeight - 16);
      blur.BlurRowBand(UCRect(0, top, kWidth, top + 16), destination, source, nullptr, all);
    }
  }
  setRate(state, column ? 16.0 * kHeight : 16.0 * kWidth);
}
BENCHMARK(BM_BlurBandStep)->ArgsProduct({{2, 20, 60}, {0, 1}})->Unit(benchmark::kMillisecond)->UseRealTime();

// Returns the filter's own weights: entry 0 is the centre tap and entry k serves both pixels at
// distance k, so the radius is the size less one.
std::vector<int32_t> kernelOf(double x) {
  CFilterGaussBlur blur;
  blur.MakeKernel(x);
  return blur.weights;
}

// Rows then columns over plain memory with the same weights, interior taps only.
void BM_FlatSeparableBlur(benchmark::State &state) {
  const std::vector<unsigned char> in = flatPage(1);
  std::vector<unsigned char> mid(in.size()), out(in.size());
  const std::vector<int32_t> w = kernelOf(double(state.range(0)));
  const int R = int(w.size()) - 1;
  // Only half of the symmetric kernel is stored, so every weight but the centre counts twice.
  // Weights 4, 2, 1 give 4 + 4 + 2 = 10, and a flat area of 200 sums to 2000 and comes back as
  // 200. The 32-bit sums hold as long as 255 times this total fits.
  uint32_t total = uint32_t(w[0]);
  for (int k = 1; k <= R; ++k) total += 2 * uint32_t(w[size_t(k)]);
  for (auto _ : state) {
    for (int y = 0; y < kHeight; ++y) {
      const unsigned char *s = in.data() + size_t(y) * kWidth;
      unsigned char *d = mid.data() + size_t(y) * kWidth;
      // Starting at R and stopping R short keeps every tap inside the row without a bounds test;
      // the margins of mid stay zero.
      for (int x = R; x < kWidth - R; ++x) {
        uint32_t sum = uint32_t(w[0]) * s[x];
        for (int k = 1; k <= R; ++k) sum += uint32_t(w[size_t(k)]) * (uint32_t(s[x - k]) + s[x + k]);
        d[x] = static_cast<unsigned char>(sum / total);
      }
    }
    for (int y = R; y < kHeight - R; ++y) {
      unsigned char *d = out.data() + size_t(y) * kWidth;
      for (int x = 0; x < kWidth; ++x) {
        const unsigned char *s = mid.data() + size_t(y) * kWidth + x;
        uint32_t sum = uint32_t(w[0]) * *s;
        // Steps of kWidth reach the rows above and below; the limits on y keep them inside mid.
        for (int k = 1; k <= R; ++k) sum += uint32_t(w[size_t(k)]) * (uint32_t(s[-k * kWidth]) + s[k * kWidth]);
        d[x] = static_cast<unsigned char>(sum / total);
      }
    }
    benchmark::ClobberMemory();
  }
  setRate(state);
}
BENCHMARK(BM_FlatSeparableBlur)->Arg(2)->Arg(20)->Arg(60)->Unit(benchmark::kMillisecond)->UseRealTime();

#if QV_BENCH_VIPS
void vipsReady() {
  // The static initialiser runs the setup once, however many benchmarks call this. With the
  // operation cache at zero, libvips can't answer a repeated identical call from an earlier
  // round's result.
  static const bool ready = [] {
    VIPS_INIT("bench");
    vips_concurrency_set(1);
    vips_cache_set_max(0);
    return true;
  }();
  (void)ready;
}

// One thread, as the filter runs; the kernel cut where it falls below 1/255, as ours is.
void BM_VipsGaussblur(benchmark::State &state) {
  vipsReady();
  const std::vector<unsigned char> in = flatPage(1);
  // Solves exp(-x * x / (2 * sigma * sigma)) = 1/255 for sigma, so the Gaussian falls to the
  // cut-off exactly at distance x. Radius 20 gives a sigma of about 6.01.
  const double x = double(state.range(0)), sigma = std::sqrt(x * x / (2.0 * std::log(255.0)));
  // libvips wraps this memory without copying it, so the vector must outlive the image.
  VipsImage *image = vips_image_new_from_memory(in.data(), in.size(), kWidth, kHeight, 1, VIPS_FORMAT_UCHAR);
  std::vector<unsigned char> out(in.size());
  for (auto _ : state) {
    VipsImage *blurred = nullptr;
    if (vips_gaussblur(image, &blurred, sigma, "min_ampl", 1.0 / 255.0, nullptr)) {
      state.SkipWithError("vips_gaussblur failed");
      break;
    }
    size_t size = 0;
    // libvips evaluates lazily: the pixels are computed when the result is written out, so this
    // call belongs in the timed loop. It returns a new buffer each round, which the caller must
    // release with g_free.
    void *bytes = vips_image_write_to_memory(blurred, &size);
    g_free(bytes);
    g_object_unref(blurred);
  }
  g_object_unref(image);
  setRate(state);
}
BENCHMARK(BM_VipsGaussblur)->Arg(2)->Arg(20)->Arg(60)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

// ---- levels, posterize and the tone curve

class BenchView : public QvPopupView<CPageView> {
 public:
  void GetWndClassName(UCString &name) override { name = "QvBenchToneView"; }
};

// The page's current layer, backed up as a dialog leaves it; a pass is Start, its one Step, Finish.
void BM_TonePass(benchmark::State &state) {
  const int bits = static_cast<int>(state.range(0)), kind = static_cast<int>(state.range(1));
  QvBenchViewPage<BenchView> p(kWidth, kHeight, RECT{0, 0, 800, 600});
  QVLayer *layer = p.page->CreateNewLayer(0, 0, bits, 600, "layer", QVKIND_RASTER_V3, 0);
  p.page->InsertLayer(layer, -1, 0);
  p.page->GetLayerArray()->SetCurrentLayer(layer, 0, 1);
  // The pattern has to be in place before BackupLayer, so that the backup holds the same tones.
  fillPage(layer->GetOffscreenImage());
  p.handler->BackupLayer(layer, 1);
  CFilterLevel level;
  level.levelParameters.inWhite = 230, level.levelParameters.inMid = 120, level.levelParameters.inBlack = 20;
  level.levelParameters.outAtWhite = 10, level.levelParameters.outAtMid = 120, level.levelParameters.outAtBlack = 245;
  CFilterPosterize posterize;
  posterize.levels = 5;
  CFilterToneCurve curve;
  // An inverting table, 0 to 255 and 255 to 0, the same one that BM_VipsMaplut applies.
  for (int i = 0; i < 256; ++i) curve.curveTable.Get32BitTable()[i] = static_cast<unsigned char>(255 - i);
  CFilterSmartDraw *filters[3] = {&level, &posterize, &curve};
  // The second argument indexes this array directly, so the registered values must stay within 0
  // to 2 and follow its order: level, posterize, curve.
  CFilterSmartDraw &filter = *filters[kind];
  // The filter is bound to the view once, before the first Start; the passes then repeat on the
  // same layer.
  filter.Bind(&p.view);
  for (auto _ : state) {
    filter.Start();
    filter.Step(0);
    filter.Finish();
  }
  setRate(state);
}
BENCHMARK(BM_TonePass)->ArgsProduct({{8, 32}, {0, 1, 2}})->Unit(benchmark::kMillisecond)->UseRealTime();

#if QV_BENCH_VIPS
void BM_VipsMaplut(benchmark::State &state) {
  vipsReady();
  const int bands = state.range(0) == 8 ? 1 : 4;
  const std::vector<unsigned char> in = flatPage(bands);
  unsigned char table[256];
  for (int i = 0; i < 256; ++i) table[i] = static_cast<unsigned char>(255 - i);
  VipsImage *image = vips_image_new_from_memory(in.data(), in.size(), kWidth, kHeight, bands, VIPS_FORMAT_UCHAR);
  // A table of one band is applied to every band of the image, so at 32 bits all four bytes of a
  // pixel are mapped.
  VipsImage *lut = vips_image_new_from_memory(table, 256, 256, 1, 1, VIPS_FORMAT_UCHAR);
  for (auto _ : state) {
    VipsImage *mapped = nullptr;
    if (vips_maplut(image, &mapped, lut, nullptr)) {
      state.SkipWithError("vips_maplut failed");
      break;
    }
    size_t size = 0;
    void *bytes = vips_image_write_to_memory(mapped, &size);
    g_free(bytes);
    g_object_unref(mapped);
  }
  g_object_unref(lut);
  g_object_unref(image);
  setRate(state);
}
BENCHMARK(BM_VipsMaplut)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

// ---- threshold, dither and error diffusion

// Every block of the 8-bit page by table (0) or dither (1); the worst step is one block.
void BM_ThresholdBlocks(benchmark::State &state) {
  UCVOffscreen *source = page(8, 0), *destination = page(8, 1);
  const int dither = static_cast<int>(state.range(0));
  unsigned char table[256];
  // Tone 126 becomes 0 and 127 becomes 255; the flat loop builds the same table, so both do equal
  // work.
  for (int i = 0; i < 256; ++i) table[i] = i < 127 ? 0 : 255;
  UCTArray<tagRECT> blocks;
  source->GetBlockArea(source->GetRect(), blocks, 1);
  const UCRect all(0, 0, kWidth, kHeight);
  UCVOffscreenAutoLock a(source, 0), b(destination, 1);
  for (auto _ : state)
    for (int i = 0; i < blocks.GetSize(); ++i) {
      const UCRect r(blocks[i]);
      if (dither)
        CFilterThresholdSmartDraw::DitherBlock(r, destination, source, nullptr, all);
      else
        CFilterThresholdSmartDraw::ThresholdBlock(r, destination, source, nullptr, all, table);
    }
  setRate(state);
  // Dividing the iteration time by this count gives the average cost of one block, the figure to
  // hold against the tick.
  state.counters["steps"] = blocks.GetSize();
}
BENCHMARK(BM_ThresholdBlocks)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole 8-bit page diffused band by band; the worst step is one band.
void BM_DiffusionBands(benchmark::State &state) {
  UCVOffscreen *source = page(8, 0), *destination = page(8, 1);
  UCVOffscreenAutoLock a(source, 0), b(destination, 1);
  CFilterThresholdSmartDraw bands;
  int steps = 0;
  for (auto _ : state) {
    // Each round sets the bands up afresh, since the loop below runs them to the end; StepBand
    // answers FILTER_MORE while bands remain.
    bands.SetupBands(source, nullptr, UCRect(0, 0, kWidth, kHeight));
    while (bands.StepBand(source, destination, nullptr) == FILTER_MORE) {
    }
    steps = bands.stepTotal;
  }
  setRate(state);
  state.counters["steps"] = steps;
}
BENCHMARK(BM_DiffusionBands)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FlatThresholdAndDither(benchmark::State &state) {
  const std::vector<unsigned char> in = flatPage(1);
  std::vector<unsigned char> out(in.size());
  const int dither = static_cast<int>(state.range(0));
  unsigned char table[256];
  for (int i = 0; i < 256; ++i) table[i] = i < 127 ? 0 : 255;
  for (auto _ : state) {
    for (int y = 0; y < kHeight; ++y) {
      const unsigned char *s = in.data() + size_t(y) * kWidth;
      unsigned char *d = out.data() + size_t(y) * kWidth;
      if (dither) {
        const unsigned char *cells[16];
        // The sixteen lookup tables of this row are fetched once, so the inner loop only indexes
        // by column and tone. The pattern repeats every 16 columns: x = 37 uses cell 5.
        for (int c = 0; c < 16; ++c) cells[c] = DitherCell(y, c);
        for (int x = 0; x < kWidth; ++x) d[x] = cells[x & 15][s[x]];
      } else {
        for (int x = 0; x < kWidth; ++x) d[x] = table[s[x]];
      }
    }
    benchmark::ClobberMemory();
  }
  setRate(state);
}
BENCHMARK(BM_FlatThresholdAndDither)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same kernel over the whole page in one plain loop with two rows of errors carried.
void BM_FlatDiffusion(benchmark::State &state) {
  const std::vector<unsigned char> in = flatPage(1);
  std::vector<unsigned char> out(in.size());
  // Two spare cells on each side take the errors that fall outside the row, so no tap needs a
  // bounds test: x = 0 reaches index 0 and the last pixel reaches n - 1.
  const int n = kWidth + 4;
  std::vector<int32_t> rows(size_t(n) * 3);
  for (auto _ : state) {
    std::fill(rows.begin(), rows.end(), 0);
    int32_t *cur = rows.data(), *next = cur + n, *after = next + n;
    for (int y = 0; y < kHeight; ++y) {
      const unsigned char *s = in.data() + size_t(y) * kWidth;
      unsigned char *d = out.data() + size_t(y) * kWidth;
      for (int x = 0; x < kWidth; ++x) {
        // Errors are stored multiplied by 48, the sum of the twelve weights below, and divided
        // only when read. A tone of 100 gives output 0 and error 100, which adds 700 to the right
        // neighbour; a tone of 120 there becomes 120 + 14 = 134, gives 255 and passes on -121.
        const int e = x + 2, v = s[x] + cur[e] / 48, o = v < 128 ? 0 : 255, q = v - o;
        d[x] = static_cast<unsigned char>(o);
        cur[e + 1] += 7 * q, cur[e + 2] += 5 * q;
        next[e - 2] += 3 * q, next[e - 1] += 5 * q, next[e] += 7 * q, next[e + 1] += 5 * q, next[e + 2] += 3 * q;
        after[e - 2] += q, after[e - 1] += 3 * q, after[e] += 5 * q, after[e + 1] += 3 * q, after[e + 2] += q;
      }
      // The finished row's buffer becomes the one two rows ahead. It must be cleared first, as it
      // still holds errors already used.
      int32_t *old = cur;
      cur = next, next = after, after = old;
      std::fill(after, after + n, 0);
    }
    benchmark::ClobberMemory();
  }
  setRate(state);
}
BENCHMARK(BM_FlatDiffusion)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
