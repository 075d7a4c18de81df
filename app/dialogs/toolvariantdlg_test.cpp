#include "app/dialogs/toolvariantdlg.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/win/dialog/windialog.h"

namespace {

TEST(ToolVariantDialog, ReadsNameColourPictureAndTheDropChoice) {
  const std::string longName(100, 'n');
  struct Case {
    int change;
    const char *name, *colour;
    INT_PTR ended;
    const char *nameAfter;
    uint32_t colourAfter;
    int noPicture;
  };
  for (const Case c : {Case{1, "Pencil", "00ff80", IDOK, "Pencil", 0x00FF80, 1},
                       Case{0, "Pencil", "zz", IDOK, "Pencil", 0x123456, 0},  // no drop choice for a new one
                       Case{1, "", "00ff80", IDCANCEL, "Ink", 0x123456, 0},   // no name: OK is refused
                       Case{1, longName.c_str(), "1", IDOK, nullptr, 1, 1}}) {
    SCOPED_TRACE(c.change);
    CWToolVariantDlg dialog(UCString("Ink"), 0x123456, c.change);
    winDriverOnDialog("#980", [&c](HWND d) {
      char shown[16] = {};
      GetDlgItemTextA(d, 1001, shown, sizeof shown);
      EXPECT_STREQ(shown, "123456");
      SetDlgItemTextA(d, 1000, c.name);
      SetDlgItemTextA(d, 1001, c.colour);
      SetDlgItemTextA(d, 1002, "/tmp/p.png");
      CheckDlgButton(d, 1003, BST_CHECKED);
      SendMessageA(d, WM_COMMAND, IDOK, 0);
      // A refused answer keeps the dialog open: cancel it.
      if (IsWindow(d)) PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(dialog.DoModal(nullptr), c.ended);
    if (c.nameAfter) EXPECT_STREQ(dialog.m_name, c.nameAfter);
    else EXPECT_EQ(std::string(dialog.m_name).size(), 80u);  // the name field holds 80 characters
    EXPECT_EQ(dialog.m_color, c.colourAfter);
    EXPECT_EQ(dialog.m_noPicture, c.noPicture);
    winDriverClearDialogScripts();
  }
}

}  // namespace
