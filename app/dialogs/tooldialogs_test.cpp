/*
 * Runs the dialogs for real against scripted input. A test registers a script under the dialog's
 * template number and then calls DoModal, during which the script fills the controls and sends OK
 * or Cancel. What the script sees goes into locals captured by reference, and most checks follow
 * once DoModal has returned. The fixtures clear the scripts after each test, because these are
 * kept outside the test object.
 */
#include "app/dialogs/tooldialogs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/tools/textsetting.h"
#include "core/text/qvtextstyle.h"
#include "platform/win/dialog/windialog.h"

namespace tooldialogs_test {

namespace {

class NameDialog : public ::testing::Test {
 protected:
  // Recorded message boxes are cleared as well, since tests here count them and one left over
  // would spoil the next count.
  void TearDown() override {
    winDriverClearDialogScripts();
    winDriverClearMessageBoxes();
  }
};

TEST_F(NameDialog, ATakenNameInAnyCaseIsRefusedAndTheDialogStays) {
  struct Case {
    const char *typed;
    std::vector<const char *> taken;
    bool refused;
  };
  // In the first row the search must pass over "Pens" and stop at the second entry. In the last
  // row only the R differs in case; the bytes of the accented letter are the same on both sides.
  const Case cases[] = {
      {"brushes", {"Pens", "Brushes"}, true},
      {"BRUSHES", {"brushes"}, true},
      {"Brushes 2", {"Brushes"}, false},
      {"", {}, false},  // with nothing taken even the empty name passes
      {"Brüshes", {"BRüSHES"}, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.typed);
    // The boxes are emptied for every row, so the count checked at the end belongs to this row
    // alone.
    winDriverClearMessageBoxes();
    CWGetVariantDlg dialog;
    dialog.m_title = "Rename Set";
    dialog.m_name = "Proposed";
    for (const char *t : c.taken) dialog.AddTakenName(t);
    std::string title, shown, kept;
    winDriverOnDialog("#925", [&](HWND d) {
      char text[128] = {};
      GetWindowTextA(d, text, sizeof text);
      title = text;
      GetDlgItemTextA(d, 2298, text, sizeof text);
      shown = text;
      SetDlgItemTextA(d, 2298, c.typed);
      // SendMessageA returns only after the OK has been handled, so the text read next is what the
      // edit holds after a refusal or an acceptance.
      SendMessageA(d, WM_COMMAND, IDOK, 0);
      GetDlgItemTextA(d, 2298, text, sizeof text);
      kept = text;
      // Ends the dialog that refused OK; one that took it has ended already.
      PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
    });
    // The answer has to be in place before DoModal, because the alert opens inside it.
    winDriverAnswerMessageBox("", IDOK);
    const INT_PTR ended = dialog.DoModal(nullptr);
    EXPECT_EQ(ended, c.refused ? IDCANCEL : IDOK);
    EXPECT_EQ(kept, c.typed) << "the text stays as typed";
    EXPECT_EQ(title, "Rename Set");
    EXPECT_EQ(shown, "Proposed");
    EXPECT_EQ(winDriverMessageBoxes().size(), c.refused ? 1u : 0u);
    // A refused row ends with Cancel, after which m_name has no promised value, so it is compared
    // for accepted names only.
    if (!c.refused) {
      EXPECT_STREQ(dialog.m_name, c.typed);
    }
    winDriverClearDialogScripts();
  }
}

TEST_F(NameDialog, TheEditTakesEightyCharactersAndNoMore) {
  CWGetVariantDlg dialog;
  winDriverOnDialog("#925", [](HWND d) {
    HWND edit = GetDlgItem(d, 2298);
    SetWindowTextA(edit, "");
    SetFocus(edit);
    // The characters are sent as keystrokes because EM_LIMITTEXT bounds typing, not text set by
    // the program. The last one, at i = 80, is the 81st and must be dropped.
    for (int i = 0; i < 81; ++i) SendMessageA(edit, WM_CHAR, 'a' + i % 26, 0);
    SendMessageA(d, WM_COMMAND, IDOK, 0);
  });
  ASSERT_EQ(dialog.DoModal(nullptr), IDOK);
  EXPECT_EQ(std::string(dialog.m_name).size(), 80u);
}

TEST(NameCompare, FoldsOnlyAsciiLetters) {
  EXPECT_EQ(CompareNamesNoCase("Set A", "set a"), 0);
  EXPECT_LT(CompareNamesNoCase("set", "set 1"), 0);
  // The second bytes, A9 and 89, differ and are not ASCII letters, so the two cases of this
  // accented letter count as different names.
  EXPECT_NE(CompareNamesNoCase("\xC3\xA9", "\xC3\x89"), 0);  // beyond ASCII the bytes stay as they are
  EXPECT_EQ(CompareNamesNoCase(nullptr, ""), 0);
}

class PolygonDialog : public ::testing::Test {
 protected:
  void TearDown() override { winDriverClearDialogScripts(); }
  // The corners lie at unequal distances from the origin (30, about 42, about 42 and 25), so no
  // regular polygon can be mistaken for this one after Revert.
  const std::vector<POINT> given{{0, -30}, {-30, 30}, {30, 30}, {25, 0}};
};

// Typed over the whole text, as a person does.
void typeCount(HWND dialog, const char *text) {
  HWND edit = GetDlgItem(dialog, 2267);
  // With everything selected, the first character replaces the old text. Each character raises its
  // own EN_CHANGE, so a two-digit count would first offer its first digit to the editor.
  SendMessageA(edit, EM_SETSEL, 0, -1);
  for (const char *c = text; *c; ++c) SendMessageA(edit, WM_CHAR, static_cast<unsigned char>(*c), 0);
}

std::vector<POINT> editorPoints(const CWPolygonSettingsDlg &dialog) {
  // These are the editor's corners, not the dialog's own copy, and can be read only while the
  // dialog is open: GetEditor is null once the window is destroyed.
  UCTArray<POINT> points;
  dialog.GetEditor()->GetPoints(points);
  return std::vector<POINT>(points.GetData(), points.GetData() + points.GetSize());
}

bool samePoints(const std::vector<POINT> &a, const std::vector<POINT> &b) {
  // The order counts too: the same corners starting from another one are not the same polygon.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].x != b[i].x || a[i].y != b[i].y) return false;
  return true;
}

TEST_F(PolygonDialog, ACountMakesARegularPolygonRevertBringsTheGivenOneBack) {
  CWPolygonSettingsDlg dialog(3, 8);
  dialog.SetPolygon(given.data(), static_cast<int>(given.size()), 30, 30);
  std::vector<POINT> pentagon, reverted;
  std::string countShown, countAfterRevert;
  winDriverOnDialog("#918", [&](HWND d) {
    char text[16] = {};
    GetDlgItemTextA(d, 2267, text, sizeof text);
    countShown = text;
    typeCount(d, "5");
    pentagon = editorPoints(dialog);
    typeCount(d, "x");  // no number: the polygon stays
    EXPECT_TRUE(samePoints(editorPoints(dialog), pentagon));
    // The dialog handles Revert from WM_COMMAND alone, so sending the notification stands for a
    // click on the button.
    SendMessageA(d, WM_COMMAND, MAKEWPARAM(2272, BN_CLICKED), 0);
    reverted = editorPoints(dialog);
    GetDlgItemTextA(d, 2267, text, sizeof text);
    countAfterRevert = text;
    SendMessageA(d, WM_COMMAND, IDOK, 0);
  });
  ASSERT_EQ(dialog.DoModal(nullptr), IDOK);
  EXPECT_EQ(countShown, "4");
  ASSERT_EQ(pentagon.size(), 5u);
  // Regular: every corner as far from the centre, within the extents.
  const double r0 = std::hypot(pentagon[0].x, pentagon[0].y);
  for (const POINT &p : pentagon) {
    // Corners are whole numbers. Rounding can move one by up to about 0.71, so two radii may
    // differ by about 1.41, which 1.5 allows.
    EXPECT_NEAR(std::hypot(p.x, p.y), r0, 1.5);
    EXPECT_LE(std::abs(p.x), 30);
    EXPECT_LE(std::abs(p.y), 30);
  }
  EXPECT_TRUE(samePoints(reverted, given));
  EXPECT_EQ(countAfterRevert, "4");
  POINT out[8] = {};
  ASSERT_EQ(dialog.GetPolygon(out, 8), 4) << "OK after Revert gives the polygon as it was given";
  EXPECT_TRUE(samePoints(std::vector<POINT>(out, out + 4), given));
  // The polygon still has four corners; the capacity of 2 cuts the answer.
  EXPECT_EQ(dialog.GetPolygon(out, 2), 2) << "never more than the caller holds";
}

TEST_F(PolygonDialog, CancelKeepsThePolygonAsGiven) {
  CWPolygonSettingsDlg dialog(3, 8);
  dialog.SetPolygon(given.data(), static_cast<int>(given.size()), 30, 30);
  winDriverOnDialog("#918", [](HWND d) {
    // The hexagon exists in the editor only, and Cancel must not carry it into the dialog's copy.
    typeCount(d, "6");
    SendMessageA(d, WM_COMMAND, IDCANCEL, 0);
  });
  ASSERT_EQ(dialog.DoModal(nullptr), IDCANCEL);
  POINT out[8] = {};
  ASSERT_EQ(dialog.GetPolygon(out, 8), 4);
  EXPECT_TRUE(samePoints(std::vector<POINT>(out, out + 4), given));
}

// A new style needs a name no style has (compared exactly); the rows are the styles and, last, the
// built-in defaults.
TEST_F(NameDialog, ANewStyleNeedsAFreshNameAndTakesItsBase) {
  CTextStyleList styles;
  for (const char *name : {"Serif", "Gothic"}) {
    auto *style = new QVTextStyle;
    style->SetName(name);
    styles.Add(style);
  }
  struct Case {
    const char *typed;
    int row;  // chosen before OK, -1 leaves the preselected one
    INT_PTR ended;
    int base;
    size_t alerts;
  };
  // The base is compared only for rows that end with IDOK, so the 0 in the refused rows is a
  // filler. "serif" keeps the preselected row 1, while "Plain" picks row 2, equal to the number of
  // styles and thus the defaults.
  const Case cases[] = {
      {"", -1, IDCANCEL, 0, 0},        // refused with a beep
      {"Serif", -1, IDCANCEL, 0, 1},   // taken
      {"serif", -1, IDOK, 1, 0},       // another name: the case counts
      {"Plain", 2, IDOK, 2, 0},        // the defaults' row
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.typed);
    winDriverClearMessageBoxes();
    CWNewStyleDlg dialog(&styles, 1);
    int rows = 0, preselected = -1;
    std::string last;
    winDriverOnDialog("#115", [&](HWND d) {
      HWND bases = GetDlgItem(d, 1107);
      rows = static_cast<int>(SendMessageA(bases, CB_GETCOUNT, 0, 0));
      preselected = static_cast<int>(SendMessageA(bases, CB_GETCURSEL, 0, 0));
      char text[64] = {};
      SendMessageA(bases, CB_GETLBTEXT, static_cast<WPARAM>(rows - 1), reinterpret_cast<LPARAM>(text));
      last = text;
      if (c.row >= 0) SendMessageA(bases, CB_SETCURSEL, static_cast<WPARAM>(c.row), 0);
      SetDlgItemTextA(d, 1108, c.typed);
      SendMessageA(d, WM_COMMAND, IDOK, 0);
      // This is posted, not sent, so it is handled after the script and ends a dialog that refused
      // the OK.
      PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
    });
    winDriverAnswerMessageBox("", IDOK);
    EXPECT_EQ(dialog.DoModal(nullptr), c.ended);
    // Two styles and the row of the defaults.
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(preselected, 1);
    EXPECT_EQ(last, "(Built-in settings)");
    EXPECT_EQ(winDriverMessageBoxes().size(), c.alerts);
    if (c.ended == IDOK) {
      EXPECT_STREQ(dialog.m_name, c.typed);
      EXPECT_EQ(dialog.m_baseIndex, c.base);
    }
    winDriverClearDialogScripts();
  }
}

}  // namespace

}  // namespace tooldialogs_test
