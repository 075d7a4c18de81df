/*
 * Runs the text style dialog modally and plays a user inside it. A test fills a CTextStyleList and
 * gives Run a script that clicks buttons and sets fields by control id; Run then posts the command
 * that ends the dialog. Answers to message boxes and scripts for windows opened on the way, such
 * as the new style dialog #115, are registered before the click that opens them. Whole styles are
 * compared as serialized bytes, so a stored value that changes by accident shows even where no
 * test names it. Control states are read inside the script, while the windows still exist.
 */
#include "app/dialogs/textstyledlg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/dialogs/propertytextdlg.h"
#include "app/dialogs/testsupport/texteditfake.h"
#include "app/shell/testsupport/apphost.h"
#include "app/shell/testsupport/shellhome.h"
#include "app/tools/textsetting.h"
#include "core/documents/testsupport/qvarchivetest.h"
#include "common/resource/ucstringresource.h"
#include "core/text/qvtextstyle.h"
#include "platform/res/qvres.h"
#include "platform/ulw/ulfile.h"
#include "platform/win/dialog/windialog.h"

namespace textstyledlg_test {

namespace {

// Stores the style into a memory archive and returns what was written, so two results are equal
// only when everything Serialize stores is equal.
QVBytes Bytes(QVTextStyle &s) {
  auto ar = qvStoringArchive(8);
  s.Serialize(*ar);
  return qvStoredBytes(*ar);
}

std::vector<QVBytes> AllBytes(CTextStyleList &list) {
  std::vector<QVBytes> out;
  for (int i = 0; i < list.GetCount(); ++i) out.push_back(Bytes(*list.GetAt(i)));
  return out;
}

// Every class and the ruby get a font name because the dialog stops saving at a font without one.
// The style is allocated here and not freed here; Fill passes it on to the list.
QVTextStyle *Style(const char *name) {
  auto *s = new QVTextStyle;
  s->SetName(name);
  for (int c = 0; c < QVTextStyle::kClasses; ++c) s->SetFontName(static_cast<QVTextStyle::Class>(c), "Fixture Sans");
  s->SetRubiFontName("Fixture Ruby");
  return s;
}

void Fill(CTextStyleList &list, std::initializer_list<const char *> names) {
  for (const char *n : names) list.Add(Style(n));
}

// Presses and releases inside the button at (1, 1). Both messages are sent, not posted, so
// whatever the click sets off, a nested modal dialog included, has finished when this returns.
void Click(HWND dialog, int id) {
  HWND button = GetDlgItem(dialog, id);
  SendMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 1));
  SendMessageA(button, WM_LBUTTONUP, 0, MAKELPARAM(1, 1));
}

// A list view keeps its check box as a state image, 1 for clear and 2 for checked. The mask limits
// the change to that image, so selection and focus stay as they are.
void SetCheck(HWND dialog, int id, int row, int on) {
  LVITEMA item{};
  item.stateMask = LVIS_STATEIMAGEMASK;
  item.state = INDEXTOSTATEIMAGEMASK(on ? 2 : 1);
  SendMessageA(GetDlgItem(dialog, id), LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

// A click on a row of the style list, as the mouse gives it.
void ClickStyle(HWND dialog, int row) {
  HWND list = GetDlgItem(dialog, 1076);
  RECT r{};
  // LVM_GETITEMRECT reads the wanted part of the row from left before it overwrites the rectangle,
  // so this has to be set first.
  r.left = LVIR_LABEL;
  SendMessageA(list, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r));
  const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageA(list, WM_LBUTTONUP, 0, at);
}

// The zeroed item asks for column 0, and the zeroed buffer gives an empty string when nothing is
// copied.
std::string RowText(HWND dialog, int row) {
  char text[256] = {};
  LVITEMA item{};
  item.pszText = text;
  item.cchTextMax = sizeof text;
  SendMessageA(GetDlgItem(dialog, 1076), LVM_GETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  return text;
}

bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }

class TextStyleDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    // A static, so the English strings (language 1033) are added once for the whole process
    // however many tests run. The tests that compare message texts need them.
    static const bool loaded = [] {
      HMODULE m = qvResGetModule();
      HRSRC r = qvResFindEx(m, QVRES_TYPE_TEXT, qvResIntResource(1), 1033);
      return r && ucGetStringResource()->AddResource(m, r) == 1;
    }();
    ASSERT_TRUE(loaded);
  }
  // The scripts and box answers belong to the window driver and not to the fixture, so without
  // this they would carry over into the next test.
  void TearDown() override {
    winDriverClearDialogScripts();
    winDriverClearMessageBoxes();
  }
  // Runs the dialog with the script, which ends it with the command given; in a running application,
  // whose font list the name boxes read.
  INT_PTR Run(CWTextStyleDlg &dialog, std::function<void(HWND)> script, int end) {
    winDriverOnDialog("#114", [script, end](HWND d) {
      script(d);
      // Posted, so the dialog's own message loop handles the command after the script has
      // returned; sent, it would end the dialog while still inside the script callback.
      PostMessageA(d, WM_COMMAND, end, 0);
    });
    if (GetApp()) return dialog.DoModal(nullptr);
    ShellHome home;
    HostApp app;
    // Stays -1 if the application never reaches the body, which no end command used here can be
    // mistaken for.
    INT_PTR ended = -1;
    app.body = [&](HostApp &) { ended = dialog.DoModal(nullptr); };
    EXPECT_EQ(RunApplication(app), 0);
    return ended;
  }
};

