#include "app/controls/splashwindow.h"

#include <gtest/gtest.h>

#include <functional>

#include "common/window/ucwenv.h"
#include "platform/res/qvres.h"
#include "platform/win/windriver.h"

namespace {

constexpr uint32_t kMagenta = 0x00FF00FF;

// A 32-bit top-down picture with the given pixel values (blue in the lowest byte).
HBITMAP picture(int w, int h, const std::function<uint32_t(int, int)> &pixel) {
  BITMAPINFO bi{};
  bi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void *bits = nullptr;
  HBITMAP b = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) static_cast<uint32_t *>(bits)[y * w + x] = pixel(x, y);
  return b;
}

TEST(RegionFromBitmap, RunsOfUnmaskedPixelsMakeTheRegion) {
  HBITMAP all = picture(8, 6, [](int, int) { return kMagenta; });
  EXPECT_EQ(ucwCreateRegionFromBitmap(all, kMagenta), nullptr);
  DeleteObject(all);

  // Only the bottom row holds picture pixels, in two runs, the second up to the row's end.
  HBITMAP bottom = picture(8, 6, [](int x, int y) { return y == 5 && (x == 1 || x == 2 || x >= 6) ? 0u : kMagenta; });
  HRGN rgn = ucwCreateRegionFromBitmap(bottom, kMagenta);
  ASSERT_TRUE(rgn);
  HRGN expected = CreateRectRgn(1, 5, 3, 6);
  HRGN tail = CreateRectRgn(6, 5, 8, 6);
  CombineRgn(expected, expected, tail, RGN_OR);
  EXPECT_TRUE(EqualRgn(rgn, expected));
  for (HGDIOBJ o : {static_cast<HGDIOBJ>(bottom), static_cast<HGDIOBJ>(rgn), static_cast<HGDIOBJ>(expected),
                    static_cast<HGDIOBJ>(tail)})
    DeleteObject(o);
}

TEST(RegionFromBitmap, ManyRunsJoinedInBatchesEqualTheRegionOfAllRuns) {
  // A checkerboard of 1-pixel cells: 20 runs a row, 620 in all, across three batches.
  const int w = 40, h = 31;
  HBITMAP board = picture(w, h, [](int x, int y) { return (x + y) % 2 ? kMagenta : 0x00123456u; });
  HRGN rgn = ucwCreateRegionFromBitmap(board, kMagenta);
  ASSERT_TRUE(rgn);
  HRGN all = CreateRectRgn(0, 0, 0, 0);
  for (int y = 0; y < h; ++y)
    for (int x = y % 2; x < w; x += 2) {
      HRGN cell = CreateRectRgn(x, y, x + 1, y + 1);
      CombineRgn(all, all, cell, RGN_OR);
      DeleteObject(cell);
    }
  EXPECT_TRUE(EqualRgn(rgn, all));
  DeleteObject(all);
  DeleteObject(rgn);
  DeleteObject(board);
}

class Splash : public UCWSplashWindow {
 public:
  using UCWSplashWindow::UCWSplashWindow;
  void DrawOver(HDC dc) override {
    ++drawn;
    SetPixel(dc, 30, 60, RGB(1, 2, 3));
  }
  DWORD shownAt() const { return m_showTime; }
  int drawn = 0;
};

class SplashWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(qvResAttachModule(ucwGetInstanceHandle(), "QV_Sprig"));
    winDriverUseTestClock(true);
  }
  void TearDown() override {
    winDriverUseTestClock(false);
    qvResDetachModule(ucwGetInstanceHandle());
  }
};

