// A top-level window for the tests of the wrapped controls: it hands their notifications back to them,
// as the program's windows do, and records the commands and popup-slider codes it receives.
#pragma once

#include <vector>

#include "app/controls/ucwwindowimpl.h"
#include "platform/win/windriver.h"

struct QvCommand {
  int id;
  int code;
};

class QvButtonParent : public UCWWindowImplT<UCWindow> {
 public:
  void GetWndClassName(UCString &name) override { name = "QvTestButtonParent"; }
  int Open(int x = 100, int y = 100, int w = 300, int h = 200) {
    return Create(nullptr, WS_POPUP | WS_VISIBLE, 0, 0, "parent", x, y, w, h);
  }
  // A test may have destroyed the window already, so the handle is checked first.
  ~QvButtonParent() override {
    if (m_hWnd && IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
  }
  // Commands are recorded before they are reflected to the child, so they are kept whether or not
  // a child handles them. The slider message and message 2024 stop here and are not reflected.
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD) override {
    if (msg == WM_COMMAND) commands.push_back(QvCommand{LOWORD(wParam), HIWORD(wParam)});
    if (msg == UCW_POPUPSLIDER_NOTIFY) {
      sliderCodes.push_back(HIWORD(wParam));
      return TRUE;
    }
    if (msg == 2024) {
      cleared.push_back(reinterpret_cast<HWND>(wParam));
      return TRUE;
    }
    BOOL handled = FALSE;
    result = ReflectNotifications(hwnd, nullptr, msg, wParam, lParam, handled);
    // WM_COMMAND counts as handled even when no child took it.
    return handled || msg == WM_COMMAND;
  }
  // Returns as soon as the queue is empty instead of waiting for more messages.
  static void Pump() {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
  }
  POINT Screen(HWND of, int x, int y) const {
    POINT p{x, y};
    ::ClientToScreen(of, &p);
    return p;
  }
  // Keeps the order of arrival but drops the ids, for tests with one control.
  std::vector<int> Codes() const {
    std::vector<int> out;
    for (const QvCommand &c : commands) out.push_back(c.code);
    return out;
  }
  std::vector<QvCommand> commands;
  std::vector<int> sliderCodes;
  std::vector<HWND> cleared;
};
