/*
 * Drives the text edit through a fixture that builds a text from a string, sets caret and
 * selection, and then sends window messages or calls the edit directly. The results are read back
 * from the text itself: its words, caret, selection and rubies, with the count of undo snapshots
 * showing whether an action counted as a change. Clipboard contents, dialog answers and time come
 * from the window driver and have to be arranged before the call that uses them. One table covers
 * single keys; the other tests cover sequences in which an earlier step decides what a later one
 * may do.
 */
#include "app/dialogs/textinputedit.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/dialogs/rubydlg.h"
#include "app/dialogs/testsupport/textinputfixture.h"
#include "core/text/qvtextword.h"
#include "platform/win/windriver.h"

namespace textinputedit_test {

namespace {

using textinputfixture::InputFixture;
using textinputfixture::Words;

struct Case {
  const char *name;
  std::u16string words;  // '\n' stands for a line-break word
  // A position between words, from 0 to the word count: 1 in "xyz" lies between x and y.
  int caret;
  // Word indices, both inclusive: 1, 1 in "xyz" selects y alone, and 1, 2 in "wxyz" selects x and
  // y.
  int selStart, selEnd;  // -1: no selection
  std::function<void(InputFixture &)> act;
  std::u16string after;
  int caretAfter;
  // One for a change, however many words it touches; 0 for refused input and for moves of the
  // caret or selection.
  int snapshots;
  // Left at -1, the case demands that no selection is active afterwards, so a row that expects one
  // must give both ends.
  int selStartAfter = -1, selEndAfter = -1;
};

// The scan code must not be 0, because a character without one is not taken as typed. The cast
// keeps a char above 0x7F from being sign-extended into a large code.
void typed(InputFixture &f, char c) { f.Char(static_cast<unsigned char>(c), 0x1E); }

TEST(TextInputEdit, KeysCharactersAndTheirLimits) {
  // One below the limit of 2047 and exactly at it. A character counts one, so 2046 + 1 still fits;
  // a line break counts two, so Enter at 2046 would give 2048 and is refused.
  const std::u16string full2046(2046, u'x'), full2047(2047, u'x');
  const std::vector<Case> cases = {
      {"a typed into x y z at 1", u"xyz", 1, -1, -1, [](InputFixture &f) { typed(f, 'a'); }, u"xayz", 2, 1},
      {"a replaces the selected y", u"xyz", 1, 1, 1, [](InputFixture &f) { typed(f, 'a'); }, u"xaz", 2, 1},
      {"at the end a is appended", u"xy", 2, -1, -1, [](InputFixture &f) { typed(f, 'a'); }, u"xya", 3, 1},
      {"Shift+Space inserts nothing", u"xy", 2, -1, -1,
       [](InputFixture &f) { f.WithKey(VK_SHIFT, [&] { f.KeyDown(VK_SPACE), f.Char(' ', 0x39); }); }, u"xy", 2, 0},
      {"Ctrl+Space inserts nothing", u"xy", 2, -1, -1,
       [](InputFixture &f) { f.WithKey(VK_CONTROL, [&] { f.KeyDown(VK_SPACE), f.Char(' ', 0x39); }); }, u"xy", 2, 0},
      {"a character without a scan code is no key's", u"xy", 2, -1, -1, [](InputFixture &f) { f.Char('a', 0); },
       u"xy", 2, 0},
      {"a character past ASCII is not typed", u"xy", 2, -1, -1, [](InputFixture &f) { f.Char(0x82, 0x1E); }, u"xy",
       2, 0},
      {"the character after an editing key is not typed", u"xy", 2, -1, -1,
       [](InputFixture &f) { f.KeyDown(VK_BACK), f.Char(8, 0x0E); }, u"x", 1, 1},
      {"Backspace at 0 changes nothing", u"xy", 0, -1, -1, [](InputFixture &f) { f.KeyDown(VK_BACK); }, u"xy", 0,
       0},
      {"Backspace takes the word before the caret", u"xyz", 2, -1, -1, [](InputFixture &f) { f.KeyDown(VK_BACK); },
       u"xz", 1, 1},
      {"Delete at the end changes nothing", u"xy", 2, -1, -1, [](InputFixture &f) { f.KeyDown(VK_DELETE); }, u"xy",
       2, 0},
      {"Delete takes the word at the caret", u"xyz", 1, -1, -1, [](InputFixture &f) { f.KeyDown(VK_DELETE); },
       u"xz", 1, 1},
      {"Backspace deletes a selection, caret at its start", u"wxyz", 3, 1, 2,
       [](InputFixture &f) { f.KeyDown(VK_BACK); }, u"wz", 1, 1},
      {"line breaks alone selected go with Backspace", u"x\n\ny", 3, 1, 2, [](InputFixture &f) { f.KeyDown(VK_BACK); },
       u"xy", 1, 1},
      {"line breaks alone selected go with Delete", u"x\n\ny", 1, 1, 2, [](InputFixture &f) { f.KeyDown(VK_DELETE); },
       u"xy", 1, 1},
      {"line breaks alone selected go with a cut", u"x\n\ny", 1, 1, 2, [](InputFixture &f) { f.Send(WM_CUT); },
       u"xy", 1, 1},
      {"Enter makes a line break", u"xy", 1, -1, -1, [](InputFixture &f) { f.KeyDown(VK_RETURN); }, u"x\ny", 2, 1},
      {"Enter at 2046 is refused", full2046, 2046, -1, -1, [](InputFixture &f) { f.KeyDown(VK_RETURN); }, full2046,
       2046, 0},
      {"a character at 2046 is typed", full2046, 2046, -1, -1, [](InputFixture &f) { typed(f, 'x'); }, full2047, 2047,
       1},
      {"a character at 2047 is refused", full2047, 2047, -1, -1, [](InputFixture &f) { typed(f, 'x'); }, full2047,
       2047, 0},
      // Two line breaks and 2044 characters count 2048: a character no longer fits.
      {"a text above the limit takes no character", u"\n\n" + std::u16string(2044, u'x'), 0, -1, -1,
       [](InputFixture &f) { typed(f, 'x'); }, u"\n\n" + std::u16string(2044, u'x'), 0, 0},
      {"the right arrow moves the caret", u"xy", 0, -1, -1, [](InputFixture &f) { f.KeyDown(VK_RIGHT); }, u"xy", 1,
       0},
      {"Shift with the right arrow selects", u"xy", 0, -1, -1,
       [](InputFixture &f) { f.WithKey(VK_SHIFT, [&] { f.KeyDown(VK_RIGHT); }); }, u"xy", 1, 0, 0, 0},
      {"select all", u"xyz", 1, -1, -1, [](InputFixture &f) { f.Send(EM_SETSEL, 0, -1); }, u"xyz", 1, 0, 0, 2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // A new fixture for each row, so no text, selection or snapshot count carries over.
    InputFixture f(c.words, c.caret, c.selStart, c.selEnd);
    c.act(f);
    EXPECT_EQ(Words(f.text), c.after);
    EXPECT_EQ(f.text.GetCaretIndex(), c.caretAfter);
    EXPECT_EQ(f.snapshots, c.snapshots);
    int s = 0, e = 0;
    const int active = f.text.GetEditSelection(s, e);
    // For Shift with the right arrow the caret goes from 0 to 1 while the selection is 0 to 0,
    // since its end names the last selected word and not the caret position.
    if (c.selStartAfter >= 0) {
      EXPECT_TRUE(active);
      EXPECT_EQ(s, c.selStartAfter);
      EXPECT_EQ(e, c.selEndAfter);
    } else {
      EXPECT_FALSE(active);
    }
  }
}

TEST(TextInputEdit, PastesCopiesAndTheirLineBreaks) {
  // CR LF must become one break and not two, which the count of three words checks.
  for (const char *pasted : {"a\r\nb", "a\rb", "a\nb"}) {
    SCOPED_TRACE(pasted);
    InputFixture f(u"", 0, -1, -1);
    winDriverPutForeignClipboard(nullptr, 0, 0, pasted);
    f.Send(WM_PASTE);
    // Fatal on a mismatch, because word 1 is dereferenced below.
    ASSERT_EQ(f.text.GetWordCount(), 3);
    EXPECT_EQ(Words(f.text), u"a\nb");
    // A break word carries a visible character as its text; its style is what marks it as a break,
    // so code that looks for '\n' in the word's text would miss it.
    EXPECT_EQ(std::u16string(f.text.GetWord(1)->GetText().GetStr()), u"\u30FB");
    EXPECT_EQ(f.text.GetWord(1)->GetStyle(), QVTEXTWORD_RETURN);
    EXPECT_EQ(f.text.GetCaretIndex(), 3);
    EXPECT_EQ(f.snapshots, 1);
  }
  // A copy writes a line break as CR LF.
  InputFixture f(u"ab\ncd", 0, 1, 3);
  // Words 1 to 3 of "ab\ncd" are b, the break and c.
  f.Send(WM_COPY);
  EXPECT_EQ(winDriverReadClipboardText(), "b\r\nc");
  EXPECT_EQ(Words(f.text), u"ab\ncd");
}

TEST(TextInputEdit, APasteIsCutWhereTheLengthWouldPassTheLimit) {
  // 2044 characters leave room for three: a line break counts two, so "a", CR LF fit and "b" does not.
  InputFixture f(std::u16string(2044, u'x'), 2044, -1, -1);
  f.edit.InsertText(u"a\r\nb");
  // 2044 + 1 + 2 = 2047, while the words number only 2044 + 1 + 1 = 2046, which puts the break at
  // index 2045.
  EXPECT_EQ(f.text.GetTextLength(), 2047);
  EXPECT_EQ(f.text.GetWordCount(), 2046);
  EXPECT_TRUE(f.text.GetWord(2045)->IsReturnCode());
  // A lone LF counts two as well.
  InputFixture g(std::u16string(2046, u'x'), 2046, -1, -1);
  // The break would make 2048 and is refused. The b alone would fit at 2047 but is left out too:
  // the paste stops at the first piece that does not fit instead of skipping it.
  g.edit.InsertText(u"\nb");
  EXPECT_EQ(g.text.GetWordCount(), 2046);
  EXPECT_EQ(g.text.GetTextLength(), 2046);
}

// The ruby dialog answered with the reading typed into it; what it showed first is kept in shown.
void AnswerRuby(const std::u16string &reading, std::string *shown, int ok = IDOK) {
  // Has to be called before EditRuby, which opens the dialog. The reading is captured by value,
  // but shown is a pointer and must outlive the dialog.
  winDriverOnDialog("#1130", [reading, shown, ok](HWND d) {
    char before[256] = {};
    ::GetDlgItemTextA(d, CWRubyDlg::kReading, before, sizeof before);
    // Taken before the field is overwritten, so it holds what the dialog itself put there.
    if (shown) *shown = before;
    ::SetDlgItemTextA(d, CWRubyDlg::kReading, qvTextToMultiByte(UCWideString(reading.c_str())).GetStr());
    ::SendMessageA(d, WM_COMMAND, MAKEWPARAM(ok, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(d, ok)));
  });
}

std::string Cp932(const std::u16string &s) { return qvTextToMultiByte(UCWideString(s.c_str())).GetStr(); }

// Ruby on the selected words: added as one change, shown again when those words are chosen, a change
// undone, and taken away by an empty reading; nothing happens without a selection or on Cancel.
TEST(TextInputEdit, RubyIsSetShownAndTakenAwayOnTheSelectedWords) {
  InputFixture f(u"\u6F22\u5B57\u3067\u3059", 4, 0, 1);
  // Starts as a non-empty marker, so that an empty value later proves the dialog really ran.
  std::string shown = "unset";
  AnswerRuby(u"\u304B\u3093\u3058", &shown);
  ASSERT_EQ(f.edit.EditRuby(), 1);
  EXPECT_EQ(shown, "") << "no reading on the words yet";
  ASSERT_EQ(f.text.GetRubiCount(), 1);
  const QVTextRubi *r = f.text.GetRubi(0);
  EXPECT_EQ(std::u16string(r->GetText().GetStr()), u"\u304B\u3093\u3058");
  EXPECT_EQ(r->GetWordStart(), 0);
  EXPECT_EQ(r->GetWordEnd(), 1);
  EXPECT_EQ(f.snapshots, 1) << "one change";
  EXPECT_EQ(Words(f.text), u"\u6F22\u5B57\u3067\u3059") << "the words stay";

  // Chosen again, the dialog shows the reading; Cancel keeps it.
  AnswerRuby(u"x", &shown, IDCANCEL);
  EXPECT_EQ(f.edit.EditRuby(), 0);
  // The field was read as multibyte text, so the expected reading is converted the same way before
  // comparing.
  EXPECT_EQ(shown, Cp932(u"\u304B\u3093\u3058"));
  EXPECT_EQ(f.text.GetRubiCount(), 1);

  // Undo exchanges the text with one kept state, so the second undo brings the ruby back.
  f.Send(WM_UNDO);
  EXPECT_EQ(f.text.GetRubiCount(), 0) << "undo takes the ruby back";
  f.Send(WM_UNDO);
  ASSERT_EQ(f.text.GetRubiCount(), 1) << "and brings it again";

  f.text.SetEditSelection(0, 1);
  AnswerRuby(u"", nullptr);
  EXPECT_EQ(f.edit.EditRuby(), 1);
  EXPECT_EQ(f.text.GetRubiCount(), 0) << "an empty reading takes it away";

  f.text.ClearEditSelection();
  // With no scripted answer left, the 0 comes from the missing selection and not from an earlier
  // Cancel.
  winDriverClearDialogScripts();
  EXPECT_EQ(f.edit.EditRuby(), 0) << "no words chosen";
}

TEST(TextInputEdit, TwoUndosRestoreTheTextAsItWas) {
  InputFixture f(u"xy", 2, -1, -1);
  typed(f, 'a');
  EXPECT_EQ(Words(f.text), u"xya");
  f.Send(WM_UNDO);
  EXPECT_EQ(Words(f.text), u"xy");
  f.Send(WM_UNDO);
  EXPECT_EQ(Words(f.text), u"xya");
  // The undos themselves push no snapshot; the single one is from typing.
  EXPECT_EQ(f.snapshots, 1);
}

TEST(TextInputEdit, RedoTakesBackOnlyAnUndo) {
  InputFixture f(u"xy", 2, -1, -1);
  typed(f, 'a');
  f.Send(EM_REDO);
  EXPECT_EQ(Words(f.text), u"xya") << "nothing was undone";
  f.Send(WM_UNDO);
  f.Send(EM_REDO);
  EXPECT_EQ(Words(f.text), u"xya");
  f.Send(EM_REDO);
  EXPECT_EQ(Words(f.text), u"xya") << "a second redo has nothing to take back";
  f.Send(WM_UNDO);
  // Typing replaces the undone state: the text goes from "xy" to "xyb", and the redo must not
  // bring "xya" back.
  typed(f, 'b');
  f.Send(EM_REDO);
  EXPECT_EQ(Words(f.text), u"xyb") << "a change after the undo leaves nothing to redo";
}

TEST(TextInputEdit, ALockedOrPageInformationTextRefusesEverything) {
  for (int locked : {1, 0}) {
    InputFixture f(u"xy", 2, -1, -1);
    // Each run has one reason to refuse: a locked layer with 0, then an unlocked one with 2.
    f.UseLayer(locked, locked ? 0 : 2);
    typed(f, 'a');
    f.KeyDown(VK_BACK);
    f.KeyDown(VK_RETURN);
    f.Send(WM_UNDO);
    EXPECT_EQ(Words(f.text), u"xy");
    EXPECT_EQ(f.snapshots, 0);
  }
}

TEST(TextInputEdit, TheCaretBlinksOnlyWithoutASelection) {
  winDriverUseTestClock(true);
  InputFixture f(u"xy", 1, -1, -1);
  f.edit.SetCaretBlink(1);
  const int before = f.text.GetBlinkCaret();
  // One millisecond past the period makes the timer due; the pump then delivers it.
  winDriverAdvanceClock(CWTextInputEdit::kCaretPeriod + 1);
  f.Pump();
  EXPECT_NE(f.text.GetBlinkCaret(), before);
  f.text.SetEditSelection(0, 1);
  // Sampled after the selection is set, so only the timer could change it from here.
  const int selected = f.text.GetBlinkCaret();
  winDriverAdvanceClock(CWTextInputEdit::kCaretPeriod + 1);
  f.Pump();
  EXPECT_EQ(f.text.GetBlinkCaret(), selected);
  // The checks above do not end the test on failure, so the timer is stopped and the driver's
  // clock restored either way.
  f.edit.SetCaretBlink(0);
  winDriverUseTestClock(false);
}

TEST(TextInputEdit, EndKeysEndTheEditingOnlyWhenAllowed) {
  for (int allowed : {1, 0}) {
    InputFixture f(u"xy", 2, -1, -1);
    f.endKeys = allowed;
    f.KeyDown(VK_ESCAPE);
    f.WithKey(VK_SHIFT, [&] { f.KeyDown(VK_RETURN); });
    // Escape ends with keep 0 and Shift+Enter with keep 1, in that order. When not allowed,
    // neither ends the editing, and Shift+Enter still adds no line break.
    EXPECT_EQ(f.ended, allowed ? std::vector<int>({0, 1}) : std::vector<int>());
    EXPECT_EQ(Words(f.text), u"xy");
  }
}

}  // namespace

}  // namespace textinputedit_test
