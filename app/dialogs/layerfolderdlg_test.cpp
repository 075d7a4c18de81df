/*
 * Drives the folder dialog through scripted clicks and checks both what it shows and what it
 * stores. Run opens it modally over a temporary settings folder, lets a test's body act on the
 * window, and hands back the result code and m_values. Tests of storage alone skip the window and
 * call LoadFrom on a dialog that is never opened.
 */
#include "app/dialogs/layerfolderdlg.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/dialogs/dialogitems.h"
#include "common/file/testsupport/uctestfolder.h"
#include "common/pref/ucregkey.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/layers/qvlayerproperty.h"
#include "platform/win/windriver.h"

namespace layerfolderdlg_test {

namespace {

class LayerFolderDialog : public ::testing::Test {
 protected:
  void TearDown() override { winDriverClearDialogScripts(); }

  // A WM_COMMAND sent straight to the dialog doesn't pass through the button, so the check mark is
  // flipped by hand first; the handlers read it.
  static void click(HWND d, int id) {
    CheckDlgItem(d, id, !DlgItemChecked(d, id));
    SendMessageA(d, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(d, id)));
  }
  // Expected names come from the same QVMain presets the dialog uses, so the tests hold whatever
  // the names are.
  static std::string preset(int kind) {
    _LAYER_PROP p;
    QVMain::GetMain()->GetLayerProperty(p, kind);
    return p.name.GetStr();
  }

  // Runs the dialog over the test's settings; the body answers it (it is cancelled if still open after).
  int Run(int frameAllowed, std::function<void(HWND)> body, LAYERFOLDERDLG_VALUES *answer = nullptr) {
    CWLayerFolderringDlg dialog({nullptr, UCLength(0, 2), UCLength(0, 2), frameAllowed, 0});
    // The constructor has already loaded from the application's folder. From here on, loading and
    // saving both use the test's folder.
    dialog.m_settingsRoot = &root;
    dialog.LoadSettings();
    // Registered before DoModal, which doesn't return until the dialog ends. The cancel is posted,
    // so it is handled after the script has returned, and a body that only looks can't leave the
    // loop waiting.
    winDriverOnDialog("#316", [=](HWND d) {
      body(d);
      if (IsWindow(d)) PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
    });
    const int result = static_cast<int>(dialog.DoModal(nullptr));
    winDriverClearDialogScripts();
    if (answer) *answer = dialog.m_values;
    return result;
  }

