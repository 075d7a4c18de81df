#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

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

namespace {

// A laid-out text drawn at (2, 2), with where each ruby's own ink lies: the text is drawn once with all
// its ruby and once with one ruby each, against a drawing of the words alone at the same places.
struct RubyInk {
  std::string picture;
  std::vector<UCRect> words;  // every printed word's drawn box, by word index (empty for line breaks)
  std::vector<UCRect> rubies;
};

RubyInk Inked(QVText &t) {
  RubyInk out;
  QVTextTestSurface probe(8, 8);
  UCRect r;
  EXPECT_EQ(t.GetDrawRect(probe.Gdi(), r), 1);
  const int w = r.Width() + 4, h = r.Height() + 4;
  const auto drawn = [&](QVText &copy) {
    QVTextTestSurface s(w, h);
    copy.DrawGDI(s.Gdi(), 2, 2);
    return s.Picture();
  };
  out.picture = drawn(t);
  QVText bare(t);
  while (bare.GetRubiCount()) bare.DeleteRubi(-1);
  const std::string words = drawn(bare);
  for (int i = 0; i < bare.GetWordCount(); ++i)
    out.words.push_back(bare.GetWord(i)->IsReturnCode() ? UCRect() : bare.GetWord(i)->GetDrawedRect());
  for (int k = 0; k < t.GetRubiCount(); ++k) {
    QVText one(t);
    for (int j = one.GetRubiCount() - 1; j >= 0; --j)
      if (j != k) one.DeleteRubi(j);
    const std::string with = drawn(one);
    UCRect ink;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const size_t at = static_cast<size_t>(y) * (w + 1) + x;
        if (with[at] == '#' && words[at] == '.') ink.UnionRect(UCRect(x, y, x + 1, y + 1));
      }
    out.rubies.push_back(ink);
  }
  return out;
}

}  // namespace