TEST_F(SplashWindow, TheShapedPictureIsCentredWithoutItsMagentaAndTheBorderedOneGrowsByItsBorder) {
  const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  const int bx = GetSystemMetrics(SM_CXBORDER), by = GetSystemMetrics(SM_CYBORDER);
  // The program's picture, bordered, and a fixture picture on magenta, shaped.
  const struct {
    int id;
    DWORD style;
    int w, h;
  } cases[] = {{9904, UCW_SPLASH_SHAPED | UCW_SPLASH_DRAWOVER, 320, 200},
               {125, UCW_SPLASH_DRAWOVER, 320 + 2 * bx, 200 + 2 * by}};
  for (const auto &c : cases) {
    Splash splash(c.id, c.style, 0);
    if (c.id == 9904) splash.SetModule(qvResGetModule());
    ASSERT_TRUE(splash.Create());
    RECT r;
    GetWindowRect(splash, &r);
    EXPECT_EQ(r.left, sw / 2 - c.w / 2);
    EXPECT_EQ(r.top, sh / 2 - c.h / 2);
    EXPECT_EQ(r.right - r.left, c.w);
    EXPECT_EQ(r.bottom - r.top, c.h);
    EXPECT_EQ((GetWindowLongA(splash, GWL_STYLE) & WS_BORDER) != 0, !(c.style & UCW_SPLASH_SHAPED));
    EXPECT_EQ(splash.drawn, 1);
    HRGN rgn = CreateRectRgn(0, 0, 0, 0);
    if (c.style & UCW_SPLASH_SHAPED) {
      ASSERT_EQ(GetWindowRgn(splash, rgn), COMPLEXREGION);
      EXPECT_FALSE(PtInRegion(rgn, 2, 2));      // the magenta corner
      EXPECT_TRUE(PtInRegion(rgn, 150, 100));  // the panel
      EXPECT_NE(WindowFromPoint(POINT{r.left + 2, r.top + 2}), static_cast<HWND>(splash));
      EXPECT_EQ(WindowFromPoint(POINT{r.left + 150, r.top + 100}), static_cast<HWND>(splash));
    } else {
      EXPECT_EQ(GetWindowRgn(splash, rgn), ERROR);
    }
    DeleteObject(rgn);
    // The picture, with what was drawn over it, is the window's background.
    UpdateWindow(splash);
    const POINT client = [&] {
      POINT p{0, 0};
      ClientToScreen(splash, &p);
      return POINT{p.x - r.left, p.y - r.top};
    }();
    WinSurfacePixels s{};
    ASSERT_TRUE(winDriverSurface(splash, &s));
    EXPECT_EQ(s.pixels[(client.y + 60) * s.stride + client.x + 30] & 0xFFFFFF, 0x010203u);
    splash.Destroy();
    EXPECT_FALSE(IsWindow(splash));
  }
}

TEST_F(SplashWindow, TheMinimumTimeIsWaitedOutOnlyWhileItLasts) {
  const struct {
    DWORD shownFor, waited;
  } cases[] = {{300, 700}, {2000, 0}, {1000, 0}};
  for (const auto &c : cases) {
    Splash splash(125, UCW_SPLASH_MINTIME, 1000);
    ASSERT_TRUE(splash.Create());
    winDriverAdvanceClock(c.shownFor);
    const DWORD before = GetTickCount();
    splash.Destroy();
    EXPECT_EQ(GetTickCount() - before, c.waited) << c.shownFor;
    EXPECT_FALSE(IsWindow(splash));
  }
  // Closed by the user first, the window is not waited for when the program closes it.
  Splash clicked(125, UCW_SPLASH_MINTIME | UCW_SPLASH_CLICKOFF, 1000);
  ASSERT_TRUE(clicked.Create());
  SendMessageA(clicked, WM_LBUTTONDOWN, 0, 0);
  const DWORD clickedAt = GetTickCount();
  EXPECT_EQ(clickedAt - clicked.shownAt(), 1000u);  // the click waits out the minimum, as any close does
  clicked.Destroy();
  EXPECT_EQ(GetTickCount(), clickedAt);
  // Without its picture the window is never shown, so nothing is waited for.
  Splash missing(9999, UCW_SPLASH_MINTIME | UCW_SPLASH_DRAWOVER, 1000);
  ASSERT_TRUE(missing.Create());
  EXPECT_EQ(missing.drawn, 0);
  const DWORD before = GetTickCount();
  missing.Destroy();
  EXPECT_EQ(GetTickCount(), before);
}

TEST_F(SplashWindow, ClicksAndDeactivationCloseItOnlyWithTheClickStyle) {
  const struct {
    UINT msg;
    WPARAM wParam;
  } events[] = {{WM_LBUTTONDOWN, 0}, {WM_RBUTTONDOWN, 0}, {WM_ACTIVATE, WA_INACTIVE}};
  for (DWORD style : {DWORD{0}, DWORD{UCW_SPLASH_CLICKOFF}})
    for (const auto &e : events) {
      Splash splash(125, style, 0);
      ASSERT_TRUE(splash.Create());
      HWND h = splash;
      SendMessageA(h, WM_ACTIVATE, WA_ACTIVE, 0);
      ASSERT_TRUE(IsWindow(h));
      SendMessageA(h, e.msg, e.wParam, 0);
      EXPECT_EQ(IsWindow(h) == FALSE, style == UCW_SPLASH_CLICKOFF) << e.msg;
      if (IsWindow(h)) DestroyWindow(h);
    }
}

}  // namespace
