#include "app/dialogs/colorsettingsdlg.h"

#include <gtest/gtest.h>

#include "platform/win/windows.h"
#include "platform/win/windriver.h"

namespace colorsettingsdlg_test {

class ColorSettings : public ::testing::Test {
 protected:
  void TearDown() override { winDriverClearDialogScripts(); }
};

// The dialog sees the colour without its alpha byte; OK gives the edited colour with the alpha it came
// with, cancel leaves the colour as it was.
TEST_F(ColorSettings, OkAnswersTheEditedColourWithItsAlphaAndCancelKeepsIt) {
  int red = -1;
  winDriverOnDialog(QV_CHOOSECOLOR_TEMPLATE, [&](HWND d) {
    red = static_cast<int>(GetDlgItemInt(d, QV_CC_RED, nullptr, FALSE));
    SetDlgItemTextA(d, QV_CC_BLUE, "200");
    SendMessageA(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(d, IDOK)));
  });
  CWColorSettingsDlg dialog(0, UCColor(0x80030201u));
  EXPECT_EQ(dialog.DoModal(nullptr), 1);
  EXPECT_EQ(red, 1);
  EXPECT_EQ(dialog.GetColor().GetColor(), 0x80C80201u);

  winDriverAnswerDialog(QV_CHOOSECOLOR_TEMPLATE, IDCANCEL);
  CWColorSettingsDlg cancelled(0, UCColor(0xFF102030u));
  EXPECT_EQ(cancelled.DoModal(nullptr), 0);
  EXPECT_EQ(cancelled.GetColor().GetColor(), 0xFF102030u);
}

}  // namespace colorsettingsdlg_test
