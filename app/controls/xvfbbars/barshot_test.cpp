// A frame with its status bar during a progress, a docked and a floating dialog bar on a virtual X server,
// captured from the screen. Runs in its own process, as the display is chosen before the first window.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <chrono>
#include <thread>

#include "app/controls/dialogbar.h"
#include "app/controls/statusbar.h"
#include "app/shell/ucwmessageloop.h"
#include "platform/res/qvres.h"
#include "platform/win/testsupport/xserver.h"
#include "platform/win/windows.h"
#include "platform/win/windriver.h"

namespace {

// Both bars host a page built from this one template; the constructor sets the module before a
// page window can be created.
class HostedPage : public UCWModelessDialogImplT<UCWindow> {
 public:
  HostedPage() { SetModule(qvResGetModule()); }
  int GetTemplateID() override { return 64002; }
};

// Bars dock along the top of the client area, above the status bar.
LRESULT frameProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_NOTIFY && reinterpret_cast<NMHDR *>(l)->code == UCW_DIALOGBAR_DOCKAREA) {
    auto *n = reinterpret_cast<UCWDIALOGBARNOTIFY *>(l);
    // The area is changed in place, so the sender finds the answer in its own structure: a bottom
    // of 400 becomes 376.
    n->rect.bottom -= 24;
    return 0;
  }
  // The window class has no background brush, so the default handling would leave the client area
  // unpainted. Returning 1 reports the erasing as done.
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

// A COLORREF keeps red in its lowest byte and a QRgb keeps blue there, so the channels are
// repacked before pixels are compared.
QRgb rgbOf(COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); }

TEST(BarsOnScreen, AFrameShowsItsProgressAndItsDockedAndFloatingBars) {
  QvTestXServer x;
  if (!x.Start("800x600x24")) QV_SCREEN_UNAVAILABLE() << QvTestXServer::Failure();
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpszClassName = "QvShotFrame";
  wc.lpfnWndProc = frameProc;
  RegisterClassExA(&wc);
  // WS_CLIPCHILDREN keeps the frame's own background fill from painting over the bars.
  HWND frame = CreateWindowExA(0, "QvShotFrame", "Frame", WS_POPUP | WS_VISIBLE | WS_BORDER | WS_CLIPCHILDREN, 20, 20, 600, 400, nullptr,
                               nullptr, nullptr, nullptr);
  ASSERT_TRUE(frame);
  ASSERT_TRUE(winDriverHasNativeWindow(frame));

  UCWProgressStatusBar status;
  ASSERT_TRUE(status.Create(frame, RECT{}, WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, 0, 101));
  // A status bar works out its place from its parent on WM_SIZE, so the empty rectangle given to
  // Create does not matter.
  SendMessageA(status, WM_SIZE, 0, 0);
  status.SetText("Ready");
  status.ShowText();
  ASSERT_TRUE(status.BeginProgress(MAKELONG(0, 10), "Saving the story..."));
  // Position 6 in the range 0 to 10 fills the bar well past the point sampled near its left end.
  status.GetProgressBar().SetPos(6);

  UCWMessageLoop loop;
  HostedPage dockedPage, floatingPage;
  UCWDialogBar docked, floating;
  UCWDialogBarBase bars;
  ASSERT_EQ(bars.AddBar(&docked, &dockedPage, &loop, frame, 100, 0, 0, "Tools"), 1);
  docked.SetPlacement(UCWDialogBarPlacement{{}, 1, 1, 0});
  ASSERT_EQ(bars.AddBar(&floating, &floatingPage, &loop, frame, 102, 0, 0, "Options"), 1);
  floating.SetPlacement(UCWDialogBarPlacement{{}, 1, 1, 0});
  // This bar is docked first and then floated, so it goes through the change of state; the
  // rectangle is where it floats.
  floating.SetPlacement(UCWDialogBarPlacement{{380, 200, 500, 260}, 1, 0, 0});
  ASSERT_TRUE(floating.IsFloating());
  ASSERT_TRUE(docked.IsDocked());
  UpdateWindow(frame);

  RECT bar;
  GetWindowRect(status.GetProgressBar(), &bar);
  const POINT filled{bar.left + 4, (bar.top + bar.bottom) / 2};
  RECT page;
  GetWindowRect(dockedPage, &page);
  const POINT face{page.right - 3, page.bottom - 3};
  QImage shot;
  bool seen = false;
  // The X server draws asynchronously, so the screen is polled, sleeping 10 ms a round for up to
  // 300 rounds. Both points must match in the same grab, and that grab is the one saved.
  for (int i = 0; i < 300 && !seen; ++i) {
    pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    seen = !shot.isNull() && shot.pixel(filled.x, filled.y) == rgbOf(GetSysColor(COLOR_HIGHLIGHT)) &&
           shot.pixel(face.x, face.y) == rgbOf(GetSysColor(COLOR_BTNFACE));
  }
  ASSERT_TRUE(seen);
  EXPECT_TRUE(shot.save("bars_screenshot.png"));
  status.EndProgress();
  DestroyWindow(floating);
  DestroyWindow(frame);
  // A class can be unregistered only once its windows are gone, so this follows the frame's
  // destruction.
  UnregisterClassA("QvShotFrame", nullptr);
}

}  // namespace
