// The shaped splash over a frame with its status bar during a progress, and a ghost window drawn over
// the splash, on a virtual X server, captured from the screen. Runs in its own process, as the display is
// chosen before the first window.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <chrono>
#include <thread>

#include "app/controls/splashwindow.h"
#include "app/controls/statusbar.h"
#include "app/shell/ghostwindow.h"
#include "platform/res/qvres.h"
#include "platform/win/testsupport/xserver.h"
#include "platform/win/windows.h"
#include "platform/win/windriver.h"

namespace {

LRESULT frameProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_ERASEBKGND) {
    RECT r;
    GetClientRect(h, &r);
    FillRect(reinterpret_cast<HDC>(w), &r, GetSysColorBrush(COLOR_APPWORKSPACE));
    return 1;
  }
  return DefWindowProcA(h, m, w, l);
}

void pump() {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
}

QRgb rgbOf(COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); }

TEST(SplashOnScreen, TheShapedSplashShowsTheFrameThroughItsMagentaAndAGhostOverIt) {
  QvTestXServer x;
  if (!x.Start("800x600x24")) QV_SCREEN_UNAVAILABLE() << QvTestXServer::Failure();
  const WinDriverMonitor monitor{{0, 0, 800, 600}, {0, 0, 800, 600}};
  winDriverSetMonitors(&monitor, 1);  // the splash centres itself on the server's screen
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpszClassName = "QvShotFrame";
  wc.lpfnWndProc = frameProc;
  RegisterClassExA(&wc);
  HWND frame = CreateWindowExA(0, "QvShotFrame", "Frame", WS_POPUP | WS_VISIBLE | WS_BORDER | WS_CLIPCHILDREN, 20, 20,
                               760, 560, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(frame);
  ASSERT_TRUE(winDriverHasNativeWindow(frame));
  UCWProgressStatusBar status;
  ASSERT_TRUE(status.Create(frame, RECT{}, WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, 0, 101));
  SendMessageA(status, WM_SIZE, 0, 0);
  ASSERT_TRUE(status.BeginProgress(MAKELONG(0, 10), "Starting..."));
  status.GetProgressBar().SetPos(3);
  UpdateWindow(frame);

  UCWSplashWindow splash(9904, UCW_SPLASH_SHAPED, 0);
  splash.SetModule(qvResGetModule());
  ASSERT_TRUE(splash.Create());
  UpdateWindow(splash);
  RECT s;
  GetWindowRect(splash, &s);

  // A ghost drawn as a bar with a hole, placed over the splash's upper left.
  CWGhostWindow ghost;
  ASSERT_TRUE(ghost.Create(RECT{0, 0, 60, 20}, 0, 160));
  HDC dc = ghost.GetMemoryDC();
  RECT bar{0, 0, 60, 20};
  HBRUSH orange = CreateSolidBrush(RGB(250, 120, 0));
  FillRect(dc, &bar, orange);
  DeleteObject(orange);
  for (int y = 6; y < 14; ++y)
    for (int x = 24; x < 36; ++x) SetPixel(dc, x, y, RGB(1, 1, 1));
  ASSERT_TRUE(ghost.ReleaseMemoryDC());
  SetWindowPos(ghost, nullptr, s.left + 40, s.top + 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  ghost.Show(TRUE);

  const POINT corner{s.left + 1, s.top + 1};        // magenta in the picture
  const POINT panel{s.left + 150, s.top + 100};     // the picture's panel
  const POINT hole{s.left + 40 + 30, s.top + 60 + 10};  // undrawn in the ghost: the splash shows
  const POINT drawn{s.left + 40 + 4, s.top + 60 + 4};
  const QRgb workspace = rgbOf(GetSysColor(COLOR_APPWORKSPACE));
  QImage shot;
  bool seen = false;
  for (int i = 0; i < 300 && !seen; ++i) {
    pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    seen = !shot.isNull() && shot.pixel(corner.x, corner.y) == workspace &&
           qBlue(shot.pixel(panel.x, panel.y)) > 100 && qRed(shot.pixel(panel.x, panel.y)) < 100 &&
           qBlue(shot.pixel(hole.x, hole.y)) > 100 && qRed(shot.pixel(drawn.x, drawn.y)) > 200 &&
           qBlue(shot.pixel(drawn.x, drawn.y)) < 50;
  }
  EXPECT_TRUE(shot.save("splash_screenshot.png"));
  ASSERT_TRUE(seen);
  status.EndProgress();
  DestroyWindow(ghost);
  splash.Destroy();
  DestroyWindow(frame);
  UnregisterClassA("QvShotFrame", nullptr);
}

}  // namespace