  QVTestMain main;
  // Declared before root, whose initializer reads its path.
  UCTestFolder dir;
  UCFilePath root{dir.Path().c_str()};
};

TEST_F(LayerFolderDialog, TheFrameChoiceTurnsTheOwnRasterOnAndOffWithTheKindsPreset) {
  std::string name[3];
  int compress[3] = {}, frame[3] = {};
  Run(1, [&](HWND d) {
    name[0] = DlgItemText(d, 1011).GetStr();
    // Checks 2221, so OnFrame also checks 2218 and enables 1018; the spacing edit 1019 follows
    // because frameArea starts as 1.
    click(d, 2221);
    name[1] = DlgItemText(d, 1011).GetStr();
    compress[1] = DlgItemChecked(d, 2218);
    frame[1] = IsWindowEnabled(GetDlgItem(d, 1018)) && IsWindowEnabled(GetDlgItem(d, 1019));
    // Unchecks 2218, which must take the frame choice down with it.
    click(d, 2218);
    name[2] = DlgItemText(d, 1011).GetStr();
    // Joined with |, so 0 is reached only when both parts are off.
    frame[2] = DlgItemChecked(d, 2221) | IsWindowEnabled(GetDlgItem(d, 1018));
    compress[2] = IsWindowEnabled(GetDlgItem(d, 1007)) | IsWindowEnabled(GetDlgItem(d, 1258));
  });
  EXPECT_EQ(name[0], preset(267));
  EXPECT_EQ(name[1], preset(273));
  // If both presets had the same name, the name checks would pass without any change of kind.
  EXPECT_NE(name[1], name[0]);
  EXPECT_EQ(compress[1], 1);
  EXPECT_EQ(frame[1], 1);
  EXPECT_EQ(name[2], preset(267));
  EXPECT_EQ(frame[2], 0);
  EXPECT_EQ(compress[2], 0);
}

TEST_F(LayerFolderDialog, AStoredFrameChoiceIsIgnoredWhereFrameFoldersAreNotAllowed) {
  {
    UCRegKey reg;
    ASSERT_TRUE(reg.Open(root, "Data\\LayerFolderring", UCRegKey::kWrite));
    reg.SetValue(int32_t{1}, "UserFrame");
    reg.SetValue(int32_t{1}, "UserCompress");
  }
  // Starting at -1 makes the test fail if the script never runs.
  int enabled = -1, checked = -1;
  LAYERFOLDERDLG_VALUES answer;
  ASSERT_EQ(Run(
                0,
                [&](HWND d) {
                  enabled = IsWindowEnabled(GetDlgItem(d, 2221)) ? 1 : 0;
                  checked = DlgItemChecked(d, 2221);
                  SendMessageA(d, WM_COMMAND, IDOK, 0);
                },
                &answer),
            IDOK);
  EXPECT_EQ(enabled, 0);
  EXPECT_EQ(checked, 0);
  EXPECT_EQ(answer.frame, 0);
  EXPECT_STREQ(answer.name.GetStr(), preset(267).c_str());
}

TEST_F(LayerFolderDialog, TheSevenValuesRoundTripAndCancelStoresNothing) {
  LAYERFOLDERDLG_VALUES answer;
  ASSERT_EQ(Run(
                1,
                [&](HWND d) {
                  // Comes first because the kind change refills both combo boxes and the name,
                  // which would wipe out the choices made below.
                  click(d, 2221);
                  SendDlgItemMessageA(d, 1258, CB_SETCURSEL, 1, 0);
                  SendDlgItemMessageA(d, 1007, CB_SETCURSEL, 0, 0);
                  CheckDlgItem(d, 1018, 0);
                  CheckDlgItem(d, 1020, 1);
                  SetDlgItemTextA(d, 1019, "7.25");
                  SetDlgItemTextA(d, 1011, "Panels");
                  SendMessageA(d, WM_COMMAND, IDOK, 0);
                },
                &answer),
            IDOK);
  EXPECT_EQ(answer.frame, 1);
  EXPECT_EQ(answer.compress, 1);
  EXPECT_EQ(answer.frameArea, 0);
  EXPECT_EQ(answer.bitCount, 16);
  EXPECT_NEAR(answer.space.GetAs(2), 7.25, 1e-9);
  // Read with LoadFrom and never opened: opening would put the kind's preset over the stored
  // resolution and bit count.
  CWLayerFolderringDlg again({nullptr, UCLength(0, 2), UCLength(0, 2), 1, 0});
  ASSERT_EQ(again.LoadFrom(root), 1);
  EXPECT_STREQ(again.m_values.name.GetStr(), "Panels");
  EXPECT_EQ(again.m_values.resolution, answer.resolution);
  EXPECT_EQ(again.m_values.bitCount, 16);
  EXPECT_EQ(again.m_values.frame, 1);
  EXPECT_EQ(again.m_values.compress, 1);
  EXPECT_EQ(again.m_values.frameArea, 0);
  EXPECT_NEAR(again.m_values.space.GetAs(2), 7.25, 1e-9);

  Run(1, [](HWND d) {
    SetDlgItemTextA(d, 1011, "Other");
    SendMessageA(d, WM_COMMAND, IDCANCEL, 0);
  });
  // Still "Panels", since cancelling must not reach SaveTo.
  ASSERT_EQ(again.LoadFrom(root), 1);
  EXPECT_STREQ(again.m_values.name.GetStr(), "Panels");
}

TEST_F(LayerFolderDialog, MissingOrDamagedValuesKeepTheDefaults) {
  {
    UCRegKey reg;
    ASSERT_TRUE(reg.Open(root, "Data\\LayerFolderring", UCRegKey::kWrite));
    reg.SetValue(int32_t{4}, "UserBitCount");
    reg.SetValue(-3.0, "UserResolution");
    reg.SetValue("", "UserFolderName");
  }
  CWLayerFolderringDlg dialog({nullptr, UCLength(0, 2), UCLength(0, 2), 1, 0});
  // The default name is empty, so a name of its own is needed to see that the stored empty string
  // was skipped.
  dialog.m_values.name = "Folder";
  // The result is 1 although two values are dropped: it says that the key opened, not that each
  // value was good.
  EXPECT_EQ(dialog.LoadFrom(root), 1);
  const LAYERFOLDERDLG_VALUES defaults;
  EXPECT_EQ(dialog.m_values.bitCount, 4);
  EXPECT_EQ(dialog.m_values.resolution, defaults.resolution);
  EXPECT_STREQ(dialog.m_values.name.GetStr(), "Folder");
  EXPECT_DOUBLE_EQ(dialog.m_values.space.GetAs(2), 10);

  // Here the key itself is absent, so LoadFrom gives 0 and touches nothing.
  UCTestFolder empty;
  CWLayerFolderringDlg fresh({nullptr, UCLength(0, 2), UCLength(0, 2), 1, 0});
  EXPECT_EQ(fresh.LoadFrom(UCFilePath(empty.Path().c_str())), 0);
  EXPECT_EQ(fresh.m_values.bitCount, defaults.bitCount);
}

}  // namespace

}  // namespace layerfolderdlg_test
