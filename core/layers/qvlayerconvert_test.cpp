/*
 * Checks which layers can be written at older save versions, what they turn into and which pairs
 * can merge. One helper fills in the version and the check-only flag, runs the conversion and
 * frees what it made, unless the test passes its own info to look at the result. Plain test layers
 * with a settable kind serve where the kind is what matters. Layers that depend on their folder
 * are first placed in the list of a page, from the bottom up.
 */
#include <gtest/gtest.h>

#include <memory>
#include <tuple>

#include "core/layers/qvfolderlayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/testsupport/qvpagetest.h"
#include "core/layers/qvrulerlayer.h"
#include "core/layers/qvvectorv4layer.h"
#include "core/layers/testsupport/qvtestlayer.h"

namespace qvlayerconvert_test {

namespace {

using Info = QVLayer::CHECKANDCONVERTINFO;

// A third-generation raster layer whose older forms succeed or fail as told.
class RasterDouble : public QVTestLayer {
 public:
  // converts decides whether the older forms come back as a layer or as null, which plays a failed
  // conversion.
  RasterDouble(int bits, bool converts) : m_converts(converts) {
    SetLayerType(QVKIND_RASTER_V3);
    SetBitCount(bits);
  }
  QVLayer *ConvertV2Layer() override { return Made(); }
  QVLayer *ConvertV3Layer() override { return Made(); }
  int made = 0;

