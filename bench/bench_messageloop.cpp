// The program's message loop per message with 15 message filters registered, beside a bare
// PeekMessageA / DispatchMessageA loop over the same posted messages in the same program.
#include <benchmark/benchmark.h>

#include "app/shell/ucwmessageloop.h"

namespace {

constexpr int kMessages = 1000;

LRESULT countingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  static int handled = 0;
  if (msg == WM_APP) {
    benchmark::DoNotOptimize(++handled);
    return 0;
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

HWND benchWindow() {
  static HWND window = [] {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = countingProc;
    wc.lpszClassName = "QvBenchLoopWindow";
    RegisterClassExA(&wc);
    return CreateWindowExA(0, "QvBenchLoopWindow", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  }();
  return window;
}

// A filter that looks at the message as the program's filters do and lets it pass.
struct PassingFilter : UCWMessageFilter {
  UINT wanted = WM_KEYDOWN;
  BOOL PreTranslateMessage(MSG *msg) override { return msg->message == wanted && msg->wParam == VK_F24; }
};

void postBatch(HWND window) {
  for (int i = 0; i < kMessages; ++i) PostMessageA(window, WM_APP, static_cast<WPARAM>(i), 0);
}

void BM_MessageLoopWith15Filters(benchmark::State &state) {
  HWND window = benchWindow();
  UCWMessageLoop loop;
  PassingFilter filters[15];
  for (PassingFilter &f : filters) loop.AddMessageFilter(&f);
  for (auto _ : state) {
    postBatch(window);
    PostQuitMessage(0);
    benchmark::DoNotOptimize(loop.Run());
  }
  state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_MessageLoopWith15Filters);

void BM_BarePeekDispatchLoop(benchmark::State &state) {
  HWND window = benchWindow();
  for (auto _ : state) {
    postBatch(window);
    PostQuitMessage(0);
    MSG msg;
    for (;;) {
      if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) continue;
      if (msg.message == WM_QUIT) break;
      DispatchMessageA(&msg);
    }
  }
  state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_BarePeekDispatchLoop);

}  // namespace
