// The wait for the information service on a virtual X server: the local server holds its answer until
// the waiting dialog (its text and marquee bar) is on the screen, which is captured; the dialog is then
// cancelled with the injector, and no alert follows. Runs in its own process, as the display is chosen
// before the first window.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "app/shell/apppreference.h"
#include "app/shell/introduction.h"
#include "app/shell/introductiondlg.h"
#include "common/resource/ucstringresource.h"
#include "platform/inet/testsupport/localhttpserver.h"
#include "platform/res/qvres.h"
#include "platform/win/dialog/windialog.h"
#include "platform/win/testsupport/xserver.h"
#include "platform/win/wincommctl.h"
#include "platform/win/windows.h"
#include "platform/win/windriver.h"

namespace {

QRgb rgbOf(COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); }

void pump() {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
}

// Pixels inside the window's rectangle that pass the test.
template <class Test>
int pixelsIn(const QImage &shot, HWND control, Test test) {
  RECT r;
  GetWindowRect(control, &r);
  int n = 0;
  for (int y = r.top + 1; y < r.bottom - 1; ++y)
    for (int x = r.left + 1; x < r.right - 1; ++x)
      if (shot.valid(x, y) && test(shot.pixel(x, y))) ++n;
  return n;
}

TEST(InformationWaitOnScreen, TheWaitingDialogShowsAndCancelsWithoutAnAlert) {
  QvTestXServer x;
  if (!x.Start("800x600x24")) QV_SCREEN_UNAVAILABLE() << QvTestXServer::Failure();
  for (const char *v : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
    unsetenv(v);
  HMODULE m = qvResGetModule();
  ucGetStringResource()->AddResource(m, qvResFindEx(m, QVRES_TYPE_TEXT, qvResIntResource(1), 1033));

  std::atomic<bool> release{false};
  LocalHttpServer server([&](const std::string &) {
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return LocalHttpServer::Answer(200, "http://n.test/,D");
  });
  winDriverRecordShellExecute(true);
  winDriverClearMessageBoxes();
  winDriverAnswerMessageBox("look for news", IDYES);
  // Should an alert come after all, it must not wait for a user.
  winDriverAnswerMessageBox("could not be reached", IDOK);

  bool captured = false;
  int textInk = 0, barInk = 0;
  std::string debug;
  winDriverOnDialog("#2400", [&](HWND dlg) {
    ASSERT_TRUE(winDriverHasNativeWindow(dlg));
    // Centred on the layer's default monitor it may lie beyond this small screen.
    SetWindowPos(dlg, nullptr, 40, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    HWND text = GetDlgItem(dlg, CWIntroductionDlg::IDC_TEXT);
    HWND bar = GetDlgItem(dlg, CWIntroductionDlg::IDC_PROGRESS);
    EXPECT_TRUE(GetWindowLongA(bar, GWL_STYLE) & PBS_MARQUEE);
    char buffer[128] = "";
    GetWindowTextA(text, buffer, sizeof buffer);
    EXPECT_NE(std::string(buffer).find("Looking for news"), std::string::npos) << buffer;
    // The dialog face at its client corner, dark text ink, and the marquee's band in the bar.
    RECT client;
    GetClientRect(dlg, &client);
    POINT corner{client.right - 3, client.bottom - 3};
    ClientToScreen(dlg, &corner);
    const QRgb face = rgbOf(GetSysColor(COLOR_BTNFACE)), band = rgbOf(GetSysColor(COLOR_HIGHLIGHT));
    QImage shot;
    for (int i = 0; i < 300 && !captured; ++i) {
      pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
      debug = std::to_string(shot.width()) + "x" + std::to_string(shot.height()) + " corner " +
              std::to_string(corner.x) + "," + std::to_string(corner.y);
      if (!shot.isNull() && shot.valid(corner.x, corner.y))
        debug = std::to_string(IsWindowVisible(dlg)) + " at " + std::to_string(corner.x) + "," + std::to_string(corner.y) +
                " " + std::to_string(shot.pixel(corner.x, corner.y)) + " face " + std::to_string(face);
      if (shot.isNull() || !shot.valid(corner.x, corner.y) || shot.pixel(corner.x, corner.y) != face) continue;
      textInk = pixelsIn(shot, text, [](QRgb p) { return qGray(p) < 100; });
      barInk = pixelsIn(shot, bar, [&](QRgb p) { return p == band; });
      captured = textInk > 10 && barInk > 10;
    }
    if (captured) {
      EXPECT_TRUE(shot.save("information_wait_screenshot.png"));
    }
    // The user presses Cancel.
    RECT r;
    GetWindowRect(GetDlgItem(dlg, IDCANCEL), &r);
    const POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    winInjectMouseMove(at);
    winInjectMouseButton(VK_LBUTTON, true, at);
    winInjectMouseButton(VK_LBUTTON, false, at);
  });

  CAppPreference pref;
  pref.m_introductionServiceAddress = server.Base().c_str();
  {
    CIntroduction intro;
    CheckInformation(intro, pref, nullptr);
    EXPECT_TRUE(captured) << "text " << textInk << ", bar " << barInk << ", " << debug;
    EXPECT_EQ(intro.cancelRequested.load(), 1);
    release = true;
  }
  for (const WinDriverMessageBox &b : winDriverMessageBoxes())
    EXPECT_EQ(b.text.find("could not be reached"), std::string::npos) << b.text;
  EXPECT_EQ(winDriverShellExecuteCount(), 0);
  EXPECT_EQ(pref.m_introductionMode, 1);
  winDriverClearDialogScripts();
  winDriverRecordShellExecute(false);
}

}  // namespace
