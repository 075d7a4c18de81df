#include "app/dialogs/tooldialogs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/win/dialog/windialog.h"

namespace tooldialogs_test {

namespace {

class NameDialog : public ::testing::Test {
 protected:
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
  const Case cases[] = {
      {"brushes", {"Pens", "Brushes"}, true},
      {"BRUSHES", {"brushes"}, true},
      {"Brushes 2", {"Brushes"}, false},
      {"", {}, false},  // with nothing taken even the empty name passes
      {"Brüshes", {"BRüSHES"}, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.typed);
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
      SendMessageA(d, WM_COMMAND, IDOK, 0);
      GetDlgItemTextA(d, 2298, text, sizeof text);
      kept = text;
      // Ends the dialog that refused OK; one that took it has ended already.
      PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
    });
    winDriverAnswerMessageBox("", IDOK);
    const INT_PTR ended = dialog.DoModal(nullptr);
    EXPECT_EQ(ended, c.refused ? IDCANCEL : IDOK);
    EXPECT_EQ(kept, c.typed) << "the text stays as typed";
    EXPECT_EQ(title, "Rename Set");
    EXPECT_EQ(shown, "Proposed");
    EXPECT_EQ(winDriverMessageBoxes().size(), c.refused ? 1u : 0u);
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
    for (int i = 0; i < 81; ++i) SendMessageA(edit, WM_CHAR, 'a' + i % 26, 0);
    SendMessageA(d, WM_COMMAND, IDOK, 0);
  });
  ASSERT_EQ(dialog.DoModal(nullptr), IDOK);
  EXPECT_EQ(std::string(dialog.m_name).size(), 80u);
}

TEST(NameCompare, FoldsOnlyAsciiLetters) {
  EXPECT_EQ(CompareNamesNoCase("Set A", "set a"), 0);
  EXPECT_LT(CompareNamesNoCase("set", "set 1"), 0);
  EXPECT_NE(CompareNamesNoCase("\xC3\xA9", "\xC3\x89"), 0);  // beyond ASCII the bytes stay as they are
  EXPECT_EQ(CompareNamesNoCase(nullptr, ""), 0);
}

class PolygonDialog : public ::testing::Test {
 protected:
  void TearDown() override { winDriverClearDialogScripts(); }
  const std::vector<POINT> given{{0, -30}, {-30, 30}, {30, 30}, {25, 0}};
};

// Typed over the whole text, as a person does.
void typeCount(HWND dialog, const char *text) {
  HWND edit = GetDlgItem(dialog, 2267);
  SendMessageA(edit, EM_SETSEL, 0, -1);
  for (const char *c = text; *c; ++c) SendMessageA(edit, WM_CHAR, static_cast<unsigned char>(*c), 0);
}

std::vector<POINT> editorPoints(const CWPolygonSettingsDlg &dialog) {
  UCTArray<POINT> points;
  dialog.GetEditor()->GetPoints(points);
  return std::vector<POINT>(points.GetData(), points.GetData() + points.GetSize());
}

bool samePoints(const std::vector<POINT> &a, const std::vector<POINT> &b) {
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
    EXPECT_NEAR(std::hypot(p.x, p.y), r0, 1.5);
    EXPECT_LE(std::abs(p.x), 30);
    EXPECT_LE(std::abs(p.y), 30);
  }
  EXPECT_TRUE(samePoints(reverted, given));
  EXPECT_EQ(countAfterRevert, "4");
  POINT out[8] = {};
  ASSERT_EQ(dialog.GetPolygon(out, 8), 4) << "OK after Revert gives the polygon as it was given";
  EXPECT_TRUE(samePoints(std::vector<POINT>(out, out + 4), given));
  EXPECT_EQ(dialog.GetPolygon(out, 2), 2) << "never more than the caller holds";
}

TEST_F(PolygonDialog, CancelKeepsThePolygonAsGiven) {
  CWPolygonSettingsDlg dialog(3, 8);
  dialog.SetPolygon(given.data(), static_cast<int>(given.size()), 30, 30);
  winDriverOnDialog("#918", [](HWND d) {
    typeCount(d, "6");
    SendMessageA(d, WM_COMMAND, IDCANCEL, 0);
  });
  ASSERT_EQ(dialog.DoModal(nullptr), IDCANCEL);
  POINT out[8] = {};
  ASSERT_EQ(dialog.GetPolygon(out, 8), 4);
  EXPECT_TRUE(samePoints(std::vector<POINT>(out, out + 4), given));
}

}  // namespace

}  // namespace tooldialogs_test
