// One overlay pass of a page view's ten control layers at 1920 x 1080 with the filter handles, the
// launcher row, the frame handles and the print shading all showing; beside it the print shade put
// behind the overlay by the control and by pixman's reverse over.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstring>
#include <memory>
#include <random>

#include "app/canvas/filtercontrol.h"
#include "app/canvas/launchercontrol.h"
#include "app/canvas/pageresizecontrol.h"
#include "app/canvas/printcontrol.h"
#include "app/view/selectarea.h"
#include "app/view/testsupport/pageviewtest.h"
#include "core/documents/qvprintsettings.h"
#include "core/layers/qvbitmaplayer.h"
#include "core/layers/qvlayerkind.h"
#include "core/render/qvbitmap.h"

namespace {

// Times drawing a page view's control layers into a full-window overlay, and two ways of putting a
// shade image behind that overlay. All three benchmarks share one Scene, built by GetScene on
// first use, and with it the same overlay memory. Each iteration therefore starts with Clear,
// whose cost is part of every figure.
constexpr int kW = 1920, kH = 1080;

// The bench has no page window to be the active one.
class ShownLauncher : public CLauncherControl {
 public:
  using CLauncherControl::CLauncherControl;

 protected:
  int IsActiveWindow(CPageView *) override { return 1; }
  int IsModal() override { return 0; }
};

// The page and view in t are declared first, so they exist before the settings and bitmaps and are
// destroyed after them.
struct Scene {
  TestPage t{2400, 1800, 1, 0};
  QVPrintSettings settings;
  QVBitmap overlay, base, shade;

  Scene() {
    const RECT r{0, 0, kW, kH};
    t.view.Create(nullptr, &r);
    t.view.SetScaleAt(0.5, nullptr, 1);
    // 0x113 is 0x100 + 0x10 + 0x2 + 0x1, one bit for each of the four layers.
    t.view.SetViewFlags(0x113);  // filter, print, frame and launcher
    t.view.SetViewFlag(4, 1, 0);
    CPageView *view = &t.view;

    auto *filter = static_cast<CFilterControl *>(view->GetControlLayer(PAGEVIEW_CONTROL_FILTER));
    filter->SetHandleCount(10);
    for (int i = 0; i < 10; ++i) filter->SetHandlePoint(i, UCPoint(200 + 180 * i, 300 + 90 * i));

    auto *launcher = new ShownLauncher(t.page);
    // BM_ControlsPass fetches the layers by index, so the replacement has to sit in this slot to
    // be the one drawn.
    view->SetControlLayer(PAGEVIEW_CONTROL_LAUNCHER, launcher);
    CSelectArea *area = t.handler->GetSelectArea();
    area->SetRect(UCRect(800, 600, 1400, 1000), 0);
    area->SetState(1, 0);
    // Called after the selection is set, so the items are built with a 600 x 400 selection in
    // place.
    launcher->BuildItems(view);

    auto *folder = dynamic_cast<QVBitmapLayer *>(t.Add(QVKIND_FRAME_FOLDER));
    folder->SetFrameArea(UCRect(100, 100, 2200, 1700));
    static_cast<CPageResizeControl *>(view->GetControlLayer(PAGEVIEW_CONTROL_PAGE_RESIZE))->SetTarget(t.page, folder);

    auto *print = static_cast<CPrintControl *>(view->GetControlLayer(PAGEVIEW_CONTROL_PRINT));
    print->SetPaper(2000, 1400, 600);
    settings.m_srcKind = 2;
    settings.m_details.m_area = 2;
    settings.m_outputSize = 3;
    settings.m_separate = 1;
    settings.m_separateCount = 2;
    // The control is handed the address of settings; as a member it stays valid as long as the
    // scene does.
    print->LayoutSheets(&settings, view);
    print->DistributeSheets(view, 1);

    overlay.Create(kW, kH, 32);
    base.Create(kW, kH, 32);
    shade.Create(kW, kH, 32);
    // The fixed seed gives the same pixels in every run. Alpha bytes are random too, so the shade
    // mixes all degrees of transparency and its colour bytes may exceed their alpha.
    std::mt19937 random(3);
    for (int y = 0; y < kH; ++y) {
      // Rows are stepped by GetRowBytes, so a row longer than the 7680 bytes of 1920 pixels is
      // still addressed correctly.
      unsigned char *b = base.GetBaseAddress() + static_cast<ptrdiff_t>(y) * base.GetRowBytes();
      unsigned char *s = shade.GetBaseAddress() + static_cast<ptrdiff_t>(y) * shade.GetRowBytes();
      for (int x = 0; x < kW * 4; ++x) {
        b[x] = static_cast<unsigned char>(random());
        s[x] = static_cast<unsigned char>(random());
      }
    }
  }
  void Clear() { std::memset(overlay.GetBaseAddress(), 0, static_cast<size_t>(overlay.GetRowBytes()) * kH); }
};

Scene &GetScene() {
  static std::unique_ptr<Scene> scene(new Scene);
  return *scene;
}

// What the view's render pass does once its overlay layers are drawn.
void BM_ControlsPass(benchmark::State &state) {
  Scene &s = GetScene();
  const UCRect client(0, 0, kW, kH);
  for (auto _ : state) {
    s.Clear();
    // Layers are drawn in rising index order into the one overlay, each finding what the earlier
    // ones left there. A slot without a control is skipped.
    for (int i = 0; i < PAGEVIEW_CONTROL_COUNT; ++i)
      if (CBitmapControl *c = s.t.view.GetControlLayer(i)) c->BitmapBlendRender(s.overlay, &s.t.view, client, s.base);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kW * kH);
}
BENCHMARK(BM_ControlsPass)->Unit(benchmark::kMillisecond);

void BM_ShadeBehindOverlay(benchmark::State &state) {
  Scene &s = GetScene();
  for (auto _ : state) {
    s.Clear();
    // Needs the cleared overlay: without it, later rounds would put the shade behind the pixels of
    // the round before and measure a different blend.
    CPrintControl::CompositeShade(s.overlay, s.shade);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kW * kH);
}
BENCHMARK(BM_ShadeBehindOverlay)->Unit(benchmark::kMillisecond);

// The reference: the same shade put behind the same overlay by pixman.
void BM_PixmanOverReverse(benchmark::State &state) {
  Scene &s = GetScene();
  // Both pixman images wrap the scene's memory without copying it, so the unref calls after the
  // loop free only the wrappers and the bitmaps stay usable for other benchmarks.
  pixman_image_t *src = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH,
                                                 reinterpret_cast<uint32_t *>(s.shade.GetBaseAddress()),
                                                 s.shade.GetRowBytes());
  pixman_image_t *dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH,
                                                 reinterpret_cast<uint32_t *>(s.overlay.GetBaseAddress()),
                                                 s.overlay.GetRowBytes());
  for (auto _ : state) {
    s.Clear();
    // Reverse over adds the source times (1 - destination alpha). On the cleared overlay that
    // factor is 1, so the shade arrives unchanged.
    pixman_image_composite32(PIXMAN_OP_OVER_REVERSE, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kW, kH);
    benchmark::ClobberMemory();
  }
  pixman_image_unref(src);
  pixman_image_unref(dst);
  state.SetItemsProcessed(state.iterations() * kW * kH);
}
BENCHMARK(BM_PixmanOverReverse)->Unit(benchmark::kMillisecond);

}  // namespace
