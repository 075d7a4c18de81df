#include "app/dialogs/layerfolderdlg.h"

#include <gtest/gtest.h>

#include <string>

#include "common/file/testsupport/uctestfolder.h"
#include "common/pref/ucregkey.h"
#include "platform/win/windriver.h"

namespace {

class LayerFolderDialog : public ::testing::Test {
 protected:
  void TearDown() override { winDriverClearDialogScripts(); }

  // Opens the dialog over the given settings the way the folder command does; answers it and gives
  // what the dialog offered.
  int Run(const char *name, int frame, const char *space, int ok, LAYERFOLDERDLG_VALUES &offered) {
    CWLayerFolderringDlg dialog(nullptr, UCLength(0, 2), UCLength(0, 2), 1);
    dialog.m_settingsRoot = &root;
    dialog.m_values.name = "Folder";
    dialog.LoadSettings();
    offered = dialog.m_values;
    winDriverOnDialog("#2462", [=](HWND d) {
      SetDlgItemTextA(d, 1000, name);
      SetDlgItemTextA(d, 1001, "350");
      SetDlgItemInt(d, 1002, 8, FALSE);
      CheckDlgButton(d, 1003, BST_UNCHECKED);
      CheckDlgButton(d, 1004, frame ? BST_CHECKED : BST_UNCHECKED);
      SetDlgItemInt(d, 1005, 0, FALSE);
      SetDlgItemTextA(d, 1006, space);
      PostMessageA(d, WM_COMMAND, ok ? IDOK : IDCANCEL, 0);
    });
    const int result = static_cast<int>(dialog.DoModal(nullptr));
    winDriverClearDialogScripts();
    return result;
  }

  UCTestFolder dir;
  UCFilePath root{dir.Path().c_str()};
};

TEST_F(LayerFolderDialog, OkRemembersTheChoicesAndCancelStoresNothing) {
  LAYERFOLDERDLG_VALUES offered;
  // Nothing stored yet: the caller's values stand.
  ASSERT_EQ(Run("Panels", 1, "5", IDOK, offered), IDOK);
  const LAYERFOLDERDLG_VALUES defaults;
  EXPECT_STREQ(offered.name.GetStr(), "Folder");
  EXPECT_EQ(offered.resolution, defaults.resolution);
  EXPECT_EQ(offered.bitCount, defaults.bitCount);
  EXPECT_EQ(offered.compress, defaults.compress);
  EXPECT_EQ(offered.frame, defaults.frame);
  EXPECT_EQ(offered.frameArea, defaults.frameArea);

  ASSERT_EQ(Run("Other", 0, "9", 0, offered), IDCANCEL);
  EXPECT_STREQ(offered.name.GetStr(), "Panels");
  EXPECT_EQ(offered.resolution, 350);
  EXPECT_EQ(offered.bitCount, 8);
  EXPECT_EQ(offered.compress, 0);
  EXPECT_EQ(offered.frame, 1);
  EXPECT_EQ(offered.frameArea, 0);
  EXPECT_DOUBLE_EQ(offered.space.data, 5);
  EXPECT_EQ(offered.space.GetUnit(), 2);

  // The cancelled answers were not kept.
  Run("Again", 0, "1", 0, offered);
  EXPECT_STREQ(offered.name.GetStr(), "Panels");
  EXPECT_EQ(offered.frame, 1);
  EXPECT_DOUBLE_EQ(offered.space.data, 5);
}

TEST_F(LayerFolderDialog, MissingOrDamagedValuesKeepTheDefaults) {
  {
    UCRegKey reg;
    ASSERT_TRUE(reg.Open(root, "Data\\LayerFolderring", UCRegKey::kWrite));
    reg.SetValue(int32_t{4}, "UserBitCount");
    reg.SetValue(-3.0, "UserResolution");
    reg.SetValue("", "UserFolderName");
  }
  CWLayerFolderringDlg dialog(nullptr, UCLength(0, 2), UCLength(0, 2), 1);
  dialog.m_values.name = "Folder";
  EXPECT_EQ(dialog.LoadFrom(root), 1);
  const LAYERFOLDERDLG_VALUES defaults;
  EXPECT_EQ(dialog.m_values.bitCount, 4);
  EXPECT_EQ(dialog.m_values.resolution, defaults.resolution);
  EXPECT_STREQ(dialog.m_values.name.GetStr(), "Folder");
  EXPECT_EQ(dialog.m_values.compress, defaults.compress);
  EXPECT_EQ(dialog.m_values.frameArea, defaults.frameArea);
  EXPECT_DOUBLE_EQ(dialog.m_values.space.data, defaults.space.data);

  UCTestFolder empty;
  CWLayerFolderringDlg fresh(nullptr, UCLength(0, 2), UCLength(0, 2), 1);
  EXPECT_EQ(fresh.LoadFrom(UCFilePath(empty.Path().c_str())), 0);
  EXPECT_EQ(fresh.m_values.bitCount, defaults.bitCount);
}

}  // namespace
