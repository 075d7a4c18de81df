// A dialog from a compiled template on a virtual X server: shown with its controls, captured from the
// screen. Runs in its own process, as the display is chosen before the first window.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <chrono>
#include <thread>

#include "platform/win/testsupport/xserver.h"
#include "platform/win/windows.h"
#include "platform/win/windriver.h"

namespace {

INT_PTR keepOpen(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG; }

QRgb rgbOf(COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); }

TEST(DialogOnScreen, ControlsOfATemplateAreShownAndCaptured) {
  QvTestXServer x;
  if (!x.Start("800x600x24")) QV_SCREEN_UNAVAILABLE() << QvTestXServer::Failure();
  HWND dlg = CreateDialogParamA(nullptr, "FIXTURE_CONTROLS", nullptr, keepOpen, 0);
  ASSERT_TRUE(dlg);
  SetWindowPos(dlg, nullptr, 40, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  ShowWindow(dlg, SW_SHOW);
  ASSERT_TRUE(winDriverHasNativeWindow(dlg));
  SendDlgItemMessageA(dlg, 1006, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Medium"));
  SendDlgItemMessageA(dlg, 1006, CB_SETCURSEL, 0, 0);
  for (const char *s : {"One", "Two", "Three"}) SendDlgItemMessageA(dlg, 1007, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  SendDlgItemMessageA(dlg, 1007, LB_SETCURSEL, 1, 0);
  CheckDlgButton(dlg, 1002, BST_CHECKED);

  // The list box's selected row shows in the highlight colour where the layer put it.
  RECT row;
  HWND list = GetDlgItem(dlg, 1007);
  SendMessageA(list, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&row));
  POINT probe{row.right - 3, (row.top + row.bottom) / 2};
  ClientToScreen(list, &probe);
  QImage shot;
  bool seen = false;
  for (int i = 0; i < 300 && !seen; ++i) {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
      if (!IsDialogMessageA(dlg, &m)) DispatchMessageA(&m);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    seen = !shot.isNull() && shot.pixel(probe.x, probe.y) == rgbOf(GetSysColor(COLOR_HIGHLIGHT));
  }
  ASSERT_TRUE(seen);
  RECT client;
  GetClientRect(dlg, &client);
  POINT face{client.right - 3, client.bottom - 3};
  ClientToScreen(dlg, &face);
  EXPECT_EQ(shot.pixel(face.x, face.y), rgbOf(GetSysColor(COLOR_BTNFACE)));
  EXPECT_TRUE(shot.save("dialog_screenshot.png"));
  EXPECT_TRUE(winDriverSaveSurface(dlg, "dialog_surface.png"));
  DestroyWindow(dlg);

  // A message box is a dialog like the others: shown, captured, answered by its keys. It is centred on
  // the monitor the layer knows, here the virtual screen.
  WinDriverMonitor screen{{0, 0, 800, 600}, {0, 0, 800, 600}};
  winDriverSetMonitors(&screen, 1);
  bool boxSeen = false;
  winDriverOnDialog("Save", [&](HWND box) {
    RECT r;
    GetWindowRect(box, &r);
    for (int i = 0; i < 300 && !boxSeen; ++i) {
      MSG m;
      while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
        if (!IsDialogMessageA(box, &m)) DispatchMessageA(&m);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
      boxSeen = !shot.isNull() && shot.pixel(r.right - 4, r.bottom - 4) == rgbOf(GetSysColor(COLOR_BTNFACE));
    }
    shot.save("messagebox_screenshot.png");
    PostMessageA(GetFocus(), WM_KEYDOWN, VK_TAB, 0);
    PostMessageA(GetFocus(), WM_KEYDOWN, VK_RETURN, 0);
  });
  EXPECT_EQ(MessageBoxA(nullptr, "The page has changed.\nSave it before closing?", "Save",
                        MB_YESNOCANCEL | MB_ICONQUESTION),
            IDNO);
  winDriverClearDialogScripts();
  EXPECT_TRUE(boxSeen);
}

}  // namespace
