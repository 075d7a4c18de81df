// The text style and pattern list settings dialogs on a virtual X server, drawn with the fixture font and
// driven by injected clicks and keys: a style chosen in the list, New typed into the name dialog, OK; two
// fixture pattern sets side by side and a pattern copied from one to the other. Each face is compared with
// its golden picture. Runs in its own process, as the display is chosen before the first window.
#include <gtest/gtest.h>

#include <memory>

#include "app/controls/testsupport/patternfolders.h"
#include "app/dialogs/patternlistsettingsdlg.h"
#include "app/dialogs/testsupport/dialogshot.h"
#include "app/dialogs/textstyledlg.h"
#include "app/tools/textsetting.h"
#include "common/resource/ucstringresource.h"
#include "common/window/ucwfontlist.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "platform/res/qvres.h"
#include "platform/win/dialog/windialog.h"
#include "platform/win/testsupport/xserver.h"
#include "platform/win/windriver.h"

namespace {

class DialogsOnScreen : public ::testing::Test {
 protected:
  // One server for the process: the display is taken with the first window.
  static void SetUpTestSuite() {
    x = new QvTestXServer;
    started = x->Start("1024x768x24");
  }
  static void TearDownTestSuite() {
    delete x;
    x = nullptr;
  }
  void SetUp() override {
    if (!started) QV_SCREEN_UNAVAILABLE() << QvTestXServer::Failure();
    DialogShotUseScreen(1024, 768);
    QvPatternFolders::LoadTexts();
    main = std::make_unique<QVTestMain>();
    fonts.Enumerate(UCWFontList::kWithVertical);
    (*main)->m_fontList = &fonts;
  }
  void TearDown() override {
    winDriverClearDialogScripts();
    if (main) (*main)->m_fontList = nullptr;
  }

  static inline QvTestXServer *x = nullptr;
  static inline bool started = false;
  std::unique_ptr<QVTestMain> main;  // after the server, as the first window picks the display
  UCWFontList fonts;                  // the name boxes read the core library's list
};

TEST_F(DialogsOnScreen, TextStylesChosenAndANewOneNamed) {
  CTextStyleList styles;
  for (const char *name : {"Standard", "Shout"}) {
    auto *style = new QVTextStyle;
    style->SetName(name);
    for (int c = 0; c < QVTextStyle::kClasses; ++c) style->SetFontName(static_cast<QVTextStyle::Class>(c), "Sans");
    style->SetRubiFontName("Sans");
    styles.Add(style);
  }
  styles.GetAt(1)->SetStyle(0x1);
  styles.GetAt(1)->SetFontPercent(0);
  CWTextStyleDlg dialog(&styles, 0);
  winDriverOnDialog("#115", [](HWND d) {
    winInjectChars("Quiet");
    DialogShotPump(d);
    DialogShotCompare(d, "new_style");
    DialogShotKey(d, VK_RETURN);
  });
  winDriverOnDialog("#114", [&](HWND d) {
    DialogShotCompare(d, "text_style");
    DialogShotClickAt(d, DialogShotListItem(GetDlgItem(d, 1076), 1, LVIR_LABEL));
    EXPECT_EQ(dialog.GetCurrent(), 1);
    EXPECT_TRUE(IsDlgButtonChecked(d, 1085)) << "Shout is bold";
    DialogShotClick(d, GetDlgItem(d, 1101));
    DialogShotCompare(d, "text_style_new");
    DialogShotClick(d, GetDlgItem(d, IDOK));
  });
  EXPECT_EQ(dialog.DoModal(nullptr), IDOK);
  ASSERT_EQ(styles.GetCount(), 3);
  EXPECT_STREQ(styles.GetAt(2)->GetName(), "Quiet");
  EXPECT_EQ(styles.GetAt(2)->GetStyle() & 1, 1u) << "a copy of Shout";
}

TEST_F(DialogsOnScreen, TwoFixtureSetsAndAPatternCopiedAcross) {
  CWPatternListSettingsDlg::ResetKeptForTests();
  QvPatternFolders dir;
  dir.Folder("installed/Basic");
  dir.Tip("installed/Basic/dot.brp", "Dot", 12);
  dir.Tip("installed/Basic/square.brp", "Square", 40);
  dir.Folder("user/Inks");
  dir.Tip("user/Inks/blot.brp", "Blot", 24);
  CWPatternListSettingsDlg dialog(dir.Path("installed"), dir.Path("user"));
  winDriverOnDialog("#922", [&](HWND d) {
    DialogShotCompare(d, "pattern_list_settings");
    DialogShotClick(d, GetDlgItem(d, CWListSettingsDlgBase::kCopyRight));
    DialogShotCompare(d, "pattern_list_copied");
    DialogShotClick(d, GetDlgItem(d, IDOK));
  });
  EXPECT_EQ(dialog.DoModal(nullptr), IDOK);
  EXPECT_EQ(dialog.GetRight().GetCount(), 2);
  EXPECT_TRUE(dir.Exists("user/Inks/dot.brp"));
}

}  // namespace
