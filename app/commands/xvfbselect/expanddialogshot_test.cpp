// A page window on a virtual X server: the expand selection command shows its dialog over the page, the
// screen is saved with the dialog up, and the chosen width grows the selection. Runs in its own
// process, as the display is chosen before the first window.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <chrono>
#include <thread>

#include "app/commands/testsupport/spreadscreen.h"
#include "app/view/selectarea.h"
#include "app/windows/pagedochandler.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "platform/win/dialog/windialog.h"
#include "platform/win/testsupport/xserver.h"

namespace {

// COLORREF keeps red in its low byte and has no alpha, while a QRgb pixel has blue there and alpha
// 255, so a system colour must be repacked before it can equal a grabbed pixel.
QRgb RgbOf(COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); }

TEST(ExpandDialogOnScreen, TheDialogStandsOverThePageAndGrowsTheSelection) {
  QvTestXServer x;
  if (!x.Start("900x700x24")) QV_SCREEN_UNAVAILABLE() << QvTestXServer::Failure();
  QVTestMain main;
  if (!ucGetVirtualMemory()->IsCreated()) ucGetVirtualMemory()->Create(64u << 20, static_cast<const char *>(nullptr), 0);

  QvSpreadOnScreen s;
  s.Open("QvExpandShot");
  // A failed ASSERT inside Open returns only from Open, so the test has to stop itself here.
  if (HasFatalFailure()) return;
  CSelectArea *area = s.window->GetPageDocHandler()->GetSelectArea();
  ASSERT_TRUE(area->GetLayer(0) || area->CreateMaskLayers(1));
  area->SelectRect(s.view, UCRect(200, 200, 300, 260), SELECT_NEW, 0, 0);

  bool seen = false, over = false, drawn = false;
  // Execute below runs this script while the dialog is up, so it must be registered first; the
  // flags it sets are checked after the command returns.
  winDriverOnDialog("#1134", [&](HWND d) {
    RECT dialog{}, page{};
    GetWindowRect(d, &dialog);
    GetWindowRect(*s.window, &page);
    RECT both{};
    over = IntersectRect(&both, &dialog, &page) != 0;
    QImage shot;
    // Pumps messages for up to 300 rounds of 10 ms, about 3 s, and ends early once the pixel 4 in
    // from the dialog's bottom right corner has the button face colour.
    for (int i = 0; i < 300 && !seen; ++i) {
      MSG m;
      while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
        if (!IsDialogMessageA(d, &m)) DispatchMessageA(&m);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
      seen = !shot.isNull() && shot.pixel(dialog.right - 4, dialog.bottom - 4) == RgbOf(GetSysColor(COLOR_BTNFACE));
    }
    // The shape buttons show their pictures.
    RECT button{};
    GetWindowRect(GetDlgItem(d, 2228), &button);
    for (int i = 0; i < 100 && !drawn; ++i) {
      MSG m;
      while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
        if (!IsDialogMessageA(d, &m)) DispatchMessageA(&m);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
      // The grab covers the whole screen, so window coordinates index it directly; one pixel
      // unlike the button face counts as a picture.
      for (int y = button.top; y < button.bottom; ++y)
        for (int x = button.left; x < button.right; ++x)
          if (shot.valid(x, y) && shot.pixel(x, y) != RgbOf(GetSysColor(COLOR_BTNFACE))) drawn = true;
    }
    EXPECT_TRUE(shot.save("select_expand_dialog_screenshot.png"));
    SendDlgItemMessageA(d, 1165, CB_SETCURSEL, 1, 0);
    // CB_SETCURSEL sends no CBN_SELCHANGE to the parent, so the notification is sent by hand.
    SendMessageA(d, WM_COMMAND, MAKEWPARAM(1165, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(d, 1165)));
    SetDlgItemTextA(d, 1077, "20");
    // Posted, not sent, so that OK is handled only after the script has finished.
    PostMessageA(d, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(s.table.Execute(s.Context(), 40403), COMMAND_DONE);
  winDriverClearDialogScripts();
  EXPECT_TRUE(seen) << "the dialog was not painted";
  EXPECT_TRUE(over) << "the dialog does not stand over the page window";
  EXPECT_TRUE(drawn) << "the shape buttons show no picture";
  UCRect grown;
  area->GetRect(grown, 0);
  // A width of 20 moves each edge outwards: 200 - 20 = 180, 300 + 20 = 320, 260 + 20 = 280.
  EXPECT_EQ(grown.left, 180);
  EXPECT_EQ(grown.right, 320);
  EXPECT_EQ(grown.bottom, 280);
}

}  // namespace
