// A key typed into a text on a B4 story page at 600 dpi (five inked panels, a dot tone, two balloons),
// in the running program's page window at 50 % with the navigator shown: from the key's message to the
// words on the window, a character and a BackSpace in turn, with the median, the 99th percentile and the
// slowest key. Beside it the same work done bare: the blocks under the words rendered again from the
// page's layers and the view's bytes copied once.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "app/dialogs/propertytextdlg.h"
#include "app/palettes/navigator.h"
#include "app/palettes/testsupport/navigatorapp.h"
#include "app/palettes/propertypalette.h"
#include "app/palettes/propertytextview.h"
#include "app/shell/testsupport/apphost.h"
#include "app/shell/testsupport/shellhome.h"
#include "app/shell/testsupport/storypage.h"
#include "app/view/pageeditview.h"
#include "app/view/pageview.h"
#include "app/view/testsupport/rendertoend.h"
#include "app/windows/pagedlgdata.h"
#include "app/windows/pagewindow.h"
#include "common/image/ucvoffscreencache.h"
#include "common/image/ucvoffscreenlock.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"
#include "core/render/qvbitmap.h"
#include "core/render/qvrender.h"
#include "core/text/qvtextlayer.h"
#include "platform/win/windows.h"

namespace {

// The navigator beside the page window, and the property palette whose text tab edits the words.
struct TypingApp : NavigatorApp {
  CPropertyPalette *palette = nullptr;
};

struct Typing {
  CPageWindow *window = nullptr;
  CPageView *view = nullptr;
  CPropertyTextView *text = nullptr;
  HWND edit = nullptr;
};
Typing g_typing;

void Pump() {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
}

void Percentiles(benchmark::State &state, std::vector<double> ms) {
  if (ms.empty()) return;
  std::sort(ms.begin(), ms.end());
  const auto at = [&](double q) { return ms[std::min(ms.size() - 1, static_cast<size_t>(q * double(ms.size())))]; };
  state.counters["p50_ms"] = at(0.5);
  state.counters["p99_ms"] = at(0.99);
  state.counters["max_ms"] = ms.back();
}

void BM_KeyToPixel(benchmark::State &state) {
  const Typing &t = g_typing;
  if (!t.edit) {
    state.SkipWithError("no text is edited");
    return;
  }
  std::vector<double> ms;
  ms.reserve(1024);
  int add = 1;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (add) {
      SendMessageA(t.edit, WM_KEYDOWN, 'A', 1);
      SendMessageA(t.edit, WM_CHAR, 'a', 1 | (LPARAM{0x1E} << 16));
    } else {
      SendMessageA(t.edit, WM_KEYDOWN, VK_BACK, 1);
    }
    Pump();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    add ^= 1;
  }
  Percentiles(state, std::move(ms));
}
BENCHMARK(BM_KeyToPixel)->Iterations(400)->Unit(benchmark::kMillisecond);

// The blocks of the view's cache under the words rendered again from the page's layers, and the view's
// bytes copied as once to the screen.
void BM_KeyToPixelReference(benchmark::State &state) {
  const Typing &t = g_typing;
  QVRender *render = t.view ? t.view->GetRender() : nullptr;
  UCVOffscreen *cache = render && render->m_pageCache ? render->m_pageCache->GetThisOffscreen() : nullptr;
  QVTextLayer *words = t.text ? t.text->GetEditedTextLayer() : nullptr;
  const QVBitmap *shown = t.view ? t.view->GetBaseImage() : nullptr;
  if (!cache || !words || !shown) {
    state.SkipWithError("no text is edited");
    return;
  }
  const UCRect area = words->GetTextAreaForPage(0);
  const double k = t.view->GetRenderScaleValue() / 4096.0;
  const UCRect c(static_cast<int>(area.left * k) - 1, static_cast<int>(area.top * k) - 1,
                 static_cast<int>(area.right * k) + 2, static_cast<int>(area.bottom * k) + 2);
  std::vector<UCRect> requests;
  UCBlockGetter blocks(cache, c & cache->GetRect(), 1);
  for (UCRect b; blocks.GetNextBlock(b);) requests.push_back(b);
  std::vector<int> done(requests.size());
  QVRender::RENDER_INFO info;
  info.partial = 1;
  info.viewZoom = t.view->GetScaleValue();
  info.cacheScale = t.view->GetRenderScaleValue();
  UCPoint origin;
  t.view->GetPageOrigin(origin);
  QVLayerArray *layers = t.window->GetPageDocument()->GetLayerArray();
  const size_t bytes = size_t(shown->GetRowBytes()) * size_t(shown->GetHeight());
  std::vector<unsigned char> screen(bytes);
  std::vector<double> ms;
  ms.reserve(1024);
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    render->BlocksRender(requests.data(), static_cast<int>(requests.size()), done.data(), origin, layers, info, t.view,
                         15);
    std::memcpy(screen.data(), shown->GetBaseAddress(), bytes);
    benchmark::ClobberMemory();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  state.counters["blocks"] = static_cast<double>(requests.size());
  Percentiles(state, std::move(ms));
}
BENCHMARK(BM_KeyToPixelReference)->Iterations(400)->Unit(benchmark::kMillisecond);

