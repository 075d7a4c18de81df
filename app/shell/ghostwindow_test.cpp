#include "app/shell/ghostwindow.h"

#include <gtest/gtest.h>

#include "platform/win/windriver.h"

namespace {

uint32_t shown(HWND h, int x, int y) {
  WinSurfacePixels s{};
  EXPECT_TRUE(winDriverShownSurface(h, &s));
  return s.pixels[y * s.stride + x];
}

TEST(GhostWindow, DrawnPixelsBecomeOpaqueAndMarkerBytesStayTransparent) {
  CWGhostWindow ghost;
  ASSERT_TRUE(ghost.Create(RECT{100, 100, 108, 102}, 0, 128));
  char name[32] = "";
  GetClassNameA(ghost, name, sizeof name);
  EXPECT_STREQ(name, "CWGhostWindow");
  EXPECT_EQ(GetWindowLongA(ghost, GWL_STYLE) & (WS_POPUP | WS_DISABLED), LONG(WS_POPUP | WS_DISABLED));
  EXPECT_TRUE(GetWindowLongA(ghost, GWL_EXSTYLE) & WS_EX_LAYERED);
  const struct {
    COLORREF colour;
    uint32_t seen;  // premultiplied, at the ghost's alpha of 128
  } cases[] = {{RGB(0, 0, 0), 0x80000000u},     {RGB(200, 100, 50), 0x80643219u}, {RGB(1, 0, 0), 0u},
               {RGB(0, 1, 0), 0u},              {RGB(0, 0, 1), 0u},               {RGB(255, 255, 255), 0x80808080u}};
  HDC dc = ghost.GetMemoryDC();
  ASSERT_TRUE(dc);
  for (int i = 0; i < 6; ++i) SetPixel(dc, i, 1, cases[i].colour);
  ASSERT_TRUE(ghost.ReleaseMemoryDC());
  ghost.Show(TRUE);
  RECT r;
  GetWindowRect(ghost, &r);
  EXPECT_EQ(r.left, 0);  // placed at the origin until the caller moves it
  EXPECT_EQ(r.right - r.left, 8);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(shown(ghost, i, 1), cases[i].seen) << i;
  EXPECT_EQ(shown(ghost, 7, 1), 0u);  // not drawn
  EXPECT_EQ(shown(ghost, 0, 0), 0u);
  // Clicks pass through where nothing was drawn.
  EXPECT_NE(WindowFromPoint(POINT{7, 1}), static_cast<HWND>(ghost));
  DestroyWindow(ghost);
}

TEST(GhostWindow, ReleasingWithoutAMemoryDCAnswersZero) {
  CWGhostWindow ghost;
  EXPECT_EQ(ghost.ReleaseMemoryDC(), 0);
  ASSERT_TRUE(ghost.Create(RECT{0, 0, 4, 4}, 0, 200));
  EXPECT_EQ(ghost.ReleaseMemoryDC(), 0);
  ASSERT_TRUE(ghost.GetMemoryDC());
  EXPECT_EQ(ghost.ReleaseMemoryDC(), 1);
  EXPECT_EQ(ghost.ReleaseMemoryDC(), 0);
  DestroyWindow(ghost);
}

LRESULT underProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_ERASEBKGND) {
    RECT r{0, 0, 20, 10};
    HBRUSH magenta = CreateSolidBrush(RGB(255, 0, 255));
    FillRect(reinterpret_cast<HDC>(w), &r, magenta);
    DeleteObject(magenta);
    r = RECT{20, 0, 40, 10};
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    FillRect(reinterpret_cast<HDC>(w), &r, blue);
    DeleteObject(blue);
    return 1;
  }
  return DefWindowProcA(h, m, w, l);
}

TEST(GhostWindow, ACapturedScreenIsFramedAndKeyedOnMagenta) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpszClassName = "QvGhostUnder";
  wc.lpfnWndProc = underProc;
  RegisterClassExA(&wc);
  HWND under = CreateWindowExA(0, "QvGhostUnder", "", WS_POPUP | WS_VISIBLE, 50, 50, 40, 10, nullptr, nullptr, nullptr,
                               nullptr);
  UpdateWindow(under);
  CWGhostWindow ghost;
  ASSERT_TRUE(ghost.Create(RECT{50, 50, 90, 60}, 1, 128));
  ghost.Show(TRUE);
  EXPECT_EQ(shown(ghost, 0, 0), 0x80000000u);   // the black frame
  EXPECT_EQ(shown(ghost, 5, 5), 0u);            // magenta underneath: keyed out
  EXPECT_EQ(shown(ghost, 25, 5), 0x80000080u);
  EXPECT_EQ(WindowFromPoint(POINT{55, 55}), under);
  // What the caller draws over the capture stays in it.
  HDC dc = ghost.GetMemoryDC();
  SetPixel(dc, 25, 5, RGB(255, 0, 0));
  EXPECT_EQ(ghost.ReleaseMemoryDC(), 1);
  InvalidateRect(ghost, nullptr, FALSE);
  UpdateWindow(ghost);
  EXPECT_EQ(shown(ghost, 25, 5), 0x80800000u);
  DestroyWindow(ghost);
  DestroyWindow(under);
  UnregisterClassA("QvGhostUnder", nullptr);
}

}  // namespace
