// A running application on a virtual X server: "Open..." chosen from the main menu's File menu through
// the driver's menu chooser, run through the command table, the open dialog answered by the driver; the
// page opens in a new page window, with a screenshot for the eye. Runs in its own process, as the
// display is chosen before the first window.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <chrono>
#include <string>
#include <thread>

#include "app/commands/commandtable.h"
#include "app/controls/menu.h"
#include "app/dialogs/opendocdlg.h"
#include "app/shell/appmenumap.h"
#include "app/shell/sprigapp.h"
#include "app/shell/testsupport/apphost.h"
#include "app/windows/pagedochandler.h"
#include "app/windows/pagewindow.h"
#include "app/windows/testsupport/storytest.h"
#include "core/documents/qvpagedocument.h"
#include "platform/win/testsupport/xserver.h"
#include "platform/win/wincommdlg.h"
#include "platform/win/windriver.h"

namespace {

// Runs 30 rounds with no condition to end early: each empties the message queue, then sleeps 10
// ms, so a call takes at least 300 ms. The sleeps let messages that arrive late, such as paints
// after a move, be handled in a later round.
void settle() {
  for (int i = 0; i < 30; ++i) {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// The host with the program's own open dialog and page windows.
class OpeningApp : public HostApp {
 public:
  CPageWindow *NewPageWindow() override { return new CPageWindowObject; }

 protected:
  // Any result but IDOK returns 2, the value of IDCANCEL, and leaves all three references as the
  // caller passed them. After IDOK, folder and filterIndex are overwritten with what the dialog
  // ended on.
  int RunOpenDialog(UCFilePath &folder, int32_t &filterIndex, UCFilePath &chosen) override {
    CWOpenDocDlg dialog(folder, filterIndex, 1000, GetMainWindow());
    if (dialog.DoModal() != IDOK) return 2;
    dialog.GetFilePath(chosen, 0);
    dialog.GetFolderPath(folder);
    filterIndex = dialog.GetChosenType();
    return IDOK;
  }
};

TEST(FileMenuOnScreen, OpenChosenFromTheMenuShowsThePageInANewWindow) {
  QvTestXServer x;
  if (!x.Start("900x700x24")) QV_SCREEN_UNAVAILABLE() << QvTestXServer::Failure();
  ShellHome home;
  OpeningApp app;
  bool ran = false;
  // The body runs inside RunApplication below. A failed ASSERT returns from this lambda only,
  // skipping the rest of the body, while the test function goes on.
  app.body = [&](HostApp &a) {
    ran = true;
    qvTestProgramTexts();
    const std::string file = home.Tmp() + "/shown.qpg";
    {
      // The block ends this document's life before the command opens the file. OnSaveDocument gets
      // a null path, so the file's name comes only from SetDocumentFilePath, which has to run
      // first.
      QVPageDocument made;
      made.ShowProgress(0);
      QVPageInfo info;
      info.SetBaseResolution(600);
      info.SetUnit(0);
      info.SetPageSize(UCLength(1200, 0, 600), UCLength(1600, 0, 600));
      made.CreateNewPage(info, 1);
      UCFilePath path(file.c_str());
      made.SetDocumentFilePath(path);
      ASSERT_TRUE(made.OnSaveDocument(nullptr));
    }
    CAppMenuMap map;
    HMENU bar = map.CreateMenuBar();
    HMENU menu = CMenu::FindSubMenuWithText(bar, 30000);
    ASSERT_TRUE(menu);
    winDriverSetMenuChooser([](HMENU, POINT, UINT) -> UINT { return 40002; });
    // TPM_RETURNCMD makes the call return the chosen id instead of posting a command, so nothing
    // runs until Execute below.
    const UINT chosen = static_cast<UINT>(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY, 40, 40, 0, a.frame, nullptr));
    winDriverSetMenuChooser(nullptr);
    ASSERT_EQ(chosen, 40002u);

    int dialogs = 0;
    // Registered before Execute, because the modal dialog holds that call until it is answered.
    // The script captures locals by reference, so it is cleared before the body ends.
    winDriverOnDialog(QV_FILEDIALOG_TEMPLATE, [&](HWND d) {
      ++dialogs;
      SetDlgItemTextA(d, edt1, file.c_str());
      SendMessageA(d, WM_COMMAND, IDOK, 0);
    });
    const int before = a.CountDocWindows(DOC_KIND_PAGE);
    CCommandTable table;
    COMMAND_CONTEXT context{&table, nullptr, nullptr, nullptr};
    EXPECT_EQ(table.Execute(context, static_cast<int>(chosen)), 1);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(a.CountDocWindows(DOC_KIND_PAGE), before + 1);
    CPageWindow *w = GetActivePageWindow();
    ASSERT_TRUE(w && w->GetPageDocHandler() && w->GetPageDocHandler()->GetPageDocument());
    UCFilePath opened;
    w->GetPageDocHandler()->GetPageDocument()->GetDocumentFilePath(opened);
    EXPECT_EQ(std::string(static_cast<const char *>(opened)), file);

    MoveWindow(*w, 10, 10, 600, 480, TRUE);
    // The moved window has to be repainted before the grab, or the picture could show its old
    // place.
    settle();
    QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    RECT area;
    GetWindowRect(a.frame, &area);
    EXPECT_TRUE(shot.copy(area.left, area.top, area.right - area.left, area.bottom - area.top)
                    .save("file_open_screenshot.png"));
    winDriverClearDialogScripts();
    w->DeleteWindow();
    DestroyMenu(bar);
  };
  // A return of 0 alone would not show that the body was called, hence the flag.
  ASSERT_EQ(RunApplication(app), 0);
  EXPECT_TRUE(ran);
}

}  // namespace
