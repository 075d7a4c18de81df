/*
 * Lays out short strings in a fixture font and checks the rectangles that GetDrawRect gives for
 * the whole text and leaves on its words. Expected sizes are not fixed pixel numbers where the
 * font decides them: they come from measuring the same characters through GDI, or from another
 * word already laid out. A word's rectangle is therefore read after GetDrawRect has run on its
 * text, and a changed gap, option or ruby needs a new run before the rectangles are compared
 * again.
 */
#include <gtest/gtest.h>

#include "core/text/qvtext.h"
#include "core/text/testsupport/qvtexttest.h"
#include "platform/ulw/ulmath.h"

namespace qvtextlayout_test {

namespace {

// At 72 pixels per inch a point is a pixel.
QVText Text(const char16_t *s, uint32_t style, double size = 20) {
  QVText t;
  t.SetResolution(72);
  t.SetString(s, "QvFixture", size);
  t.SetStyle(style);
  return t;
}

// Measures with the font the text itself makes for the word, so the expected extent and the layout
// share face, size and resolution. The font is popped before DeleteObject because GDI does not
// delete a font that is still selected into a device context.
SIZE Measured(UCGdi *gdi, const QVText &t, const QVTextWord *w, const char16_t *text) {
  HFONT f = t.CreateWordFont(w, 0);
  gdi->PushFont(f);
  SIZE s{0, 0};
  GetTextExtentPoint32W(*gdi, text, static_cast<int>(std::char_traits<char16_t>::length(text)), &s);
  gdi->PopFont();
  DeleteObject(f);
  return s;
}

}  // namespace

TEST(QVTextLayout, ALoneBreakIsAThirdOfItsAdvance) {
  QVTextTestFonts fonts;
  QVTextTestSurface surface(8, 8);
  QVText t = Text(u"\r\n", QVTEXT_VERTICAL);
  UCRect r;
  ASSERT_EQ(t.GetDrawRect(surface.Gdi(), r), 1);
  const SIZE s = Measured(surface.Gdi(), t, t.GetWord(0), u"");
  EXPECT_EQ(r.Width(), 0) << "a break without a font has no width";
  EXPECT_EQ(r.Height(), s.cy / 3);
  // A text with no words has nothing to lay out, which GetDrawRect reports as 0 instead of 1.
  QVText none;
  none.Destroy();
  EXPECT_EQ(none.GetDrawRect(surface.Gdi(), r), 0);
}

TEST(QVTextLayout, LineSpacing) {
  QVTextTestFonts fonts;
  QVTextTestSurface surface(8, 8);
  UCRect r;
  // Percent pitch: the first line has no line before it; an empty line is as high as the one before.
  QVText p = Text(u"a\r\n\r\nb", QVTEXT_LINE_PERCENT);
  p.SetLinePercent(0, 300);
  p.SetLinePercent(2, 150);
  ASSERT_EQ(p.GetDrawRect(surface.Gdi(), r), 1);
  const int h = p.GetWord(0)->GetDrawRect().Height();
  ASSERT_GT(h, 0);
  EXPECT_EQ(p.GetWord(0)->GetDrawRect().top, 0);
  EXPECT_EQ(p.GetWord(3)->GetDrawRect().top, 2 * h + ulDouble2Int(h * 0.5));
  EXPECT_EQ(r.Height(), 3 * h + ulDouble2Int(h * 0.5));
  // Absolute gaps: a gap far below zero stops where the line before ends.
  QVText g = Text(u"a\r\nb", 0);
  g.SetLineGap(1, -1000);
  ASSERT_EQ(g.GetDrawRect(surface.Gdi(), r), 1);
  // Equal bottoms mean the second line lies right on the first and is not pulled above it.
  EXPECT_EQ(g.GetWord(2)->GetDrawRect().bottom, g.GetWord(0)->GetDrawRect().bottom);
  g.SetLineGap(1, 4);
  ASSERT_EQ(g.GetDrawRect(surface.Gdi(), r), 1);
  EXPECT_EQ(g.GetWord(2)->GetDrawRect().top, h + 4);
}

TEST(QVTextLayout, TwoSpecialDigitsInVerticalTextAreOneUnit) {
  QVTextTestFonts fonts;
  QVTextTestSurface surface(8, 8);
  UCRect r;
  QVText t = Text(u"12", QVTEXT_VERTICAL);
  for (int i = 0; i < 2; ++i) t.GetWord(i)->ModifyStyle(0, QVTEXTWORD_SPECIAL);
  ASSERT_EQ(t.GetDrawRect(surface.Gdi(), r), 1);
  const SIZE one = Measured(surface.Gdi(), t, t.GetWord(0), u"1"), two = Measured(surface.Gdi(), t, t.GetWord(1), u"2");
  // Both digits carry the rectangle of the pair: widths add up, while the height is that of the
  // taller digit, so the column advances once.
  EXPECT_EQ(t.GetWord(0)->GetDrawRect(), t.GetWord(1)->GetDrawRect());
  EXPECT_EQ(t.GetWord(0)->GetDrawRect().Width(), one.cx + two.cx);
  EXPECT_EQ(r.Height(), std::max(one.cy, two.cy));
  QVText alone = Text(u"1", QVTEXT_VERTICAL);
  alone.GetWord(0)->ModifyStyle(0, QVTEXTWORD_SPECIAL);
  ASSERT_EQ(alone.GetDrawRect(surface.Gdi(), r), 1);
  EXPECT_EQ(alone.GetWord(0)->GetDrawRect().Width(), one.cx);
}

TEST(QVTextLayout, RubyAboveTheFirstCharacterMovesTheWordsDown) {
  QVTextTestFonts fonts;
  QVTextTestSurface surface(8, 8);
  UCRect plain, moved;
  QVText t = Text(u"ab", QVTEXT_VERTICAL);
  ASSERT_EQ(t.GetDrawRect(surface.Gdi(), plain), 1);
  QVTextRubi r;
  r.SetText(UCWideString(u"x"));
  r.SetFontName("QvFixture");
  r.SetFontSize(10);
  // The ruby would start 50 pixels above the first character, so the words move down by 50 and the
  // text grows by as much.
  r.SetOffset(-50);
  r.SetStyle(QVTEXTRUBI_SPREAD | QVTEXTRUBI_START);
  t.AddRubi(r);
  ASSERT_EQ(t.GetDrawRect(surface.Gdi(), moved), 1);
  EXPECT_EQ(t.GetWord(0)->GetDrawRect().top, 50);
  EXPECT_EQ(moved.Height(), plain.Height() + 50);
  EXPECT_GT(moved.Width(), plain.Width()) << "room for the ruby beside the column";
}

// The space a percent pitch puts before a column lies where its ruby goes: the column gets only the room
// its ruby still lacks, the first column its ruby's whole room.
TEST(QVTextLayout, APercentPitchGivesARubyColumnTheRoomItLacks) {
  QVTextTestFonts fonts;
  QVTextTestSurface surface(8, 8);
  QVTextRubi r;
  r.SetText(UCWideString(u"uvw"));
  r.SetFontName("QvFixture");
  r.SetFontSize(10);
  HFONT font = Text(u"a", 0).CreateRubiFont(&r, 1);
  const int need = r.GetTextSize(surface.Gdi(), 1, font);
  DeleteObject(font);
  ASSERT_GT(need, 0);
  // Word 0 opens the first column; word 3 is c, which opens the second, as the break is word 2.
  for (const int start : {0, 3}) {
    for (const double percent : {100.0, 130.0, 250.0}) {
      QVText t = Text(u"ab\r\ncd", QVTEXT_VERTICAL | QVTEXT_LINE_PERCENT);
      t.SetLinePercent(1, percent);
      UCRect plain, with;
      ASSERT_EQ(t.GetDrawRect(surface.Gdi(), plain), 1);
      const int column = std::max(t.GetWord(0)->GetDrawRect().Width(), t.GetWord(1)->GetDrawRect().Width());
      r.SetWordStart(start);
      r.SetWordEnd(start + 1);
      t.AddRubi(r);
      ASSERT_EQ(t.GetDrawRect(surface.Gdi(), with), 1);
      // With a column of 20 and 130 percent the space is 6, so a ruby needing 10 widens the text
      // by 4; at 250 percent the space is 30 and nothing is added.
      const int space = start ? ulDouble2Int(column * (percent - 100) / 100) : 0;
      EXPECT_EQ(with.Width() - plain.Width(), std::max(0, need - space)) << start << " " << percent;
    }
  }
}

TEST(QVTextLayout, TheExtentStopsAt8192Pixels) {
  QVTextTestFonts fonts;
  QVTextTestSurface surface(8, 8);
  QVText t = Text(u"abc", 0);
  // Two gaps of 5000 come to 10000 before the glyphs are counted, well past the limit.
  for (int i = 1; i < 3; ++i) t.GetWord(i)->SetWordGap(5000);
  UCRect r;
  ASSERT_EQ(t.GetDrawRect(surface.Gdi(), r), 1);
  EXPECT_EQ(r.Width(), 8192);
}

TEST(QVTextLayout, ACommaIsNarrowOnlyWhileItsOptionBitIsSet) {
  QVTextTestFonts fonts;
  QVTextTestSurface surface(8, 8);
  QVText t = Text(u"\u3001", 0);
  const SIZE full = Measured(surface.Gdi(), t, t.GetWord(0), u"\u3001");
  ASSERT_GT(full.cx, 1);
  UCRect r;
  ASSERT_EQ(t.GetDrawRect(surface.Gdi(), r), 1);
  EXPECT_LT(r.Width(), full.cx);
  // Clearing bit 0x1, which the text starts with, gives the comma its full advance again.
  t.ModifyOption(0x1, 0);
  ASSERT_EQ(t.GetDrawRect(surface.Gdi(), r), 1);
  EXPECT_EQ(r.Width(), full.cx);
}

TEST(QVTextLayout, CharacterClasses) {
  QVTextTestFonts fonts;
  // The ASCII samples carry 0x1000 beside their class bit; U+00E9 has the same 0x4 as "#" but
  // lacks it.
  const struct {
    const char16_t *text;
    uint16_t cls;
  } cases[] = {{u"\u3002", 0x40}, {u"\u3042", 0x1}, {u"\u6F22", 0x2}, {u"7", 0x1010}, {u"q", 0x1020},
               {u"\uE001", 0x8},  {u"#", 0x1004}, {u"\u00E9", 0x4}};
  for (const auto &c : cases) EXPECT_EQ(QVText::GetStringClassification(c.text), c.cls) << int(c.text[0]);
  // The char overload takes double-byte text and has to arrive at the same classes as the UTF-16
  // one.
  EXPECT_EQ(QVText::GetStringClassification("\x82\xA0"), 0x1);
  EXPECT_EQ(QVText::GetStringClassification("\x88\x9F"), 0x2);
  EXPECT_EQ(QVText::GetStringClassification("\x81\x42"), 0x40) << "the ideographic full stop";
  EXPECT_EQ(QVText::GetStringClassification(static_cast<const char *>(nullptr)), 0);
  EXPECT_EQ(QVText::CheckVerticalWord(u"\u30FC"), 1);
  EXPECT_EQ(QVText::CheckVerticalWord(u"a"), 0);
}

}  // namespace qvtextlayout_test
