/*
 * Checks ImportEngineData from outside, on small blocks of text built by EngineData and passed in
 * by Import. One case follows values down their paths, two look at defaults and at which opening
 * wins, and the last lists blocks that have to be refused. Every block gets its own record, since
 * an import adds to what a record holds.
 */
#include "app/fileio/psdtextengine.h"

#include <gtest/gtest.h>

#include <string>

namespace psdtextengine_test {

using namespace std::string_literals;

// Engine data as a type layer carries it, with the pieces a case changes put in.
std::string EngineData(const std::string &engineDict, const std::string &resources,
                       const std::string &start = "<< /EngineDict") {
  // The s suffix is needed because the text contains zero bytes, at which a plain literal would
  // end. The bytes between the parentheses form four big-endian units: the mark, H, i and a
  // carriage return.
  return start + " << /Editor << /Text (\xFE\xFF\x00H\x00i\x00\r) >> "s + engineDict +
         " >> /ResourceDict << " + resources + " /SmallCapSize .7 >> >>";
}

bool Import(PsdTextEngineRecord &record, const std::string &block) {
  // Passes the size explicitly, so zero bytes inside the block do not cut it short.
  return record.ImportEngineData(reinterpret_cast<const uint8_t *>(block.data()), block.size());
}

TEST(PsdTextEngine, ImportsTheFieldsAlongTheirPaths) {
  const std::string engine =
      "/StyleRun << /DefaultRunData << /StyleSheet << /StyleSheetData << /FontSize 24 >> >> >> "
      "/RunArray [ << /StyleSheet << /StyleSheetData << /Font 1 /FauxBold true /AutoKerning true "
      ">> >> >> << /StyleSheet << /StyleSheetData << /FauxItalic true >> >> >> << >> ] "
      "/RunLengthArray [ 1 1 1 ] >> "
      "/ParagraphRun << /RunArray [ << /ParagraphSheet << /Properties << /Kinsoku 7 >> >> >> ] >> "
      "/AntiAlias 2 "
      "/Rendered << /Version 3 /Shapes << /Children [ << /Lines << /Children [ << /Segments << "
      "/Children [ << /Words << /Children [ << /Base << /CharacterCount 2 /Strikes << /Children [ "
      "<< /Font 1 /Direction 2 /FontSize 30 >> ] >> >> >> ] >> >> ] >> >> ] >> >> ] >> >>";
  // The name literal is split in front of the A, because A is a hex digit and would otherwise be
  // read as part of the escape before it.
  const std::string resources =
      "/FontSet [ << /Name (\xFE\xFF\x00" "A) /FontMetrics << /Ascent 2 >> >> << /Name (\xFE\xFF) "
      ">> << >> ] /StyleSheetSet [ << /StyleSheetData << /Kerning 3 >> >> ]"s;
  PsdTextEngineRecord record;
  // Bytes on both sides show that the engine data is cut out of the middle of a block.
  ASSERT_TRUE(Import(record, "prefix bytes " + EngineData(engine, resources) + " tail"));
  // The mark and the carriage return are part of the expected text; import strips neither.
  EXPECT_EQ(std::u16string(record.Text.GetStr()), (std::u16string{0xFEFF, u'H', u'i', u'\r'}));
  EXPECT_EQ(record.StyleRun.StyleSheetData.FontSize, 24.0f);
  ASSERT_EQ(record.StyleRun.RunArray.size(), 3u);
  EXPECT_TRUE(record.StyleRun.RunArray[0].FauxBold);
  EXPECT_FALSE(record.StyleRun.RunArray[0].AutoKerning);  // not read from run entries
  EXPECT_FALSE(record.StyleRun.RunArray[1].FauxBold);
  EXPECT_TRUE(record.StyleRun.RunArray[1].FauxItalic);
  // The third run is an empty dictionary, which still has to give an entry, with a run's default
  // font.
  EXPECT_EQ(record.StyleRun.RunArray[2].Font, 0);
  EXPECT_EQ(record.StyleRun.RunLengthArray, (std::vector<int32_t>{1, 1, 1}));
  ASSERT_EQ(record.ParagraphRun.RunArray.size(), 1u);
  EXPECT_EQ(record.ParagraphRun.RunArray[0].Properties.Kinsoku, 7);
  EXPECT_EQ(record.AntiAlias, 2);
  EXPECT_EQ(record.RenderedVersion, 3);
  ASSERT_EQ(record.Shapes.size(), 1u);
  const PsdRenderedWord &word = record.Shapes[0].Lines.at(0).Segments.at(0).Words.at(0);
  EXPECT_EQ(word.CharacterCount, 2);
  ASSERT_EQ(word.Strikes.size(), 1u);
  EXPECT_EQ(word.Strikes[0].Direction, 2);
  EXPECT_EQ(word.Strikes[0].FontSize, 30.0f);
  // Three elements, one of them blank, have to give three entries.
  ASSERT_EQ(record.ResourceDict.FontSet.size(), 3u);
  EXPECT_EQ(record.ResourceDict.FontSet[0].FontMetrics.Ascent, 2.0f);
  // Without FontMetrics, and an element with nothing in it: the defaults stay.
  EXPECT_EQ(record.ResourceDict.FontSet[1].FontMetrics.Descent, 0.3f);
  EXPECT_EQ(record.ResourceDict.FontSet[2].FontType, 1);
  EXPECT_TRUE(record.ResourceDict.FontSet[2].Name.IsEmpty());
  ASSERT_EQ(record.ResourceDict.StyleSheetSet.size(), 1u);
  EXPECT_EQ(record.ResourceDict.StyleSheetSet[0].StyleSheetData.Kerning, 3);
  EXPECT_EQ(record.ResourceDict.StyleSheetSet[0].StyleSheetData.Font, 1);  // a sheet's default
  EXPECT_EQ(record.ResourceDict.SmallCapSize, 0.7f);
}

TEST(PsdTextEngine, WithoutRenderedDataTheShapesAreEmpty) {
  PsdTextEngineRecord record;
  // With nothing but the text and /SmallCapSize in the block, the values below are the constructed
  // ones.
  ASSERT_TRUE(Import(record, EngineData("", "")));
  EXPECT_TRUE(record.Shapes.empty());
  EXPECT_EQ(record.RenderedVersion, 1);
  EXPECT_EQ(record.AntiAlias, 4);
  EXPECT_EQ(record.StyleRun.IsJoinable, 2);
}

TEST(PsdTextEngine, TwoBlanksBeforeTheEngineDictionaryWin) {
  PsdTextEngineRecord record;
  // Were the first opening chosen, its stray parenthesis would pair with the one closing the text
  // and hide the openings in between. Two << would then face four >>, and the import would fail.
  std::string block = "<< /EngineDict ( >> " + EngineData("/AntiAlias 1", "", "<<  /EngineDict");
  ASSERT_TRUE(Import(record, block));
  EXPECT_EQ(record.AntiAlias, 1);
}

TEST(PsdTextEngine, BlocksWithoutFindableEngineDataFail) {
  std::string complete = EngineData("", "");
  std::string noSmallCap = complete;
  // The key is searched for with a space behind it, so a line feed in that place hides it.
  noSmallCap.replace(noSmallCap.find("/SmallCapSize "), 14, "/SmallCapSize\n");
  std::string tabs = complete;
  // The 14 bytes replaced are "<< /EngineDict"; with a line feed and a tab neither accepted form
  // is left.
  tabs.replace(0, 14, "<<\n\t/EngineDict");
  // The cases stop at different steps: no end key, no opening, nothing at all, a single >> left
  // after /SmallCapSize, an end at or before the start, and lastly a block that is found but has
  // an array directly inside an array, which the parser rejects.
  const std::string cases[] = {
      noSmallCap,
      tabs,
      "",
      complete.substr(0, complete.size() - 3),  // cut inside the closing ">>"
      "/SmallCapSize >> >> << /EngineDict << >>",  // the end lies before the start
      EngineData("/Broken [ [ 1 ] ]", ""),
  };
  // The record is made inside the loop so that what a failed import leaves behind cannot reach the
  // next case.
  for (const std::string &block : cases) {
    PsdTextEngineRecord record;
    EXPECT_FALSE(Import(record, block)) << block;
  }
}

}  // namespace psdtextengine_test
