/*
 * Keeps the expected answers of QVLayerUtility as literal numbers, so a changed kind, name ID,
 * property mask or resolution shows up as a failed row. Kinds and names are checked first, then
 * masks, colours and page resolutions, and finally the combo boxes and the text resources. Tests
 * that compare names create a QVTestMain first and take the expected text from qvCoreText by ID,
 * so they do not depend on the wording. Page builds a page with a chosen base resolution, and
 * Combo owns a real window whose items carry allocated values.
 */
#include "core/layers/qvlayerutility.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "common/resource/ucstringresource.h"
#include "common/window/ucwcombobox.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/documents/qvpagedocument.h"
#include "core/tones/qvtonelayer.h"
#include "core/layers/qvunknownlayer.h"
#include "core/layers/testsupport/qvtestlayer.h"
#include "core/layers/testsupport/qvtesttext.h"

namespace {

// The printability column matters where one kind word stands for two kinds: 0x1 gives 257 with
// printability 1 and 258 with 2. A row with nameId 0 expects kind 0 and no name, as for 0x3 and
// 0x81.
TEST(QVLayerUtility, KindOfEveryKindWord) {
  const struct {
    uint32_t kindWord, printability;
    int kind, nameId;
  } rows[] = {
      {0x1, 1, 257, 1120},          {0x1, 2, 258, 1122},          {0x101, 0, 259, 1137},
      {0x401, 0, 260, 1138},        {0x1001, 0, 261, 1133},       {0x2001, 0, 262, 1134},
      {0x201, 0, 263, 1121},        {0x4001, 0, 264, 1135},       {0x8001, 0, 266, 1141},
      {0x10001, 0, 267, 1143},      {0x20001, 0, 268, 1144},      {0x5, 2, 269, 1145},
      {0x200001, 0, 272, 1142},     {0x40000001, 0, 273, 1151},   {0x80001, 0, 274, 1150},
      {0x20000001, 0, 275, 1153},   {0x1000001, 0, 513, 1124},    {0x2000001, 0, 769, 1126},
      {0x400001, 0, 770, 1136},     {0x4000001, 0, 771, 1127},    {0x8000001, 0, 772, 1128},
      {0x10000001, 0, 773, 1129},   {0x800001, 0, 775, 1152},     {0x400, 0, 1025, 1131},
      {0x800, 0, 1281, 1132},       {0x100, 0, 1282, 1125},       {0x801, 0, 1283, 1123},
      {0x100001, 0, 1537, 1139},    {0x1000, 0, 4097, 1148},      {0x2000, 0, 4098, 1149},
      {0x3, 0, 0, 0},               {0x81, 0, 0, 0},
  };
  QVTestMain main;
  for (const auto &r : rows) {
    // A bare kind word must be mappable without a layer object, hence the null layer.
    EXPECT_EQ(QVLayerUtility::GetLayerTypeToKind(r.kindWord, r.printability, nullptr), r.kind)
        << std::hex << r.kindWord;
    UCString name;
    EXPECT_EQ(QVLayerUtility::GetLayerKindName(name, static_cast<LayerKind>(r.kind)), r.nameId ? 1 : 0) << r.kind;
    if (r.nameId) {
      EXPECT_EQ(std::string(name.GetStr()), qvCoreText(r.nameId)) << r.kind;
    }
  }
  // The layer overload also takes the tone type into account: this layer becomes
  // LAYERKIND_GRAY_TONE (0x109), yet its name is 1137, the same as for the plain tone in row
  // 0x101.
  QVToneLayer gray;
  gray.SetLayerType(QVKIND_TONE);
  gray.SetToneType(QVTONE_TYPE_GRAY);
  EXPECT_EQ(QVLayerUtility::GetLayerTypeToKind(&gray), LAYERKIND_GRAY_TONE);
  UCString name;
  EXPECT_EQ(QVLayerUtility::GetLayerTypeName(name, &gray), 1);
  EXPECT_EQ(std::string(name.GetStr()), qvCoreText(1137));
  // The stored type decides the kind of a placeholder: 0x201 gives 263, as in the table above,
  // while 0x77 has no kind and gives 0.
  for (auto [stored, kind] : {std::pair{0x201u, 263}, {0x1000u, 4097}, {0x77u, 0}}) {
    QVUnknownLayer unknown;
    unknown.SetLayerType(QVKIND_UNKNOWN);
    unknown.SetOrgLayerType(stored);
    EXPECT_EQ(QVLayerUtility::GetLayerTypeToKind(&unknown), kind) << stored;
  }
  // The buffer has 4 places although max is 1, because both depths are written and counted
  // regardless of max.
  unsigned bits[4] = {};
  ASSERT_EQ(QVLayerUtility::GetBitCountList(LAYERKIND_ROUGH, bits, 1), 2);
  EXPECT_EQ(bits[0], 1u);
  EXPECT_EQ(bits[1], 8u);
  EXPECT_EQ(QVLayerUtility::GetLayerCategoryName(name, LAYERKIND_MASK), 1);
  EXPECT_EQ(std::string(name.GetStr()), qvCoreText(1165));
  // The category sits in the high byte: 6 for LAYERKIND_MASK (0x601), which has a name, and 0x10
  // for LAYERKIND_UNKNOWN (0x1001), which has none.
  EXPECT_EQ(QVLayerUtility::GetLayerCategoryName(name, LAYERKIND_UNKNOWN), 0);
}

// The mask depends on kind and depth together: kind 269 gives 0x2F3F at 1, 16 and 24 bits, but
// 0x2F7F at 2 and 0x3FBF at 8. 9999 is not a LayerKind value and expects 0x2175, the same mask as
// 270, 271 and 774.
TEST(QVLayerUtility, PropertyMasksFollowTheRules) {
  const struct {
    int kind, bits;
    uint32_t mask;
  } rows[] = {
      {257, 2, 0x2177},  {258, 1, 0x2137},  {259, 1, 0x2DB4},  {260, 2, 0x2174},  {261, 2, 0x210F},
      {262, 2, 0x210F},  {263, 2, 0x2D75},  {264, 32, 0x210D}, {268, 2, 0x210D},  {265, 8, 0x21B7},
      {266, 8, 0x2107},  {267, 2, 0x2105},  {273, 2, 0x2105},  {269, 1, 0x2F3F},  {269, 16, 0x2F3F},
      {269, 24, 0x2F3F}, {269, 2, 0x2F7F},  {269, 8, 0x3FBF},  {269, 32, 0x2F0F}, {270, 2, 0x2175},
      {271, 2, 0x2175},  {774, 2, 0x2175},  {9999, 2, 0x2175}, {272, 2, 0x0D05},  {274, 32, 0x2D0D},
      {274, 2, 0x2D7D},  {275, 8, 0x2115},  {4097, 2, 0x2115}, {513, 1, 0x2D2D},  {769, 2, 0x2125},
      {770, 2, 0x2125},  {771, 2, 0x2125},  {772, 2, 0x2125},  {773, 2, 0x2125},  {1025, 2, 0x2125},
      {1282, 2, 0x2125}, {775, 2, 0x2105},  {1281, 2, 0x2165}, {1283, 2, 0x2104}, {1537, 1, 0x2D25},
      {4098, 0, 0x0105},
  };
  for (const auto &r : rows)
    EXPECT_EQ(QVLayerUtility::GetUsePropertyForLayerKind(r.kind, r.bits), r.mask) << r.kind << " at " << r.bits;
}

TEST(QVLayerUtility, ColoursAndNames) {
  QVTestMain main;
  QVTestLayer raster;
  raster.SetLayerType(5);
  // The last pair covers a depth without an expression: 4 bits must give 0.
  const std::pair<int, uint32_t> expressions[] = {{1, 0x10005}, {2, 0x10007}, {8, 0x20005}, {16, 0x40007},
                                                  {24, 0x40003}, {32, 0x40007}, {4, 0}};
  for (auto [bits, value] : expressions) {
    raster.SetBitCount(bits);
    EXPECT_EQ(QVLayerUtility::GetLayerColorExpression(&raster), value) << bits;
  }
  int a, b, c;
  QVLayerUtility::GetLayerColorizeStringID(269, 32, a, b, c);
  // One comparison covers the three IDs: 1170 for each adds up to 3510.
  EXPECT_EQ(a + b + c, 3 * 1170);
  QVLayerUtility::GetLayerColorizeStringID(770, 2, a, b, c);
  EXPECT_EQ(a, 1181);
  UCString name;
  QVLayerUtility::GetLayerBitCountName(name, 24);
  EXPECT_EQ(std::string(name.GetStr()), qvCoreText(1205));
  // The string still holds the 24-bit name here, so an empty result shows that an unlisted depth
  // clears the output instead of leaving the old text. Printability 4 is checked the same way
  // below.
  QVLayerUtility::GetLayerBitCountName(name, 3);
  EXPECT_TRUE(name.IsEmpty());
  QVLayerUtility::GetLayerPrintabilityName(name, 0);
  EXPECT_EQ(std::string(name.GetStr()), qvCoreText(1213));
  QVLayerUtility::GetLayerPrintabilityName(name, 4);
  EXPECT_TRUE(name.IsEmpty());
  EXPECT_EQ(QVLayerUtility::IsUseLayerMaskColor(LAYERKIND_GRAY_TONE), 1);
  EXPECT_EQ(QVLayerUtility::IsUseLayerMainColor(LAYERKIND_FOLDER), 0);
}

// Sets nothing but the base resolution. The caller owns the page and must keep it alive while its
// raw pointer is in use.
std::unique_ptr<QVPageDocument> Page(double base) {
  auto page = std::make_unique<QVPageDocument>();
  page->GetPageInfo()->SetBaseResolution(base);
  return page;
}

TEST(QVLayerUtility, PageResolutions) {
  // A base of 600 allows twice its value, 350 and 720 allow just themselves, and 2400 is held down
  // to 1200. Without a page the answer is 1200 too.
  for (auto [base, max] : {std::pair{600.0, 1200.0}, {350.0, 350.0}, {2400.0, 1200.0}, {720.0, 720.0}})
    EXPECT_EQ(QVLayerUtility::GetPageResolutionMax(Page(base).get()), max) << base;
  EXPECT_EQ(QVLayerUtility::GetPageResolutionMax(nullptr), 1200.0);

  // base 600 has low 600: the base is doubled to 1200 and the list ends at the first value >= 600
  auto page = Page(600);
  double list[8] = {};
  ASSERT_EQ(QVLayerUtility::GetResolutionList(page.get(), LAYERKIND_RASTER, 600, list, 8), 3);
  EXPECT_EQ(std::vector<double>(list, list + 3), (std::vector<double>{150, 300, 600}));
  // The list needs three places, so a max of 2 gives 0 rather than a shortened list.
  EXPECT_EQ(QVLayerUtility::GetResolutionList(page.get(), LAYERKIND_RASTER, 600, list, 2), 0);
  // No entry reaches 5000, so the list runs to its end and takes in 1200 as a fourth entry.
  EXPECT_EQ(QVLayerUtility::GetResolutionList(page.get(), LAYERKIND_RASTER, 5000, list, 8), 4);
  EXPECT_EQ(list[3], 1200.0);
  // A vector layer gets the single entry 0.0 instead of a choice of resolutions; a grid, below,
  // gets no entry.
  ASSERT_EQ(QVLayerUtility::GetResolutionList(page.get(), LAYERKIND_VECTOR, 600, list, 8), 1);
  EXPECT_EQ(list[0], 0.0);
  EXPECT_EQ(QVLayerUtility::GetResolutionList(page.get(), LAYERKIND_GUIDE, 600, list, 8), 1);
  EXPECT_EQ(QVLayerUtility::GetResolutionList(page.get(), LAYERKIND_GRID, 600, list, 8), 0);
  // without a page: 150, 300, 600, 1200; a rough layer goes up to the low resolution
  ASSERT_EQ(QVLayerUtility::GetResolutionList(nullptr, LAYERKIND_ROUGH, 0, list, 8), 3);
  EXPECT_EQ(list[2], 600.0);
  // With reference 600 the raster list is 150, 300, 600: 300 is in it and passes, 1200 lies beyond
  // its end and fails.
  EXPECT_EQ(QVLayerUtility::IsLayerResolutionCheck(page.get(), 300, LAYERKIND_RASTER, 600), 1);
  EXPECT_EQ(QVLayerUtility::IsLayerResolutionCheck(page.get(), 1200, LAYERKIND_RASTER, 600), 0);
}

// A popup style lets the combo box exist without a parent window.
struct Combo {
  UCWComboBox box;
  Combo() {
    box = CreateWindowExA(0, "COMBOBOX", "", WS_POPUP | static_cast<DWORD>(CBS_DROPDOWNLIST), 0, 0, 100, 200, nullptr,
                          nullptr, nullptr, nullptr);
  }
  // The values hang on the items of the box, so they must be freed while the window still exists.
  // One destroy function serves both value types, since DestroyResolutionCombo forwards to it.
  ~Combo() {
    QVLayerUtility::DestroyBitCountCombo(box);
    DestroyWindow(box);
  }
  // CB_GETLBTEXT takes no buffer size, so a label must fit in 63 characters plus the terminator.
  std::string Label(int i) const {
    char text[64] = {};
    SendMessageA(box, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    return text;
  }
};

TEST(QVLayerUtility, CombosCarryTheirValues) {
  QVTestMain main;
  Combo c;
  unsigned current = 16;
  QVLayerUtility::MakeBitCountCombo(c.box, LAYERKIND_RASTER_V3, &current, 0);
  ASSERT_EQ(c.box.GetCount(), 4);
  // 16 bits is not the depth of the selected item: the choice moves up to the entry holding 32.
  EXPECT_EQ(c.box.GetCurSel(), 3);
  EXPECT_EQ(*reinterpret_cast<uint32_t *>(c.box.GetItemData(3)), 32u);
  EXPECT_EQ(c.Label(2), qvCoreText(1202));
  // Filling the same box again replaces its items, and without a current value the first entry is
  // selected.
  QVLayerUtility::MakeBitCountCombo(c.box, LAYERKIND_RASTER_V3, nullptr, 0);
  EXPECT_EQ(c.box.GetCurSel(), 0);

  auto page = Page(600);
  // 400 lies between 300 and 600, so the selection goes up to index 2, which is 600.
  double resolution = 400;
  QVLayerUtility::MakeResolutionCombo(page.get(), c.box, LAYERKIND_RASTER, 600, &resolution, 0);
  ASSERT_EQ(c.box.GetCount(), 3);
  EXPECT_EQ(c.box.GetCurSel(), 2);
  EXPECT_EQ(c.Label(0), "150.0dpi");
  QVLayerUtility::MakeResolutionCombo(page.get(), c.box, LAYERKIND_VECTOR, 600, nullptr, 0);
  ASSERT_EQ(c.box.GetCount(), 1);
  EXPECT_EQ(c.Label(0), "");
  resolution = 5000;
  // With fixedList set, even a vector layer is offered four resolutions. 5000 is above them all,
  // so the last one is selected.
  QVLayerUtility::MakeResolutionCombo(page.get(), c.box, LAYERKIND_VECTOR, 600, &resolution, 1);
  ASSERT_EQ(c.box.GetCount(), 4);
  EXPECT_EQ(c.box.GetCurSel(), 3);
  EXPECT_EQ(c.Label(3), qvCoreText(1188));
  // The data must be read as the type its maker stored: double for resolutions, a 32-bit integer
  // for bit depths.
  EXPECT_EQ(*reinterpret_cast<double *>(c.box.GetItemData(0)), 150.0);
}

// The ID ranges leave out numbers that are not expected to have a text, such as 1063, 1130 and
// 1187. A new text needs its ID added here to be covered.
TEST(QVLayerUtility, EveryTextLoadsInBothLanguages) {
  std::vector<int> ids = {10001};
  for (int id = 1050; id <= 1098; ++id)
    if ((id <= 1062) || (id >= 1064 && id <= 1069) || (id >= 1072 && id <= 1075) || id == 1077 || id == 1078 ||
        id == 1079 || id == 1085 || id == 1086 || id == 1098)
      ids.push_back(id);
  for (int id = 1120; id <= 1213; ++id) {
    const bool kind = id <= 1153 && id != 1130 && id != 1146 && id != 1147;
    if (kind || (id >= 1160 && id <= 1186) || (id >= 1188 && id <= 1191) || (id >= 1200 && id <= 1205) ||
        id >= 1210)
      if (!(id > 1165 && id < 1170)) ids.push_back(id);
  }
  HMODULE m = qvResGetModule();
  // Each language gets its own table, so a text missing in one cannot be supplied by the other.
  for (WORD language : {LANG_ID_ENGLISH, LANG_ID_JAPANESE}) {
    UCStringResource table;
    ASSERT_EQ(table.AddResource(m, qvResFindEx(m, QVRES_TYPE_TEXT, qvResIntResource(2), language)), 1);
    for (int id : ids) {
      UCString text;
      EXPECT_EQ(table.LoadStringA(text, id), 1) << id << " in " << language;
      EXPECT_FALSE(text.IsEmpty()) << id;
    }
  }
}

}  // namespace
