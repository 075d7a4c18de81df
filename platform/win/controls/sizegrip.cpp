// The size grip of scroll bars and status bars: three diagonal lines in the corner, and a press on it
// sizes the top-level window while the button is held.
#include <chrono>
#include <thread>

#include "platform/win/controls/controls_p.h"
#include "platform/win/core/wincore_p.h"

namespace qvw {

void paintSizeGrip(HDC dc, const RECT &client) {
  HPEN shadow = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
  HGDIOBJ oldPen = SelectObject(dc, shadow);
  for (int d = 3; d < kSizeGrip; d += 4) {
    MoveToEx(dc, client.right - d, client.bottom - 1, nullptr);
    LineTo(dc, client.right, client.bottom - 1 - d);
  }
  SelectObject(dc, oldPen);
  DeleteObject(shadow);
}

void trackSizeGrip(HWND control, POINT start) {
  HWND top = GetAncestor(control, GA_ROOT);
  RECT first;
  if (!top || !GetWindowRect(top, &first)) return;
  auto held = [] {
    bool down = GetAsyncKeyState(GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON) & 0x8000;
    if (down && !testClock()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return down;
  };
  POINT last = start;
  for (bool down = true; down;) {
    down = held();
    if (!IsWindow(top)) return;
    POINT p;
    GetCursorPos(&p);
    if (p.x == last.x && p.y == last.y) continue;
    last = p;
    const int width = first.right - first.left + p.x - start.x, height = first.bottom - first.top + p.y - start.y;
    SetWindowPos(top, nullptr, 0, 0, width > kSizeGrip ? width : kSizeGrip, height > kSizeGrip ? height : kSizeGrip,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

}  // namespace qvw
