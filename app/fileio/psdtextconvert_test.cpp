/*
 * Checks both directions of the type layer conversion: ToText on records built by hand, and
 * FromText followed by WriteLegacyTypeRecord on small texts. Builders assemble the rendered lines,
 * fonts and source texts, and Words flattens a converted text into plain values that can be
 * compared. Written records are also read back through legacytype::Read, so the output has to suit
 * the reader as well as the expected bytes or size.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/fileio/psdtextengine.h"
#include "app/fileio/testsupport/legacytypereader.h"
#include "common/archive/ucarchivemem.h"
#include "core/text/qvtext.h"
#include "core/text/qvtextword.h"

namespace psdtextconvert_test {

PsdRenderedStrike Strike(int32_t font, float size, int32_t direction) {
  PsdRenderedStrike s;
  s.Font = font;
  s.FontSize = size;
  s.Direction = direction;
  return s;
}

// The count includes the line break when the word ends its line, because ToText counts it as well.
PsdRenderedWord Word(int32_t characters, std::vector<PsdRenderedStrike> strikes) {
  PsdRenderedWord w;
  w.CharacterCount = characters;
  w.Strikes = std::move(strikes);
  return w;
}

// One shape whose lines each hold one segment of the given words.
void SetLines(PsdTextEngineRecord &record, std::vector<std::vector<PsdRenderedWord>> lines) {
  PsdRenderedShape shape;
  for (auto &words : lines) {
    PsdRenderedLine line;
    line.Segments.emplace_back();
    line.Segments[0].Words = std::move(words);
    shape.Lines.push_back(std::move(line));
  }
  record.Shapes = {shape};
}

void AddFont(PsdTextEngineRecord &record, const char16_t *postScript) {
  PsdFontSetEntry entry;
  // The name starts with U+FEFF, and the tests expect the lookup to find the face in spite of it.
  entry.Name = (std::u16string(u"\uFEFF") + postScript).c_str();
  record.ResourceDict.FontSet.push_back(entry);
}

struct Char {
  std::u16string text;
  std::string font;
  double size;
  uint32_t style;
};

std::vector<Char> Words(const QVText &text) {
  std::vector<Char> out;
  for (int i = 0; i < text.GetWordCount(); ++i) {
    const QVTextWord *w = text.GetWord(i);
    // Building a std::u16string from a null pointer is undefined, so a null from GetStr becomes an
    // empty string.
    out.push_back({w->GetText().GetStr() ? w->GetText().GetStr() : u"", w->GetFontName().GetStr(),
                   w->GetFontSize(), w->GetStyle()});
  }
  return out;
}

TEST(PsdTextConvert, EveryCharacterButTheClosingOneBecomesAWord) {
  struct Case {
    const char16_t *text;
    size_t words;
  } cases[] = {{u"\r", 0}, {u"", 0}, {u"\uFEFFab\r", 2}, {u"ab", 1}};
  // In the third case the mark, a, b and the break are four units: three are visited and two
  // become words. The closing unit need not be a break, so ab gives a alone.
  for (const Case &c : cases) {
    PsdTextEngineRecord record;
    record.Text = c.text;
    QVText text;
    ASSERT_TRUE(record.ToText(72.0, text));
    EXPECT_EQ(Words(text).size(), c.words);
  }
}

// Without Shapes each character keeps font index 0 and 12 points, whatever the resolution. Index 0
// lies outside an empty FontSet and gives the fallback face; once a font is added, the same index
// finds it.
TEST(PsdTextConvert, WithoutRenderedDataTheDefaultsApply) {
  PsdTextEngineRecord record;
  record.Text = u"ab\r";
  QVText text;
  ASSERT_TRUE(record.ToText(72.0, text));
  auto words = Words(text);
  ASSERT_EQ(words.size(), 2u);
  EXPECT_EQ(words[0].font, "MS UI Gothic");
  EXPECT_EQ(words[0].size, 12.0);
  EXPECT_EQ(words[1].text, u"b");
  EXPECT_FALSE(text.IsVertical());

  AddFont(record, u"ArialMT");
  QVText withFont;
  record.ToText(72.0, withFont);
  EXPECT_EQ(Words(withFont)[1].font, "Arial");
}

TEST(PsdTextConvert, StrikesGiveFontsSizesAndLines) {
  PsdTextEngineRecord record;
  // The mark opens the text and moves no counter; the line break starts the next line.
  record.Text = u"\uFEFFabc\rde\r";
  AddFont(record, u"ArialMT");
  AddFont(record, u"TimesNewRomanPSMT");
  AddFont(record, u"NoSuchFont");
  // a and b take font 1 at 18, c and the break font 2 at 36. On the second line d meets the word
  // without strikes and e the vertical strike; the closing break is not visited.
  SetLines(record, {{Word(2, {Strike(1, 18.0f, 0)}), Word(2, {Strike(2, 36.0f, 0)})},
                    {Word(1, {}), Word(1, {Strike(0, 9.0f, 2)})}});
  record.StyleRun.RunArray.resize(2);
  record.StyleRun.RunArray[1].FauxBold = true;
  record.StyleRun.RunArray[1].FauxItalic = true;

  QVText text;
  ASSERT_TRUE(record.ToText(600.0, text));  // a strike size 18 at 600 ppi is 2.16 points
  auto words = Words(text);
  ASSERT_EQ(words.size(), 6u);
  // Groups the factors as ToText does, so that the doubles can be compared for exact equality.
  const double k = (600.0 / 600.0) * 0.12;
  EXPECT_EQ(words[0].font, "Times New Roman");
  EXPECT_EQ(words[0].size, 18.0f * k);
  EXPECT_EQ(words[0].style, 3u);  // entry 1 of the run array, chosen by the font index
  EXPECT_EQ(words[1].font, "Times New Roman");
  EXPECT_EQ(words[2].font, "MS UI Gothic");  // unknown PostScript name
  EXPECT_EQ(words[2].size, 36.0f * k);
  EXPECT_EQ(words[2].style, 0u);  // font 2 has no run entry
  EXPECT_EQ(words[3].text, u"\r");
  EXPECT_EQ(words[3].style, 0x20u);
  // A word without strikes keeps the starting values.
  EXPECT_EQ(words[4].font, "Arial");
  EXPECT_EQ(words[4].size, 12.0);
  EXPECT_EQ(words[5].size, 9.0f * k);
  EXPECT_TRUE(text.IsVertical());  // the last character's strike runs vertically

  // A last character beyond the rendered words makes the text horizontal again.
  record.Text = u"abc\rdef\r";
  QVText horizontal;
  record.ToText(600.0, horizontal);
  // d and e use up both words of the second line, so f finds no strike, and its direction 0 clears
  // the bit that e had set.
  EXPECT_FALSE(horizontal.IsVertical());
}

// Passing false for vertical leaves the text's starting style alone; it does not clear the bit.
QVText MakeText(std::vector<std::pair<const char16_t *, double>> words, bool vertical) {
  QVText text;
  for (auto &[chars, size] : words) {
    QVTextWord word;
    word.SetFontName("Arial");
    word.SetFontSize(size);
    word.SetText(UCWideString(chars));
    text.AddWord(&word, 1, -1);
  }
  if (vertical) text.SetStyle(text.GetStyle() | QVTEXT_VERTICAL);
  return text;
}

// Big-endian storage gives the byte order that the expected bytes rely on. The result is a copy
// because the archive ends with this function.
std::vector<uint8_t> Write(const PsdTextEngineRecord &record, double scale) {
  UCArchiveMem archive(UCARCHIVE_STORE | UCARCHIVE_BIGENDIAN, 0);
  EXPECT_TRUE(record.WriteLegacyTypeRecord(archive, scale));
  return std::vector<uint8_t>(archive.GetData(), archive.GetData() + archive.GetDataSize());
}

// FromText copies the name into the family and sets no style, so Regular has to come from the
// default of PsdLegacyFace.
std::vector<std::string> FaceNames(const legacytype::Record &r) {
  std::vector<std::string> names;
  for (const legacytype::Face &f : r.faces) {
    EXPECT_EQ(f.family, f.name);
    EXPECT_EQ(f.style, "Regular");
    names.push_back(f.name);
  }
  return names;
}

TEST(PsdTextConvert, ThreeVerticalWordsWriteTheGoldenRecord) {
  PsdTextEngineRecord record;
  // 10.9 must be cut to 10; rounding it to 11 would turn the 25 in the record into 27.
  EXPECT_EQ(record.FromText(MakeText({{u"A", 10.9}, {u"B", 12.0}, {u"C", 12.0}}, true)), 1);
  ASSERT_EQ(record.LegacyType.Faces.size(), 3u);  // no merging of equal faces
  EXPECT_EQ(record.LegacyType.Sizes, (std::vector<uint16_t>{10, 12, 12}));

  // This is 1.0 as a big-endian double. It goes in before and after 16 zero bytes, which are two
  // 0.0 values, to give 1, 0, 0, 1.
  const std::vector<uint8_t> one = {0x3F, 0xF0, 0, 0, 0, 0, 0, 0};
  std::vector<uint8_t> golden = {0x00, 0x01};
  golden.insert(golden.end(), one.begin(), one.end());
  golden.insert(golden.end(), 16, 0);
  golden.insert(golden.end(), one.begin(), one.end());
  golden.insert(golden.end(), {0x40, 0x52, 0x5C, 0, 0, 0, 0, 0, 0x40, 0x67, 0x9A, 0, 0, 0, 0, 0});
  golden.insert(golden.end(), {0x00, 0x06, 0x00, 0x03});
  for (uint8_t k = 1; k <= 3; ++k) {
    golden.insert(golden.end(), {0x00, k, 0x00, 0x00, 0x00, 0x01});
    // Name and family hold the same string, each behind its own length byte.
    for (int twice = 0; twice < 2; ++twice) {
      golden.push_back(7);
      golden.insert(golden.end(), {'A', 'r', 'i', 'a', 'l', 'M', 'T'});
    }
    golden.push_back(7);
    golden.insert(golden.end(), {'R', 'e', 'g', 'u', 'l', 'a', 'r'});
    golden.insert(golden.end(), {0x00, 0x01, 0x00, 0x00, 0x00, 0x00});
  }
  golden.insert(golden.end(), {0x00, 0x03, 0x00, 0x01, 0x00, 0x01});
  for (uint8_t size : {25, 30, 30}) {  // 10, 12, 12 at scale 2.5
    golden.insert(golden.end(), {0x00, size});
    golden.insert(golden.end(), 18, 0);
    golden.insert(golden.end(), {0x01, 0x01, 0x00, 0x00, 0x00, 0x00});
  }
  golden.insert(golden.end(), {0xFF, 0xFF});
  // The text length comes first, fourth and fifth, with two zeros between.
  for (uint32_t v : {3u, 0u, 0u, 3u, 3u}) golden.insert(golden.end(), {0, 0, 0, uint8_t(v)});
  golden.insert(golden.end(), {0x00, 0x01, 0x00, 0x00, 0x00, 0x03, 0x00, 0x01});
  for (uint8_t c : {'A', 'B', 'C'}) golden.insert(golden.end(), {0x00, 0x01, 0x00, c});
  golden.insert(golden.end(), {0x00, 0x01, 0x00, 0x01});
  golden.insert(golden.end(), {0x39, 0x09, 0xEF, 0xEF, 0x05, 0x05, 0x00, 0x00, 0x01, 0x00, 0x00,
                               0x00});

  // The record has 304 bytes: 106 that are there for an empty text too, 36 for each face, 26 for
  // each size and 4 for each code unit.
  std::vector<uint8_t> written = Write(record, 2.5);
  EXPECT_EQ(written, golden);
  const std::optional<legacytype::Record> back = legacytype::Read(written);
  ASSERT_TRUE(back);
  EXPECT_EQ(FaceNames(*back), (std::vector<std::string>{"ArialMT", "ArialMT", "ArialMT"}));
  EXPECT_EQ(back->sizes, (std::vector<uint16_t>{25, 30, 30}));
  EXPECT_EQ(back->text, u"ABC");
  EXPECT_EQ(back->orientation, 1);
}

TEST(PsdTextConvert, AnEmptyTextWritesNoEntries) {
  PsdTextEngineRecord record;
  QVText empty;
  // Clears the bit explicitly, so that the orientation of 0 expected below does not depend on the
  // starting style of a new text.
  empty.SetStyle(empty.GetStyle() & ~QVTEXT_VERTICAL);
  record.FromText(empty);
  std::vector<uint8_t> written = Write(record, 1.0);
  const std::optional<legacytype::Record> back = legacytype::Read(written);
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->faces.empty());
  EXPECT_TRUE(back->sizes.empty());
  EXPECT_TRUE(back->text.empty());
  EXPECT_EQ(back->orientation, 0);
  // The terms follow the order of writing and add up to 106. 48 is four doubles and 16 raw bytes,
  // and 20 is the five 32-bit numbers that open the text part.
  EXPECT_EQ(written.size(), 2u + 48 + 2 + 2 + 2 + 4 + 2 + 20 + 2 + 4 + 2 + 4 + 12);
}

}  // namespace psdtextconvert_test
