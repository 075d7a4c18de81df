// One drag step of a tone dialog's preview: the 640 x 480 24-bit preview filled white and the tone drawn
// into it at preview scales 5, 25 and 100 %, the work tables kept from the step before, as a drag draws
// once per pointer move. Beside it a flat loop writing the same bytes from a 10 x 10 tile.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "bench/benchimage.h"
#include "core/tones/qvtonedraw.h"
#include "core/tones/qvtoneworkdata.h"

namespace {

constexpr int kW = 640, kH = 480;

struct ImageDeleter {
  void operator()(UCVOffscreen *image) const { UCVOffscreen::DeleteOffscreen(image); }
};

void BM_PreviewDragStep(benchmark::State &state) {
  std::unique_ptr<UCVOffscreen, ImageDeleter> image(qvBenchImage(24, kW, kH));
  QVTone tone;
  tone.SetLine(60);
  tone.SetDensity(30);
  QVToneWorkData work;
  int step = 0;
  for (auto _ : state) {
    image->RectFill(image->GetRect(), 0, 0xFFFFFFFFu);
    QVTone::_DRAWPARAM param{};
    param.target = image.get();
    param.blockRect = tagRECT{0, 0, kW, kH};
    param.toneOrigin = tagPOINTD{double(step % 7), double(step % 5)};
    param.zoom = double(state.range(0));
    param.resolution = 600;
    param.opacity = 256;
    param.renderMode = 1;
    param.lineRevision = tone.IsLineRevision();
    param.lineRevisionDpi = tone.GetLineRevisionDpi();
    QVToneDraw().Draw(&param, &tone, &work, 0, 0);
    benchmark::DoNotOptimize(image->GetBaseAddress());
    ++step;
  }
  state.counters["Mpixel/s"] = benchmark::Counter(double(kW) * kH, benchmark::Counter::kIsIterationInvariantRate,
                                                  benchmark::Counter::kIs1000);
}
BENCHMARK(BM_PreviewDragStep)->Arg(5)->Arg(25)->Arg(100)->Unit(benchmark::kMicrosecond);

// The reference: the same 640 x 480 x 3 bytes, white first, then a repeating tile of dots.
void BM_FlatTileFill(benchmark::State &state) {
  std::vector<unsigned char> bytes(size_t(kW) * kH * 3);
  unsigned char tile[10][10];
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) tile[y][x] = ((x - 5) * (x - 5) + (y - 5) * (y - 5) < 9) ? 0 : 255;
  int step = 0;
  for (auto _ : state) {
    std::memset(bytes.data(), 0xFF, bytes.size());
    for (int y = 0; y < kH; ++y) {
      unsigned char *row = bytes.data() + size_t(y) * kW * 3;
      const unsigned char *t = tile[(y + step) % 10];
      for (int x = 0; x < kW; ++x) {
        const unsigned char v = t[(x + step) % 10];
        row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = v;
      }
    }
    benchmark::DoNotOptimize(bytes.data());
    ++step;
  }
  state.counters["Mpixel/s"] = benchmark::Counter(double(kW) * kH, benchmark::Counter::kIsIterationInvariantRate,
                                                  benchmark::Counter::kIs1000);
}
BENCHMARK(BM_FlatTileFill)->Unit(benchmark::kMicrosecond);

}  // namespace
