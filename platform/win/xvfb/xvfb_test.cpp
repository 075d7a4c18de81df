// A real top-level window under a virtual X server: it is shown, painted, and the screen is saved.
// Runs in its own process, as the display is chosen before the first window.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/win/testsupport/xserver.h"
#include "platform/win/windows.h"
#include "platform/win/windriver.h"

namespace {

LRESULT paintGreen(HWND h, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    RECT r;
    GetClientRect(h, &r);
    HBRUSH b = CreateSolidBrush(RGB(0, 200, 0));
    FillRect(dc, &r, b);
    DeleteObject(b);
    EndPaint(h, &ps);
    return 0;
  }
  return DefWindowProcA(h, msg, w, l);
}

TEST(Xvfb, RealWindowPaintsAndIsCaptured) {
  QvTestXServer display;
  if (!display.Start("640x480x24")) QV_SCREEN_UNAVAILABLE() << QvTestXServer::Failure();
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = paintGreen;
  wc.lpszClassName = "QvXvfbTest";
  ASSERT_TRUE(RegisterClassExA(&wc));
  HWND h = CreateWindowExA(0, "QvXvfbTest", "shot", WS_POPUP | WS_BORDER | WS_VISIBLE, 50, 40, 120, 80, nullptr,
                           nullptr, nullptr, nullptr);
  ASSERT_TRUE(h);
  ASSERT_TRUE(winDriverHasNativeWindow(h));
  QImage shot;
  bool seen = false;
  for (int i = 0; i < 200 && !seen; ++i) {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    seen = !shot.isNull() && shot.pixel(100, 80) == qRgb(0, 200, 0);
  }
  ASSERT_TRUE(seen);
  EXPECT_EQ(shot.pixel(50, 40), qRgb(100, 100, 100));  // the border the layer drew
  EXPECT_NE(shot.pixel(20, 20), qRgb(0, 200, 0));
  EXPECT_TRUE(shot.save("xvfb_screenshot.png"));
  EXPECT_TRUE(winDriverSaveSurface(h, "xvfb_surface.png"));
  DestroyWindow(h);
}

}  // namespace
