// A read picture committed into the page: a 4000 x 3000 opaque RGB image placed on a B4 page at 600 dpi
// (6071 x 8598), turned by 30 degrees and applied into an 8-bit raster layer (render through the
// placed quadrilateral, conversion, clearing outside it, one undo step), beside pixman compositing the
// same pixels through the same turn into a page-sized image.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "app/history/domanager.h"
#include "app/shell/testsupport/apphost.h"
#include "app/shell/testsupport/shellhome.h"
#include "app/view/pageeditview.h"
#include "app/view/transform.h"
#include "app/windows/importsettings.h"
#include "app/windows/pagedlgdata.h"
#include "app/windows/pagedochandler.h"
#include "app/windows/pagewindow.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvpageinfo.h"
#include "platform/win/windows.h"

#include "bench/benchpixman.h"

namespace {

constexpr int kW = 4000, kH = 3000;
constexpr double kTurn = 30;

// Set only while main runs the benchmarks and null otherwise, so both benchmarks test it first and
// skip with an error instead of dereferencing it.
CPageWindow *g_window = nullptr;

struct CommitBenchApp : HostApp {
  CPageWindow *NewPageWindow() override { return new CPageWindowObject; }
};

// The same noise each time, opaque.
std::vector<uint32_t> &Pixels() {
  // Filled on the first call and kept for the whole run. The fixed seed gives both benchmarks
  // identical input, and the OR forces alpha to 255 whatever the generator returns.
  static std::vector<uint32_t> pixels;
  if (pixels.empty()) {
    pixels.resize(size_t(kW) * kH);
    std::mt19937 rng(5);
    for (uint32_t &p : pixels) p = rng() | 0xFF000000u;
  }
  return pixels;
}

// Builds a new image on each call. The lock is held while the pixels are written and released on
// return.
UCVOffscreen *Picture() {
  UCVOffscreen *image = UCVOffscreen::CreateOffscreen(32);
  image->Create(ucGetVirtualMemory(), kW, kH, 600);
  UCVOffscreenAutoLock lock(image, 1);
  const std::vector<uint32_t> &pixels = Pixels();
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      image->MoveCursor(x, y);
      image->Set32BitColor(pixels[size_t(y) * kW + size_t(x)]);
    }
  return image;
}

void BM_ReadImageCommitRotated(benchmark::State &state) {
  if (!g_window) {
    state.SkipWithError("no page window");
    return;
  }
  CPageDocHandler *handler = g_window->GetPageDocHandler();
  QVPageDocument *page = handler->GetPageDocument();
  IMPORTIMAGE_SETTINGS settings;
  settings.bitCount = 8;
  settings.resolution = 600;
  // Saved before the loop, so the settings are in place before the first ImportImage.
  SaveImportImageSettings(settings);
  // Read once: the Undo that ends each pass takes the count back to this value, so the before + 1
  // test holds in every pass.
  const int before = page->GetLayerCount();
  for (auto _ : state) {
    // Building the picture, starting the placement and setting the angle stay off the clock;
    // EndTransform is the work being timed.
    state.PauseTiming();
    if (!handler->ImportImage(g_window->GetPageView(), 0, Picture(), "picture", nullptr) || !handler->GetTransform()) {
      state.SkipWithError("the placement did not start");
      return;
    }
    handler->GetTransform()->RotateBy(kTurn);
    state.ResumeTiming();
    handler->EndTransform(1, 1);
    state.PauseTiming();
    if (page->GetLayerCount() != before + 1) {
      state.SkipWithError("no layer was made");
      return;
    }
    handler->GetDoManager()->Undo(g_window->GetPageView(), 0);
    // The timer must be running again when the pass ends, because the next one starts by pausing
    // it.
    state.ResumeTiming();
  }
  // Counts picture pixels, not page pixels: 4000 x 3000 is 12 Mpixel a pass, 36 over the three
  // passes.
  state.counters["Mpixel/s"] =
      benchmark::Counter(double(kW) * kH * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReadImageCommitRotated)->Unit(benchmark::kMillisecond)->Iterations(3);

#ifdef QV_BENCH_PIXMAN
// The turn about the picture's middle placed at the page's middle, bilinear, over opaque white.
void BM_PixmanCompositeRotated(benchmark::State &state) {
  if (!g_window) {
    state.SkipWithError("no page window");
    return;
  }
  const QVPageInfo &info = *g_window->GetPageDocument()->GetPageInfo();
  const int pw = info.GetWidthAsPixel(), ph = info.GetHeightAsPixel();
  std::vector<uint32_t> &pixels = Pixels();
  // pixman uses the vector's memory in place, so the pixels must outlive src. The stride is in
  // bytes: 4000 x 4 = 16000.
  pixman_image_t *src = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, pixels.data(), kW * 4);
  pixman_f_transform_t ft;
  // pixman's matrix maps destination to source, so the steps run backwards from the page: its
  // middle (3035.5, 4299) goes to the origin, is turned, then lands on the picture's middle (2000,
  // 1500). The sine is negated because this is the inverse of the picture's turn.
  pixman_f_transform_init_translate(&ft, -pw / 2.0, -ph / 2.0);
  const double a = kTurn * M_PI / 180;
  pixman_f_transform_rotate(&ft, nullptr, std::cos(a), -std::sin(a));
  pixman_f_transform_translate(&ft, nullptr, kW / 2.0, kH / 2.0);
  pixman_transform_t t;
  pixman_transform_from_pixman_f_transform(&t, &ft);
  pixman_image_set_transform(src, &t);
  pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
  // With null bits pixman allocates the buffer itself and frees it on the last unref.
  pixman_image_t *dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, pw, ph, nullptr, 0);
  const pixman_color_t white{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
  const pixman_rectangle16_t all{0, 0, uint16_t(pw), uint16_t(ph)};
  for (auto _ : state) {
    // Repainted in every pass, so each composite starts from plain white; page pixels outside the
    // turned picture stay white.
    pixman_image_fill_rectangles(PIXMAN_OP_SRC, dst, &white, 1, &all);
    pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, 0, 0, 0, 0, 0, 0, pw, ph);
  }
  pixman_image_unref(dst);
  pixman_image_unref(src);
  state.counters["Mpixel/s"] =
      benchmark::Counter(double(kW) * kH * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PixmanCompositeRotated)->Unit(benchmark::kMillisecond)->Iterations(3);
#endif

}  // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  ShellHome home;
  CommitBenchApp app;
  app.body = [](HostApp &) {
    auto *window = new CPageWindowObject;
    NEWPAGEINFO info;
    info.pageInfo.SetBaseResolution(600);
    info.pageInfo.SetUnit(2);
    // 257 / 25.4 x 600 gives 6071 pixels and 364 / 25.4 x 600 gives 8598.
    info.pageInfo.SetPageSize(UCLength(257, 2), UCLength(364, 2));
    if (window->New(&info) != 1) return;
    g_window = window;
    benchmark::RunSpecifiedBenchmarks();
    // Cleared before the window is deleted, so no stale pointer is left behind.
    g_window = nullptr;
    window->DeleteWindow();
  };
  const int result = RunApplication(app);
  benchmark::Shutdown();
  return result;
}