 private:
  QVLayer *Made() {
    // Counted before the outcome, so a failed attempt is counted too.
    ++made;
    return m_converts ? new QVTestLayer : nullptr;
  }
  bool m_converts;
};

// Runs one check and gives the verdict; what it made is freed.
int Check(QVLayer &layer, uint16_t version, int checkOnly, Info *out = nullptr) {
  Info local;
  // With out given, the test keeps converted and must delete it; otherwise it is freed below.
  Info &info = out ? *out : local;
  info.saveVersion = version;
  info.checkOnly = checkOnly;
  const int ok = layer.CheckAndConvertLayer(info);
  if (!out) {
    delete info.converted;
    info.extraLayers.AllDelete();
  }
  return ok;
}

TEST(QVLayerConvert, RasterLayersTakeTheirOlderForms) {
  for (int checkOnly : {0, 1}) {
    RasterDouble full(32, true);
    Info info;
    ASSERT_EQ(Check(full, 0x400, checkOnly, &info), 1) << checkOnly;
    EXPECT_NE(info.converted, nullptr) << "converted even when only checking";
    EXPECT_EQ(info.layerCount, 1);
    delete info.converted;
  }
  RasterDouble gray(8, true);
  Info info;
  EXPECT_EQ(Check(gray, 0x400, 0, &info), 1);
  EXPECT_EQ(info.converted, nullptr);
  // At 0x200 the flag matters: checking makes nothing, converting makes one layer.
  EXPECT_EQ(Check(gray, 0x200, 1), 1);
  EXPECT_EQ(gray.made, 0);
  EXPECT_EQ(Check(gray, 0x200, 0), 1);
  EXPECT_EQ(gray.made, 1);
  RasterDouble failing(32, false);
  Info failed;
  EXPECT_EQ(Check(failing, 0x400, 1, &failed), 0);
  EXPECT_EQ(failed.layerCount, 0);
  EXPECT_EQ(Check(failing, 0x200, 0), 0);
}

TEST(QVLayerConvert, OneTemplateAtTheOldestVersion) {
  QVTestKinds kinds({QVKIND_TEMPLATE});
  QVTestLayer a, b;
  for (QVTestLayer *t : {&a, &b}) {
    t->SetLayerType(QVKIND_TEMPLATE);
    t->SetPaletteIndent(2);
  }
  // Both templates share this info, so the first one leaves its mark for the second.
  Info info;
  info.saveVersion = 0x200;
  ASSERT_EQ(a.CheckAndConvertLayer(info), 1);
  std::unique_ptr<QVLayer> copy(info.converted);
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->GetPaletteIndent(), 0);
  EXPECT_EQ(static_cast<QVTestLayer *>(copy.get())->StoredCategory(), QVCATEGORY_TEMPLATE);
  EXPECT_EQ(b.CheckAndConvertLayer(info), 0);
  EXPECT_EQ(info.layerCount, 1);
  EXPECT_EQ(Check(b, 0x400, 1), 1);
}

TEST(QVLayerConvert, CurrentVectorLayers) {
  QVVectorV4Layer deep;
  deep.SetLayerType(QVKIND_VECTOR_V4);
  deep.SetBitCount(32);
  EXPECT_EQ(Check(deep, 0x400, 0), 0);
  EXPECT_EQ(Check(deep, 0x200, 1), 0);
  QVVectorV4Layer plain;
  plain.SetLayerType(QVKIND_VECTOR_V4);
  plain.Create(8, 8, 8, 300, "strokes");
  plain.SetPaletteIndent(1);
  plain.SetMainColor(0x42);
  {
    // Takes the maker for this kind out, so that no older layer can be created, and keeps it to
    // put back for the checks that follow.
    const QVLayerMaker real = qvRegisterLayerClass(QVKIND_VECTOR, nullptr);
    EXPECT_EQ(Check(plain, 0x400, 0), 0) << "no older vector class to convert into";
    qvRegisterLayerClass(QVKIND_VECTOR, real);
  }
  EXPECT_EQ(Check(plain, 0x400, 1), 1);
  QVTestKinds kinds({QVKIND_VECTOR});
  Info info;
  ASSERT_EQ(Check(plain, 0x400, 0, &info), 1);
  std::unique_ptr<QVLayer> old(info.converted);
  ASSERT_TRUE(old);
  EXPECT_EQ(old->GetLayerType(), QVKIND_VECTOR);
  // 2 bits rather than the 8 of the source, because the conversion creates the older layer with a
  // fixed depth.
  EXPECT_EQ(old->GetBitCount(), 2);
  EXPECT_EQ(old->GetResolution(), 300.0);
  EXPECT_EQ(old->GetPaletteIndent(), 1);
  EXPECT_EQ(old->GetMainColor(), 0x42u);
}

TEST(QVLayerConvert, RulersNeedABasicObjectAtTheOldestVersion) {
  QVRulerLayer ruler;
  ruler.SetLayerType(QVKIND_RULER);
  // Types 4 and 6 lie outside the range 0 to 3 that counts at 0x200, so the layer passes there
  // only once a type 3 joins them.
  ruler.AddRulerObject(new QVRulerObject(4));
  ruler.AddRulerObject(new QVRulerObject(6));
  EXPECT_EQ(Check(ruler, 0x200, 0), 0);
  EXPECT_EQ(Check(ruler, 0x400, 0), 1);
  ruler.AddRulerObject(new QVRulerObject(3));
  EXPECT_EQ(Check(ruler, 0x200, 0), 1);
  Info inGroup;
  inGroup.inGroup = 1;
  // In a group even the basic object does not help once the layer is indented.
  ruler.SetPaletteIndent(1);
  EXPECT_EQ(Check(ruler, 0x200, 0, &inGroup), 0);
}

TEST(QVLayerConvert, FoldersThatBecomeGroups) {
  QVPageDocument page;
  qvTestGeometry(page, 16, 16);
  QVLayerArray &list = *page.GetLayerArray();
  auto *member = new QVTestLayer;
  member->SetLayerType(1);
  member->SetPaletteIndent(1);
  auto *folder = static_cast<QVFolderLayer *>(QVLayer::CreateLayer(QVKIND_FOLDER, 0, &page, 0));
  folder->Create(16, 16, 8, 600, "folder");
  member->SetPageDocument(&page);
  // The member goes in first and so lies beneath its folder, at indent 1.
  list.SimpleInsert(member, -1);
  list.SimpleInsert(folder, -1);
  EXPECT_EQ(Check(*folder, 0x200, 0), 0) << "a plain folder has no older form";
  EXPECT_EQ(Check(*folder, 0x400, 0), 1);
  EXPECT_EQ(Check(*member, 0x400, 0), 1);
  folder->SetUsePreview(1);
  Info counted;
  EXPECT_EQ(Check(*folder, 0x200, 1, &counted), 1);
  EXPECT_EQ(counted.converted, nullptr);
  EXPECT_EQ(counted.layerCount, 1);
  Info grouped;
  ASSERT_EQ(Check(*folder, 0x200, 0, &grouped), 1);
  std::unique_ptr<QVLayer> group(grouped.converted);
  ASSERT_TRUE(group && group->IsGroupLayer());
  EXPECT_EQ(group->GetLayerArray()->GetCount(), 1);
  EXPECT_EQ(Check(*folder, 0x400, 0), 1);
  // the member goes with its folder's group, not on its own
  EXPECT_EQ(Check(*member, 0x400, 0), 0);
  // nested marks a layer handled as part of its group, so the refusal above does not apply.
  Info nested;
  nested.nested = 1;
  EXPECT_EQ(Check(*member, 0x400, 0, &nested), 1);
  // A text folder does not become a group: the member is written on its own again, and the folder
  // is refused at 0x200.
  folder->SetLayerType(QVKIND_TEXT_FOLDER);
  EXPECT_EQ(Check(*member, 0x400, 0), 1);
  EXPECT_EQ(Check(*folder, 0x200, 1), 0);
}

TEST(QVLayerConvert, OnlyTheFirstMaskOfAFrameFolder) {
  QVTestKinds kinds({QVKIND_MASK});
  QVPageDocument page;
  QVLayerArray &list = *page.GetLayerArray();
  QVTestLayer *lower = new QVTestLayer, *upper = new QVTestLayer, *frame = new QVTestLayer, *loose = new QVTestLayer;
  // Inserted from the bottom up: lower at 0, upper at 1, the frame folder at 2 and loose at 3,
  // outside it.
  for (auto [layer, kind, indent] : {std::tuple{lower, QVKIND_MASK, 1}, {upper, QVKIND_MASK, 1},
                                     {frame, QVKIND_FRAME_FOLDER, 0}, {loose, QVKIND_MASK, 0}}) {
    layer->SetLayerType(kind);
    layer->SetPaletteIndent(indent);
    layer->SetPageDocument(&page);
    list.SimpleInsert(layer, -1);
  }
  EXPECT_EQ(Check(*lower, 0x400, 0), 0);
  EXPECT_EQ(Check(*loose, 0x400, 0), 0) << "outside a frame folder";
  Info info;
  ASSERT_EQ(Check(*upper, 0x400, 0, &info), 1);
  std::unique_ptr<QVLayer> copy(info.converted);
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->GetPaletteIndent(), 0);
  Info group;
  group.inGroup = 1;
  EXPECT_EQ(Check(*lower, 0x400, 0, &group), 1);
}

