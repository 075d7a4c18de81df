/*
 * Tests the text dialog and its two pages inside a running host application, over a fake view that
 * holds the text and counts undo snapshots. WithDialog sets up the application, the view and the
 * dialog for each body. The bodies act on the dialog from outside: they change a control and send
 * its page the notification, or hand a message to PreTranslateMessage. Results are read from the
 * words of the QVText, from the controls and the pages' own data, and from the stored settings.
 */
#include "app/dialogs/propertytextdlg.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/controls/tabctrl.h"
#include "app/shell/accelerator.h"
#include "app/dialogs/testsupport/texteditfake.h"
#include "app/shell/apppreference.h"
#include "app/shell/testsupport/apphost.h"
#include "app/shell/testsupport/shellhome.h"
#include "app/tools/textsetting.h"
#include "core/text/qvtextlayer.h"
#include "platform/ulw/ulhooks.h"
#include "platform/win/windriver.h"

namespace propertytextdlg_test {

namespace {

using FakeView = QvFakeTextView;

// Messages pass the application's filter before they are dispatched, as in a real message loop, so
// that posted characters can be routed like typed ones.
void Pump() {
  MSG m;
  for (int i = 0; i < 4; ++i)
    while (::PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (GetApp() && GetApp()->PreTranslateMessage(&m)) continue;
      ::TranslateMessage(&m);
      ::DispatchMessageA(&m);
    }
}

std::u16string Words(const QVText &text) { return QvTextWords(text); }

// Each character becomes a word of its own, so word indexes in the tests are character positions:
// in ab, a break and cd, the c is word 3. The caret ends at 0 with nothing selected.
void SetWords(QVText &text, const std::u16string &words) {
  text.SetStyle(0);
  for (char16_t c : words) {
    QVTextWord w;
    w.SetFontSize(14);
    // The break word carries U+30FB as its text; it is the RETURN style set below that makes it a
    // break.
    const char16_t one[2] = {c == u'\n' ? u'\u30FB' : c, 0};
    w.SetText(UCWideString(one));
    if (c == u'\n') w.SetStyle(QVTEXTWORD_RETURN);
    text.AddWord(w, -1);
  }
  text.SetCaretIndex(0);
}

// The dialog in a frame of the host, over a fake view whose text holds the words.
void WithDialog(const std::u16string &words, const std::function<void(HostApp &, CWPropertyTextDlg &, FakeView &)> &body,
                const std::function<void(HostApp &)> &before = nullptr) {
  ShellHome home;
  HostApp app;
  // The body runs from within RunApplication, when the application and its frame exist. A failed
  // ASSERT in here leaves just this lambda.
  app.body = [&](HostApp &) {
    // This hook runs ahead of the dialog, for preferences that are read while the dialog is built.
    if (before) before(app);
    FakeView view;
    SetWords(view.layer->GetTextRef(), words);
    CWPropertyTextDlg dialog;
    // Set before Create, which would otherwise give the dialog a text of its own and leave the
    // fake one untouched.
    dialog.SetView(&view);
    ASSERT_TRUE(dialog.Create(app.frame, RECT{10, 10, 300, 300}));
    body(app, dialog, view);
    dialog.Destroy();
  };
  ASSERT_EQ(RunApplication(app), 0);
}

// A click on a check box: its check turns over and the page hears of it.
void Click(HWND page, int id) {
  // CheckDlgButton changes the mark without a notification, so BN_CLICKED is sent separately.
  HWND item = ucwFindDlgItem(page, id);
  ::CheckDlgButton(page, id, ::IsDlgButtonChecked(page, id) == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
  ::SendMessageA(page, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(item));
}

// The whole text is put in at once, with the field focused, and notify is the code the page is
// then sent; no single keys are involved.
void TypeInto(HWND page, int id, const char *text, UINT notify) {
  HWND item = ucwFindDlgItem(page, id);
  ::SetFocus(item);
  ::SetWindowTextA(item, text);
  ::SendMessageA(page, WM_COMMAND, MAKEWPARAM(id, notify), reinterpret_cast<LPARAM>(item));
}

TEST(WordPage, ALineGapChangeWritesTheLinesOfTheTable) {
  struct Case {
    const char *name;
    int selStart, selEnd;  // -1: none
    int first, last;       // the lines written
  } cases[] = {{"no selection", -1, -1, 1, 4}, {"lines 1 to 2", 2, 4, 1, 3}, {"inside line 1", 2, 2, 1, 1}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    WithDialog(u"a\nb\nc", [&](HostApp &, CWPropertyTextDlg &dialog, FakeView &view) {
      QVText &text = view.layer->GetTextRef();
      // The value -7 marks entries that were not written, over eight of them so that writing too
      // far shows as well.
      for (int line = 0; line < 8; ++line) text.SetLineGap(line, -7);
      if (c.selStart >= 0) text.SetEditSelection(c.selStart, c.selEnd);
      TypeInto(dialog.GetWordPage(), CWPropertyWordDlg::kLineGap, "3", EN_CHANGE);
      for (int line = 0; line < 8; ++line)
        EXPECT_EQ(text.GetLineGap(line), line >= c.first && line <= c.last ? 3.0 : -7.0) << line;
    });
  }
}

TEST(WordPage, StyleBitsGoToTheSelectionOrEveryWord) {
  WithDialog(u"abcd", [](HostApp &, CWPropertyTextDlg &dialog, FakeView &view) {
    QVText &text = view.layer->GetTextRef();
    HWND page = dialog.GetWordPage();
    Click(page, CWPropertyWordDlg::kBold);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(text.GetWord(i)->GetStyle() & QVTEXTWORD_BOLD, QVTEXTWORD_BOLD) << i;
    Click(page, CWPropertyWordDlg::kBold);
    text.SetEditSelection(1, 2);
    Click(page, CWPropertyWordDlg::kBold);
    EXPECT_EQ(text.GetWord(0)->GetStyle(), 0u);
    EXPECT_EQ(text.GetWord(1)->GetStyle(), QVTEXTWORD_BOLD);
    EXPECT_EQ(text.GetWord(2)->GetStyle(), QVTEXTWORD_BOLD);
    EXPECT_EQ(text.GetWord(3)->GetStyle(), 0u);
    // The thin outline put on takes the thick one off, in the box and in the words.
    text.SetCaretIndex(0);
    Click(page, CWPropertyWordDlg::kThickOutline);
    Click(page, CWPropertyWordDlg::kThinOutline);
    EXPECT_FALSE(::IsDlgButtonChecked(page, CWPropertyWordDlg::kThickOutline));
    for (int i = 0; i < 4; ++i) {
      EXPECT_TRUE(text.GetWord(i)->GetStyle() & QVTEXTWORD_OUTLINE);
      EXPECT_FALSE(text.GetWord(i)->GetStyle() & QVTEXTWORD_OUTLINE2);
    }
  });
}

TEST(WordPage, ATypedSizeChangesTheWordsAndTheDefaultOnlyWhenItDiffers) {
  WithDialog(u"ab", [](HostApp &, CWPropertyTextDlg &dialog, FakeView &view) {
    QVText &text = view.layer->GetTextRef();
    HWND page = dialog.GetWordPage();
    HWND combo = ucwFindDlgItem(page, CWPropertyWordDlg::kFontSize);
    HWND edit = ::GetWindow(combo, GW_CHILD);
    const auto typeSize = [&](const char *size) {
      ::SetFocus(edit ? edit : combo);
      ::SetWindowTextA(edit ? edit : combo, size);
      ::SendMessageA(page, WM_COMMAND, MAKEWPARAM(CWPropertyWordDlg::kFontSize, CBN_EDITCHANGE),
                     reinterpret_cast<LPARAM>(combo));
    };
    // The page showed 14, the size of the words: 14 again changes nothing.
    dialog.GetWordPage().RefreshWordControls();
    const int before = view.snapshots;
    typeSize("14");
    EXPECT_EQ(view.snapshots, before);
    typeSize("16");
    EXPECT_EQ(text.GetWord(0)->GetFontSize(), 16);
    EXPECT_EQ(text.GetWord(1)->GetFontSize(), 16);
    // One snapshot for two words: a typed size is a single undo step.
    EXPECT_EQ(view.snapshots, before + 1);
    CTextSettingInfo stored;
    stored.Load();
    EXPECT_EQ(stored.m_fontSize, 16);
  });
}

// The word controls show a selection's first word, whichever end the caret stands at, so that the size
// typed for the selection is taken whatever the words after it are.
TEST(WordPage, ASelectionShowsItsFirstWordAndTakesTheSizeTypedForIt) {
  struct Case {
    const char *name;
    // The arrow key is pressed as often as steps says, extending the selection; from caret 0
    // rightwards and from caret 2 leftwards it covers words 0 and 1.
    int caret, steps, key;
  } cases[] = {{"made rightwards, caret after it", 0, 2, VK_RIGHT}, {"made leftwards, caret before it", 2, 2, VK_LEFT}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    WithDialog(u"abcd", [&](HostApp &, CWPropertyTextDlg &dialog, FakeView &view) {
      QVText &text = view.layer->GetTextRef();
      // The sizes are 24, 24, 12, 12. Were the word after the caret shown in the rightward case,
      // the field would hold 12, and typing 12 would count as no change and leave the first two
      // words at 24.
      for (int i = 0; i < 4; ++i) text.GetWord(i)->SetFontSize(i < 2 ? 24 : 12);
      text.SetCaretIndex(c.caret);
      for (int i = 0; i < c.steps; ++i) text.MoveCaret(c.key, 1, 0);
      int s = 0, e = 0;
      ASSERT_TRUE(text.GetEditSelection(s, e));
      ASSERT_EQ(s, 0);
      ASSERT_EQ(e, 1);
      CWPropertyWordDlg &page = dialog.GetWordPage();
      page.RefreshWordControls();
      HWND combo = ucwFindDlgItem(page, CWPropertyWordDlg::kFontSize);
      HWND edit = ::GetWindow(combo, GW_CHILD);
      char shown[32] = "";
      ::GetWindowTextA(edit ? edit : combo, shown, sizeof shown);
      EXPECT_EQ(std::atof(shown), 24.0);
      ::SetFocus(edit ? edit : combo);
      ::SetWindowTextA(edit ? edit : combo, "12");
      ::SendMessageA(page, WM_COMMAND, MAKEWPARAM(CWPropertyWordDlg::kFontSize, CBN_EDITCHANGE),
                     reinterpret_cast<LPARAM>(combo));
      for (int i = 0; i < 4; ++i) EXPECT_EQ(text.GetWord(i)->GetFontSize(), 12) << i;
    });
  }
}

// An arrow key in the size field steps through its list without touching the words; Return or Tab takes
// the size shown and is not left to the dialog.
TEST(WordPage, ArrowsInTheSizeFieldChangeNoSizeAndReturnOrTabApplyIt) {
  for (const WPARAM done : {WPARAM{VK_RETURN}, WPARAM{VK_TAB}}) {
    SCOPED_TRACE(done == VK_RETURN ? "Return" : "Tab");
    WithDialog(u"ab", [&](HostApp &, CWPropertyTextDlg &dialog, FakeView &view) {
      QVText &text = view.layer->GetTextRef();
      HWND page = dialog.GetWordPage();
      HWND combo = ucwFindDlgItem(page, CWPropertyWordDlg::kFontSize);
      HWND edit = reinterpret_cast<HWND>(::SendMessageA(combo, CBEM_GETEDITCONTROL, 0, 0));
      ASSERT_TRUE(edit);
      dialog.GetWordPage().RefreshWordControls();
      ::SetFocus(edit);
      // Down, down and up leave the list off the starting 14, so the field shows another size
      // while the words must still have 14.
      for (const WPARAM arrow : {WPARAM{VK_DOWN}, WPARAM{VK_DOWN}, WPARAM{VK_UP}}) {
        MSG m{edit, WM_KEYDOWN, arrow, 1, 0, {0, 0}};
        if (!dialog.PreTranslateMessage(&m)) ::DispatchMessageA(&m);
      }
      Pump();
      char shown[32] = {};
      ::GetWindowTextA(edit, shown, sizeof shown);
      const double size = std::strtod(shown, nullptr);
      ASSERT_GT(size, 0) << shown;
      ASSERT_NE(size, 14) << "the arrows stepped to another size";
      EXPECT_EQ(text.GetWord(0)->GetFontSize(), 14) << "an arrow alone set the size";
      EXPECT_EQ(text.GetWord(1)->GetFontSize(), 14);
      MSG m{edit, WM_KEYDOWN, done, 1, 0, {0, 0}};
      // TRUE keeps the key from the dialog, which would take Return as OK or Tab as a move of the
      // focus.
      EXPECT_TRUE(dialog.PreTranslateMessage(&m));
      EXPECT_EQ(text.GetWord(0)->GetFontSize(), size);
      EXPECT_EQ(text.GetWord(1)->GetFontSize(), size);
    });
  }
}

TEST(WordPage, VerticalWritingKeepsUnderlineAndStrikeOutFromNewWords) {
  WithDialog(u"", [](HostApp &, CWPropertyTextDlg &dialog, FakeView &) {
    CWPropertyWordDlg &page = dialog.GetWordPage();
    ::CheckDlgButton(page, CWPropertyWordDlg::kUnderline, BST_CHECKED);
    ::CheckDlgButton(page, CWPropertyWordDlg::kStrikeOut, BST_CHECKED);
    ::CheckDlgButton(page, CWPropertyWordDlg::kBold, BST_CHECKED);
    QVTextWord word;
    page.InitWord(word, "a", nullptr);
    EXPECT_EQ(word.GetStyle(), QVTEXTWORD_BOLD | QVTEXTWORD_UNDERLINE | QVTEXTWORD_STRIKEOUT);
    Click(page, CWPropertyWordDlg::kVertical);
    EXPECT_FALSE(::IsWindowEnabled(ucwFindDlgItem(page, CWPropertyWordDlg::kUnderline)));
    // The same word is set up again, so the underline and strike-out bits of the first call have
    // to be cleared and not merely left unset.
    page.InitWord(word, "a", nullptr);
    EXPECT_EQ(word.GetStyle(), QVTEXTWORD_BOLD);
  });
}

// The application keeps the program's shortcuts off while a field of the pages has the keyboard; the
// text input's keys are routed by the dialog, so it is not one of them.
TEST(TextDialog, ThePagesFieldsTellTheApplicationTheyHoldTheKeyboard) {
  WithDialog(u"ab", [](HostApp &, CWPropertyTextDlg &dialog, FakeView &) {
    HWND word = dialog.GetWordPage(), frame = dialog.GetFramePage();
    // The noted column is what the application should report while the field has the keyboard; the
    // word page's input edit is the one false row.
    const struct {
      HWND page;
      int id;
      bool noted;
    } cases[] = {{word, CWPropertyWordDlg::kFontSize, true},  {word, CWPropertyWordDlg::kLineGap, true},
                 {word, CWPropertyWordDlg::kWordGap, true},   {frame, CWPropertyTextFrameDlg::kLineWidth, true},
                 {frame, CWPropertyTextFrameDlg::kTailWidth, true}, {word, CWPropertyWordDlg::kInputEdit, false}};
    // A plain text leaves frame settings disabled and a disabled window cannot take the focus, so
    // each field is enabled first.
    for (const auto &c : cases) {
      HWND item = ucwFindDlgItem(c.page, c.id);
      ASSERT_TRUE(item) << c.id;
      ::EnableWindow(item, TRUE);
      // A combo box hands the focus to its edit.
      HWND edit = ::GetWindow(item, GW_CHILD) ? ::GetWindow(item, GW_CHILD) : item;
      ::SetFocus(edit);
      Pump();
      EXPECT_EQ(GetApp()->GetFocusedEdit() != nullptr, c.noted) << c.id;
      ::SetFocus(dialog.GetFramePage());
      Pump();
      EXPECT_EQ(GetApp()->GetFocusedEdit(), nullptr) << "still noted after the focus left " << c.id;
    }
  });
}

TEST(FramePage, APlainTextOffersNoFrameSettingsAndWidthsWaitForTheFocusToLeave) {
  WithDialog(u"ab", [](HostApp &, CWPropertyTextDlg &dialog, FakeView &) {
    HWND page = dialog.GetFramePage();
    for (int id : {1195, 1196, 1197, 1072, 1325, 1326, 1327, 1343, 1342, 1344, 1328})
      EXPECT_FALSE(::IsWindowEnabled(ucwFindDlgItem(page, id))) << id;
    EXPECT_TRUE(::IsWindowEnabled(ucwFindDlgItem(page, CWPropertyTextFrameDlg::kMove)));
    EXPECT_EQ(dialog.GetFramePage().GetControlMode(), 0);
    const double start = dialog.GetFramePage().GetInfo().m_lineWidth.GetAs(2);
    TypeInto(page, CWPropertyTextFrameDlg::kLineWidth, "1.5", EN_CHANGE);
    // EN_CHANGE alone stores nothing, so a half-typed number is not taken as a width; EN_KILLFOCUS
    // below stores it.
    EXPECT_EQ(dialog.GetFramePage().GetInfo().m_lineWidth.GetAs(2), start);
    ::SendMessageA(page, WM_COMMAND, MAKEWPARAM(CWPropertyTextFrameDlg::kLineWidth, EN_KILLFOCUS),
                   reinterpret_cast<LPARAM>(ucwFindDlgItem(page, CWPropertyTextFrameDlg::kLineWidth)));
    EXPECT_NEAR(dialog.GetFramePage().GetInfo().m_lineWidth.GetAs(2), 1.5, 1e-9);
    // The line switched off keeps its colour below the opacity byte.
    ::CheckDlgButton(page, CWPropertyTextFrameDlg::kDrawLine, BST_CHECKED);
    ::SendMessageA(page, WM_COMMAND, MAKEWPARAM(CWPropertyTextFrameDlg::kDrawLine, BN_CLICKED), 0);
    ::CheckDlgButton(page, CWPropertyTextFrameDlg::kDrawLine, BST_UNCHECKED);
    ::SendMessageA(page, WM_COMMAND, MAKEWPARAM(CWPropertyTextFrameDlg::kDrawLine, BN_CLICKED), 0);
    const uint32_t off = dialog.GetFramePage().GetInfo().m_lineColor;
    EXPECT_EQ(off >> 24, 0u);
    ::CheckDlgButton(page, CWPropertyTextFrameDlg::kDrawLine, BST_CHECKED);
    ::SendMessageA(page, WM_COMMAND, MAKEWPARAM(CWPropertyTextFrameDlg::kDrawLine, BN_CLICKED), 0);
    // Switching the line on fills the top byte only: 0x00112233 would become 0xFF112233.
    EXPECT_EQ(dialog.GetFramePage().GetInfo().m_lineColor, (off & 0xFFFFFFu) | 0xFF000000u);
  });
}

TEST(TextDialog, RoutesTheProgramsInputToTheTextButForItsEditFields) {
  WithDialog(u"", [](HostApp &app, CWPropertyTextDlg &dialog, FakeView &view) {
    QVText &text = view.layer->GetTextRef();
    // A static child plays the page, a window that takes no text, and an edit child plays a field
    // elsewhere in the program; both lie outside the dialog.
    HWND pageView = ::CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, app.frame, nullptr,
                                      nullptr, nullptr);
    HWND field = ::CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE, 60, 0, 50, 20, app.frame, nullptr, nullptr,
                                   nullptr);
    struct Case {
      const char *name;
      HWND hwnd;
      UINT msg;
      WPARAM wParam;
      int composing;
      BOOL taken;
      std::u16string after;
    };
    const LPARAM typed = 1 | (0x1E << 16);
    // The rows share one text and run in order, so the expected words include what earlier rows
    // typed. A row is taken as FALSE where the message goes on to its own window.
    const std::vector<Case> cases = {
        {"a character typed on the page", pageView, WM_CHAR, 'a', 0, TRUE, u"a"},
        {"a character in an edit field", field, WM_CHAR, 'b', 0, FALSE, u"a"},
        {"Backspace on the page", pageView, WM_KEYDOWN, VK_BACK, 0, TRUE, u""},
        // A key that types is taken, its character made for the text (it arrives with the next pump).
        {"a letter key on the page", pageView, WM_KEYDOWN, 'A', 0, TRUE, u""},
        {"a key release on the page", pageView, WM_KEYUP, 'A', 0, TRUE, u""},
        {"a click on the page goes on", pageView, WM_LBUTTONDOWN, MK_LBUTTON, 0, FALSE, u""},
        {"an edit field's character while composing", field, WM_CHAR, 'c', 1, TRUE, u"aかc"},
        // The character committed the composition before it; a new one starts here.
        {"the input method on the page", pageView, WM_IME_NOTIFY, 0, 1, TRUE, u"aかcか"},
    };
    for (const Case &c : cases) {
      SCOPED_TRACE(c.name);
      // A composition is started only when none is open; it shows in the text at once, which is
      // why か appears in the expected words.
      if (c.composing && !dialog.GetWordPage().GetInputEdit().IsComposing()) {
        ::SetFocus(pageView);
        winInjectComposition(u"か", {}, {0, 1}, 1);
        // This pump also delivers the a that the letter key row left in the queue, which puts it
        // before か.
        Pump();
        ASSERT_TRUE(dialog.GetWordPage().GetInputEdit().IsComposing());
        ::SetFocus(pageView);
      }
      MSG m{c.hwnd, c.msg, c.wParam, c.msg == WM_CHAR || c.msg == WM_KEYDOWN ? typed : 0, 0, {0, 0}};
      EXPECT_EQ(dialog.PreTranslateMessage(&m), c.taken);
      EXPECT_EQ(Words(text), c.after);
    }
    winInjectCompositionResult(u"か");
    Pump();
    // Without an edited text the routing is off.
    view.layer.reset();
    // Without a working layer the filter hands the message to the base class, which does not take
    // this character.
    MSG m{pageView, WM_CHAR, 'z', typed, 0, {0, 0}};
    EXPECT_FALSE(dialog.PreTranslateMessage(&m));
    ::DestroyWindow(pageView);
    ::DestroyWindow(field);
  });
}

bool g_control = false;
// Answers in place of the keyboard: only Control reads as pressed, and only while g_control is
// set.
int ControlState(int key) { return key == VK_CONTROL && g_control ? 1 : 0; }

// Select all and the clipboard commands by their shortcuts work on the edited text, not on the page.
TEST(TextDialog, TheEditShortcutsWorkOnTheEditedText) {
  WithDialog(u"ab\ncd", [](HostApp &app, CWPropertyTextDlg &dialog, FakeView &view) {
    QVText &text = view.layer->GetTextRef();
    // The shortcuts are entered in the application's own table, because that is where the dialog
    // looks up each key to find its command.
    CAccelerator *keys = app.GetShortcuts();
    ASSERT_TRUE(keys);
    keys->AddItem(-1, 40400, VirtualKeyToKeyCode('A'), ACCEL_CTRL);
    keys->AddItem(-1, 40103, VirtualKeyToKeyCode('C'), ACCEL_CTRL);
    keys->AddItem(-1, 40104, VirtualKeyToKeyCode('V'), ACCEL_CTRL);
    HWND pageView = ::CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, app.frame, nullptr,
                                      nullptr, nullptr);
    ulSetKeyStateProc(ControlState);
    g_control = true;
    const auto press = [&](WPARAM key) {
      MSG m{pageView, WM_KEYDOWN, key, 1, 0, {0, 0}};
      return dialog.PreTranslateMessage(&m);
    };
    EXPECT_TRUE(press('A'));
    // The break counts as a word, so the five words give a selection from 0 to 4.
    int s = -1, e = -1;
    EXPECT_EQ(text.GetEditSelection(s, e), 1);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(e, 4) << "every word of the text is selected";
    EXPECT_TRUE(press('C'));
    // Index 5 is past the last word, and with the selection dropped the paste adds to the text
    // instead of replacing it.
    text.SetCaretIndex(5);
    EXPECT_TRUE(press('V'));
    EXPECT_EQ(Words(text), u"ab\ncdab\ncd") << "the copy held the selected words";
    g_control = false;
    ulSetKeyStateProc(nullptr);
    ::DestroyWindow(pageView);
  });
}

