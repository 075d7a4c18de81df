// The text input palette in a running application: where its table starts, how scrolling follows the
// ranges, the codes in the tips, and a clicked character reaching the text dialog's edit.
#include "app/palettes/textinputpalette.h"

#include <gtest/gtest.h>

#include <cstring>

#include "app/dialogs/propertytextdlg.h"
#include "app/shell/testsupport/apphost.h"
#include "app/shell/userenvironment.h"
#include "common/pref/ucregkey.h"
#include "common/window/ucwfontlist.h"
#include "core/text/qvtext.h"

namespace textinputpalette_test {

// Runs what is already queued and does not wait: PeekMessage returns at once when the queue is
// empty.
void Pump() {
  MSG m;
  for (int i = 0; i < 4; ++i)
    while (::PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&m);
      ::DispatchMessageA(&m);
    }
}

// Grows the wanted client size to a window rectangle, so that the client area is exactly FullSize
// and the table gets the 16 columns the row numbers in these tests rely on.
RECT FullPlace() {
  const SIZE full = CTextInputPalette::FullSize();
  RECT r{100, 100, 100 + full.cx, 100 + full.cy};
  ::AdjustWindowRectEx(&r, PALETTE_STYLE, FALSE, PALETTE_EXSTYLE);
  return r;
}

// Runs the body with a shown palette of the full size.
void WithPalette(const std::function<void(HostApp &, CTextInputPalette &)> &body) {
  ShellHome home;
  HostApp app;
  app.body = [&](HostApp &) {
    // Lives inside the body, so its destructor writes the settings while the application is still
    // running.
    CTextInputPalette palette;
    const RECT place = FullPlace();
    palette.Create(app.frame, &place);
    // A failed ASSERT leaves only this lambda; the application still ends and its result is
    // checked below.
    ASSERT_TRUE(palette.IsValid());
    ASSERT_TRUE(palette.GetView());
    body(app, palette);
    palette.Close();
  };
  ASSERT_EQ(RunApplication(app), 0);
}

