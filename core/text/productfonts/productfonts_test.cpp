// The product faces on a Japanese system: decided once for the process, so these tests run in a program
// of their own that turns the language to Japanese before anything asks.
#include <gtest/gtest.h>

#include "core/text/qvtext.h"
#include "core/text/qvtextstyle.h"
#include "core/text/qvtextword.h"
#include "core/text/testsupport/qvtexttest.h"
#include "platform/ulw/ultext.h"
#include "platform/ulw/ulwtypes.h"

namespace {

// The fixture face comes first, followed by the product faces that the expectations below name.
const std::vector<const char *> kProductFaces = {"QvFixture",      "Quillvessel-PGA", "Quillvessel-GA",
                                                 "Quillvessel-GT", "Quillvessel-TN",  "Quillvessel-EXP"};

class ProductFonts : public ::testing::Test {
 protected:
  // Runs once, ahead of the first test of the suite, so both tests see the same language.
  static void SetUpTestSuite() { ulSetUILanguage(LANG_ID_JAPANESE); }
};

TEST_F(ProductFonts, StylesAndBlocksTakeTheProductFaces) {
  QVTextTestFonts fonts(kProductFaces);
  // Stops the test here if the faces were not found, since the names below would then say nothing.
  ASSERT_TRUE(fonts.Fonts().HasProductFonts());
  QVTextStyle s;
  EXPECT_STREQ(s.GetKanaFontName().GetStr(), "Quillvessel-PGA");
  EXPECT_STREQ(s.GetKanjiFontName().GetStr(), "Quillvessel-GA");
  EXPECT_STREQ(s.GetRubiFontName().GetStr(), "Quillvessel-GA");
  EXPECT_STREQ(QVText::GetDefaultFontName().GetStr(), "Quillvessel-GA");
}

TEST_F(ProductFonts, QuotationMarksBecomeTheProductFacesOwn) {
  QVTextTestFonts fonts(kProductFaces);
  QVTextStyle s;
  struct Case {
    char16_t from, to;
  };
  // Each pair is a Unicode quotation mark and the private-use code point that replaces it.
  for (const Case c : {Case{0x201C, 0xE02C}, Case{0x201D, 0xE02D}, Case{0x301D, 0xE034}, Case{0x301F, 0xE035}}) {
    // Adds the source code point, in decimal, to a failure message, so the failing pair can be
    // told apart.
    SCOPED_TRACE(int(c.from));
    const char16_t one[2] = {c.from, 0};
    QVTextWord quote;
    quote.SetText(UCWideString(one));
    s.SetStyleData(quote);
    EXPECT_EQ(quote.GetText().GetAt(0), c.to);
    EXPECT_STREQ(quote.GetFontName().GetStr(), "Quillvessel-EXP");
  }
  // With the change switched off, the same style must leave the opening mark as it was typed.
  s.SetChangeDoubleQuotation(0);
  QVTextWord kept;
  kept.SetText(UCWideString(u"\u201C"));
  s.SetStyleData(kept);
  EXPECT_EQ(kept.GetText().GetAt(0), u'\u201C');
}

}  // namespace