TEST(TextDialog, APastedTextGetsOnlyTheWordTabAndNoRouting) {
  WithDialog(u"ab", [](HostApp &app, CWPropertyTextDlg &dialog, FakeView &view) {
    EXPECT_EQ(dialog.GetTabs()->GetTabCount(), 2);
    // Any non-zero attribute would do; the dialog takes notice of it at the next UpdateControls.
    view.layer->SetTextAttribute(9);
    dialog.UpdateControls();
    EXPECT_EQ(dialog.IsSingleTab(), 1);
    EXPECT_EQ(dialog.GetTabs()->GetTabCount(), 1);
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dialog, CWPropertyTextDlg::kShowInputField)));
    // Only the box is cleared: UpdateControls does not save the settings, so the stored option
    // survives.
    EXPECT_FALSE(::IsDlgButtonChecked(dialog, CWPropertyTextDlg::kShowInputField));
    MSG m{app.frame, WM_CHAR, 'z', 1 | (0x2C << 16), 0, {0, 0}};
    EXPECT_FALSE(dialog.PreTranslateMessage(&m));
    // Its words keep their fonts and spacing; the style boxes still act on every word.
    HWND page = dialog.GetWordPage();
    const auto enabled = [page](int id) { return ::IsWindowEnabled(ucwFindDlgItem(page, id)) != 0; };
    const int kept[] = {CWPropertyWordDlg::kInputEdit, CWPropertyWordDlg::kFont,      CWPropertyWordDlg::kFontSize,
                        CWPropertyWordDlg::kLineGap,   CWPropertyWordDlg::kWordGap,   CWPropertyWordDlg::kStyleList,
                        CWPropertyWordDlg::kUseStyle,  CWPropertyWordDlg::kNextFont};
    for (int id : kept) EXPECT_FALSE(enabled(id)) << id;
    EXPECT_TRUE(enabled(CWPropertyWordDlg::kBold));
    // The way back shows that the controls are worked out anew at each update and not switched off
    // for good.
    view.layer->SetTextAttribute(0);
    dialog.UpdateControls();
    for (int id : kept) EXPECT_TRUE(enabled(id)) << "an ordinary text again: " << id;
  });
}

