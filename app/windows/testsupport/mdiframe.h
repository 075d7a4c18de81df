#pragma once
// A main frame with its document client, as the application makes it, for tests on a real screen.
#include "common/window/ucwenv.h"
#include "platform/win/winctl.h"

inline LRESULT QvTestFrameProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  return DefFrameProcA(h, ucwGetClientWnd(), m, w, l);
}

// Registers the frame class, makes the frame at (x, y) with the menu bar if any and its client filling
// it, and makes them the program's main windows.
inline HWND QvTestMakeMdiFrame(const char *className, int width, int height, int x = 20, int y = 20,
                               HMENU menu = nullptr) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = QvTestFrameProc;
  wc.lpszClassName = className;
  RegisterClassExA(&wc);
  HWND frame = CreateWindowExA(0, className, "Sprig", WS_OVERLAPPEDWINDOW | WS_VISIBLE, x, y, width, height,
                               nullptr, menu, nullptr, nullptr);
  CLIENTCREATESTRUCT ccs{nullptr, 61000};
  RECT inside;
  GetClientRect(frame, &inside);
  HWND client = CreateWindowExA(0, "MDICLIENT", "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, inside.right,
                                inside.bottom, frame, nullptr, nullptr, &ccs);
  ucwSetMainWnd(frame, client);
  return frame;
}
