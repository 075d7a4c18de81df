// A hidden window for tests of the material workers: every message posted to it in the range it
// watches goes to the test's handler when the test pumps.
#pragma once

#include <functional>
#include <map>

#include "platform/win/windows.h"

class PostBox {
 public:
  using Handler = std::function<void(UINT message, WPARAM wParam, LPARAM lParam)>;
  PostBox(UINT first, UINT last, Handler handler) : m_first(first), m_last(last), m_handler(std::move(handler)) {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = "QvTestPostBox";
    RegisterClassExA(&wc);
    hwnd = CreateWindowExA(0, "QvTestPostBox", "", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, nullptr, nullptr, nullptr,
                           nullptr);
    Boxes()[hwnd] = this;
  }
  ~PostBox() {
    Boxes().erase(hwnd);
    DestroyWindow(hwnd);
  }
  PostBox(const PostBox &) = delete;
  PostBox &operator=(const PostBox &) = delete;
  static void Pump() {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
  }
  HWND hwnd;

 private:
  static std::map<HWND, PostBox *> &Boxes() {
    static std::map<HWND, PostBox *> boxes;
    return boxes;
  }
  static LRESULT Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    auto found = Boxes().find(h);
    if (found != Boxes().end() && m >= found->second->m_first && m <= found->second->m_last) {
      found->second->m_handler(m, w, l);
      return 0;
    }
    return DefWindowProcA(h, m, w, l);
  }
  UINT m_first, m_last;
  Handler m_handler;
};
