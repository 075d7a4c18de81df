/*
 * Checks that a style survives being written and read, that shorter and older files fall back as
 * expected, that a truncated file leaves the style alone, and that applying a style to words sets
 * and converts what it should. Written and ReadInto run the same Serialize through a storing or a
 * loading archive, while Shortened builds by hand files that end early. Tests that read files or
 * touch words first set up QVTextTestFonts, which supplies the installed faces and the language
 * code.
 */
#include "core/text/qvtextstyle.h"

#include <gtest/gtest.h>

#include <functional>

#include "common/archive/ucarchive.h"
#include "core/documents/testsupport/qvarchivetest.h"
#include "core/text/qvtextword.h"
#include "core/text/testsupport/qvtexttest.h"

namespace qvtextstyle_test {

namespace {

// "I-OTFアンチックStd B" in CP932.
constexpr const char *kTextFace = "I-OTF\x83\x41\x83\x93\x83\x60\x83\x62\x83\x4EStd B";

// Takes a non-const style because Serialize serves both directions. The order must be the same
// when the bytes are read back.
QVBytes Written(QVTextStyle &s, uint32_t order = 4) {
  auto ar = qvStoringArchive(order);
  s.Serialize(*ar);
  return qvStoredBytes(*ar);
}

void ReadInto(QVTextStyle &s, const QVBytes &b, uint32_t order = 4) {
  auto ar = qvLoadingArchive(b, order);
  s.Serialize(*ar);
}

// The numbers and flags differ from the header's defaults, such as a line gap of 1.5 against 0, so
// a field lost on the way shows up in ExpectSame.
QVTextStyle Filled() {
  QVTextStyle s;
  s.SetName("Shout");
  s.SetOrder(3);
  s.SetKanaFontName("QvFixture");
  s.SetAlphabetFontSize(14.5);
  s.SetHangeulFontName("Hangeul");
  s.SetHangeulFontSize(11);
  s.SetKanjiFontName("Kanji");
  s.SetLineGap(1.5);
  s.SetRubiLinePercent(170);
  s.SetStyle(0x4001);
  s.SetRubiStyle(0x12);
  s.SetDistance(-0.5);
  s.SetOption(0x7);
  s.SetFullPunctuationFontName("Marks");
  s.SetFontPercent(0);
  s.SetKigouFontPercent(80);
  s.SetUCS(1);
  s.SetEdgeWidth(0.3);
  return s;
}

// The flag picks what to compare, since the stored fields depend on the language code: the Hangeul
// font and size under code 2, the kana font otherwise.
void ExpectSame(const QVTextStyle &a, const QVTextStyle &b, bool hangeul) {
  EXPECT_STREQ(a.GetName().GetStr(), b.GetName().GetStr());
  EXPECT_EQ(a.GetOrder(), b.GetOrder());
  EXPECT_STREQ(a.GetKanjiFontName().GetStr(), b.GetKanjiFontName().GetStr());
  EXPECT_DOUBLE_EQ(a.GetAlphabetFontSize(), b.GetAlphabetFontSize());
  EXPECT_DOUBLE_EQ(a.GetLineGap(), b.GetLineGap());
  EXPECT_DOUBLE_EQ(a.GetRubiLinePercent(), b.GetRubiLinePercent());
  EXPECT_EQ(a.GetStyle(), b.GetStyle());
  EXPECT_EQ(a.GetRubiStyle(), b.GetRubiStyle());
  EXPECT_DOUBLE_EQ(a.GetDistance(), b.GetDistance());
  EXPECT_EQ(a.GetOption(), b.GetOption());
  EXPECT_STREQ(a.GetFullPunctuationFontName().GetStr(), b.GetFullPunctuationFontName().GetStr());
  EXPECT_EQ(a.IsFontPercent(), b.IsFontPercent());
  EXPECT_DOUBLE_EQ(a.GetKigouFontPercent(), b.GetKigouFontPercent());
  EXPECT_EQ(a.IsUCS(), b.IsUCS());
  EXPECT_DOUBLE_EQ(a.GetEdgeWidth(), b.GetEdgeWidth());
  if (hangeul) {
    EXPECT_STREQ(a.GetHangeulFontName().GetStr(), b.GetHangeulFontName().GetStr());
    EXPECT_DOUBLE_EQ(a.GetHangeulFontSize(), b.GetHangeulFontSize());
  } else {
    EXPECT_STREQ(a.GetKanaFontName().GetStr(), b.GetKanaFontName().GetStr());
  }
}

// A current file cut after the option word, or before the edge width.
QVBytes Shortened(bool withExtension1) {
  auto ar = qvStoringArchive();
  *ar << QVTEXTSTYLE_FILE_TYPE << QVTEXTSTYLE_VERSION;
  // Values carry no names, so the order and type of each one below is the layout itself; changing
  // one shifts all that follow.
  ar->BeginSection();
  *ar << UCString("old") << int32_t(1);
  // Seven names though Class has eight values: full punctuation has no font in this part, and the
  // test expects its default when the extension is missing.
  for (int i = 0; i < 7; ++i) *ar << UCString("F");
  for (int i = 0; i < 7; ++i) *ar << 10.0;
  *ar << 0.0 << 0.0 << 0.0 << uint32_t(0) << UCString("R") << 5.0 << uint32_t(0x21) << 0.0 << 0.0 << 0.0
      << int32_t(1) << int32_t(1) << int32_t(1) << int32_t(1) << uint32_t(0xff);
  if (withExtension1) {
    *ar << UCString("P") << 10.0 << int32_t(2) << 100.0 << 150.0 << int32_t(1) << int32_t(0) << int32_t(0)
        << int32_t(1) << 10.0;
    // One per class, eight this time. 90 stands apart from the 100 that a file without these
    // gives, so the test can tell which was used.
    for (int i = 0; i < 8; ++i) *ar << 90.0;
    *ar << UCString("") << UCString("");
  }
  ar->EndSection();
  return qvStoredBytes(*ar);
}

}  // namespace

TEST(QVTextStyleFile, RoundTripsUnderEachLanguageCode) {
  for (int32_t code : {0, 2}) {
    QVTextTestFonts fonts({"QvFixture"}, code);
    QVTextStyle s = Filled();
    for (uint32_t order : {4u, 8u}) {
      QVTextStyle back;
      ReadInto(back, Written(s, order), order);
      ExpectSame(back, s, code == 2);
    }
  }
  // Under code 2 only three class fonts are stored.
  QVTextStyle zero, two;
  // Both styles are untouched defaults, so a difference in length comes from the layout the code
  // selects.
  size_t sizes[2];
  {
    QVTextTestFonts fonts({"QvFixture"}, 0);
    sizes[0] = Written(zero).size();
  }
  {
    QVTextTestFonts fonts({"QvFixture"}, 2);
    sizes[1] = Written(two).size();
  }
  EXPECT_LT(sizes[1], sizes[0]);
}

TEST(QVTextStyleFile, OlderAndShorterFilesTakeTheirDefaults) {
  QVTextTestFonts fonts;
  QVTextStyle s;
  ReadInto(s, Shortened(false));
  EXPECT_STREQ(s.GetName().GetStr(), "old");
  EXPECT_STREQ(s.GetFullPunctuationFontName().GetStr(), "Quillvessel-GA");
  EXPECT_EQ(s.IsFontPercent(), 0);
  EXPECT_EQ(s.IsHalfSizeRubiFont(), 0);
  EXPECT_EQ(s.GetATCYKuminumSize(), 1);
  EXPECT_DOUBLE_EQ(s.GetKanaFontPercent(), 100.0);
  EXPECT_DOUBLE_EQ(s.GetEdgeWidth(), 0.1);
  QVTextStyle t;
  // Preset so that reading 0.1 afterwards proves the default was assigned, not just left.
  t.SetEdgeWidth(0.7);
  ReadInto(t, Shortened(true));
  EXPECT_EQ(t.GetATCYKuminumSize(), 2);
  EXPECT_DOUBLE_EQ(t.GetKanaFontPercent(), 90.0);
  EXPECT_DOUBLE_EQ(t.GetEdgeWidth(), 0.1);
  // No version head: the older layout from the first byte, whole numbers for sizes.
  auto ar = qvStoringArchive();
  ar->BeginSection();
  *ar << UCString("v2") << int32_t(4);
  for (int i = 0; i < 7; ++i) *ar << UCString("G");
  // Sizes run from 11 in class order, so the seventh, the alphabet, is 11 + 6 = 17; a shifted
  // table would give another number.
  for (int i = 0; i < 7; ++i) *ar << int32_t(11 + i);
  *ar << int32_t(2) << int32_t(3) << int32_t(1) << uint32_t(0x1) << UCString("RR") << int32_t(6) << uint32_t(0x22)
      << int32_t(0) << int32_t(1) << int32_t(0) << int32_t(0) << int32_t(1) << int32_t(0) << int32_t(1)
      << uint32_t(0x3);
  ar->EndSection();
  QVTextStyle v2;
  v2.SetEdgeWidth(0.4);
  ReadInto(v2, qvStoredBytes(*ar));
  EXPECT_STREQ(v2.GetName().GetStr(), "v2");
  EXPECT_EQ(v2.GetOrder(), 4);
  EXPECT_DOUBLE_EQ(v2.GetAlphabetFontSize(), 17.0);
  EXPECT_DOUBLE_EQ(v2.GetRubiLineGap(), 3.0);
  EXPECT_EQ(v2.GetRubiStyle(), 0x22u);
  EXPECT_EQ(v2.GetOption(), 0x3u);
  EXPECT_DOUBLE_EQ(v2.GetEdgeWidth(), 0.4) << "what the layout lacks keeps its value";
}

TEST(QVTextStyleFile, ATruncatedFileIsRefusedAndTheStyleKept) {
  QVTextTestFonts fonts;
  QVTextStyle s = Filled();
  const QVBytes whole = Written(s);
  // Cuts at every length short of the whole, leaving out 0. The name comes early in the file and
  // the edge width late, so together they show whether a field was stored before the failure.
  for (size_t n = 1; n < whole.size(); ++n) {
    QVTextStyle kept;
    kept.SetName("kept");
    EXPECT_NE(qvErrorOf([&] { ReadInto(kept, QVBytes(whole.begin(), whole.begin() + long(n))); }), 0) << n;
    EXPECT_STREQ(kept.GetName().GetStr(), "kept") << n;
    EXPECT_DOUBLE_EQ(kept.GetEdgeWidth(), 0.1) << n;
  }
}

TEST(QVTextStyle, ModifyAnswersWhetherTheWordChanged) {
  QVTextTestFonts fonts;
  QVTextStyle s;
  // The style word starts at 0, so the calls give in turn: nothing asked, bit set, bit already
  // set, bit cleared.
  EXPECT_EQ(s.ModifyStyle(0, 0), 0);
  EXPECT_EQ(s.ModifyStyle(0, 0x1), 1);
  EXPECT_EQ(s.ModifyStyle(0, 0x1), 0);
  EXPECT_EQ(s.ModifyStyle(0x1, 0), 1);
  EXPECT_EQ(s.GetStyle(), 0u);
  EXPECT_EQ(s.ModifyOption(0x1, 0), 1);
  EXPECT_EQ(s.GetOption(), 0xFFFEu);
}

TEST(QVTextStyle, ApplyingAndCheckingWords) {
  QVTextTestFonts fonts({"QvFixture", kTextFace});
  QVTextStyle s;
  s.SetStyle(0x100001);
  s.SetKanaFontName("QvFixture");
  s.SetWordGap(0.5);
  QVTextWord kana;
  kana.SetText(UCWideString(u"\u3042"));
  s.SetStyleData(kana);
  EXPECT_EQ(kana.GetStyle(), 0x1u) << "the edge bit is the block's";
  EXPECT_STREQ(kana.GetFontName().GetStr(), "QvFixture");
  EXPECT_DOUBLE_EQ(kana.GetFontSize(), 9.0) << "percent mode: 9 points at 100 %";
  EXPECT_DOUBLE_EQ(kana.GetWordGap(), 0.5);
  EXPECT_EQ(s.CheckStyleData(kana), 1);
  kana.SetFontSize(10);
  EXPECT_EQ(s.CheckStyleData(kana), 0);

  QVTextWord brk;
  brk.SetStyle(QVTEXTWORD_RETURN);
  brk.SetText(UCWideString(u"\u201C"));
  s.SetStyleData(brk);
  EXPECT_EQ(brk.GetStyle(), 0x21u);
  EXPECT_TRUE(brk.GetText() == UCWideString(u"\u201C")) << "a break is never converted";
  EXPECT_EQ(s.CheckStyleData(brk), 1) << "its flags are not compared";

  // The default text face installed: the quotation marks become its own.
  QVTextWord quote;
  quote.SetText(UCWideString(u"\u201C"));
  s.SetStyleData(quote);
  EXPECT_TRUE(quote.GetText() == UCWideString(u"\uE54C"));
  EXPECT_STREQ(quote.GetFontName().GetStr(), kTextFace);
  QVTextWord kept;
  kept.SetText(UCWideString(u"\u201C"));
  // Switching this off leaves the mark as typed, and the font then is that of the full punctuation
  // class.
  s.SetChangeDoubleQuotation(0);
  s.SetStyleData(kept);
  EXPECT_TRUE(kept.GetText() == UCWideString(u"\u201C"));
  EXPECT_STREQ(kept.GetFontName().GetStr(), s.GetFullPunctuationFontName().GetStr());
}

TEST(QVTextStyle, WithoutEitherTextFaceNothingIsConverted) {
  // No text face is listed, so the replacement characters would have no font to show them and the
  // mark stays.
  QVTextTestFonts fonts;
  QVTextStyle s;
  QVTextWord quote;
  quote.SetText(UCWideString(u"\u301D"));
  s.SetStyleData(quote);
  EXPECT_TRUE(quote.GetText() == UCWideString(u"\u301D"));
  EXPECT_STREQ(s.GetKanaFontName().GetStr(), "Sans") << "text 10000 for every class";
}

}  // namespace qvtextstyle_test
