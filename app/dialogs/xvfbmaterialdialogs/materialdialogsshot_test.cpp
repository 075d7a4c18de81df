// The tone folder, pattern registration, material folder and keyword dialogs on a virtual X server in a
// running application: an icon chosen with the pointer, a folder chosen in the tree, a keyword renamed in
// place with the keyboard; each face compared with its golden picture drawn with the fixture font. Runs in
// its own process, as the display is chosen before the first window.
#include <gtest/gtest.h>

#include "app/dialogs/easykeyworddlg.h"
#include "app/dialogs/materialfinddlg.h"
#include "app/dialogs/materialfolderdlg.h"
#include "app/dialogs/testsupport/dialogshot.h"
#include "app/dialogs/testsupport/pagedialogtest.h"
#include "app/dialogs/testsupport/toneregistanswer.h"
#include "app/dialogs/tonefolderdlg.h"
#include "platform/win/testsupport/xserver.h"
#include "platform/win/windriver.h"

namespace materialdialogsshot_test {

using namespace pagedialogtest;
using namespace toneregistanswer;

TEST(MaterialDialogsOnScreen, FoldersPicturesAndKeywordsAreDrivenAndCaptured) {
  QvTestXServer x;
  if (!DialogShotScreen(x, 1024, 768)) QV_SCREEN_UNAVAILABLE() << QvTestXServer::Failure();

  runIn([](HostApp &) {
    MakeToneFolder("Dots");
    MakeToneFolder("Lines");
    MakeToneFolder("Locked", 1);

    CWToneFolderDlg folder(UserToneRoot(), CWToneFolderDlg::MODE_NEW);
    EXPECT_EQ(DialogShotRun(folder, "#378",
                            [&](HWND d) {
                              DialogShotClickAt(
                                  d, DialogShotListItem(GetDlgItem(d, CWToneFolderDlg::ID_ICONS), 6, LVIR_BOUNDS));
                              DialogShotCompare(d, "tone_folder");
                              DialogShotClick(d, GetDlgItem(d, IDOK));
                            }),
              IDOK);
    EXPECT_EQ(folder.m_iconIndex, 6) << "the pointer's icon did not take";

    CWRegistPatternToneDlg regist;
    EXPECT_EQ(DialogShotRun(regist, "#530",
                            [&](HWND d) {
                              ChooseFolder(d, "Locked");
                              DialogShotCompare(d, "regist_locked");
                              ChooseFolder(d, "Lines");
                              DialogShotCompare(d, "regist_lines");
                              DialogShotClick(d, GetDlgItem(d, IDOK));
                            }),
              IDOK);
    UCString chosen;
    regist.m_folder.GetFileName(chosen);
    EXPECT_STREQ(chosen.GetStr(), "Lines");

    CWMaterialFolderDlg picture(CWMaterialFolderDlg::MODE_SETTINGS);
    picture.m_name = "Backgrounds";
    EXPECT_EQ(DialogShotRun(picture, "#264", [&](HWND d) { DialogShotCompare(d, "material_folder"); }), IDCANCEL);

    KEYWORDLIST words;
    words.SetAt(0, "sky");
    words.SetAt(1, "sea");
    words.SetAt(2, "wood");
    CWEasyKeywordDlg keywords(words);
    EXPECT_EQ(DialogShotRun(keywords, "#104",
                            [&](HWND d) {
                              HWND list = GetDlgItem(d, CWEasyKeywordDlg::ID_LIST);
                              DialogShotClickAt(d, DialogShotListItem(list, 1, LVIR_BOUNDS));
                              DialogShotClick(d, GetDlgItem(d, CWEasyKeywordDlg::ID_RENAME));
                              for (int vk : {'R', 'A', 'I', 'N'}) DialogShotKey(d, vk);
                              DialogShotKey(d, VK_RETURN);
                              DialogShotCompare(d, "keywords");
                              DialogShotClick(d, GetDlgItem(d, IDOK));
                            }),
              IDOK);
    EXPECT_STREQ(keywords.m_list.GetAt(1).GetStr(), "rain");

    // The searches: the keyword ticked with the pointer, the line count bounds used.
    CSearchMaterialThread worker;
    CWFindToneDlg tones(&worker);
    EXPECT_EQ(DialogShotRun(tones, "#990",
                            [&](HWND d) {
                              DialogShotClick(d, GetDlgItem(d, CWFindConditionDlg::ID_USE_KEYWORD));
                              DialogShotClick(d, GetDlgItem(d, CWFindToneDlg::ID_USE_LINES));
                              DialogShotCompare(d, "find_tones");
                            }),
              IDCANCEL);
    CWFindMaterialDlg materials(&worker);
    EXPECT_EQ(DialogShotRun(materials, "#1181",
                            [&](HWND d) {
                              DialogShotClick(d, GetDlgItem(d, CWFindConditionDlg::ID_USE_KIND));
                              materials.SetEntryChecked(1, 1);
                              DialogShotCompare(d, "find_materials");
                            }),
              IDCANCEL);
    // The progress dialog, held open by a worker that has not been told to end.
    CWFindDlg progress(&worker, nullptr);
    winDriverOnDialog("#1182", [&](HWND d) {
      SetDlgItemTextA(d, CWFindDlg::ID_FOLDER, "/materials/Tones/Dots");
      DialogShotCompare(d, "find_progress");
    });
    EXPECT_EQ(progress.DoModal(nullptr), 2);
    winDriverClearDialogScripts();
  });
}

}  // namespace materialdialogsshot_test
