#include <gtest/gtest.h>

#include <vector>

#include "platform/win/core/testsupport/msglog.h"
#include "platform/win/windows.h"
#include "platform/win/windriver.h"
#include "platform/win/core/testsupport/surfacepixels.h"

namespace {

struct SurfaceTest : ::testing::Test {
  MsgLog log;
  HWND top = nullptr, child = nullptr;
  void SetUp() override {
    log.hook = [this](HWND h, UINT msg, WPARAM, LPARAM, LRESULT *) {
      if (msg != WM_PAINT) return false;
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      RECT r;
      GetClientRect(h, &r);
      HBRUSH b = CreateSolidBrush(h == child ? RGB(0, 0, 255) : RGB(255, 0, 0));
      FillRect(dc, &r, b);
      DeleteObject(b);
      EndPaint(h, &ps);
      return true;
    };
    top = log.create("top", WS_POPUP | WS_BORDER | WS_CLIPCHILDREN | WS_VISIBLE, 40, 30, 60, 50);
    child = log.create("child", WS_CHILD | WS_VISIBLE, 10, 10, 20, 20, top, 1);
    UpdateWindow(top);
  }
};

TEST_F(SurfaceTest, FrameClientAndChildrenPaintIntoTheTopLevelSurface) {
  EXPECT_EQ(surfacePixel(top, 0, 0), 0x646464u);  // the 1-pixel border in the frame colour
  EXPECT_EQ(surfacePixel(top, 1, 1), 0xFF0000u);
  EXPECT_EQ(surfacePixel(top, 11, 11), 0x0000FFu);  // the parent clips its child
  EXPECT_EQ(surfacePixel(top, 31, 31), 0xFF0000u);
  EXPECT_EQ(surfacePixel(top, 58, 48), 0xFF0000u);
  // Moving the child repaints what it uncovered.
  MoveWindow(child, 30, 10, 20, 20, TRUE);
  UpdateWindow(top);
  EXPECT_EQ(surfacePixel(top, 11, 11), 0xFF0000u);
  EXPECT_EQ(surfacePixel(top, 31, 11), 0x0000FFu);
}

TEST_F(SurfaceTest, XorFeedbackDrawnTwiceRestoresTheSurface) {
  const std::vector<uint32_t> before = surfaceCopy(top);
  HDC dc = GetDC(top);
  SetROP2(dc, R2_NOTXORPEN);
  SelectObject(dc, GetStockObject(NULL_BRUSH));
  for (int i = 0; i < 2; ++i) {
    Rectangle(dc, 2, 3, 45, 40);
    MoveToEx(dc, 0, 0, nullptr);
    LineTo(dc, 58, 48);
    if (i == 0) {
      EXPECT_NE(surfaceCopy(top), before);
    }
  }
  ReleaseDC(top, dc);
  EXPECT_EQ(surfaceCopy(top), before);
  HDC screen = GetDC(nullptr);  // the screen DC reads but never writes
  EXPECT_TRUE(PatBlt(screen, 0, 0, 10, 10, BLACKNESS));
  ReleaseDC(nullptr, screen);
  EXPECT_EQ(surfaceCopy(top), before);
}

TEST_F(SurfaceTest, SurfacesFollowTheWindowSize) {
  SetWindowPos(top, nullptr, 0, 0, 80, 70, SWP_NOMOVE | SWP_NOZORDER);
  UpdateWindow(top);
  WinSurfacePixels s{};
  ASSERT_TRUE(winDriverSurface(top, &s));
  EXPECT_EQ(s.width, 80);
  EXPECT_EQ(s.height, 70);
  EXPECT_EQ(surfacePixel(top, 70, 60), 0xFF0000u);
  EXPECT_FALSE(winDriverSurface(child, &s));  // children draw into their top-level's surface
}

LRESULT moveProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcA(h, m, w, l); }

// A drag on the caption moves the window by the program's own loop where no window manager takes the
// move: it follows the pointer while the button is held, and Escape puts it back.
TEST(CaptionMove, ADragOnTheCaptionMovesTheWindowAndEscapePutsItBack) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = moveProc;
  wc.lpszClassName = "QvCaptionMove";
  RegisterClassExA(&wc);
  winDriverUseTestClock(true);
  struct Case {
    const char *name;
    bool escape;
    POINT expected;
  };
  for (const Case &c : {Case{"dragged", false, {150, 130}}, Case{"escaped", true, {100, 100}}}) {
    HWND w = CreateWindowExA(WS_EX_TOOLWINDOW, "QvCaptionMove", "palette", WS_POPUP | WS_CAPTION | WS_VISIBLE, 100,
                             100, 200, 150, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(w);
    RECT r;
    GetWindowRect(w, &r);
    const POINT caption{r.left + 60, r.top + GetSystemMetrics(SM_CYCAPTION) / 2 + 1};
    ASSERT_EQ(SendMessageA(w, WM_NCHITTEST, 0, MAKELPARAM(caption.x, caption.y)), HTCAPTION);
    winInjectMouseMove(caption);
    winInjectMouseButton(VK_LBUTTON, true, caption);
    winDriverQueuePolledInput([=] { winInjectMouseMove(POINT{caption.x + 20, caption.y + 10}); });
    winDriverQueuePolledInput([=] { winInjectMouseMove(POINT{caption.x + 50, caption.y + 30}); });
    if (c.escape) {
      winDriverQueuePolledInput([] { winInjectKey(VK_ESCAPE, true); });
      winDriverQueuePolledInput([] {});  // the key is held a moment before the button goes
    }
    winDriverQueuePolledInput([=] { winInjectMouseButton(VK_LBUTTON, false, POINT{caption.x + 50, caption.y + 30}); });
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
    winDriverClearPolledInput();
    if (c.escape) winInjectKey(VK_ESCAPE, false);
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, c.expected.x) << c.name;
    EXPECT_EQ(r.top, c.expected.y) << c.name;
    EXPECT_EQ(r.right - r.left, 200) << c.name;
    EXPECT_FALSE(GetAsyncKeyState(VK_LBUTTON) & 0x8000) << c.name;
    DestroyWindow(w);
  }
  winDriverUseTestClock(false);
  UnregisterClassA("QvCaptionMove", nullptr);
}

}  // namespace
