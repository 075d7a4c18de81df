// Building a page view's display list, which happens for every queued redraw while the view renders
// progressively, on pages of 30, 1000 and 9999 layers (rasters, every tenth an open folder holding the
// nine below it), beside a plain copy of the same layer pointers into a list in the same order. Rates
// are layers per second.
#include <benchmark/benchmark.h>

#include "app/view/pageview.h"
#include "app/windows/pagedochandler.h"
#include "bench/benchpage.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvfolderlayer.h"

namespace {

struct Page {
  CPageDocHandler *handler = new CPageDocHandler;
  QVPageDocument *page = new QVPageDocument;
  CPageView view;

  explicit Page(int layers) {
    qvBenchMain();
    QVPageInfo info;
    info.SetBaseResolution(600);
    info.SetUnit(0);
    info.SetPageSize(UCLength(64, 0, 600), UCLength(64, 0, 600));
    page->CreateNewPage(info, 0);
    for (int i = page->GetLayerCount(); i < layers; ++i) {
      const bool folder = i % 10 == 9;
      QVLayer *l = QVLayer::CreateLayer(folder ? QVKIND_FOLDER : QVKIND_RASTER_V3, 0, page, 0);
      if (folder) dynamic_cast<QVFolderLayer *>(l)->SetOpen(1);
      l->SetPaletteIndent(folder || i % 10 == 0 ? 0 : 1);
      l->SetTransparency(200);
      page->GetLayerArray()->SimpleInsert(l, -1);
    }
    handler->SetDocument(page);
    view.AttachDocHandler(handler);
  }
  ~Page() {
    view.DetachDocHandler();
    handler->Release();
  }
};

void BM_BuildDisplayList(benchmark::State &state) {
  Page p(static_cast<int>(state.range(0)));
  QVLayerArray &layers = *p.page->GetLayerArray();
  for (auto _ : state) {
    QVLayerArray d(0);
    p.view.BuildDisplayLayerArray(d, layers, 0);
    benchmark::DoNotOptimize(d.GetCount());
  }
  state.SetItemsProcessed(state.iterations() * layers.GetCount());
}

void BM_PlainCopy(benchmark::State &state) {
  Page p(static_cast<int>(state.range(0)));
  QVLayerArray &layers = *p.page->GetLayerArray();
  for (auto _ : state) {
    QVLayerArray d(0);
    for (int i = 0; i < layers.GetCount(); ++i) d.SimpleInsert(layers.GetLayer(i), -1);
    benchmark::DoNotOptimize(d.GetCount());
  }
  state.SetItemsProcessed(state.iterations() * layers.GetCount());
}

BENCHMARK(BM_BuildDisplayList)->Arg(30)->Arg(1000)->Arg(9999);
BENCHMARK(BM_PlainCopy)->Arg(30)->Arg(1000)->Arg(9999);

}  // namespace
