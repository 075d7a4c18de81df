#include <gtest/gtest.h>

#include <vector>

#include "core/text/qvtext.h"
#include "core/text/qvtextlayer.h"
#include "core/text/testsupport/qvtexttest.h"

namespace qvtextedit_test {

namespace {

QVTextWord Break() {
  QVTextWord w;
  w.SetStyle(QVTEXTWORD_RETURN);
  return w;
}

std::u16string Texts(const QVText &t) {
  std::u16string out;
  for (int i = 0; i < t.GetWordCount(); ++i)
    out += t.GetWord(i)->IsReturnCode() ? u"|" : std::u16string(t.GetWord(i)->GetText().GetStr());
  return out;
}

}  // namespace

TEST(QVTextEdit, BreaksKeepTheLineTablesInStep) {
  QVTextTestFonts fonts;
  QVText t;
  ASSERT_EQ(t.SetString(u"ab\r\nc\nd"), 1);
  t.SetLineGap(1, 5);
  t.SetLineGap(2, 7);
  t.SetLinePercent(0, 110);
  t.SetLinePercent(1, 120);
  t.SetLinePercent(2, 130);
  ASSERT_EQ(t.AddWord(Break(), 1), 1);
  EXPECT_EQ(Texts(t), u"a|b|c|d");
  const double gaps[] = {0, 0, 5, 7}, percents[] = {110, 100, 120, 130};
  for (int l = 0; l < 4; ++l) {
    EXPECT_DOUBLE_EQ(t.GetLineGap(l), gaps[l]) << l;
    EXPECT_DOUBLE_EQ(t.GetLinePercent(l), percents[l]) << l;
  }
  QVText two;
  two.SetString(u"a\r\nb");
  two.SetLineGap(1, 5);
  two.DeleteWord(1, 1);
  EXPECT_EQ(two.GetLineCount(), 1);
  EXPECT_DOUBLE_EQ(two.GetLineGap(0), 5);
}

TEST(QVTextEdit, SetStringMakesAWordPerCharacterAndRefusesTheLine257) {
  QVTextTestFonts fonts;
  QVText t;
  ASSERT_EQ(t.SetString("\r\n"), 1);
  EXPECT_EQ(t.GetWordCount(), 1);
  EXPECT_EQ(t.GetLineCount(), 2);
  EXPECT_TRUE(t.GetWord(0)->GetFontName().IsEmpty());
  ASSERT_EQ(t.SetString("x\x82\xA0\ry"), 1);
  EXPECT_EQ(Texts(t), u"x\u3042|y");
  EXPECT_STREQ(t.GetWord(0)->GetFontName().GetStr(), "Sans") << "text 10000 without the product faces";
  EXPECT_DOUBLE_EQ(t.GetWord(0)->GetFontSize(), 9.0);
  std::u16string many;
  for (int i = 0; i < 255; ++i) many += u"a\n";
  QVText full;
  ASSERT_EQ(full.SetString(many.c_str()), 1);
  EXPECT_EQ(full.GetLineCount(), 256);
  EXPECT_EQ(full.AddWord(Break(), 0), 0);
  EXPECT_EQ(full.GetLineCount(), 256);
  const QVText before(t);
  EXPECT_EQ(t.SetString((many + u"\n").c_str()), 0);
  EXPECT_TRUE(t == before);
}

TEST(QVTextEdit, CaretSelectionAndMovement) {
  QVTextTestFonts fonts;
  QVText t;
  t.SetStyle(0x200000);  // horizontal
  t.SetString(u"abc\r\nde");
  // Drawn rectangles as drawing leaves them: 10 pixels a character, lines 20 apart.
  for (int i = 0; i < t.GetWordCount(); ++i) {
    const int line = t.GetWordLine(i), head = t.GetLineHeadWordIndex(line + 1);
    t.GetWord(i)->SetDrawedRect(UCRect((i - head) * 10, line * 20, (i - head) * 10 + 10, line * 20 + 20));
  }
  t.SetCaretIndex(4);
  t.SetLineSelection();
  int s = -1, e = -1;
  EXPECT_EQ(t.GetEditSelection(s, e), 0) << "directly after a break nothing is selected";
  t.SetCaretIndex(2);
  t.MoveCaret(38, 1, 0);
  EXPECT_EQ(t.GetCaretIndex(), 0);
  EXPECT_EQ(t.GetEditSelection(s, e), 1);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(e, 1);
  t.SetCaretIndex(1);
  t.MoveCaret(40, 0, 0);
  EXPECT_EQ(t.GetCaretIndex(), 5) << "the word below the caret's left edge";
  t.MoveCaret(38, 0, 0);
  EXPECT_EQ(t.GetCaretIndex(), 1);
  t.MoveCaret(35, 0, 0);
  EXPECT_EQ(t.GetCaretIndex(), 4);
  t.MoveCaret(36, 0, 0);
  EXPECT_EQ(t.GetCaretIndex(), 4) << "already at its line's head";
  t.SetCaretIndex(2);
  t.MoveCaret(36, 0, 0);
  EXPECT_EQ(t.GetCaretIndex(), 0);
  t.SetCaretIndex(99);
  EXPECT_EQ(t.GetCaretIndex(), 6);
  // With Control, Home and End reach past the line to the text's ends; Shift selects on the way.
  t.SetCaretIndex(5);
  t.MoveCaret(36, 0, 1);
  EXPECT_EQ(t.GetCaretIndex(), 0);
  t.MoveCaret(35, 0, 1);
  EXPECT_EQ(t.GetCaretIndex(), 6);
  t.SetCaretIndex(1);
  t.MoveCaret(35, 1, 1);
  EXPECT_EQ(t.GetEditSelection(s, e), 1);
  EXPECT_EQ(s, 1);
  EXPECT_EQ(e, 5);
}

TEST(QVTextEdit, ARubyReadingSplitsOverIdeographsAndKana) {
  QVTextTestFonts fonts;
  QVText t;
  t.SetString(u"\u6F22\u5B57\u304B");
  t.AddRubi(UCWideString(u"\u304B\u3093\u3058\u304B"), 0, 2);
  ASSERT_EQ(t.GetRubiCount(), 1);
  EXPECT_TRUE(t.GetRubi(0)->GetText() == UCWideString(u"\u304B\u3093\u3058"));
  EXPECT_EQ(t.GetRubi(0)->GetWordStart(), 0);
  EXPECT_EQ(t.GetRubi(0)->GetWordEnd(), 1);
  EXPECT_EQ(t.GetRubi(0)->GetStyle(), 0x21u);
  EXPECT_DOUBLE_EQ(t.GetRubi(0)->GetFontSize(), 4.5);
  // Words inserted before it move it; deleting its first word takes it away.
  t.AddWord(t.GetWord(2)[0], 0);
  EXPECT_EQ(t.GetRubi(0)->GetWordStart(), 1);
  t.DeleteWord(1, 1);
  EXPECT_EQ(t.GetRubiCount(), 0);
}

TEST(QVTextEdit, ReplacingTheTextKeepsTheFormattingOfWhatStays) {
  QVTextTestFonts fonts;
  QVText t;
  t.SetString(u"ab\u3042", "QvFixture", 12);
  t.GetWord(1)->SetFontSize(20);
  t.GetWord(2)->SetFontName("Other");
  t.GetWord(2)->SetStyle(0x1);
  QVTextRubi r;
  r.SetText(UCWideString(u"x"));
  r.SetWordStart(1);
  r.SetWordEnd(1);
  t.AddRubi(r);
  ASSERT_EQ(t.ReplaceTextA(u"\u3042ba\r\nb"), 1);
  EXPECT_EQ(Texts(t), u"\u3042ba|b");
  EXPECT_STREQ(t.GetWord(0)->GetFontName().GetStr(), "Other");
  EXPECT_EQ(t.GetWord(0)->GetStyle(), 0x1u);
  EXPECT_DOUBLE_EQ(t.GetWord(1)->GetFontSize(), 20);
  EXPECT_DOUBLE_EQ(t.GetWord(2)->GetFontSize(), 12);
  EXPECT_DOUBLE_EQ(t.GetWord(4)->GetFontSize(), 20);
  ASSERT_EQ(t.GetRubiCount(), 2) << "the ruby goes with every b";
  EXPECT_EQ(t.GetRubi(0)->GetWordStart(), 1);
  EXPECT_EQ(t.GetRubi(1)->GetWordStart(), 4);
}

}  // namespace qvtextedit_test