TEST_F(TextStyleDialog, CancelAfterNewDeleteAndEditsPutsTheListBack) {
  CTextStyleList styles;
  Fill(styles, {"Standard", "Serif", "Gothic"});
  styles.GetAt(1)->SetLineGap(2);
  const std::vector<QVBytes> before = AllBytes(styles);
  // Registered ahead because the click on New below opens #115 and does not return until this
  // script has closed it.
  winDriverOnDialog("#115", [](HWND d) {
    SetDlgItemTextA(d, 1108, "Fresh");
    SendMessageA(d, WM_COMMAND, IDOK, 0);
  });
  winDriverAnswerMessageBox("", IDYES);
  CWTextStyleDlg dialog(&styles, 0);
  int during = 0;
  const INT_PTR ended = Run(dialog, [&](HWND d) {
    SetDlgItemTextA(d, 1084, "7");
    Click(d, 1085);  // bold
    // The edits above are only in the controls until now. Leaving the first style writes the gap
    // and the bold flag into it, so Cancel has a changed style to restore as well as a changed
    // list.
    ClickStyle(d, 1);
    Click(d, 1101);  // new, from Serif
    ClickStyle(d, 2);
    Click(d, 1045);  // Gothic deleted
    during = styles.GetCount();
  }, IDCANCEL);
  EXPECT_EQ(ended, IDCANCEL);
  // Three again after one added and one removed, so the count alone proves nothing; the byte
  // comparison below shows that the same styles are back in the same order.
  EXPECT_EQ(during, 3) << "one made, one deleted";
  EXPECT_EQ(AllBytes(styles), before);
}

// The first style is never deleted; a deleted one gives its row to the next style, or the last one
// takes its place at the end.
TEST_F(TextStyleDialog, DeleteAsksAndSelectsTheStyleInItsPlace) {
  struct Case {
    int current;
    int answer;
    std::vector<std::string> left;
    int selected;
    const char *asked;
  };
  // Deleting row 1 of A, B, C leaves A, C with row 1, now C, selected. Deleting row 2 leaves A, B
  // and the selection falls back to row 1. For row 0 the answer is yes as well, yet the list stays
  // whole, because that box only reports.
  const Case cases[] = {
      {0, IDYES, {"A", "B", "C"}, 0, "first text style cannot"},
      {1, IDNO, {"A", "B", "C"}, 1, "Delete the text style B?"},
      {1, IDYES, {"A", "C"}, 1, "Delete the text style B?"},
      {2, IDYES, {"A", "B"}, 1, "Delete the text style C?"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.current);
    // Empties the record of boxes shown, so that the count of one below is for this case alone.
    winDriverClearMessageBoxes();
    CTextStyleList styles;
    Fill(styles, {"A", "B", "C"});
    winDriverAnswerMessageBox("", c.answer);
    CWTextStyleDlg dialog(&styles, c.current);
    std::vector<std::string> rows;
    Run(dialog, [&](HWND d) {
      Click(d, 1045);
      const int n = static_cast<int>(SendDlgItemMessageA(d, 1076, LVM_GETITEMCOUNT, 0, 0));
      for (int i = 0; i < n; ++i) rows.push_back(RowText(d, i));
    }, IDOK);
    ASSERT_EQ(winDriverMessageBoxes().size(), 1u);
    EXPECT_NE(winDriverMessageBoxes()[0].text.find(c.asked), std::string::npos) << winDriverMessageBoxes()[0].text;
    EXPECT_EQ(rows, c.left);
    ASSERT_EQ(styles.GetCount(), static_cast<int>(c.left.size()));
    for (size_t i = 0; i < c.left.size(); ++i) EXPECT_STREQ(styles.GetAt(static_cast<int>(i))->GetName(), c.left[i].c_str());
    EXPECT_EQ(dialog.GetCurrent(), c.selected);
  }
}

