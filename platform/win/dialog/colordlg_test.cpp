/*
 * Runs the colour dialog without a user: a script registered under the template's key is called
 * once the dialog is up, reads or sets its controls and sends the commands a click would send. The
 * fixture's run then reports what ChooseColorA returned and the colour left in the structure. A
 * script must be registered before run, since the modal loop ends only when something ends the
 * dialog.
 */
#include <gtest/gtest.h>

#include "platform/win/windows.h"
#include "platform/win/windriver.h"

namespace {

class ColourDialog : public ::testing::Test {
 protected:
  // The scripts are shared by the whole process, so one left behind would also answer the dialogs
  // of the next test.
  void TearDown() override { winDriverClearDialogScripts(); }
  BOOL run(COLORREF start, DWORD flags, COLORREF *out) {
    CHOOSECOLORA cc{};
    cc.lStructSize = sizeof cc;
    cc.rgbResult = start;
    cc.lpCustColors = custom;
    cc.Flags = flags;
    const BOOL r = ChooseColorA(&cc);
    *out = cc.rgbResult;
    return r;
  }
  COLORREF custom[16]{};
};

TEST_F(ColourDialog, StartsAtTheColourAndAnswersTheEditedOne) {
  int red = -1, green = -1, blue = -1;
  winDriverOnDialog(QV_CHOOSECOLOR_TEMPLATE, [&](HWND d) {
    red = static_cast<int>(GetDlgItemInt(d, QV_CC_RED, nullptr, FALSE));
    green = static_cast<int>(GetDlgItemInt(d, QV_CC_GREEN, nullptr, FALSE));
    blue = static_cast<int>(GetDlgItemInt(d, QV_CC_BLUE, nullptr, FALSE));
    SetDlgItemTextA(d, QV_CC_GREEN, "300");  // beyond a byte: the largest
    SendMessageA(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(d, IDOK)));
  });
  COLORREF out;
  EXPECT_TRUE(run(RGB(10, 20, 30), CC_RGBINIT | CC_FULLOPEN, &out));
  EXPECT_EQ(red, 10);
  EXPECT_EQ(green, 20);
  EXPECT_EQ(blue, 30);
  EXPECT_EQ(out, RGB(10, 255, 30));
}

TEST_F(ColourDialog, ABasicColourIsTakenAndCancelKeepsTheColour) {
  winDriverOnDialog(QV_CHOOSECOLOR_TEMPLATE, [](HWND d) {
    // Basic cell 3 is 0x0000FF, red in COLORREF order, hence the expected RGB(255, 0, 0).
    HWND red = GetDlgItem(d, QV_CC_BASIC + 3);
    SendMessageA(d, WM_COMMAND, MAKEWPARAM(QV_CC_BASIC + 3, BN_CLICKED), reinterpret_cast<LPARAM>(red));
    SendMessageA(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(d, IDOK)));
  });
  COLORREF out;
  EXPECT_TRUE(run(RGB(1, 2, 3), CC_RGBINIT, &out));
  EXPECT_EQ(out, RGB(255, 0, 0));
  // A custom colour of the caller's array.
  custom[5] = RGB(7, 8, 9);
  winDriverOnDialog(QV_CHOOSECOLOR_TEMPLATE, [](HWND d) {
    SendMessageA(d, WM_COMMAND, MAKEWPARAM(QV_CC_CUSTOM + 5, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(d, QV_CC_CUSTOM + 5)));
    SendMessageA(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(d, IDOK)));
  });
  EXPECT_TRUE(run(RGB(1, 2, 3), CC_RGBINIT | CC_FULLOPEN, &out));
  EXPECT_EQ(out, RGB(7, 8, 9));
  // Replaces the script under the same key; its command is posted and handled by the modal loop.
  winDriverAnswerDialog(QV_CHOOSECOLOR_TEMPLATE, IDCANCEL);
  EXPECT_FALSE(run(RGB(1, 2, 3), CC_RGBINIT, &out));
  EXPECT_EQ(out, RGB(1, 2, 3));
  // Without the start flag the fields start at black.
  int red = -1;
  winDriverOnDialog(QV_CHOOSECOLOR_TEMPLATE, [&](HWND d) {
    red = static_cast<int>(GetDlgItemInt(d, QV_CC_RED, nullptr, FALSE));
    // Ends the dialog before its loop fetches a message.
    EndDialog(d, IDCANCEL);
  });
  run(RGB(9, 9, 9), 0, &out);
  EXPECT_EQ(red, 0);
}

}  // namespace
