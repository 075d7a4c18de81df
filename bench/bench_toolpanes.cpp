// One keystroke in the pen's size edit: the value written and broadcast to the pen's panes, the brush
// control popup and 40 further listeners, beside a flat loop making as many virtual calls and parsing
// the number once.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "app/dialogs/penpanes.h"
#include "app/palettes/brushcontrolpalette.h"
#include "app/shell/testsupport/apphost.h"
#include "app/shell/testsupport/shellhome.h"
#include "app/tools/pentool.h"
#include "platform/win/windows.h"

namespace {

struct Listener : CEventHandler {
  void OnEvent(int type, intptr_t value, void *) override { seen += type + static_cast<int>(value); }
  long seen = 0;
};

// The handlers a broadcast walks, to give the flat loop as many calls.
struct BenchApp : HostApp {
  int HandlerCount() const { return eventHandlers.GetSize(); }
};

constexpr int kListeners = 40;
BenchApp *g_app = nullptr;
int g_reached = 0;

void BM_SizeKeystrokeBroadcast(benchmark::State &state) {
  CPenToolParam pen;
  UCWindow parent(g_app->frame);
  std::vector<std::unique_ptr<UCWindow>> panes;
  for (int i = 0; i < 4; ++i) panes.emplace_back(pen.CreatePane(&parent, i));
  auto *general = dynamic_cast<CWPenGeneralToolDlg *>(panes[2].get());
  if (!general) {
    state.SkipWithError("no general pane");
    return;
  }
  CBrushControlButton::GetSharedPopup();
  std::vector<Listener> listeners(kListeners);
  for (Listener &l : listeners) g_app->AddEventHandler(&l);
  HWND size = GetDlgItem(*general, CWPenGeneralToolDlgBase::kSizeEdit);
  SetWindowTextA(size, "1.5");
  const WPARAM change = MAKEWPARAM(CWPenGeneralToolDlgBase::kSizeEdit, EN_CHANGE);
  g_reached = g_app->HandlerCount();
  state.counters["handlers"] = g_reached;
  for (auto _ : state) {
    SendMessageA(*general, WM_COMMAND, change, reinterpret_cast<LPARAM>(size));
    benchmark::DoNotOptimize(pen.m_general.m_size);
  }
  for (Listener &l : listeners) g_app->RemoveEventHandler(&l);
  for (auto &p : panes)
    if (p) DestroyWindow(*p);
}

// The same number of virtual calls as the broadcast reaches, and one number parsed.
void BM_FlatVirtualCallsAndParse(benchmark::State &state) {
  std::vector<std::unique_ptr<Listener>> listeners;
  const int count = g_reached > 0 ? g_reached : kListeners;
  for (int i = 0; i < count; ++i) listeners.push_back(std::make_unique<Listener>());
  state.counters["handlers"] = count;
  std::vector<CEventHandler *> handlers;
  for (auto &l : listeners) handlers.push_back(l.get());
  const char *text = "1.5";
  for (auto _ : state) {
    double v = std::strtod(text, nullptr);
    benchmark::DoNotOptimize(v);
    for (CEventHandler *h : handlers) h->OnEvent(6, 1, nullptr);
    benchmark::ClobberMemory();
  }
}

}  // namespace

BENCHMARK(BM_SizeKeystrokeBroadcast);
BENCHMARK(BM_FlatVirtualCallsAndParse);

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  ShellHome home;
  BenchApp app;
  g_app = &app;
  app.body = [](HostApp &) { benchmark::RunSpecifiedBenchmarks(); };
  const int result = RunApplication(app);
  benchmark::Shutdown();
  return result;
}