TEST(TextInputPalette, OpensAtHiraganaAndScrollingFollowsTheRanges) {
  WithPalette([](HostApp &, CTextInputPalette &palette) {
    CTextInputViewObject &view = *palette.GetView();
    // Checked first because every row number below divides by 16.
    ASSERT_EQ(view.GetColumns(), 16);
    // (0x3040 - 32) / 16 = 12320 / 16 = 770.
    EXPECT_EQ(view.GetTopRow(), 770);
    EXPECT_EQ(view.FirstCode(), 0x3040);
    EXPECT_EQ(view.GetRangeIndex(), 47);
    EXPECT_EQ(palette.GetRangeList().GetCurSel(), 47);
    struct Case {
      int code;
      int range;
    } cases[] = {{0x30A0, 48}, {0xE000, 56}, {0x0041 + 15, 1}, {0xFF10, 64}};
    // Each code starts a row, so the top row's first code decides the range: 0x0041 + 15 is 0x50,
    // row 3, in range 1. 0xE000 gives 56 and not 0, although both entries hold the same codes,
    // because scrolling looks the range up from entry 1.
    for (const Case &c : cases) {
      view.ScrollTo((c.code - 32) / 16, CTextInputView::kRender);
      // Lets the table's range notice reach the palette, which then moves the list.
      Pump();
      EXPECT_EQ(view.GetRangeIndex(), c.range) << std::hex << c.code;
      EXPECT_EQ(palette.GetRangeList().GetCurSel(), c.range) << std::hex << c.code;
    }
    // Choosing a range from the list puts its first code in the top row.
    palette.GetRangeList().SetCurSel(33);
    ::SendMessageA(palette, WM_COMMAND, MAKEWPARAM(CTextInputPalette::kRangeList, CBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(static_cast<HWND>(palette.GetRangeList())));
    EXPECT_EQ(view.GetRangeIndex(), 33);
    // The range starts on a row boundary at this width: (0x2100 - 32) / 16 is 526 with no
    // remainder.
    EXPECT_EQ(view.FirstCode(), 0x2100);
  });
}

// With the program's symbol font installed, or else the antique text face, the symbol range is named
// for its symbols, shows in that font where its glyphs lie, and leaving the range brings back the font in
// use before; with neither it is the private-use area and keeps the chosen font.
TEST(TextInputPalette, TheSymbolRangeTakesTheSymbolFontAndGivesTheOldOneBack) {
  // The middle case depends on this name, so it is asked of the font list and not spelled out.
  const char *antique = UCWFontList::DefaultTextFace();
  struct Case {
    const char *name;
    const char *installed;  // besides a plain face
    const char *symbols;    // the font the range takes; none: the one in use stays
    int topRow;
    int label;
  } cases[] = {
      {"the symbol font", TEXTINPUT_EXP_FONT, TEXTINPUT_EXP_FONT, (0xE000 - 32) / 16, 9109},
      {"the antique face", antique, antique, 0xE560 / 16, 9109},
      {"neither", nullptr, nullptr, (0xE000 - 32) / 16, 9165},
  };
  // The remembered font is one per program and outlives each application, so the last case
  // restores the name left by the cases before it; that works because the starting font is the
  // same in all three.
  for (const Case &c : cases) {
    const WinDriverFontFamily installed[] = {{"DejaVu Sans", ANSI_CHARSET, false, FW_NORMAL},
                                             {c.installed ? c.installed : "", SHIFTJIS_CHARSET, false, FW_NORMAL}};
    // The count passes one family for the last case, leaving the second entry out. The fonts must
    // be set before the palette is created, since the name of range 0 is chosen only then.
    winDriverSetFontFamilies(installed, c.installed ? 2 : 1, false);
    WithPalette([&](HostApp &, CTextInputPalette &palette) {
      CTextInputViewObject &view = *palette.GetView();
      auto choose = [&](int range) {
        // Selecting from code sends no notification, so the CBN_SELCHANGE a user's choice would
        // cause is sent by hand.
        palette.GetRangeList().SetCurSel(range);
        ::SendMessageA(palette, WM_COMMAND, MAKEWPARAM(CTextInputPalette::kRangeList, CBN_SELCHANGE),
                       reinterpret_cast<LPARAM>(static_cast<HWND>(palette.GetRangeList())));
      };
      char label[128] = {};
      ::SendMessageA(palette.GetRangeList(), CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(label));
      UCString expected;
      expected.LoadStringA(static_cast<UINT>(c.label));
      EXPECT_EQ(UCString(label), expected) << c.name;
      const UCString before = palette.GetFontButton().GetFontName();
      // If the palette already started in the symbol font, the check that the old font comes back
      // would prove nothing.
      ASSERT_NE(before, UCString(TEXTINPUT_EXP_FONT));
      choose(0);
      EXPECT_EQ(view.GetRangeIndex(), 0) << c.name;
      // 0xE000 lies in row 3582. The antique face starts at row 0xE560 / 16 = 3670, whose first
      // cell is U+E580, because row 0 begins at code 32.
      EXPECT_EQ(view.GetTopRow(), c.topRow) << c.name;
      const UCString symbols = c.symbols ? UCString(c.symbols) : before;
      EXPECT_EQ(palette.GetFontButton().GetFontName(), symbols) << c.name;
      EXPECT_EQ(view.GetFontName(), symbols) << c.name;
      choose(47);
      EXPECT_EQ(palette.GetFontButton().GetFontName(), before) << c.name;
      EXPECT_EQ(view.GetFontName(), before) << c.name;
    });
    // Reached even when an ASSERT in the body fails, so the made-up fonts do not leak into later
    // tests.
    winDriverClearFontFamilies();
  }
}

TEST(TextInputPalette, TheLastCellIsFFFFAndTipsNameBothCodes) {
  WithPalette([](HostApp &, CTextInputPalette &palette) {
    CTextInputViewObject &view = *palette.GetView();
    // The value is ignored with kLast; the position comes from the scroll bar's range and page.
    view.ScrollTo(0, CTextInputView::kLast | CTextInputView::kRender);
    const int cells = view.GetColumns() * view.GetRows();
    // With two rows the last position is 4094 - 2 = 4092, whose first code is 4092 * 16 + 32 =
    // 0xFFE0; 32 cells on from there end at 0xFFFF.
    EXPECT_EQ(view.FirstCode() + cells - 1, 0xFFFF);
    EXPECT_EQ(view.GetRangeIndex(), 64);  // the top row starts at 0xFFE0
    EXPECT_STREQ(view.TipText(cells), "Unicode: 0xffff\r\nShift-JIS: -");
    // One cell further would be 0x10000, which the table does not have.
    EXPECT_TRUE(view.TipText(cells + 1).IsEmpty());
    // Without kRender the picture stays as it was, but the codes behind the tips move at once.
    view.ScrollTo(0, CTextInputView::kFirst);
    EXPECT_EQ(view.FirstCode(), 0x20);
    // Tip numbers count from 1, so the letter A is cell 34 when the top row starts at 0x20.
    EXPECT_STREQ(view.TipText(0x41 - 0x20 + 1), "Unicode: 0x0041\r\nShift-JIS: 0x0041");
    view.ScrollTo((0x3040 - 32) / 16, 0);
    // Cell 3 of the row at 0x3040; its two Shift-JIS bytes, 0x82 and 0xA0, are shown as one
    // number.
    EXPECT_STREQ(view.TipText(3), "Unicode: 0x3042\r\nShift-JIS: 0x82a0");
    view.ScrollTo((0x00E0 - 32) / 16, 0);
    // U+00E9 has no Shift-JIS code, so the tip shows a dash.
    EXPECT_STREQ(view.TipText(0xE9 - 0xE0 + 1), "Unicode: 0x00e9\r\nShift-JIS: -");
  });
}

TEST(TextInputPalette, AClickedCellReachesTheTextDialogsEdit) {
  WithPalette([](HostApp &app, CTextInputPalette &palette) {
    CWPropertyTextDlg dialog;
    ASSERT_TRUE(dialog.Create(app.frame, RECT{10, 10, 300, 120}));
    palette.SetInsertTarget(&dialog);
    CTextInputViewObject &view = *palette.GetView();
    // The third cell of the second row: U+3042 + 16.
    const POINT at{2 * TEXTINPUT_CELL + 5, TEXTINPUT_CELL + 5};
    ASSERT_EQ(view.CodeAt(at), 0x3052);
    ::SendMessageA(view, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    ::SendMessageA(view, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    // The press only marks the cell and notifies the palette; the character is inserted when the
    // palette handles that command.
    Pump();
    EXPECT_EQ(view.GetSelectedCode(), 0x3052);
    // Exactly one character: the press inserts it and the release adds nothing.
    ASSERT_EQ(dialog.GetPlainText(), std::u16string(1, u'\u3052'));
    // The character keeps the table's font.
    EXPECT_STREQ(dialog.GetWordPage().GetText()->GetWord(0)->GetFontName(), view.GetFontName());
    dialog.Destroy();
  });
}

TEST(TextDialog, CreatesItsHiddenPaletteAndRefusesPastTheLongestText) {
  WithPalette([](HostApp &app, CTextInputPalette &) {
    CWPropertyTextDlg dialog;
    ASSERT_TRUE(dialog.Create(app.frame, RECT{10, 10, 300, 120}));
    // The dialog makes a palette of its own, apart from the one WithPalette shows.
    CTextInputPalette *own = dialog.GetTextInputPalette();
    ASSERT_TRUE(own && own->IsValid());
    EXPECT_FALSE(::IsWindowVisible(*own));
    // Without a stored place it sits at the bottom right of the document area.
    RECT area, at;
    ::GetClientRect(app.client, &area);
    ::MapWindowPoints(app.client, nullptr, reinterpret_cast<POINT *>(&area), 2);
    ::GetWindowRect(*own, &at);
    // Both rectangles are in screen coordinates here, the client area having been mapped above.
    EXPECT_EQ(at.right, area.right);
    EXPECT_EQ(at.bottom, area.bottom);
    dialog.ShowTextInput(1);
    EXPECT_TRUE(::IsWindowVisible(*own));
    for (int i = 0; i < CWPropertyTextDlg::kMaxCharacters; ++i) ASSERT_EQ(dialog.InsertCharacter(u'a', "X"), 0);
    // The first character past the limit returns 1 and leaves the text as it was: still 2047
    // characters, ending in the last accepted one.
    EXPECT_EQ(dialog.InsertCharacter(u'b', "X"), 1);
    EXPECT_EQ(dialog.GetPlainText().size(), 2047u);
    EXPECT_EQ(dialog.GetPlainText().back(), u'a');
    dialog.Destroy();
  });
}

TEST(TextInputPalette, KeepsItsRangeAndTakesHiraganaForAStoredRangeItDoesNotHave) {
  struct Case {
    int32_t stored;
    // The ranges run from 0 to 65, so 65 is the last kept, while 66 and -1 fall just outside and
    // become 47.
    int expected;
  } cases[] = {{48, 48}, {65, 65}, {66, 47}, {-1, 47}};
  for (const Case &c : cases) {
    ShellHome home;
    HostApp app;
    app.body = [&](HostApp &) {
      {
        // Closed at the end of this block, before the palette's constructor reads the value.
        UCRegKey key;
        ASSERT_TRUE(key.Open(*GetAppSettingsFolder(), MakeRegKeyPath("Data", "TextInputPalette"), UCRegKey::kWrite));
        key.SetValue(c.stored, "UnicodePage");
      }
      {
        CTextInputPalette palette;
        const RECT place = FullPlace();
        palette.Create(app.frame, &place);
        ASSERT_TRUE(palette.GetView());
        EXPECT_EQ(palette.GetView()->GetRangeIndex(), c.expected) << c.stored;
        // Row 14 starts at 0x0100, in range 3. That differs from each starting range, so the value
        // read below must come from the scrolled table.
        palette.GetView()->ScrollTo((0x0100 - 32) / 16, 0);
        // Closing copies the table's range into the palette; the write itself happens in the
        // destructor at the end of this block.
        palette.Close();
      }
      UCRegKey key;
      ASSERT_TRUE(key.Open(*GetAppSettingsFolder(), MakeRegKeyPath("Data", "TextInputPalette"), UCRegKey::kRead));
      // No range has this number, so a value that was not read cannot pass for a saved one.
      int32_t saved = -5;
      EXPECT_TRUE(key.GetValue(saved, "UnicodePage"));
      EXPECT_EQ(saved, 3);
    };
    ASSERT_EQ(RunApplication(app), 0);
  }
}

}  // namespace textinputpalette_test