// Shift with the arrows from a caret with the selection's other end given: a move past that end turns the
// selection over to the far side, down or across the columns of a vertical text and the lines of a
// horizontal one. The words are laid out as the page draws them.
TEST(QVTextEdit, ShiftArrowsTurnTheSelectionOverItsFixedEnd) {
  QVTextTestFonts fonts;
  struct Case {
    const char *name;
    bool vertical;
    int caret;
    std::vector<int> keys;
    int start, end;  // the selection at the end, inclusive
  };
  const Case cases[] = {
      // Vertical: Left is the next column, Right the previous one, Up and Down the words of a column.
      {"from the first column's end up a word, then over into the second", true, 2, {38, 37}, 2, 3},
      {"two words up, then over into the second column", true, 2, {38, 38, 37}, 2, 2},
      {"a word down the second column, then back over into the first", true, 3, {40, 39}, 1, 2},
      {"from the end back across both columns", true, 5, {39, 38}, 1, 4},
      // Horizontal: Up and Down are the lines, Left and Right the words.
      {"a word along the second line, then up over into the first", false, 4, {39, 38}, 2, 3},
      {"from the start down into the second line", false, 0, {40}, 0, 2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    QVTextLayer layer;
    layer.Create(600, nullptr);
    layer.SetString(u"ef\r\ngh");
    if (!c.vertical) layer.GetTextRef().SetStyle(0x200000);
    layer.RefreshTextBitmap();
    QVText &t = layer.GetTextRef();
    ASSERT_EQ(t.IsVertical() != 0, c.vertical);
    t.SetCaretIndex(c.caret);
    for (int key : c.keys) t.MoveCaret(key, 1, 0);
    int s = -1, e = -1;
    EXPECT_EQ(t.GetEditSelection(s, e), 1);
    EXPECT_EQ(s, c.start);
    EXPECT_EQ(e, c.end);
  }
}