TEST(QVLayerConvert, MergeCompatibility) {
  const struct {
    // a is the layer asked and b its partner. The pair 0x201 and 0x80001 stands in both orders
    // because only one of them merges without a conversion.
    uint32_t a, b;
    int bitsA, bitsB;
    int can, needs;
  } cases[] = {
      {1, 1, 2, 2, 1, 0},         {1, 1, 2, 8, 1, 1},          {5, 1, 2, 2, 1, 1},
      {1, 0x400, 2, 2, 0, 0},     {0x100, 0x100, 2, 2, 0, 0},  {0x400, 0x400, 2, 2, 1, 0},
      {0x800, 0x800, 2, 2, 0, 0}, {0x201, 0x80001, 2, 2, 1, 0}, {0x80001, 0x201, 2, 2, 1, 1},
      {0x100001, 0x100001, 2, 2, 1, 0}, {0x101, 1, 2, 2, 1, 1}, {0x101, 0x400, 2, 2, 0, 0},
      {0x2000001, 0x400001, 2, 2, 1, 1}, {0x2000001, 0x4000001, 2, 2, 0, 0}, {0x400, 0x800, 2, 2, 0, 0},
  };
  for (const auto &c : cases) {
    QVTestLayer a, b;
    a.SetLayerType(c.a);
    b.SetLayerType(c.b);
    a.SetBitCount(c.bitsA);
    b.SetBitCount(c.bitsB);
    // Starting at -1 shows that both answers are written, also for a refusal.
    int can = -1, needs = -1;
    a.IsLayerMerge(&b, can, needs);
    EXPECT_EQ(can, c.can) << std::hex << c.a << " with " << c.b;
    EXPECT_EQ(needs, c.needs) << std::hex << c.a << " with " << c.b;
  }
}

}  // namespace

}  // namespace qvlayerconvert_test