// Saving writes only the shown mode's sizes; the ruby position 0x40 (third row) and alignment 8 come back
// as they were.
TEST_F(TextStyleDialog, AModeChangeKeepsTheOtherModesValuesAndRubyBitsSurvive) {
  for (int startPercent : {0, 1}) {
    SCOPED_TRACE(startPercent);
    CTextStyleList styles;
    Fill(styles, {"A"});
    QVTextStyle &s = *styles.GetAt(0);
    s.SetFontPercent(startPercent);
    s.SetKanjiFontSize(11.5);
    // A fraction the percent field does not show, so a save that wrote the hidden mode's fields
    // back would turn up as a changed value.
    s.SetKanjiFontPercent(80.6);
    s.SetPercentFontSize(9);
    s.SetRubiStyle(0x48);
    CWTextStyleDlg dialog(&styles, 0);
    int position = -1;
    bool sizesOn = false, percentsOn = false;
    Run(dialog, [&](HWND d) {
      position = static_cast<int>(SendDlgItemMessageA(d, 1023, CB_GETCURSEL, 0, 0));
      // Switches to the mode the style did not start in: 1112 turns the point sizes on, 1113 the
      // percents.
      Click(d, startPercent ? 1112 : 1113);
      sizesOn = Enabled(d, 1530);
      percentsOn = Enabled(d, 1105) && Enabled(d, 1352) && Enabled(d, 1538);
      // Both modes' fields are filled, but one is written. Starting from sizes, the percent
      // becomes 120 and the size stays 11.5; starting from percents, the size becomes 14 and the
      // percent stays 80.6.
      SetDlgItemTextA(d, 1530, "14");
      SetDlgItemTextA(d, 1105, "120");
    }, IDOK);
    EXPECT_EQ(position, 2);
    EXPECT_EQ(sizesOn, startPercent == 1);
    EXPECT_EQ(percentsOn, startPercent == 0);
    EXPECT_EQ(s.IsFontPercent(), !startPercent);
    EXPECT_DOUBLE_EQ(s.GetKanjiFontSize(), startPercent ? 14 : 11.5);
    EXPECT_DOUBLE_EQ(s.GetKanjiFontPercent(), startPercent ? 80.6 : 120);
    EXPECT_EQ(s.GetRubiStyle(), 0x48u);
  }
}

TEST_F(TextStyleDialog, AReadOnlyStyleIsShownDisabledAndLeftAsItWas) {
  CTextStyleList styles;
  Fill(styles, {"A", "Fixed"});
  QVTextStyle &fixed = *styles.GetAt(1);
  fixed.SetKanaFontPercent(80.6);  // shown as 80
  fixed.SetLinePercent(133.3);
  fixed.SetReadOnly(1);
  // Taken after the read-only flag is set, so the flag is part of what must stay the same.
  const QVBytes before = Bytes(fixed);
  CWTextStyleDlg dialog(&styles, 1);
  std::vector<int> enabled;
  const INT_PTR ended = Run(dialog, [&](HWND d) {
    for (int id : {1045, 1539, 1104, 1538, 1084, 1098, 1023, 1102, 1085, 1029, 1093, 1112, 1101})
      if (Enabled(d, id)) enabled.push_back(id);
    // Leaving the read-only style and coming back passes through the saving done on a change of
    // style; OK then saves once more. Written back from its fields, 80.6 would have become 80.
    ClickStyle(d, 0);
    ClickStyle(d, 1);
  }, IDOK);
  EXPECT_EQ(ended, IDOK);
  EXPECT_EQ(enabled, std::vector<int>{1101}) << "only New stays";
  EXPECT_EQ(Bytes(fixed), before);
}