// The story page in a page window at 50 %, a text in the first panel edited in the text tab.
bool Prepare(TypingApp &app) {
  const QvStoryPageLayout layout = QvStoryLayout(kQvB4Width, kQvB4Height);
  auto *window = new CPageWindowObject;
  NEWPAGEINFO info;
  info.pageInfo.SetBaseResolution(600);
  info.pageInfo.SetUnit(0);
  info.pageInfo.SetPageSize(UCLength(layout.width, 0, 600), UCLength(layout.height, 0, 600));
  if (window->New(&info) != 1) return false;
  ::MoveWindow(*window, 0, 0, 780, 560, TRUE);
  QVPageDocument *page = window->GetPageDocument();
  while (page->GetLayerCount() > 0) page->DeleteLayer(page->GetLayer(0), 1);
  page->ShowProgress(0);
  if (QvFillStoryPage(*page, layout).balloons.size() != layout.balloons.size()) return false;
  auto *words = dynamic_cast<QVTextLayer *>(QVLayer::CreateLayer(QVKIND_TEXT, 0, page, 0));
  if (!words) return false;
  words->Create(600, nullptr);
  words->SetString("a");
  const UCRect &first = layout.panels[0];
  const double k = page->GetOffsetResolution() / 600.0;
  const UCPoint at(first.left + first.Width() * 3 / 10, first.top + first.Height() / 8);
  words->SetOffset(UCPoint(static_cast<int32_t>(at.x * k), static_cast<int32_t>(at.y * k)));
  words->RefreshTextBitmap();
  page->InsertLayer(words, -1, 0);

  app.palette = new CPropertyPalette;
  const RECT r{560, 200, 780, 560};
  app.palette->Create(app.frame, &r);
  app.AddPalette(app.palette);
  page->GetLayerArray()->SetCurrentLayer(words, 0, 1);
  CPropertyTextView *text = app.palette->GetTextView();
  text->RequestEditing();
  app.palette->Update(0, nullptr);
  if (app.palette->GetCurrentViewKind() != PROPERTY_TEXT) app.palette->SelectViewByKind(PROPERTY_TEXT);
  else text->Update();
  if (!text->IsEditing() || !text->GetDialog()) return false;

  CPageView *view = window->GetPageView();
  view->SetScaleAt(0.5, nullptr, 0);
  UCPoint canvas;
  view->PageToCanvas(canvas, at.x - 400, at.y - 200);
  view->ScrollBy(canvas.x - view->GetHScrollPos(), canvas.y - view->GetVScrollPos(), 0, 0);
  Pump();
  QvRenderToEnd(view);
  ::UpdateWindow(*app.navigator->GetNavigateView());
  g_typing = Typing{window, view, text, text->GetDialog()->GetEdit()};
  return g_typing.edit != nullptr;
}

}  // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  ShellHome home;
  TypingApp app;
  app.body = [](HostApp &a) {
    auto &self = static_cast<TypingApp &>(a);
    const bool ready = Prepare(self);
    if (!ready) g_typing = Typing{};
    benchmark::RunSpecifiedBenchmarks();
    if (self.palette) self.palette->SelectViewByKind(0);
    if (g_typing.window) g_typing.window->DeleteWindow();
  };
  RunApplication(app);
  benchmark::Shutdown();
  return 0;
}
