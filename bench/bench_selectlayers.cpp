// The selection made again from the page's visible selection layers on an A4 page at 600 dpi (4961 x 7016):
// replacing it by the union of two 1-bit selection layers, adding the union to it and taking it away,
// beside a flat loop taking the larger of two byte planes of the page's size, the least the union costs.
// Rates are page megapixels per second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "app/view/selectarea.h"
#include "app/windows/pagedochandler.h"
#include "bench/benchimage.h"
#include "common/image/ucvoffscreen.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/documents/testsupport/qvpagetest.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"

namespace {

constexpr int kWidth = 4961, kHeight = 7016;

struct LayersPage {
  QVTestMain main;
  CPageDocHandler *handler = new CPageDocHandler;
  LayersPage() {
    qvBenchMemory();
    auto *page = new QVPageDocument;
    QVPageInfo info;
    info.SetBaseResolution(600);
    info.SetUnit(0);
    info.SetPageSize(UCLength(kWidth, 0, 600), UCLength(kHeight, 0, 600));
    page->CreateNewPage(info, 0);
    handler->SetDocument(page);
    QVLayer *a = qvAddLayer(*page, QVKIND_SELECT_AREA, 1, "a");
    QVLayer *b = qvAddLayer(*page, QVKIND_SELECT_AREA, 1, "b");
    a->GetOffscreenImage()->RectFill(UCRect(300, 400, 3000, 5000), 0, 0xFF000000u);
    b->GetOffscreenImage()->RectFill(UCRect(2000, 3000, kWidth - 300, kHeight - 400), 0, 0xFF000000u);
    handler->GetSelectArea()->CreateMaskLayers(1);
    handler->GetSelectArea()->SelectRect(nullptr, UCRect(100, 100, 1000, 1000), SELECT_NEW, 0, 0);
  }
  ~LayersPage() { handler->Release(); }
};

void setRate(benchmark::State &state) {
  state.counters["Mpx/s"] =
      benchmark::Counter(double(kWidth) * kHeight * state.iterations() / 1e6, benchmark::Counter::kIsRate);
}

void BM_UnionFlatLoopReference(benchmark::State &state) {
  const size_t n = size_t(kWidth) * kHeight;
  std::vector<uint8_t> a(n, 0), b(n, 255), out(n);
  for (auto _ : state) {
    for (size_t i = 0; i < n; ++i) out[i] = std::max(a[i], b[i]);
    benchmark::ClobberMemory();
  }
  setRate(state);
}
BENCHMARK(BM_UnionFlatLoopReference)->Unit(benchmark::kMillisecond);

// 0 replace, 1 add, 2 subtract; no undo record, no refresh.
void BM_SelectionFromLayers(benchmark::State &state) {
  LayersPage p;
  const int how = static_cast<int>(state.range(0));
  for (auto _ : state) {
    const int done = how == 2 ? p.handler->SubtractLayersFromSelection(0, 0) : p.handler->SelectFromLayers(how, 0, 0);
    benchmark::DoNotOptimize(done);
  }
  setRate(state);
}
BENCHMARK(BM_SelectionFromLayers)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
