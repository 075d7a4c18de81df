// The selection's whole-mask changes with their undo on an 8000 x 6000 8-bit mask: select all, invert and
// grow, each recorded (the old mask saved as the selection reports it) and undone (the after state taken,
// the old mask put back), beside a memcpy of the mask's bytes. Rates are mask megapixels per second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "app/history/doitemselectarea.h"
#include "app/view/selectarea.h"
#include "app/windows/pagedochandler.h"
#include "bench/benchimage.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/testsupport/qvmaintest.h"

namespace {

constexpr int kWidth = 8000, kHeight = 6000;
const UCRect kShape(500, 400, kWidth - 700, kHeight - 600);

struct MaskPage {
  QVTestMain main;
  CPageDocHandler *handler = new CPageDocHandler;
  CSelectArea *area = nullptr;
  MaskPage() {
    qvBenchMemory();
    auto *page = new QVPageDocument;
    QVPageInfo info;
    info.SetBaseResolution(600);
    info.SetUnit(0);
    info.SetPageSize(UCLength(kWidth, 0, 600), UCLength(kHeight, 0, 600));
    page->CreateNewPage(info, 0);
    page->GetPageInfo()->SetStructure(1, 0);
    handler->SetDocument(page);
    area = handler->GetSelectArea();
    area->CreateMaskLayers(8);
  }
  ~MaskPage() { handler->Release(); }
  void Shape() { area->SelectRect(nullptr, kShape, SELECT_NEW, 1, 0); }
};

void setRate(benchmark::State &state) {
  state.counters["Mpx/s"] =
      benchmark::Counter(double(kWidth) * kHeight * state.iterations() / 1e6, benchmark::Counter::kIsRate);
}

void BM_MaskMemcpyReference(benchmark::State &state) {
  const size_t bytes = size_t(kWidth) * kHeight;
  std::vector<uint8_t> from(bytes, 0xFF), to(bytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::ClobberMemory();
  }
  setRate(state);
}
BENCHMARK(BM_MaskMemcpyReference)->Unit(benchmark::kMillisecond);

// 0 select all, 1 invert, 2 grow by 50; the second argument 0 runs the change alone, without its record.
void BM_SelectionChangeAndUndo(benchmark::State &state) {
  MaskPage p;
  const int op = static_cast<int>(state.range(0));
  const int recorded = static_cast<int>(state.range(1));
  for (auto _ : state) {
    state.PauseTiming();
    p.Shape();
    state.ResumeTiming();
    auto *record = new CDoItemSelectArea(p.handler);
    if (recorded) record->Begin(p.area);
    if (op == 0)
      p.area->SelectAll(nullptr);
    else if (op == 1)
      p.area->Invert(nullptr, 1);
    else
      p.area->Grow(50, 0, 0);
    if (recorded) {
      record->End(p.area);
      UNDO_REPORT report;
      record->Undo(report);
    }
    state.PauseTiming();
    delete record;
    state.ResumeTiming();
  }
  setRate(state);
}
BENCHMARK(BM_SelectionChangeAndUndo)->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kMillisecond);

}  // namespace