// Ruby stands beside its own column or line, in the room made for it, and covers no word: under a
// percent pitch as under gaps, when its range begins or ends at a line break as when it does not, in a
// face with a vertical twin (as the faces with vertical forms have, pictured) and in one without.
TEST(QVTextDraw, RubyStandsBesideItsOwnWordsAndCoversNoOther) {
  const struct {
    const char *golden;
    bool vertical;
    bool percent;
    double pitch;  // the second line's percent or gap
    int xLast, uvwFirst;
  } cases[] = {
      {"qvtextdraw_vertical_rubi_pitch.txt", true, true, 100, 1, 3},
      {"qvtextdraw_vertical_rubi_break.txt", true, true, 100, 1, 2},
      // Under a percent pitch of 100 as under no gap, though its range begins at the break.
      {"qvtextdraw_horizontal_rubi.txt", false, true, 100, 1, 2},
      {nullptr, false, true, 100, 1, 3},
      {nullptr, true, false, 0, 1, 2},
      {nullptr, false, false, 0, 1, 2},
      {nullptr, true, true, 130, 1, 3},
      {nullptr, true, true, 80, 1, 3},
      {nullptr, true, true, 100, 2, 3},
      {nullptr, false, true, 100, 2, 2},
  };
  for (const bool twin : {true, false}) {
    QVTextTestFonts fonts({"QvFixture"}, 0, twin);
    for (const auto &c : cases) {
      const std::string name = std::string(twin ? "" : "no twin, ") + (c.vertical ? "vertical" : "horizontal") +
                               (c.percent ? " percent " : " gap ") + std::to_string(c.pitch) + " x to " +
                               std::to_string(c.xLast) + " uvw from " + std::to_string(c.uvwFirst);
      QVText t = Text(u"ab\r\ncd", (c.vertical ? QVTEXT_VERTICAL : 0) | (c.percent ? QVTEXT_LINE_PERCENT : 0));
      if (c.percent)
        t.SetLinePercent(1, c.pitch);
      else
        t.SetLineGap(1, c.pitch);
      t.AddRubi(Rubi(u"x", 0, c.xLast, QVTEXTRUBI_SPREAD | QVTEXTRUBI_CENTER));
      t.AddRubi(Rubi(u"uvw", c.uvwFirst, 4, QVTEXTRUBI_SPREAD | QVTEXTRUBI_START));
      const RubyInk ink = Inked(t);
      if (c.golden && twin) qvExpectGoldenText(ink.picture, c.golden);
      // Each ruby over its printed words: "x" over a and b, "uvw" over c and d; the line before "uvw" is
      // that of a and b.
      const struct {
        int first, last;
        int before;  // a word of the line on the ruby's side, or -1
      } over[] = {{0, 1, -1}, {3, 4, 0}};
      for (int k = 0; k < 2; ++k) {
        const UCRect &r = ink.rubies[static_cast<size_t>(k)];
        ASSERT_FALSE(r.IsRectEmpty()) << name << ": ruby " << k << " left no ink";
        for (size_t i = 0; i < ink.words.size(); ++i) {
          EXPECT_FALSE(r.IsIntersectRect(&ink.words[i])) << name << ": ruby " << k << " covers word " << i;
        }
        const UCRect base = ink.words[static_cast<size_t>(over[k].first)] | ink.words[static_cast<size_t>(over[k].last)];
        const UCRect *before = over[k].before < 0 ? nullptr : &ink.words[static_cast<size_t>(over[k].before)];
        if (c.vertical) {
          EXPECT_GE(r.left, base.right) << name << ": ruby " << k << " is not on its column's right";
          if (before) {
            EXPECT_LE(r.right, before->left) << name << ": ruby " << k << " reaches the column before";
          }
          EXPECT_GE(r.top, base.top) << name << ": ruby " << k;
          EXPECT_LE(r.bottom, base.bottom) << name << ": ruby " << k;
        } else {
          EXPECT_LE(r.bottom, base.top) << name << ": ruby " << k << " is not above its line";
          if (before) {
            EXPECT_GE(r.top, before->bottom) << name << ": ruby " << k << " reaches the line before";
          }
          EXPECT_GE(r.left, base.left) << name << ": ruby " << k;
          EXPECT_LE(r.right, base.right) << name << ": ruby " << k;
        }
      }
      // The centred reading stands at the middle of both its words; the spread one runs over both, the
      // first of them included.
      const UCRect &x = ink.rubies[0], ab = ink.words[0] | ink.words[1];
      const int middle = c.vertical ? (x.top + x.bottom) / 2 - (ab.top + ab.bottom) / 2
                                    : (x.left + x.right) / 2 - (ab.left + ab.right) / 2;
      EXPECT_LE(std::abs(middle), 2) << name << ": x is not in the middle of a and b";
      const UCRect &uvw = ink.rubies[1], &first = ink.words[3];
      EXPECT_LT(c.vertical ? uvw.top : uvw.left, c.vertical ? first.bottom : first.right) << name;
    }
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
  // A break that carries text is measured where it stands but not drawn.
  for (const uint32_t style : {0u, static_cast<uint32_t>(QVTEXT_VERTICAL)}) {
    SCOPED_TRACE(style);
    QVText plain = Text(u"ab\r\nc", style), marked = Text(u"ab\r\nc", style);
    marked.GetWord(2)->SetText(UCWideString(u"mmm"));
    const std::string drawn = Drawn(marked), bare = Drawn(plain);
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), '#'), std::count(bare.begin(), bare.end(), '#'));
    const UCRect &d = marked.GetWord(2)->GetDrawRect(), &r = marked.GetWord(2)->GetDrawedRect();
    // Across the line the break takes the line's extent; along it, its own place.
    if (style) {
      EXPECT_EQ(r.top, d.top + 2);
      EXPECT_GT(r.Height(), 1) << "measured, not the one pixel of a break without text";
    } else {
      EXPECT_EQ(r.left, d.left + 2);
    }
  }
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
