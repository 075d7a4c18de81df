/*
 * Backs the test hooks with a real popup window whose procedure stores the low word of each
 * WM_COMMAND in one process-wide list, cleared by each new TestHooks and emptied by TakeCommands.
 */
#include "app/shell/testsupport/shelltesthooks.h"

#include "common/resource/ucstringresource.h"
#include "platform/res/qvres.h"

namespace {
std::vector<int> &commands() {
  static std::vector<int> list;
  return list;
}
LRESULT mainProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_COMMAND) commands().push_back(LOWORD(w));
  return DefWindowProcA(h, m, w, l);
}
}  // namespace

TestHooks::TestHooks() {
  static bool registered = false;
  if (!registered) {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpszClassName = "QvShellTestMain";
    wc.lpfnWndProc = mainProc;
    RegisterClassExA(&wc);
    registered = true;
  }
  main = CreateWindowExA(0, "QvShellTestMain", "", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
  commands().clear();
  previous = SetShellHooks(this);
}

// Hooks nest: the ones found at construction come back here, so instances must end in reverse
// order.
TestHooks::~TestHooks() {
  SetShellHooks(previous);
  if (main) DestroyWindow(main);
}

std::vector<int> TestHooks::TakeCommands() {
  std::vector<int> out;
  out.swap(commands());
  return out;
}

void LoadProgramTexts() {
  static bool loaded = false;
  if (loaded) return;
  HMODULE m = qvResGetModule();
  // When the resource is not found or not added, loaded stays false and the next call tries again.
  if (HRSRC r = qvResFindEx(m, QVRES_TYPE_TEXT, qvResIntResource(1), 1033)) loaded = ucGetStringResource()->AddResource(m, r) == 1;
}
