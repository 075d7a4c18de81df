/*
 * Checks the sort keys, the order of entries and the column texts on items built in memory, so no
 * template folders are needed on disk. The first test feeds pairs of items to PageTemplateCompare
 * in both directions. The second needs the program's string resource, since two of the paper names
 * are loaded from it.
 */
#include "app/dialogs/pagetemplatelist.h"

#include <gtest/gtest.h>

#include <string>

#include "common/resource/ucstringresource.h"
#include "platform/res/qvres.h"

namespace pagetemplatelist_test {

// Builds a list entry whose paths are only text. A folder entry returns early and has no page
// information. A template is 300 mm high whatever its width, a height that no standard paper in
// the table has.
std::unique_ptr<PAGETEMPLATEITEM> entry(const char *folder, int templ, double widthMm = 0, double dpi = 600,
                                        const char *name = "", double crop = 0) {
  auto item = std::make_unique<PAGETEMPLATEITEM>();
  item->folderPath = UCFilePath(folder);
  item->isTemplate = templ;
  if (!templ) return item;
  item->pageInfo = std::make_unique<QVPageInfo>();
  QVPageInfo &info = *item->pageInfo;
  info.SetBaseResolution(dpi);
  info.SetPageSize(UCLength(widthMm, 2, dpi), UCLength(300, 2, dpi));
  info.SetName(UCString(name));
  info.EnableDimension(crop > 0);
  // Without crop marks the page is still given a length of 150 mm, more than the 100 of the
  // cropped entry. The entry with no marks therefore sorts first only if its stored length is
  // ignored: 0 against 100, not 150 against 100.
  info.SetTombowWidth(UCLength(crop > 0 ? crop : 150, 2, dpi));
  return item;
}

TEST(PageTemplateList, SortKeysAndTheOrderOfEntries) {
  EXPECT_EQ(PageTemplateSortKey(2, 1), 0x8002u);  // the size column twice: descending
  EXPECT_EQ(PageTemplateSortKey(0x8002, 1), 2u);
  EXPECT_EQ(PageTemplateSortKey(0x8002, 0), 1u);  // another column starts ascending
  EXPECT_EQ(PageTemplateSortKey(1, 5), 32u);
  EXPECT_EQ(PageTemplateSortKey(1, 6), 0u);

  // The names differ in case on purpose: "B" comes before "a" when case counts, and after it when
  // case is ignored.
  auto folderB = entry("/t/B", 0), folderA = entry("/t/a", 0);
  auto wide = entry("/t/page0001", 1, 257, 600, "zeta"), narrow = entry("/t/page0002", 1, 182, 1200, "alpha");
  auto sameWidth = entry("/t/PAGE0000", 1, 257, 350, "mid");
  // The uncropped entry has the later folder path, so a tie on the crop mark or bleed key would
  // put the cropped one first and fail the case.
  auto cropped = entry("/t/page0003", 1, 182, 600, "c", 100), uncropped = entry("/t/page0004", 1, 182, 600, "u");
  struct Case {
    const PAGETEMPLATEITEM *a, *b;
    uint32_t key;
    int sign;
  };
  const Case cases[] = {
      {wide.get(), folderB.get(), 2, -1},                // templates first
      {wide.get(), folderB.get(), 0x8002, 1},            // turned round too
      {folderA.get(), folderB.get(), 2, 1},              // folders by name: "a" after "B"
      {narrow.get(), wide.get(), 2, -1},                 // by width
      {narrow.get(), wide.get(), 0x8002, 1},
      {narrow.get(), wide.get(), 1, -1},                 // by name
      {wide.get(), narrow.get(), 4, -1},                 // by resolution
      {sameWidth.get(), wide.get(), 2, -1},              // equal width: the folder paths, case ignored
      {sameWidth.get(), wide.get(), 0, -1},
      {uncropped.get(), cropped.get(), 8, -1},           // no crop marks counts as 0
      {uncropped.get(), cropped.get(), 32, -1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.key << " " << static_cast<const char *>(c.a->folderPath));
    const int r = PageTemplateCompare(*c.a, *c.b, c.key);
    EXPECT_EQ(r < 0 ? -1 : r > 0 ? 1 : 0, c.sign);
    // Swapping the two entries must turn the sign round, descending keys included; a sort needs
    // this to give a consistent order.
    EXPECT_EQ(PageTemplateCompare(*c.b, *c.a, c.key) < 0 ? -1 : 1, -c.sign);
  }
  EXPECT_EQ(PageTemplateCompare(*wide, *folderB, 2), -10);
}

TEST(PageTemplateList, PaperNamesAndColumnTexts) {
  struct Case {
    double w, h;
    std::string name;
  };
  // The static initialiser runs once per process, so a repeated test does not add the resource
  // again. It must come before the LoadStringA calls below, which read from that resource.
  static const bool loaded = [] {
    HMODULE m = qvResGetModule();
    HRSRC r = qvResFindEx(m, QVRES_TYPE_TEXT, qvResIntResource(1), 1033);
    return r && ucGetStringResource()->AddResource(m, r) == 1;
  }();
  ASSERT_TRUE(loaded);
  UCString other, postcard;
  other.LoadStringA(10036);
  postcard.LoadStringA(10035);
  // 210.9 x 297.5 still counts as A4 because fractions are dropped, one whole millimetre more in
  // height does not, and neither does A4 turned on its side.
  const Case cases[] = {{329, 483, "A3_2"},   {210, 297, "A4"}, {210.9, 297.5, "A4"}, {210, 298, other.GetStr()},
                        {100, 148, postcard.GetStr()}, {297, 210, other.GetStr()}};
  for (const Case &c : cases) {
    QVPageInfo info;
    info.SetBaseResolution(600);
    info.SetPageSize(UCLength(c.w, 2, 600), UCLength(c.h, 2, 600));
    UCString name;
    PageTemplatePaperName(info, name);
    EXPECT_EQ(std::string(name.GetStr()), c.name) << c.w << " x " << c.h;
  }
  EXPECT_FALSE(std::string(other.GetStr()).empty());

  auto plain = entry("/t/cat", 0);
  auto page = entry("/t/page0001", 1, 182, 350.7, "Cover");
  UCString text;
  PageTemplateColumnText(*plain, 0, text);
  EXPECT_STREQ(text, "cat");
  PageTemplateColumnText(*plain, 1, text);
  EXPECT_STREQ(text, "");
  PageTemplateColumnText(*page, 0, text);
  EXPECT_STREQ(text, "Cover");
  PageTemplateColumnText(*page, 2, text);
  // The resolution of 350.7 is cut off, not rounded to 351.
  EXPECT_STREQ(text, "350 dpi");
  for (int column : {3, 4, 5}) {
    PageTemplateColumnText(*page, column, text);
    EXPECT_STREQ(text, "") << column;  // no crop marks
  }
  auto cropped = entry("/t/page0002", 1, 182, 600, "c", 100);
  PageTemplateColumnText(*cropped, 3, text);
  EXPECT_STRNE(text, "");
  PageTemplateColumnText(*cropped, 1, text);
  // 182 x 300 mm is no standard size, so the size column must contain the text for other papers.
  EXPECT_NE(std::string(text.GetStr()).find(other.GetStr()), std::string::npos);
}

}  // namespace pagetemplatelist_test