// A value that stops the saving leaves the groups not yet written as they were: the white edge, the ruby
// bits and the options.
TEST_F(TextStyleDialog, AStopLeavesTheGroupsNotYetWrittenAlone) {
  struct Case {
    const char *name;
    std::function<void(HWND)> spoil;
    uint32_t style, rubi;
  };
  // The style starts as 0x100001 with ruby bits 0x22, and the script clears bold (bit 0) and picks
  // ruby row 0, which is 0x10 in place of 0x20. The missing font stops the save before either is
  // written. The bad edge width stops it later, when 0x100000 and 0x12 are already stored. The
  // options stay 0x5 both times.
  const Case cases[] = {
      {"font without a name", [](HWND d) { SendDlgItemMessageA(d, 1539, CB_SETCURSEL, static_cast<WPARAM>(-1), 0); },
       0x100001, 0x22},
      // The ruby bits come before the edge and are written.
      {"edge width out of range", [](HWND d) { SetDlgItemTextA(d, 1030, "5"); }, 0x100000, 0x12},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    CTextStyleList styles;
    Fill(styles, {"A", "B"});
    QVTextStyle &s = *styles.GetAt(0);  // OK keeps the list's styles
    s.SetStyle(0x100001);
    s.SetEdgeWidth(0.5);
    s.SetRubiStyle(0x22);
    s.SetOption(0x5);
    CWTextStyleDlg dialog(&styles, 0);
    Run(dialog, [&](HWND d) {
      Click(d, 1085);  // bold off
      SendDlgItemMessageA(d, 1023, CB_SETCURSEL, 0, 0);
      SetCheck(d, 1102, 3, 0);
      c.spoil(d);
      ClickStyle(d, 1);  // leaving saves; the stop is not waited for
    }, IDOK);
    // The selection moves to the clicked row even though the save stopped part way.
    EXPECT_EQ(dialog.GetCurrent(), 1);
    EXPECT_EQ(s.GetStyle(), c.style);
    EXPECT_EQ(s.GetRubiStyle(), c.rubi);
    EXPECT_EQ(s.GetOption(), 0x5u);
  }
}

TEST_F(TextStyleDialog, NewStartsFromTheDefaultsOrAnEditableCopy) {
  // The list holds two styles, so rows 0 and 1 of the new style dialog copy one of them and row 2,
  // just past them, gives the defaults.
  struct Case {
    int row;  // of the new style dialog; 2 is the built-in defaults
    const char *name;
  };
  for (const Case &c : {Case{2, "Plain"}, Case{1, "Copy"}}) {
    SCOPED_TRACE(c.name);
    CTextStyleList styles;
    Fill(styles, {"A", "Fixed"});
    styles.GetAt(1)->SetReadOnly(1);
    styles.GetAt(1)->SetUCS(1);
    styles.GetAt(1)->SetWordGap(1.5);
    // Made where the dialog runs: a new style's default faces are the running program's.
    QVBytes expected;
    // Builds by hand what New should make: the source style with the new name, and with the
    // read-only and UCS flags cleared. Everything else, the word gap of 1.5 included, has to come
    // across.
    const auto expect = [&] {
      QVTextStyle style;
      if (c.row < 2) style = *styles.GetAt(c.row);
      style.SetName(c.name);
      style.SetReadOnly(0);
      style.SetUCS(0);
      expected = Bytes(style);
    };
    winDriverOnDialog("#115", [&](HWND d) {
      SendDlgItemMessageA(d, 1107, CB_SETCURSEL, static_cast<WPARAM>(c.row), 0);
      SetDlgItemTextA(d, 1108, c.name);
      SendMessageA(d, WM_COMMAND, IDOK, 0);
    });
    CWTextStyleDlg dialog(&styles, 0);
    std::string row;
    bool editable = false;
    int current = -1;
    QVBytes made;
    Run(dialog, [&](HWND d) {
      expect();
      Click(d, 1101);
      row = RowText(d, 2);
      editable = Enabled(d, 1083);
      current = dialog.GetCurrent();
      // Checked while the dialog is open, because the run ends with Cancel and that takes the new
      // style out again.
      ASSERT_EQ(styles.GetCount(), 3);
      EXPECT_FALSE(styles.GetAt(2)->IsReadOnly());
      EXPECT_FALSE(styles.GetAt(2)->IsUCS());
      made = Bytes(*styles.GetAt(2));
    }, IDCANCEL);
    EXPECT_EQ(row, c.name);
    EXPECT_TRUE(editable);
    EXPECT_EQ(current, 2);
    EXPECT_EQ(made, expected);
    // The #115 script refers to this round's case, so it is dropped before the next round
    // registers its own.
    winDriverClearDialogScripts();
  }
}

