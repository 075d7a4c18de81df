#include "app/dialogs/vanishsettingdlg.h"

#include <gtest/gtest.h>

#include "common/file/testsupport/uctestfolder.h"
#include "platform/win/windriver.h"

namespace {

class VanishSettingDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 3; ++i) ruler.GetVanishPointInfoDirect(i)->position.y = 100 * i;
  }
  void TearDown() override { winDriverClearDialogScripts(); }
  // The user moves a point and drops another on the page while the dialog is up, types the step and
  // ends with the button.
  INT_PTR Run(CWVanishSettingDlg &dialog, int button, const char *degree) {
    dialog.SetSettingsRoot(&root);
    winDriverOnDialog("#2546", [=, this](HWND d) {
      ruler.DeleteVanishPoint(2);
      ruler.SetEyeLevelLock(0);
      SetDlgItemTextA(d, 2401, degree);
      PostMessageA(d, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
    });
    return dialog.DoModalLoop(1);
  }
  QVRulerVanishV3 ruler;
  UCTestFolder dir;
  UCFilePath root{dir.Path().c_str()};
};

TEST_F(VanishSettingDialog, CancelGivesTheRulerBackAsItOpened) {
  CWVanishSettingDlg dialog(1, nullptr, nullptr, &ruler, 0, 0);
  EXPECT_EQ(Run(dialog, IDCANCEL, "12"), IDCANCEL);
  EXPECT_EQ(ruler.GetVanishCount(), 3);
  EXPECT_EQ(ruler.GetEyeLevelLock(), 1);
  EXPECT_EQ(dialog.m_subLineDegree, 5);
}

TEST_F(VanishSettingDialog, OkKeepsTheEditAndBoundsTheStep) {
  struct Case {
    const char *typed;
    double taken;
  };
  for (const Case c : {Case{"12.5", 12.5}, Case{"90", 30}, Case{"0", 0.05}, Case{"steep", 5}}) {
    SCOPED_TRACE(c.typed);
    ruler.CopyMembers(QVRulerVanishV3());
    SetUp();
    const int before = ruler.GetVanishCount();
    CWVanishSettingDlg dialog(1, nullptr, nullptr, &ruler, 0, 0);
    EXPECT_EQ(Run(dialog, IDOK, c.typed), IDOK);
    EXPECT_EQ(ruler.GetVanishCount(), before - 1);
    EXPECT_EQ(dialog.m_subLineDegree, c.taken);
    EXPECT_NE(dialog.GetRememberedRect(), nullptr);
  }
}

}  // namespace
