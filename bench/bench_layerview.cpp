// The layer palette's view over a page of 300 raster layers in thumbnail mode 1: the whole list image
// redrawn, and a hover moving between two header buttons, which redraws the two parts; beside memcpy of
// the same list image.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "app/palettes/layerpalette.h"
#include "app/palettes/layerview.h"
#include "app/shell/apppreference.h"
#include "app/shell/paletteobjects.h"
#include "app/shell/testsupport/apphost.h"
#include "app/shell/testsupport/shellhome.h"
#include "app/windows/pagedlgdata.h"
#include "app/windows/pagewindow.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"
#include "platform/win/windows.h"

namespace {

constexpr int kLayers = 300;

struct BenchApp : HostApp {
  CLayerPalette *palette = nullptr;
  CPageWindow *NewPageWindow() override { return new CPageWindowObject; }

 protected:
  void CreateMainWindows() override {
    HostApp::CreateMainWindows();
    palette = new CLayerPaletteObject;
    AddPalette(palette);
    const RECT r{560, 0, 790, 980};
    palette->Create(frame, &r);
  }
};

BenchApp *g_app = nullptr;

CLayerView *View() { return g_app && g_app->palette ? g_app->palette->GetLowerView() : nullptr; }

void BM_LayerViewRedraw300(benchmark::State &state) {
  CLayerView *view = View();
  if (!view || !view->GetImage().IsValid()) {
    state.SkipWithError("no layer view");
    return;
  }
  state.counters["rows"] = view->GetDisplayList().GetSize();
  for (auto _ : state) {
    view->DrawImage();
    benchmark::ClobberMemory();
  }
  const UCBitmap &image = view->GetImage();
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(image.GetRowBytes()) * image.GetHeight());
}

// The pointer moving from the drawing section's new-layer button to its triangle and back: each move
// redraws the button left and the one entered.
void BM_LayerViewHoverTwoParts(benchmark::State &state) {
  CLayerView *view = View();
  if (!view || !view->GetImage().IsValid()) {
    state.SkipWithError("no layer view");
    return;
  }
  view->Scroll(-100000, 0);
  UCRect header[7];
  view->HeaderGeometry(0, header);
  const UCRect area = view->ListArea();
  const auto at = [&](const UCRect &r) {
    return MAKELPARAM((r.left + r.right) / 2 + area.left, (r.top + r.bottom) / 2 + area.top);
  };
  const LPARAM a = at(header[0]), b = at(header[1]);
  int flip = 0;
  for (auto _ : state) {
    ::SendMessageA(*view, WM_MOUSEMOVE, 0, (flip ^= 1) ? a : b);
    benchmark::ClobberMemory();
  }
  state.counters["hot"] = view->GetHot().flags != 0;
}

// The same list image copied once.
void BM_MemcpyListImage(benchmark::State &state) {
  CLayerView *view = View();
  if (!view || !view->GetImage().IsValid()) {
    state.SkipWithError("no layer view");
    return;
  }
  // The bits are reached while the bitmap is locked; a copy of the handle locks it.
  UCBitmap image(view->GetImage());
  const size_t bytes = static_cast<size_t>(image.GetRowBytes()) * image.GetHeight();
  std::vector<unsigned char> to(bytes);
  image.Lock();
  const unsigned char *from = image.GetBaseAddress();
  if (!from) {
    image.Unlock();
    state.SkipWithError("the list image has no bits");
    return;
  }
  for (auto _ : state) {
    std::memcpy(to.data(), from, bytes);
    benchmark::ClobberMemory();
  }
  image.Unlock();
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}

}  // namespace

BENCHMARK(BM_LayerViewRedraw300);
BENCHMARK(BM_LayerViewHoverTwoParts);
BENCHMARK(BM_MemcpyListImage);

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  ShellHome home;
  BenchApp app;
  g_app = &app;
  app.body = [](HostApp &a) {
    auto &self = static_cast<BenchApp &>(a);
    self.Preferences()->m_layerPaletteThumbnailMode = 1;
    auto *window = new CPageWindowObject;
    NEWPAGEINFO info;
    info.pageInfo.SetBaseResolution(600);
    info.pageInfo.SetUnit(0);
    info.pageInfo.SetPageSize(UCLength(300, 0, 600), UCLength(400, 0, 600));
    if (window->New(&info) != 1) return;
    QVPageDocument *page = window->GetPageDocument();
    for (int i = 0; i < kLayers; ++i) {
      const std::string name = "layer " + std::to_string(i);
      QVLayer *layer = page->CreateNewLayer(0, 0, 8, page->GetBaseResolution(), name.c_str(), QVKIND_RASTER_V3, 1);
      page->GetLayerArray()->SimpleInsert(layer, -1);
      layer->UpdateTumbnail(SIZE{36, 36}, 1, 1);
    }
    ::ShowWindow(*self.palette, SW_SHOWNOACTIVATE);
    self.palette->Update(0, nullptr);
    benchmark::RunSpecifiedBenchmarks();
    page->GetLayerArray()->SetCurrentLayer(nullptr, 0, 1);
    window->DeleteWindow();
  };
  const int result = RunApplication(app);
  benchmark::Shutdown();
  return result;
}