// Edited styles saved as files read back equal; a damaged file is left out and the others still load.
TEST_F(TextStyleDialog, EditedStylesSaveAndLoadBack) {
  // A writable array, because mkdtemp replaces the X characters in place.
  char pattern[] = "/tmp/qvtextstyledlg-XXXXXX";
  const std::string native = mkdtemp(pattern);
  std::string p;
  ASSERT_TRUE(ulPathFromNative(native.c_str(), p));
  const UCFilePath root(p.c_str());
  ASSERT_TRUE(ulPathFromNative((native + "/TextStyle").c_str(), p));
  const UCFilePath folder(p.c_str());
  std::filesystem::create_directory(native + "/TextStyle");

  CTextStyleList styles;
  Fill(styles, {"A", "B", "C"});
  CWTextStyleDlg dialog(&styles, 1);
  ASSERT_EQ(Run(dialog, [&](HWND d) {
    SetDlgItemTextA(d, 1084, "3");
    SendDlgItemMessageA(d, 1023, CB_SETCURSEL, 2, 0);
    Click(d, 1090);
    SetCheck(d, 1102, 0, 0);
  }, IDOK), IDOK);
  // Row 2 of the ruby position list is stored as 0x40, button 1090 as style bit 0x2000, and
  // clearing option row 0 turns the automatic one-third size off.
  QVTextStyle &b = *styles.GetAt(1);
  EXPECT_DOUBLE_EQ(b.GetLineGap(), 3);
  EXPECT_EQ(b.GetStyle(), 0x2000u);
  EXPECT_EQ(b.GetRubiStyle() & 0x70, 0x40u);
  EXPECT_FALSE(b.IsAuto1_3Size());
  styles.SaveAll(0, &folder);
  CTextStyleList back;
  back.Load(&folder, &root);
  EXPECT_EQ(AllBytes(back), AllBytes(styles));

  std::vector<std::filesystem::path> files;
  for (const auto &e : std::filesystem::directory_iterator(native + "/TextStyle")) files.push_back(e.path());
  // Directory order is unspecified. Sorted, the middle file is the one for B, so cutting it to
  // half its length must lose B and keep A and C.
  std::sort(files.begin(), files.end());
  ASSERT_EQ(files.size(), 3u);
  std::filesystem::resize_file(files[1], std::filesystem::file_size(files[1]) / 2);
  CTextStyleList damaged;
  damaged.Load(&folder, &root);
  ASSERT_EQ(damaged.GetCount(), 2);
  EXPECT_STREQ(damaged.GetAt(0)->GetName(), "A");
  EXPECT_STREQ(damaged.GetAt(1)->GetName(), "C");
  std::filesystem::remove_all(native);
}

// Gives the property dialog a style list of the test's own in place of one from a document.
struct StyledView : QvFakeTextView {
  CTextStyleList styles;
  CTextStyleList *GetTextStyles() override { return &styles; }
};

// The word page's style button opens the dialog; after OK the styles are stored, the page lists them and
// the style the dialog ended on is the one in use.
TEST_F(TextStyleDialog, TheWordPagesStyleButtonStoresTheEditedStyles) {
  // Sets up its own application instead of using Run, because the property dialog needs the frame
  // window and the stored settings are read before the application ends.
  ShellHome home;
  HostApp app;
  app.body = [&](HostApp &) {
    StyledView view;
    Fill(view.styles, {"Standard"});
    CWPropertyTextDlg dialog;
    dialog.SetView(&view);
    ASSERT_TRUE(dialog.Create(app.frame, RECT{10, 10, 300, 300}));
    HWND page = dialog.GetWordPage();
    HWND button = ucwFindDlgItem(page, 1044);
    EXPECT_TRUE(IsWindowEnabled(button));
    winDriverOnDialog("#115", [](HWND d) {
      SetDlgItemTextA(d, 1108, "Shout");
      SendMessageA(d, WM_COMMAND, IDOK, 0);
    });
    winDriverOnDialog("#114", [](HWND d) {
      Click(d, 1101);
      Click(d, 1085);
      SendMessageA(d, WM_COMMAND, IDOK, 0);
    });
    // Sent, so the style dialog and the new style dialog inside it have both run and closed when
    // this returns.
    SendMessageA(page, WM_COMMAND, MAKEWPARAM(1044, BN_CLICKED), reinterpret_cast<LPARAM>(button));
    HWND list = ucwFindDlgItem(page, 1043);
    ASSERT_EQ(SendMessageA(list, CB_GETCOUNT, 0, 0), 2);
    char text[64] = {};
    SendMessageA(list, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, "Shout");
    EXPECT_EQ(SendMessageA(list, CB_GETCURSEL, 0, 0), 1);
    // Loaded afresh, so these checks see what was stored and not what the page still holds in
    // memory.
    CTextSettingInfo t;
    t.Load();
    EXPECT_EQ(t.m_styleIndex, 1);
    CTextStyleList back;
    back.Load();
    ASSERT_EQ(back.GetCount(), 2);
    EXPECT_STREQ(back.GetAt(1)->GetName(), "Shout");
    // Bold was clicked after New, so bit 0 belongs to the new style.
    EXPECT_EQ(back.GetAt(1)->GetStyle() & 1, 1u);
    dialog.Destroy();
  };
  ASSERT_EQ(RunApplication(app), 0);
}

}  // namespace

}  // namespace textstyledlg_test
