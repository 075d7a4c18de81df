/*
 * Checks the bitmap resource helpers and the colour chooser. The chooser is modal, so the window
 * driver is told beforehand how to play the user, and the scripts are cleared at the end.
 */
#include "common/window/ucbuttonicon.h"

#include <gtest/gtest.h>

#include "platform/res/qvres.h"
#include "platform/win/windriver.h"

TEST(ResourceBitmap, LoadsAScreenBitmapOrNothing) {
  HBITMAP b = ulwOpenResourceDDB(nullptr, qvResGetModule(), 9901);  // the strip of three 16-pixel faces
  ASSERT_NE(b, nullptr);
  BITMAP bm{};
  ASSERT_TRUE(GetObjectA(b, sizeof bm, &bm));
  EXPECT_EQ(bm.bmWidth, 48);
  EXPECT_EQ(bm.bmHeight, 16);
  DeleteObject(b);
  EXPECT_EQ(ulwOpenResourceDDB(nullptr, qvResGetModule(), 9999), nullptr);
  // A null source gives null even though the rectangle itself is not empty.
  EXPECT_EQ(ulwCopyBitmapRect(nullptr, nullptr, 0, 0, 4, 4), nullptr);
}

TEST(ColourDialog, StartsAtTheColourAndWritesBackOnlyAConfirmedOne) {
  COLORREF shown = 0, colour = RGB(12, 34, 56);
  winDriverOnDialog(QV_CHOOSECOLOR_TEMPLATE, [&](HWND d) {
    shown = RGB(GetDlgItemInt(d, QV_CC_RED, nullptr, FALSE), GetDlgItemInt(d, QV_CC_GREEN, nullptr, FALSE),
                GetDlgItemInt(d, QV_CC_BLUE, nullptr, FALSE));
    // Only blue is edited, so the confirmed colour must join the typed 99 to the untouched 12 and
    // 34.
    SetDlgItemTextA(d, QV_CC_BLUE, "99");
    SendMessageA(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(d, IDOK)));
  });
  EXPECT_NE(ulwColorDialog(nullptr, nullptr, colour), 0);
  EXPECT_EQ(shown, RGB(12, 34, 56));
  EXPECT_EQ(colour, RGB(12, 34, 99));
  winDriverAnswerDialog(QV_CHOOSECOLOR_TEMPLATE, IDCANCEL);
  // Cancelling leaves the first round's colour in place.
  EXPECT_EQ(ulwColorDialog(nullptr, nullptr, colour), 0);
  EXPECT_EQ(colour, RGB(12, 34, 99));
  winDriverClearDialogScripts();
}
