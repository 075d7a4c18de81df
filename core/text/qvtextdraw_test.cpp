#include <gtest/gtest.h>

#include <string>

#include "core/text/qvtext.h"
#include "core/text/testsupport/qvtexttest.h"
#include "platform/win/testsupport/goldentext.h"

namespace qvtextdraw_test {

namespace {

QVText Text(const char16_t *s, uint32_t style, double size = 16) {
  QVText t;
  t.SetResolution(72);
  t.SetString(s, "QvFixture", size);
  t.SetStyle(style);
  return t;
}

QVTextRubi Rubi(const char16_t *text, int first, int last, uint32_t style) {
  QVTextRubi r;
  r.SetText(UCWideString(text));
  r.SetFontName("QvFixture");
  r.SetFontSize(8);
  r.SetWordStart(first);
  r.SetWordEnd(last);
  r.SetStyle(style);
  return r;
}

// Lays the text out, draws it at (2, 2) and answers the picture.
std::string Drawn(QVText &t) {
  QVTextTestSurface probe(8, 8);
  UCRect r;
  EXPECT_EQ(t.GetDrawRect(probe.Gdi(), r), 1);
  QVTextTestSurface surface(r.Width() + 4, r.Height() + 4);
  EXPECT_EQ(t.DrawGDI(surface.Gdi(), 2, 2), 1);
  return surface.Picture();
}

}  // namespace

TEST(QVTextDraw, GoldenPictures) {
  QVTextTestFonts fonts;
  const struct {
    const char *golden;
    const char16_t *text;
    uint32_t style;
    uint32_t wordStyle;
    bool rubi;
    double size;
  } cases[] = {
      {"qvtextdraw_horizontal_rubi.txt", u"ab\r\ncd", 0, 0, true, 16},
      {"qvtextdraw_vertical_rubi.txt", u"ab\r\ncd", QVTEXT_VERTICAL, 0, true, 16},
      {"qvtextdraw_outline1.txt", u"Ho", 0, QVTEXTWORD_OUTLINE, false, 32},
      {"qvtextdraw_outline2.txt", u"Ho", 0, QVTEXTWORD_OUTLINE2, false, 32},
      {"qvtextdraw_sideline_double.txt", u"ab", 0, 0xA0000, false, 16},
      {"qvtextdraw_vertical_digits.txt", u"a12", QVTEXT_VERTICAL, 0, false, 16},
  };
  for (const auto &c : cases) {
    QVText t = Text(c.text, c.style, c.size);
    for (int i = 0; i < t.GetWordCount(); ++i)
      if (!t.GetWord(i)->IsReturnCode()) t.GetWord(i)->ModifyStyle(0, c.wordStyle);
    if (c.rubi) {
      // A centred one-character ruby over two words, and a spread one over the next line.
      t.AddRubi(Rubi(u"x", 0, 1, QVTEXTRUBI_SPREAD | QVTEXTRUBI_CENTER));
      t.AddRubi(Rubi(u"uvw", 3, 4, QVTEXTRUBI_SPREAD | QVTEXTRUBI_START));
    }
    if (c.golden == std::string("qvtextdraw_vertical_digits.txt"))
      for (int i = 1; i < 3; ++i) t.GetWord(i)->ModifyStyle(0, QVTEXTWORD_SPECIAL);
    qvExpectGoldenText(Drawn(t), c.golden);
  }
}

TEST(QVTextDraw, DrawnRectangles) {
  QVTextTestFonts fonts;
  // A break made by SetString is one pixel wide, right after the word before it.
  QVText t = Text(u"ab\r\nc", 0);
  Drawn(t);
  const UCRect &b = t.GetWord(1)->GetDrawedRect(), &brk = t.GetWord(2)->GetDrawedRect();
  EXPECT_EQ(brk.left, b.right);
  EXPECT_EQ(brk.Width(), 1);
  EXPECT_EQ(brk.top, b.top);
  EXPECT_EQ(t.GetWord(0)->GetDrawedRect().top, b.top) << "a line's words share its extent across";
  // Two digits in a column are centred in it.
  QVText v = Text(u"W12", QVTEXT_VERTICAL);
  for (int i = 1; i < 3; ++i) v.GetWord(i)->ModifyStyle(0, QVTEXTWORD_SPECIAL);
  Drawn(v);
  const UCRect &column = v.GetWord(0)->GetDrawRect(), &one = v.GetWord(1)->GetDrawedRect(),
               &two = v.GetWord(2)->GetDrawedRect();
  const int middle = column.left + column.Width() / 2 + 2;
  EXPECT_LE(std::abs((one.left + two.right) / 2 - middle), 1);
  EXPECT_EQ(one.right, two.left);
}

TEST(QVTextDraw, SpreadRubyFillsItsBase) {
  QVTextTestFonts fonts;
  QVTextTestSurface surface(8, 8);
  QVText t = Text(u"ab", 0);
  QVTextRubi r = Rubi(u"xyz", 0, 1, QVTEXTRUBI_SPREAD | QVTEXTRUBI_START);
  HFONT font = t.CreateRubiFont(&r);
  surface.Gdi()->PushFont(font);
  SIZE c{0, 0};
  GetTextExtentPoint32W(*surface.Gdi(), u"x", 1, &c);
  UCRect base(0, 40, 3 * c.cx + 30, 60);
  r.Draw(surface.Gdi(), base, 72, 0, 1, 0, 0);
  surface.Gdi()->PopFont();
  DeleteObject(font);
  EXPECT_EQ(base.left, 0);
  EXPECT_EQ(base.Width(), 3 * c.cx + 30) << "gaps of 15 pixels";
  EXPECT_EQ(base.bottom, 40);
}

TEST(QVTextDraw, TheBitmapIsOneBitWhiteThenBlack) {
  HBITMAP b = QVText::CreateBitmap(33, 2);
  ASSERT_NE(b, nullptr);
  DIBSECTION d{};
  ASSERT_NE(GetObjectA(b, sizeof d, &d), 0);
  EXPECT_EQ(d.dsBm.bmBitsPixel, 1);
  EXPECT_EQ(d.dsBm.bmWidthBytes, 8);
  DeleteObject(b);
}

}  // namespace qvtextdraw_test
