// A 10-pixel scroll of a 1920 x 1080 page view (the base image shifted, the exposed strip queued and
// rendered, the view presented) on a B4 page at 600 dpi, beside memcpy of the view's bytes.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/view/pageview.h"
#include "app/view/testsupport/popupview.h"
#include "app/windows/pagedochandler.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/layers/qvlayerkind.h"

namespace {

const bool kOffscreen = [] { return setenv("QT_QPA_PLATFORM", "offscreen", 0) == 0; }();

class BenchView : public QvPopupView<CPageView> {
 public:
  void GetWndClassName(UCString &name) override { name = "QvBenchPageView"; }
};

struct ScrollPage {
  QVTestMain main;
  CPageDocHandler *handler = new CPageDocHandler;
  BenchView view;
  ScrollPage() {
    static const bool memory = [] {
      ucGetVirtualMemory()->Create(512u << 20, static_cast<const char *>(nullptr), 0);
      return true;
    }();
    (void)memory;
    auto *page = new QVPageDocument;
    QVPageInfo info;
    info.SetBaseResolution(600);
    info.SetUnit(2);
    info.SetPageSize(UCLength(257, 2, 600), UCLength(364, 2, 600));
    page->CreateNewPage(info, 0);
    QVLayer *ink = page->CreateNewLayer(0, 0, 8, 600, "ink", QVKIND_RASTER_V3, 0);
    page->InsertLayer(ink, -1, 0);
    handler->SetDocument(page);
    const int bar = GetSystemMetrics(SM_CYHSCROLL);
    const RECT r{0, 0, 1920 + bar, 1080 + bar};
    view.Create(nullptr, &r);
    view.AttachDocHandler(handler);
    view.ApplyLayout();
    view.SetScale(0.5, 0, nullptr, 1);
    view.Update(PAGEVIEW_IMMEDIATE, nullptr);
  }
  ~ScrollPage() {
    view.DetachDocHandler();
    view.Close();
    handler->Release();
  }
};

void BM_ScrollTenPixels(benchmark::State &state) {
  (void)kOffscreen;
  ScrollPage p;
  int sign = 1;
  for (auto _ : state) {
    // Back and forth, so that both strips have been rendered once and only the shift and strip remain.
    p.view.ScrollBy(10 * sign, 0, 0, 0);
    sign = -sign;
  }
  state.SetBytesProcessed(int64_t{state.iterations()} * 1920 * 1080 * 4);
}
BENCHMARK(BM_ScrollTenPixels)->Unit(benchmark::kMillisecond);

void BM_MemcpyViewBytes(benchmark::State &state) {
  std::vector<uint8_t> src(size_t{1920} * 1080 * 4, 0x5A), dst(src.size());
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), src.size());
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t{state.iterations()} * static_cast<int64_t>(src.size()));
}
BENCHMARK(BM_MemcpyViewBytes)->Unit(benchmark::kMillisecond);

}  // namespace
