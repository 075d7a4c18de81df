// Select by colour on a 32-bit B4 page at 600 dpi (6071 x 8598): the selection made again by three
// picked colours for each change of the margin, as the dialog's margin field does while it is dragged,
// beside a flat loop comparing the same pixels with the same three colours into a byte mask, the least
// such a pass costs. Rates are megapixels of the page per second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "app/tools/selectcolor.h"
#include "app/view/pageview.h"
#include "app/view/selectarea.h"
#include "app/view/testsupport/popupview.h"
#include "bench/benchpage.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvlayerkind.h"

namespace {

constexpr int kWidth = 6071, kHeight = 8598;
constexpr uint32_t kColours[3] = {0xFFE04020u, 0xFF2060C0u, 0xFF40A040u};

// Bands of the three colours and of others, each a little uneven so that margins matter.
uint32_t pixelAt(int x, int y) {
  const int band = (x / 97 + y / 131) % 5;
  const uint32_t base = band < 3 ? kColours[band] : band == 3 ? 0xFFFFFFFFu : 0xFF000000u;
  const uint32_t jitter = static_cast<uint32_t>((x * 7 + y * 13) % 9);
  return base ^ jitter;
}

class BenchView : public QvPopupView<CPageView> {
 public:
  void GetWndClassName(UCString &name) override { name = "QvBenchSelectColourView"; }
};

struct ColourPage : QvBenchViewPage<BenchView> {
  ColourPage() : QvBenchViewPage(kWidth, kHeight, RECT{0, 0, 800, 600}) {
    QVLayer *layer = page->CreateNewLayer(kWidth, kHeight, 32, 600, "colours", QVKIND_RASTER_V3, 1);
    page->InsertLayer(layer, -1, 0);
    page->SetCurrentLayer(layer);
    UCVOffscreen *image = layer->GetOffscreenImage();
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; x += 97) {
        const int end = std::min(kWidth, x + 97);
        image->RectFill(UCRect(x, y, end, y + 1), 0, pixelAt(x, y));
      }
    handler->GetSelectArea()->CreateMaskLayers(8);
  }
};

void setRate(benchmark::State &state) {
  state.counters["Mpx/s"] =
      benchmark::Counter(double(kWidth) * kHeight * state.iterations() / 1e6, benchmark::Counter::kIsRate);
}

bool near(int a, int b, int q) { return a >= b - q && a <= b + q; }

void BM_FlatColourDistanceReference(benchmark::State &state) {
  std::vector<uint32_t> pixels(static_cast<size_t>(kWidth) * kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) pixels[static_cast<size_t>(y) * kWidth + x] = pixelAt(x / 97 * 97, y);
  std::vector<uint8_t> mask(pixels.size());
  int margin = 10;
  for (auto _ : state) {
    const int q = static_cast<int>(margin * 2.55);
    for (size_t i = 0; i < pixels.size(); ++i) {
      const uint32_t p = pixels[i];
      uint8_t hit = 0;
      for (uint32_t c : kColours)
        hit |= near(int(p >> 24), int(c >> 24), q) && near(int(p >> 16 & 0xFF), int(c >> 16 & 0xFF), q) &&
               near(int(p >> 8 & 0xFF), int(c >> 8 & 0xFF), q) && near(int(p & 0xFF), int(c & 0xFF), q);
      mask[i] = hit ? 255 : 0;
    }
    benchmark::DoNotOptimize(mask.data());
    margin = margin == 10 ? 11 : 10;
  }
  setRate(state);
}
BENCHMARK(BM_FlatColourDistanceReference)->Unit(benchmark::kMillisecond);

void BM_SelectByThreeColoursPerMarginChange(benchmark::State &state) {
  ColourPage p;
  CSelectColor engine;
  engine.createType = 1;
  engine.Begin(&p.view);
  for (uint32_t c : kColours) engine.AddColor(c);
  double margin = 10;
  for (auto _ : state) {
    margin = margin == 10 ? 11 : 10;
    engine.SetColorMargin(margin);
  }
  engine.End(0);
  setRate(state);
}
BENCHMARK(BM_SelectByThreeColoursPerMarginChange)->Unit(benchmark::kMillisecond);

}  // namespace
