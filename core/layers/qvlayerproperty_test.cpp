/*
 * Checks the table of layer property presets held by QVMain, from its factory values to a trip
 * through a settings key and back, and then how single layers take, report and copy their
 * properties. The preset tests work on arrays of owned pointers that InitLayerPropertyArray fills
 * and DeleteLayerPropertyArray frees. A preset's index ties it to a kind in kQVPresetLayerKinds
 * and, counted from 01, to the value names in the key. Keys are written and closed before they are
 * opened for reading. The tests that need presets or core texts create a QVTestMain before
 * anything else.
 */
#include "core/layers/qvlayerproperty.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/file/testsupport/uctestfolder.h"
#include "common/pref/ucregkey.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerutility.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/testsupport/qvtestlayer.h"
#include "core/layers/testsupport/qvtesttext.h"

namespace {

// The rows follow the order of the preset table, which is not numeric: 0x108 stands before 0x107,
// and 0x302 after 0x305. A new kind needs its row at the same index as in the table, because the
// loop pairs them by position alone.
TEST(QVLayerPresets, FactoryDefaultsOfEveryKind) {
  const struct {
    int kind, id;
    double dpi;
    int bits, colorize;
    uint32_t main, sub;
    int opacity, maskOpacity;
    uint32_t printability, mask;
  } rows[] = {
      {0x101, 1050, 600, 2, 0, 0xFF3822A9, 0xFFFFFFFF, 100, 100, 1, 0xFFFF0000},
      {0x102, 1051, 300, 1, 0, 0xFFEC8C3E, 0xFFFFFFFF, 70, 100, 2, 0xFFFF0000},
      {0x103, 1052, 1200, 1, 0, 0xFFFFFF00, 0xFFFF0000, 100, 70, 1, 0xFFFF0000},
      {0x104, 1053, 600, 2, 0, 0xFFFFFF00, 0xFFFFFFFF, 100, 100, 1, 0xFFFF0000},
      {0x105, 1054, 600, 2, 0, 0xFF000000, 0xFFFFFFFF, 100, 100, 0, 0xFFFF0000},
      {0x106, 1055, 600, 2, 0, 0xFF000000, 0xFFFFFFFF, 100, 100, 0, 0xFFFF0000},
      {0x108, 1065, 600, 2, 0, 0xFF000000, 0xFFFFFFFF, 100, 100, 0, 0xFFFF0000},
      {0x107, 1079, 600, 2, 0, 0xFF3822A9, 0xFFFFFFFF, 100, 100, 1, 0xFFFF0000},
      {0x201, 1056, 1200, 1, 1, 0xFF008000, 0xFF000000, 50, 100, 3, 0xFFFF0000},
      {0x301, 1057, 600, 2, 1, 0xFFFF0080, 0xFF0000FF, 40, 100, 3, 0xFFFF0000},
      {0x303, 1066, 600, 2, 1, 0xFFFF0080, 0xFF0000FF, 70, 100, 3, 0xFFFF0000},
      {0x304, 1067, 600, 2, 1, 0xFFFF0080, 0xFF0000FF, 70, 100, 3, 0xFFFF0000},
      {0x305, 1068, 600, 2, 1, 0xFFFF0080, 0xFF0000FF, 70, 100, 3, 0xFFFF0000},
      {0x302, 1058, 600, 2, 1, 0xFFFF8000, 0xFF0000FF, 70, 100, 3, 0xFFFF0000},
      {0x306, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // listed, without defaults of its own
      {0x401, 1059, 600, 2, 1, 0xFF969696, 0xFF969696, 100, 100, 3, 0xFFFF0000},
      {0x501, 1060, 600, 2, 1, 0xFF808080, 0xFFC0C0C0, 50, 100, 0, 0xFFFF0000},
      {0x502, 1061, 600, 2, 1, 0xFFFF0000, 0xFFFF0000, 70, 100, 0, 0xFFFF0000},
      {0x503, 1062, 150, 2, 1, 0x00000000, 0x00000000, 100, 100, 2, 0x00000000},
      {0x601, 1064, 1200, 1, 1, 0xFF0000FA, 0xFF000000, 50, 100, 0, 0xFFFF0000},
      {0x109, 1069, 300, 8, 0, 0xFFFFFF00, 0xFFFF0000, 100, 70, 1, 0xFFFF0000},
      {0x10A, 1072, 300, 8, 1, 0x00000000, 0x00000000, 100, 100, 3, 0x00000000},
      {0x110, 1073, 1200, 1, 0, 0xFF000000, 0xFF000000, 100, 100, 0, 0xFFFF0000},
      {0x10B, 1074, 600, 2, 0, 0xFF000000, 0xFFFFFFFF, 100, 100, 0, 0xFFFF0000},
      {0x10C, 1075, 600, 2, 0, 0xFF000000, 0xFFFFFFFF, 100, 100, 0, 0xFFFF0000},
      {0x10D, 1079, 600, 2, 0, 0xFFEC8C3E, 0xFFFFFFFF, 100, 70, 1, 0xFFFF0000},
      {0x111, 1085, 600, 2, 0, 0xFFFF8000, 0xFF0000FF, 100, 100, 0, 0xFFFF0000},
      {0x112, 1079, 1200, 2, 0, 0xFF3822A9, 0xFFFFFFFF, 100, 100, 1, 0xFFFF0000},
      {0x307, 1086, 600, 2, 1, 0xFF000000, 0xFFFFFFFF, 100, 100, 0, 0xFFFF0000},
      {0x113, 1098, 1200, 8, 0, 0xFF3822A9, 0xFFFFFFFF, 100, 100, 0, 0xFFFF0000},
  };
  QVTestMain main;
  const QVLayerPropertyArray &table = main->m_layerProperties;
  ASSERT_EQ(table.GetSize(), 30);
  for (int i = 0; i < 30; ++i) {
    const auto &r = rows[i];
    const _LAYER_PROP &p = *table[i];
    ASSERT_EQ(kQVPresetLayerKinds[i], r.kind) << i;
    // An id of 0 marks the one row whose preset has an empty name; asking for a core text is
    // skipped there.
    EXPECT_EQ(std::string(p.name.GetStr()), r.id ? qvCoreText(r.id) : "") << std::hex << r.kind;
    EXPECT_EQ(p.resolution, r.dpi) << std::hex << r.kind;
    EXPECT_EQ(p.bitCount, r.bits) << std::hex << r.kind;
    EXPECT_EQ(p.colorize, r.colorize) << std::hex << r.kind;
    EXPECT_EQ(p.mainColor, r.main) << std::hex << r.kind;
    EXPECT_EQ(p.subColor, r.sub) << std::hex << r.kind;
    EXPECT_EQ(p.opacity, r.opacity) << std::hex << r.kind;
    EXPECT_EQ(p.maskOpacity, r.maskOpacity) << std::hex << r.kind;
    EXPECT_EQ(p.printability, r.printability) << std::hex << r.kind;
    EXPECT_EQ(p.maskColor, r.mask) << std::hex << r.kind;
    // These three values are shared by the presets that have defaults, so they are checked here
    // rather than repeated in each row.
    if (r.id) {
      EXPECT_EQ(p.paletteColor, 0xFFC0C0C0u);
      EXPECT_EQ(p.monoTraceType, 3u);
      EXPECT_EQ(p.threshold, 127);
    }
  }
  // The end marker comes straight after the 30 kinds, so code that walks the list until -1 sees
  // the same number of entries as the table holds.
  EXPECT_EQ(kQVPresetLayerKinds[30], -1);
}

// Compares what the settings store. The blend mode is left out on purpose, since it differs after
// a round trip; i is only there to name the preset in a failure message.
void ExpectSame(const _LAYER_PROP &a, const _LAYER_PROP &b, int i) {
  EXPECT_EQ(a.name, b.name) << i;
  EXPECT_EQ(a.resolution, b.resolution) << i;
  // Walks the 32-bit members as one run of 15, from bitCount to printability, which stops just
  // before blendMode. Adding, removing or moving a member in _LAYER_PROP changes what this count
  // covers, here and in the fill loop of the round trip test.
  const int32_t *x = &a.bitCount, *y = &b.bitCount;
  for (int k = 0; k < 15; ++k) EXPECT_EQ(x[k], y[k]) << i << " field " << k;
}

TEST(QVLayerPresets, SettingsRoundTrip) {
  QVTestMain main;
  UCTestFolder dir;
  UCFilePath root(dir.Path().c_str());
  QVLayerPropertyArray presets;
  QVMain::InitLayerPropertyArray(presets);
  for (int i = 0; i < 30; ++i) {
    _LAYER_PROP &p = *presets[i];
    p.name = "preset";
    p.name.AddNumber(i, " %d");
    // The quarter cannot survive a conversion to an integer, so equality after reading proves that
    // the fractional resolution value was used.
    p.resolution = 100.25 + i;
    int32_t *fields = &p.bitCount;
    // Gives each field of each preset its own number, so that swapped fields or presets show up:
    // preset 2, field 3 gets 2 * 100 + 3 + 1 = 204.
    for (int k = 0; k < 15; ++k) fields[k] = i * 100 + k + 1;
    // A value other than 0 that must not come back: after reading, the blend mode is expected to
    // be 0.
    p.blendMode = 9;
  }
  {
    UCRegKey key;
    ASSERT_TRUE(key.Open(root, "Presets", UCRegKey::kWrite));
    QVMain::RegSetLayerProperty(key, presets);
    key.Close();
  }
  // Reading fills entries that already exist, so the array gets its 30 presets first. Their
  // factory values differ from the numbers written above, so a field that was not read would be
  // noticed.
  QVLayerPropertyArray back;
  QVMain::InitLayerPropertyArray(back);
  UCRegKey key;
  ASSERT_TRUE(key.Open(root, "Presets", UCRegKey::kRead));
  QVMain::RegQueryLayerProperty(key, back);
  for (int i = 0; i < 30; ++i) {
    ExpectSame(*back[i], *presets[i], i);
    EXPECT_EQ(back[i]->blendMode, 0u);
  }
  QVMain::DeleteLayerPropertyArray(presets);
  QVMain::DeleteLayerPropertyArray(back);
  // Deleting also empties the array, so no dangling pointers stay behind in it.
  EXPECT_EQ(back.GetSize(), 0);
}

// A reader that meets a missing value keeps what it has read so far and gives up on the rest,
// including later presets that do have values.
TEST(QVLayerPresets, ReadingStopsAtTheFirstMissingValue) {
  QVTestMain main;
  UCTestFolder dir;
  UCFilePath root(dir.Path().c_str());
  QVLayerPropertyArray four;
  QVMain::InitLayerPropertyArray(four);
  for (int i = 0; i < 4; ++i) four[i]->threshold = 200 + i;
  // Cuts the array down to four entries, so that only presets 01 to 04 are written. The array
  // holds plain pointers, so each entry is deleted before its slot is removed.
  while (four.GetSize() > 4) {
    delete four[four.GetSize() - 1];
    four.RemoveAt(four.GetSize() - 1);
  }
  {
    UCRegKey key;
    ASSERT_TRUE(key.Open(root, "Partial", UCRegKey::kWrite));
    QVMain::RegSetLayerProperty(key, four);
    // preset 5 without its threshold
    key.SetValue("fifth", "PrefLayerName_05");
    key.SetValue(42.0, "PrefLayerDpi2_05");
    for (const char *v : {"BitCount", "Opacity", "MaskOpacity", "Colorize"})
      key.SetValue(int32_t(5), (std::string("PrefLayer") + v + "_05").c_str());
    for (const char *v : {"MainColor", "SubColor", "MaskColor", "PaletteColor"})
      key.SetValue(uint32_t(5), (std::string("PrefLayer") + v + "_05").c_str());
    key.SetValue(int32_t(1), "PrefLayerLock_05");
    key.SetValue(uint32_t(1), "PrefLayerPrintability_05");
    for (const char *v : {"VisibleMaskArea", "LayerizeRuler", "InvisibleRuler"})
      key.SetValue(int32_t(1), (std::string("PrefLayer") + v + "_05").c_str());
    key.SetValue(uint32_t(2), "PrefLayerMonoTraceType_05");
    // later presets are never reached
    key.SetValue("sixth", "PrefLayerName_06");
    key.Close();
  }
  QVLayerPropertyArray back;
  QVMain::InitLayerPropertyArray(back);
  // 55 is neither the factory threshold of 127 nor one of the written values 200 to 203, so it
  // shows which entries were left alone.
  for (int i = 0; i < 30; ++i) back[i]->threshold = 55;
  UCRegKey key;
  ASSERT_TRUE(key.Open(root, "Partial", UCRegKey::kRead));
  QVMain::RegQueryLayerProperty(key, back);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(back[i]->threshold, 200 + i);
  EXPECT_EQ(std::string(back[4]->name.GetStr()), "fifth");
  EXPECT_EQ(back[4]->resolution, 42.0);
  EXPECT_EQ(back[4]->monoTraceType, 2u);
  // The values of preset 5 that come before the gap were taken, while the missing threshold keeps
  // its earlier value.
  EXPECT_EQ(back[4]->threshold, 55);
  // The key does hold the name "sixth", but reading ended in preset 5, so index 5 still has its
  // factory name.
  EXPECT_EQ(std::string(back[5]->name.GetStr()), qvCoreText(1055));
  QVMain::DeleteLayerPropertyArray(four);
  QVMain::DeleteLayerPropertyArray(back);
}

// The resolution goes out both as an integer and as a double. A key that has only the integer can
// still be read, at the cost of the fraction.
TEST(QVLayerPresets, ResolutionIsWrittenTwiceAndReadFromEither) {
  QVTestMain main;
  UCTestFolder dir;
  UCFilePath root(dir.Path().c_str());
  QVLayerPropertyArray presets;
  QVMain::InitLayerPropertyArray(presets);
  presets[0]->resolution = 599.9;
  {
    UCRegKey key;
    ASSERT_TRUE(key.Open(root, "Dpi", UCRegKey::kWrite));
    QVMain::RegSetLayerProperty(key, presets);
    key.Close();
    // This second key imitates settings with a name and an integer resolution and nothing else.
    ASSERT_TRUE(key.Open(root, "OnlyDpi", UCRegKey::kWrite));
    key.SetValue("old", "PrefLayerName_01");
    key.SetValue(int32_t(599), "PrefLayerDpi_01");
    key.Close();
  }
  UCRegKey key;
  ASSERT_TRUE(key.Open(root, "Dpi", UCRegKey::kRead));
  int32_t dpi = 0;
  double dpi2 = 0;
  EXPECT_TRUE(key.GetValue(dpi, "PrefLayerDpi_01"));
  EXPECT_TRUE(key.GetValue(dpi2, "PrefLayerDpi2_01"));
  // The integer form is cut off, not rounded: 599.9 becomes 599.
  EXPECT_EQ(dpi, 599);
  EXPECT_EQ(dpi2, 599.9);
  UCRegKey old;
  ASSERT_TRUE(old.Open(root, "OnlyDpi", UCRegKey::kRead));
  // Reads into the array that was just written, so the 599.9 in entry 0 has to be replaced by 599.
  QVMain::RegQueryLayerProperty(old, presets);
  EXPECT_EQ(presets[0]->resolution, 599.0);
  EXPECT_EQ(presets[0]->bitCount, 2);  // missing: kept
  QVMain::DeleteLayerPropertyArray(presets);
}

TEST(QVLayerPresets, KindsOutsideTheListAndRepeatedCopies) {
  QVTestMain main;
  _LAYER_PROP p;
  p.name = "junk";
  p.bitCount = 9;
  // Asking for a kind without a preset clears the caller's struct instead of leaving the junk in
  // it.
  main->GetLayerProperty(p, LAYERKIND_UNKNOWN);
  EXPECT_TRUE(p.name.IsEmpty());
  EXPECT_EQ(p.bitCount, 0);
  p.bitCount = 9;
  // Storing under such a kind must change nothing; the rough preset read next still has its
  // factory bit count of 1.
  main->SetLayerProperty(p, LAYERKIND_UNKNOWN);
  main->GetLayerProperty(p, LAYERKIND_ROUGH);
  EXPECT_EQ(p.bitCount, 1);
  p.bitCount = 8;
  main->SetLayerProperty(p, LAYERKIND_ROUGH);
  // The copy owns its own presets, so the caller has to free them; the pointer comparison below
  // proves that no entry is shared with the table.
  QVLayerPropertyArray copy;
  main->GetLayerPropertyArray(copy);
  // Setting the array replaces the table's contents. Were the entries appended instead, three
  // rounds would leave 120 of them and not 30.
  for (int k = 0; k < 3; ++k) main->SetLayerPropertyArray(copy);
  ASSERT_EQ(main->m_layerProperties.GetSize(), 30);
  for (int i = 0; i < 30; ++i) EXPECT_NE(main->m_layerProperties[i], copy[i]);
  main->GetLayerProperty(p, LAYERKIND_ROUGH);
  EXPECT_EQ(p.bitCount, 8);
  QVMain::DeleteLayerPropertyArray(copy);
}

// ---- layer properties ------------------------------------------------------------------------------

class PropLayer : public QVTestLayer {
 public:
  using QVLayer::AddCopyFooter;
  void GetMonoTraceType(int &type, int &threshold) const override { type = monoType, threshold = monoThreshold; }
  // A threshold of -1 means that only the type changes and the present threshold stays.
  void SetMonoTraceType(int type, int threshold) override {
    monoType = type;
    if (threshold != -1) monoThreshold = threshold;
  }
  int monoType = 3, monoThreshold = 99;
};

// A preset names a nominal resolution class, and the layer takes the page's own resolution for
// that class. With a base of 1440, a preset of 600 becomes 720 and 150 becomes 180, while 450
// belongs to no class and is used as it is.
TEST(QVLayerProperties, PresetResolutionTakesThePagesOwnClass) {
  QVTestMain main;
  QVPageDocument page;
  page.GetPageInfo()->SetBaseResolution(1440);  // low 720, lower 360, lowest 180
  const std::pair<double, double> cases[] = {{600, 720}, {1200, 1440}, {300, 360}, {150, 180}, {450, 450}};
  for (auto [preset, expected] : cases) {
    PropLayer layer;
    // Type 1 with printability 1 picks the raster preset; the same type with printability 2 picks
    // the rough one, as the end of this test shows.
    layer.SetLayerType(1);
    layer.SetPrintability(1);
    layer.SetPageDocument(&page);
    _LAYER_PROP p;
    main->GetLayerProperty(p, LAYERKIND_RASTER);
    p.resolution = preset;
    p.opacity = 70;
    main->SetLayerProperty(p, LAYERKIND_RASTER);
    layer.SetBlendMode(4);
    layer.ResetProperty(QVPROP_RESET_RESOLUTION | QVPROP_RESET_OPACITY);
    EXPECT_EQ(layer.GetResolution(), expected) << preset;
    // The preset counts in percent but the layer does not: 70 percent arrives as 179.
    EXPECT_EQ(layer.GetTransparency(), 179);
    // The blend mode goes back to 0 although neither flag names it, whereas the name, whose flag
    // is not given, stays empty.
    EXPECT_EQ(layer.GetBlendMode(), 0u);
    EXPECT_TRUE(layer.GetName().IsEmpty());
  }
  // a rough layer takes the rough preset
  PropLayer rough;
  rough.SetLayerType(1);
  rough.SetPrintability(2);
  rough.ResetProperty(QVPROP_RESET_NAME | QVPROP_RESET_BITCOUNT | QVPROP_RESET_RESOLUTION);
  EXPECT_EQ(std::string(rough.GetName().GetStr()), qvCoreText(1051));
  EXPECT_EQ(rough.GetBitCount(), 1);
  EXPECT_EQ(rough.GetResolution(), 300.0);  // no page: the nominal class
}

TEST(QVLayerProperties, ReadBackAndCopies) {
  QVTestMain main;
  PropLayer layer;
  layer.SetLayerType(QVKIND_RASTER_V3);
  layer.SetBitCount(1);
  layer.SetTransparency(128);
  _LAYER_PROP p;
  layer.GetProperty(p);
  // At one bit per pixel the layer reports type 0 and threshold 127, not the 3 and 99 that it
  // holds. Its own values appear once the bit count is 8.
  EXPECT_EQ(p.monoTraceType, 0u);
  EXPECT_EQ(p.threshold, 127);
  EXPECT_EQ(p.opacity, 50);
  layer.SetBitCount(8);
  layer.GetProperty(p);
  EXPECT_EQ(p.monoTraceType, 3u);
  EXPECT_EQ(p.threshold, 99);

  PropLayer copy;
  copy.SetLayerType(QVKIND_RASTER_V3);
  copy.SetBitCount(8);
  // Starts from a type other than the source's 3, so that the check after copying cannot pass by
  // accident.
  copy.monoType = 1;
  layer.Lock(1);
  layer.SetMainColor(0x123);
  QVLayer::CopyProperty(&copy, &layer);
  EXPECT_EQ(copy.monoType, 3);
  EXPECT_EQ(copy.monoThreshold, 99);
  EXPECT_EQ(copy.IsLocked(), 1);
  EXPECT_EQ(copy.GetMainColor(), 0x123u);
  EXPECT_EQ(copy.GetTransparency(), 128);
}

// Special attribute 7 is reset to 0 in a copied layer, while another value such as 3 is carried
// over along with the ordinary properties.
TEST(QVLayerProperties, CopyLayerDropsSpecialAttributeSeven) {
  QVTestKinds kinds({1});
  for (auto [attribute, expected] : {std::pair{7u, 0u}, {3u, 3u}}) {
    QVTestLayer layer;
    layer.SetLayerType(1);
    layer.SetName("source");
    layer.SetSpecialAttribute(attribute);
    layer.SetPaletteIndent(2);
    layer.SetTransparency(77);
    layer.SetVisibility(0);
    std::unique_ptr<QVLayer> copy(layer.CopyLayer(1, nullptr, 0, 0));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetSpecialAttribute(), expected);
    EXPECT_EQ(std::string(copy->GetName().GetStr()), "source");
    EXPECT_EQ(copy->GetPaletteIndent(), 2);
    EXPECT_EQ(copy->GetTransparency(), 77);
    EXPECT_EQ(copy->IsVisibility(), 0);
    EXPECT_EQ(copy->GetLayerType(), 1u);
  }
}

// Member names are paired by index and the shorter list sets the limit: with three sources and two
// targets, "c" is dropped and no member is created.
TEST(QVLayerProperties, GroupMemberNamesCopyPairwise) {
  struct Group : QVTestLayer {
    Group() { SetLayerType(QVKIND_GROUP); }
    QVLayerArray *GetLayerArray() override { return &members; }
    QVLayerArray members;
  };
  Group from, to;
  from.SetName("outer");
  for (const char *name : {"a", "b", "c"}) {
    auto *m = new QVTestLayer;
    m->SetName(name);
    from.members.SimpleInsert(m, -1);
  }
  for (int i = 0; i < 2; ++i) to.members.SimpleInsert(new QVTestLayer, -1);
  QVLayer::CopyLayerName(&to, &from);
  EXPECT_EQ(std::string(to.GetName().GetStr()), "outer");
  EXPECT_EQ(std::string(to.members.GetLayer(0)->GetName().GetStr()), "a");
  EXPECT_EQ(std::string(to.members.GetLayer(1)->GetName().GetStr()), "b");
}

TEST(QVLayerProperties, CopyFooter) {
  QVTestMain main;
  const std::string s = qvCoreText(10001);
  QVPageDocument page;
  // This layer sits in the page and occupies the plain suffixed name. The layers under test only
  // point at the page and are not inserted, so it is the one they can collide with.
  auto *other = new QVTestLayer;
  other->SetName(("Layer" + s).c_str());
  page.GetLayerArray()->SimpleInsert(other, -1);
  const struct {
    std::string name;
    int flag;
    std::string expected;
  } cases[] = {
      {"Layer", 1, "Layer" + s},                   // no suffix: appended, nothing sought
      {"Layer" + s, 1, "Layer" + s + " 2"},        // already there: made unique in the page
      {"Layer" + s + " 7", 1, "Layer" + s + " 2"},
      {"Layer" + s + "x", 1, "Layer" + s + "x" + s},
      {"Layer" + s + " 7b", 1, "Layer" + s + " 7b" + s},
      {"Layer", 0, "Layer"},
  };
  // A suffix, alone or followed by a number, counts as an existing copy mark: with " 7" the number
  // is dropped and the first free one, 2, is used. Anything else after the suffix, such as "x" or
  // " 7b", makes it part of the name, and a new suffix is added.
  for (const auto &c : cases) {
    PropLayer layer;
    layer.SetPageDocument(&page);
    layer.SetName(c.name.c_str());
    layer.AddCopyFooter(c.flag, nullptr);
    EXPECT_EQ(std::string(layer.GetName().GetStr()), c.expected) << c.name;
  }
}

}  // namespace
