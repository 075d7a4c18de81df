#include <gtest/gtest.h>

#include "platform/win/windows.h"
#include "platform/win/windriver.h"

namespace {

// Windows that fill their client with the colour in their user data.
LRESULT solidProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    RECT r;
    GetClientRect(h, &r);
    HBRUSH b = CreateSolidBrush(static_cast<COLORREF>(GetWindowLongPtrA(h, GWLP_USERDATA)));
    FillRect(dc, &r, b);
    DeleteObject(b);
    EndPaint(h, &ps);
    return 0;
  }
  return DefWindowProcA(h, m, w, l);
}

struct Scene {
  HWND top = nullptr;
  Scene() {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = solidProc;
    wc.lpszClassName = "QvSolid";
    RegisterClassExA(&wc);
    top = make(nullptr, RGB(255, 255, 255), 0, 0, 200, 150, WS_POPUP | WS_CLIPCHILDREN);
  }
  ~Scene() {
    DestroyWindow(top);
    UnregisterClassA("QvSolid", nullptr);
  }
  HWND make(HWND parent, COLORREF colour, int x, int y, int w, int h, DWORD style) {
    HWND hwnd = CreateWindowExA(0, "QvSolid", "", style, x, y, w, h, parent, nullptr, nullptr, nullptr);
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, static_cast<LONG_PTR>(colour));
    ShowWindow(hwnd, SW_SHOWNA);
    return hwnd;
  }
  HWND child(HWND parent, COLORREF colour, int x, int y, int w, int h, DWORD style = WS_CLIPSIBLINGS) {
    return make(parent, colour, x, y, w, h, WS_CHILD | style);
  }
  // What the surface shows at a point of the top-level, as a COLORREF.
  COLORREF at(int x, int y) {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
    WinSurfacePixels s{};
    if (!winDriverSurface(top, &s)) return CLR_INVALID;
    const uint32_t p = s.pixels[static_cast<ptrdiff_t>(y) * s.stride + x];
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
  }
};

constexpr COLORREF kBlue = RGB(0, 0, 255), kRed = RGB(255, 0, 0), kGreen = RGB(0, 160, 0);

// A pane closed over a sibling inside a parent that clips its children: the sibling shows through at
// once, however the pane went.
TEST(Paint, WhatAClosedPaneCoveredPaintsAgain) {
  const struct {
    const char *how;
    void (*close)(HWND);
  } ways[] = {
      {"destroyed", [](HWND h) { DestroyWindow(h); }},
      {"hidden", [](HWND h) { ShowWindow(h, SW_HIDE); }},
      {"moved away", [](HWND h) { MoveWindow(h, 150, 100, 40, 40, TRUE); }},
  };
  for (const auto &way : ways) {
    SCOPED_TRACE(way.how);
    Scene s;
    HWND holder = s.child(s.top, RGB(255, 255, 255), 0, 0, 200, 150, WS_CLIPCHILDREN);
    s.child(holder, kBlue, 10, 10, 120, 100);
    HWND pane = s.child(holder, kRed, 40, 30, 60, 50);
    ASSERT_EQ(s.at(60, 50), kRed);
    way.close(pane);
    EXPECT_EQ(s.at(60, 50), kBlue);
    EXPECT_EQ(s.at(135, 20), RGB(255, 255, 255));
  }
}

// A window brought up over its sibling shows itself where they overlap, and the sibling sent back
// gives way.
TEST(Paint, RestackingRepaintsTheOverlap) {
  Scene s;
  HWND back = s.child(s.top, kBlue, 10, 10, 100, 80);
  HWND front = s.child(s.top, kGreen, 60, 40, 100, 80);
  ASSERT_EQ(s.at(80, 60), kGreen);
  SetWindowPos(back, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_EQ(s.at(80, 60), kBlue);
  EXPECT_EQ(s.at(150, 100), kGreen);  // outside the overlap nothing changes
  SetWindowPos(back, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_EQ(s.at(80, 60), kGreen);
  (void)front;
}

// Scrolling a window copies what it shows; where the copied part lay under a child, the copy holds
// the child's picture, so that part is left to paint.
TEST(Paint, ScrollingLeavesWhatACoveredSourceBroughtToPaint) {
  Scene s;
  HWND view = s.child(s.top, kBlue, 0, 0, 200, 150, WS_CLIPCHILDREN);
  s.child(view, kRed, 0, 100, 200, 50);  // a bar along the bottom
  ASSERT_EQ(s.at(50, 120), kRed);
  HDC dc = GetDC(view);
  RECT area{0, 0, 200, 150};
  HRGN update = CreateRectRgn(0, 0, 0, 0);
  ASSERT_TRUE(ScrollDC(dc, 0, -30, &area, &area, update, nullptr));
  ReleaseDC(view, dc);
  EXPECT_TRUE(PtInRegion(update, 50, 80));   // came from under the bar
  EXPECT_TRUE(PtInRegion(update, 50, 140));  // the strip the scroll opened
  EXPECT_FALSE(PtInRegion(update, 50, 40));  // moved from a shown part
  InvalidateRgn(view, update, TRUE);
  DeleteObject(update);
  EXPECT_EQ(s.at(50, 80), kBlue);
}

}  // namespace
