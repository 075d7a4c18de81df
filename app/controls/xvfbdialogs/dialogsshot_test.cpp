// The open and save dialogs and the folder chooser on a virtual X server, over temporary folders: each is
// shown, captured from the screen and answered through the injector as a user would. Runs in its own
// process, as the display is chosen before the first window.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "app/controls/ucwbrowsefolder.h"
#include "app/controls/ucwfiledialog.h"
#include "platform/win/testsupport/xserver.h"
#include "platform/win/windows.h"
#include "platform/win/windriver.h"

namespace {

QRgb rgbOf(COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); }

void pump(HWND dlg) {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
    if (!IsDialogMessageA(dlg, &m)) {
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
}

// Waits until the dialog's face shows on the screen, then saves the screen; false when it never showed.
bool shoot(HWND dlg, const char *file) {
  RECT r;
  GetWindowRect(dlg, &r);
  QImage shot;
  for (int i = 0; i < 300; ++i) {
    pump(dlg);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    if (!shot.isNull() && shot.pixel(r.right - 4, r.bottom - 4) == rgbOf(GetSysColor(COLOR_BTNFACE)))
      return shot.save(file);
  }
  return false;
}

// Types into a control and presses Enter, through the injector.
void typeAndEnter(HWND dlg, HWND edit, const char *text) {
  SetFocus(edit);
  SendMessageA(edit, EM_SETSEL, 0, -1);
  winInjectChars(text);
  pump(dlg);
  winInjectKey(VK_RETURN, true);
  winInjectKey(VK_RETURN, false);
  pump(dlg);
}

TEST(FileDialogsOnScreen, OpenSaveAndFolderDialogsAreShownDrivenAndCaptured) {
  QvTestXServer x;
  if (!x.Start("800x600x24")) QV_SCREEN_UNAVAILABLE() << QvTestXServer::Failure();
  WinDriverMonitor screen{{0, 0, 800, 600}, {0, 0, 800, 600}};
  winDriverSetMonitors(&screen, 1);
  char tmpl[] = "/tmp/qvdialogshotXXXXXX";
  const std::string folder = mkdtemp(tmpl);
  mkdir((folder + "/pictures").c_str(), 0755);
  for (const char *n : {"first.qpg", "second.qpg", "pictures/shot.jpg"}) std::ofstream(folder + "/" + n) << "x";
  const char *filter = "Pages (*.qpg)|*.qpg|All files (*.*)|*.*|";

  bool shown = false;
  winDriverOnDialog(QV_FILEDIALOG_TEMPLATE, [&](HWND d) {
    shown = shoot(d, "open_dialog.png");
    typeAndEnter(d, GetDlgItem(d, edt1), "second.qpg");
  });
  UCWFileDialog open(1, filter, OFN_FILEMUSTEXIST, folder.c_str(), 1);
  ASSERT_EQ(open.DoModal(), 1);
  EXPECT_TRUE(shown);
  UCFilePath chosen;
  open.GetFilePath(chosen, 0);
  EXPECT_EQ(std::string(chosen), folder + "/second.qpg");

  // Saving "cover.png" as a page: the first Enter corrects the name, the second takes it.
  shown = false;
  winDriverOnDialog(QV_FILEDIALOG_TEMPLATE, [&](HWND d) {
    typeAndEnter(d, GetDlgItem(d, edt1), "cover.png");
    shown = shoot(d, "save_dialog.png");
    winInjectKey(VK_RETURN, true);
    winInjectKey(VK_RETURN, false);
    pump(d);
  });
  UCWFileDialog save(0, filter, 0, (folder + "/first.qpg").c_str(), 1);
  ASSERT_EQ(save.DoModal(), 1);
  EXPECT_TRUE(shown);
  save.GetFilePath(chosen, 0);
  EXPECT_EQ(std::string(chosen), folder + "/cover.qpg");

  // The folder chooser, started in the pictures folder: OK is enabled for its .jpg and Enter takes it.
  shown = false;
  bool okEnabled = false;
  winDriverOnDialog(QV_BROWSEFOLDER_TEMPLATE, [&](HWND d) {
    shown = shoot(d, "folder_dialog.png");
    okEnabled = IsWindowEnabled(GetDlgItem(d, IDOK));
    SetFocus(GetDlgItem(d, QV_BFF_TREE));
    winInjectKey(VK_RETURN, true);
    winInjectKey(VK_RETURN, false);
    pump(d);
  });
  char path[MAX_PATH];
  std::strcpy(path, (folder + "/pictures").c_str());
  EXPECT_EQ(ucwBrowseForFolder(nullptr, path, CSIDL_DESKTOP, "Choose the picture folder", 1, "tif;jpg"), 1);
  EXPECT_TRUE(shown);
  EXPECT_TRUE(okEnabled);
  EXPECT_EQ(std::string(path), folder + "/pictures");
  winDriverClearDialogScripts();
  std::system(("rm -rf " + folder).c_str());
}

}  // namespace
