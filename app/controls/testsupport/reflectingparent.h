// A top-level parent that sends its children's notifications back to them, as the program's windows do,
// counting the drawings it passes on.
#pragma once

#include "app/controls/ucwwindowimpl.h"

struct QvReflectingParent {
  HWND hwnd;
  static inline int draws = 0;
  QvReflectingParent() {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpszClassName = "QvReflectingParent";
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
      if (m == WM_DRAWITEM) ++draws;
      BOOL handled = FALSE;
      LRESULT r = ucwReflectNotifications(h, nullptr, m, w, l, handled);
      return handled ? r : DefWindowProcA(h, m, w, l);
    };
    RegisterClassExA(&wc);
    hwnd = CreateWindowExA(0, "QvReflectingParent", "", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 400, 300, nullptr, nullptr,
                           nullptr, nullptr);
    draws = 0;
  }
  ~QvReflectingParent() {
    DestroyWindow(hwnd);
    UnregisterClassA("QvReflectingParent", nullptr);
  }
  HWND page() const {
    return CreateWindowExA(0, "Static", "", WS_CHILD, 0, 0, 10, 10, hwnd, nullptr, nullptr, nullptr);
  }
};

