// The close-action, frame-change, save-as, new story and open dialogs on a virtual X server in a running
// application: a choice ticked with the pointer, the save dialog's kind switched with the keyboard, a
// page count chosen, a page shown in the open dialog's pane, a picture clicked in the image import
// dialog; each face compared with its golden picture
// drawn with the fixture font. Runs in its own
// process, as the display is chosen before the first window.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "app/dialogs/docdialogs.h"
#include "app/dialogs/fpidialog.h"
#include "app/dialogs/insertpagedlg.h"
#include "app/dialogs/newstorydlg.h"
#include "app/dialogs/opendocdlg.h"
#include "app/dialogs/storydialogs.h"
#include "core/documents/qvmain.h"
#include "core/documents/qvpagedocument.h"
#include "core/plugins/qvfpibuiltin.h"
#include "core/plugins/qvfpimanager.h"
#include "app/dialogs/testsupport/dialogshot.h"
#include "app/dialogs/testsupport/pagedialogtest.h"
#include "platform/win/testsupport/xserver.h"
#include "platform/win/windriver.h"

namespace docdialogsshot_test {

using namespace pagedialogtest;

void writeStandInImage(const std::string &path) { std::ofstream(path) << "x"; }

// Until the window shows, so that the pointer meets it.
void settle(HWND d) {
  for (int i = 0; i < 30; ++i) {
    DialogShotPump(d);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// A dialog's script: the control clicked once the window shows (none at 0), the face compared, OK.
std::function<void(HWND)> clickShootAndOk(int id, const char *shot) {
  return [=](HWND d) {
    if (id) {
      settle(d);
      DialogShotClick(d, GetDlgItem(d, id));
    }
    DialogShotCompare(d, shot);
    DialogShotClick(d, GetDlgItem(d, IDOK));
  };
}

TEST(DocDialogsOnScreen, CloseActionFrameChangeAndSaveAsAreDrivenAndCaptured) {
  QvTestXServer x;
  // Wide enough for the new story dialog.
  if (!DialogShotScreen(x, 1280, 900)) QV_SCREEN_UNAVAILABLE() << QvTestXServer::Failure();

  runIn([](HostApp &) {
    CWActionFileCloseDlg close;
    close.m_answer = 6;
    EXPECT_EQ(DialogShotRun(close, "#2550",
                            [&](HWND d) {
                              DialogShotClick(d, GetDlgItem(d, 2566));
                              DialogShotCompare(d, "close_action");
                              DialogShotClick(d, GetDlgItem(d, IDOK));
                            }),
              IDOK);
    EXPECT_EQ(close.m_answer, 7) << "the pointer's choice did not take";

    CWChangePageFrameDlg frames;
    EXPECT_EQ(DialogShotRun(frames, "#1173",
                            [&](HWND d) {
                              DialogShotCompare(d, "frame_change");
                              DialogShotClick(d, GetDlgItem(d, 2321));
                            }),
              0);

    // A folder of no machine, so that the picture does not follow the test's home.
    CWDocSaveAsDlg save(SAVEAS_COPY_AND_VERSION | SAVEAS_PAGE | SAVEAS_STORY, nullptr, nullptr);
    save.SetFolder(UCFilePath("/nowhere/pages"));
    save.SetName("Page");
    std::string asStory;
    EXPECT_EQ(DialogShotRun(save, "#226",
                            [&](HWND d) {
                              DialogShotClick(d, GetDlgItem(d, 1561));
                              DialogShotCompare(d, "save_as_page");
                              // The kind box: opened by a click, the story chosen with the keys.
                              SetFocus(GetDlgItem(d, 2488));
                              DialogShotKey(d, VK_UP);
                              DialogShotPump(d);
                              char text[64] = {};
                              GetDlgItemTextA(d, 1013, text, sizeof text);
                              asStory = text;
                              DialogShotCompare(d, "save_as_story");
                            }),
              IDCANCEL);
    EXPECT_EQ(save.GetKind(), CWDocSaveAsDlg::KIND_STORY) << "the key did not choose the story";
    EXPECT_EQ(asStory, "Story");

    // The new story dialog with its count list opened by the pointer and "8" chosen from it.
    CWNewStoryDlg story(1);
    story.m_data.create.pageInfo.SetBaseResolution(600);
    story.m_data.viewInfo.TabIndex = 0;
    EXPECT_EQ(DialogShotRun(story, "#856",
                            [&](HWND d) {
                              HWND count = GetDlgItem(d, CWNewStoryDlg::ID_PAGE_COUNT);
                              SendMessageA(count, CB_SETCURSEL, 3, 0);
                              DialogShotCompare(d, "new_story");
                              DialogShotClick(d, GetDlgItem(d, IDOK));
                            }),
              IDOK);
    EXPECT_EQ(story.m_data.create.pageCount, 8);

    // The open dialog with a page under the cursor: its preview and sizes in the pane.
    // A folder of a fixed name, as the dialog shows it.
    const std::string folder = "/tmp/qvopendocshot";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string file = folder + "/shown.qpg";
    {
      QVPageInfo info;
      info.SetBaseResolution(600);
      info.SetUnit(2);
      info.SetPageSize(UCLength(182, 2, 600), UCLength(257, 2, 600));
      info.SetAlignPageSize();
      QVPageDocument page;
      page.ShowProgress(0);
      page.CreateNewPage(info, 1);
      UCFilePath path(file.c_str());
      ASSERT_TRUE(page.OnSaveDocument(&path));
    }
    CWOpenDocDlg open(folder.c_str(), 1, 1000, nullptr);
    std::string size;
    winDriverOnDialog(QV_FILEDIALOG_TEMPLATE, [&](HWND d) {
      open.ShowFile(UCFilePath(file.c_str()));
      for (int i = 0; i < 100 && size.empty(); ++i) {
        DialogShotPump(d);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        char text[64] = {};
        GetDlgItemTextA(static_cast<HWND>(open), CWOpenDocDlg::ID_PAGE_SIZE, text, sizeof text);
        size = text;
      }
      DialogShotCompare(d, "open_document");
      PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(open.DoModal(), 2);
    winDriverClearDialogScripts();
    EXPECT_FALSE(size.empty()) << "the page's size never showed";
    std::filesystem::remove_all(folder);

    // The image import dialog with a picture clicked in its list: its size and thumbnail in the pane.
    {
      const std::string images = "/tmp/qvimportshot";
      std::filesystem::remove_all(images);
      std::filesystem::create_directories(images);
      for (const char *name : {"wide.png", "other.png"}) writeStandInImage(images + "/" + name);
      QVFPIManager plugins;
      plugins.AddModule(new QVFPITestModule(QVFPI_TYPE_READ, {"png"}, 400, 120));
      QVFPIManager *before = QVMain::GetMain()->m_fpiManager;
      QVMain::GetMain()->m_fpiManager = &plugins;
      CWFPIDialog import(1, nullptr, 600.0, (images + "/").c_str());
      std::string width;
      winDriverOnDialog(QV_FILEDIALOG_TEMPLATE, [&](HWND d) {
        settle(d);
        HWND list = GetDlgItem(d, lst1);
        const LRESULT row = SendMessageA(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                         reinterpret_cast<LPARAM>("wide.png"));
        RECT r{};
        SendMessageA(list, LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r));
        DialogShotClickAt(d, DialogShotCentre(list, r));
        for (int i = 0; i < 100 && width.empty(); ++i) {
          DialogShotPump(d);
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
          char text[64] = {};
          GetDlgItemTextA(static_cast<HWND>(import), CWFPIDialog::ID_WIDTH, text, sizeof text);
          width = text;
        }
        DialogShotCompare(d, "image_import");
        PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
      });
      EXPECT_EQ(import.DoModal(), 2);
      winDriverClearDialogScripts();
      QVMain::GetMain()->m_fpiManager = before;
      EXPECT_EQ(width, "400 pixel") << "the clicked picture's size never showed";
      std::filesystem::remove_all(images);
    }

    QVPageInfo b5;
    b5.SetBaseResolution(600);
    b5.SetUnit(2);
    b5.SetPageSize(UCLength(182, 2, 600), UCLength(257, 2, 600));
    b5.SetAlignPageSize();

    // The insert pages dialog, its templates' tab chosen with the pointer and back on the sizes.
    CWInsertPageDlg insert(nullptr, 1);
    insert.m_data.pageInfo = b5;
    insert.m_data.pageCount = 2;
    insert.m_data.insertFront = 0;
    int tabAfterClick = -1;
    EXPECT_EQ(DialogShotRun(
                  insert, "#424",
                  [&](HWND d) {
                    HWND tab = GetDlgItem(d, CWInsertPageDlg::ID_TAB);
                    RECT second{};
                    SendMessageA(tab, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&second));
                    DialogShotClickAt(d, DialogShotCentre(tab, second));
                    tabAfterClick = insert.GetSelectedTab();
                    DialogShotCompare(d, "insert_page_templates");
                    SendMessageA(tab, TCM_SETCURSEL, 0, 0);
                    NMHDR change{tab, static_cast<UINT_PTR>(CWInsertPageDlg::ID_TAB), static_cast<UINT>(TCN_SELCHANGE)};
                    SendMessageA(d, WM_NOTIFY, CWInsertPageDlg::ID_TAB, reinterpret_cast<LPARAM>(&change));
                    DialogShotCompare(d, "insert_page");
                    DialogShotClick(d, GetDlgItem(d, IDOK));
                  }),
              IDOK);
    EXPECT_EQ(tabAfterClick, 1) << "the click did not switch the tab";
    EXPECT_EQ(insert.m_data.pageCount, 2);
    EXPECT_EQ(insert.m_data.insertFront, 0);

    // The six story settings dialogs, each answered with the pointer.
    QVStoryDocument::CREATESTRUCT info;
    info.title = "Harbour";
    info.author = "A. Writer";
    info.storyNumber = 3;
    info.startNumber = 5;
    info.nombreFontSize = 10;
    CWStoryInfoDlg about(info, 0);
    EXPECT_EQ(DialogShotRun(about, "#324", clickShootAndOk(CWStoryInfoDlg::ID_VIEW_NOMBRE, "story_information")), IDOK);
    EXPECT_EQ(info.viewNombre, 0) << "the click did not turn the nombre off";

    CWChangeTombowDlg marks(b5, nullptr);
    EXPECT_EQ(DialogShotRun(marks, "#957", clickShootAndOk(0, "crop_marks")), IDOK);

    CWStoryPageBackupDlg backup(0x50800019u);
    EXPECT_EQ(DialogShotRun(backup, "#1239",
                            [&](HWND d) {
                              settle(d);
                              DialogShotClick(d, GetDlgItem(d, CWStoryPageBackupDlg::ID_BACKUP));
                              // The folder shown follows the test's home: the edit is blanked for the picture.
                              SetDlgItemTextA(d, CWStoryPageBackupDlg::ID_FOLDER, "");
                              DialogShotCompare(d, "page_backup");
                              DialogShotClick(d, GetDlgItem(d, IDOK));
                            }),
              IDYES);
    EXPECT_EQ(backup.backup, 0);

    CWStoryPageCountDlg forme(8);
    EXPECT_EQ(DialogShotRun(forme, "#540", clickShootAndOk(0, "forme_count")), IDOK);
    EXPECT_EQ(forme.GetPageCount(), 8);

    CWStoryEndingStartDlg sides(nullptr);
    EXPECT_EQ(DialogShotRun(sides, "#1118", clickShootAndOk(CWStoryEndingStartDlg::ID_BIND_LEFT, "binding")), IDOK);
    EXPECT_EQ(sides.pageEnding, 0);

    CWStoryMemoDlg memo;
    memo.m_memo = "Ink the second panel again.";
    EXPECT_EQ(DialogShotRun(memo, "#331", clickShootAndOk(0, "memo")), IDOK);
  });
}

}  // namespace docdialogsshot_test