TEST(TextDialog, TheInputMethodIsOnWhileTheDialogLivesAndRestoredAfter) {
  HWND edit = nullptr;
  // The preference is set before the dialog is built, because DataToControls reads it there to
  // switch the input method on.
  WithDialog(
      u"",
      [&](HostApp &, CWPropertyTextDlg &dialog, FakeView &) {
        edit = dialog.GetEdit();
        HIMC context = ImmGetContext(edit);
        EXPECT_TRUE(ImmGetOpenStatus(context));
        EXPECT_EQ(dialog.GetSavedImeOpen(), 0);
        // The typist switches to kana; when the dialog goes, the state before it is put back while the edit
        // still lives, and the mode in use then is what it keeps.
        ImmSetConversionStatus(context, IME_CMODE_NATIVE, 0);
        ImmReleaseContext(edit, context);
        ::SendMessageA(dialog, WM_DESTROY, 0, 0);
        // OnDestroy passes the saved mode in and gets the mode in use back in the same member. The
        // later Destroy finds the palette gone and does not restore a second time.
        EXPECT_EQ(dialog.GetSavedImeConversion(), DWORD{IME_CMODE_NATIVE});
      },
      [](HostApp &app) { app.Preferences()->m_otherAutoIMEON = 1; });
}

}  // namespace

}  // namespace propertytextdlg_test
