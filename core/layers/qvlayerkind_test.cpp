/*
 * Checks the extension tables, the kind tests, the factory with its placeholder flag, lower rulers
 * and layer ID numbering. The maker table and the ID counter are shared by the whole process, so
 * tests that depend on them set up kinds through QVTestKinds or reset the counter. Layers returned
 * by the factory go into unique_ptr, since the caller owns them.
 */
#include "core/layers/qvlayerkind.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/layers/qvlayer.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvunknownlayer.h"
#include "core/layers/qvvectorlayer.h"
#include "core/layers/testsupport/qvtestlayer.h"

namespace {

TEST(QVLayerKind, ExtensionsBothWays) {
  for (const char *e : {"qbt", "QBT", "Qbt"}) EXPECT_EQ(qvGetLayerKindOfExtension(e), 1u) << e;
  // The first two have an extension in the kind table but are left out when reading names, so they
  // give 0 just like the unknown "xyz".
  const struct {
    const char *extension;
    uint32_t kind;
  } cases[] = {{"qal", 0},         {"qfm", 0},          {"xyz", 0},        {"qra", 5},
               {"qv4", 0x80001},   {"alf", 0x20000001}, {"qtb", 0x100},    {"qrp", 0x10000001}};
  for (const auto &c : cases) EXPECT_EQ(qvGetLayerKindOfExtension(c.extension), c.kind) << c.extension;
  EXPECT_STREQ(qvGetLayerExtension(QVKIND_ALIAS), "qal");
  EXPECT_STREQ(qvGetLayerExtension(0x81), "qfm");
  EXPECT_EQ(qvGetLayerExtension(3), nullptr);
  // Covers the whole path from file name to kind, with an upper-case extension.
  EXPECT_EQ(QVLayer::GetLayerTypeFromFile(UCFilePath("/p/layer/0001.QTN")), 0x101u);
  // Every extension of the table gives back its kind, except the two the reader never names.
  for (uint32_t kind : {0x1u, 0x5u, 0x100u, 0x101u, 0x201u, 0x400u, 0x401u, 0x800u, 0x801u, 0x1001u, 0x2001u,
                        0x4001u, 0x8001u, 0x10001u, 0x20001u, 0x80001u, 0x100001u, 0x200001u, 0x400001u,
                        0x800001u, 0x1000001u, 0x2000001u, 0x4000001u, 0x8000001u, 0x10000001u, 0x20000001u,
                        0x40000001u})
    EXPECT_EQ(qvGetLayerKindOfExtension(qvGetLayerExtension(kind)), kind) << std::hex << kind;
}

TEST(QVLayerKind, LayerClassesAndKindTests) {
  EXPECT_EQ(qvGetLayerClass(0x800001), 0x2000001u);
  EXPECT_EQ(qvGetLayerClass(0x1000001), 0x1000001u);
  EXPECT_EQ(qvGetLayerClass(0x10001), 1u);
  QVTestLayer layer;
  layer.SetLayerType(0x101);
  EXPECT_TRUE(layer.IsFolderLayer());
  EXPECT_TRUE(layer.IsBitmapFolderLayer());
  EXPECT_FALSE(layer.IsNormalFolderLayer());
  layer.SetLayerType(0x40000001);
  EXPECT_TRUE(layer.IsNormalFolderLayer());
  EXPECT_TRUE(layer.IsRulerFunction());
  EXPECT_TRUE(layer.IsFrameLineLayer());
  layer.SetLayerType(0x400001);
  // The ruler class comes from the kind word alone, so the first two tests hold whatever the
  // category is. IsRulerInLayer turns true only once the category is set to 1 below, which differs
  // from the ruler category.
  EXPECT_TRUE(layer.IsRulerLayer());
  EXPECT_TRUE(layer.CanRulerInLayer());
  EXPECT_FALSE(layer.IsRulerInLayer());
  layer.keepCategory = 1;
  layer.SetLayerCategory(1);
  EXPECT_TRUE(layer.IsRulerInLayer());
  EXPECT_TRUE(layer.IsFrameLineInLayer());
  layer.SetLayerType(0x2001);
  EXPECT_TRUE(layer.IsGroupLayer());
  EXPECT_TRUE(layer.GetContainLayerFrame());
}

TEST(QVLayerKind, FactoryMakesPlaceholdersOnlyWhenAsked) {
  QVTestKinds kinds({QVKIND_BITMAP});
  QVPageDocument page;
  std::unique_ptr<QVLayer> stand(QVLayer::CreateLayer(0x201, 0xFFFFFFFF, &page, 1));
  ASSERT_TRUE(stand);
  EXPECT_EQ(stand->GetLayerType(), QVKIND_UNKNOWN);
  EXPECT_EQ(static_cast<QVUnknownLayer *>(stand.get())->GetOrgLayerType(), 0x201u);
  EXPECT_EQ(stand->GetPageDocument(), &page);
  EXPECT_EQ(QVLayer::CreateLayer(0x81, 0xFFFFFFFF, &page, 0), nullptr);
  std::unique_ptr<QVLayer> real(QVLayer::CreateLayer(0x201, 0xFFFFFFFF, &page, 0));
  EXPECT_TRUE(dynamic_cast<QVVectorLayer *>(real.get()));
  std::unique_ptr<QVLayer> raster(QVLayer::CreateLayer(QVKIND_BITMAP, 2, &page, 0));
  ASSERT_TRUE(raster);
  EXPECT_EQ(raster->GetLayerType(), QVKIND_BITMAP);
  EXPECT_EQ(raster->GetPrintability(), 2u);
  // One class serves several kind words.
  QVTestKinds more({QVKIND_RASTER_V3, QVKIND_VECTOR});
  // Kind 5 is made directly, so the placeholder flag makes no difference. Printability 7 is
  // neither 1 nor 2 and is dropped, leaving 0.
  std::unique_ptr<QVLayer> v3(QVLayer::CreateLayer(QVKIND_RASTER_V3, 7, &page, 1));
  EXPECT_EQ(v3->GetLayerType(), QVKIND_RASTER_V3);
  EXPECT_EQ(v3->GetPrintability(), 0u);
  std::unique_ptr<QVLayer> old(QVLayer::CreateLayer(QVKIND_VECTOR, 0xFFFFFFFF, &page, 0));
  ASSERT_TRUE(old);
  EXPECT_EQ(old->GetLayerType(), QVKIND_VECTOR);
  std::unique_ptr<QVLayer> held(QVLayer::CreateLayer(QVKIND_VECTOR, 0xFFFFFFFF, &page, 1));
  EXPECT_EQ(held->GetLayerType(), QVKIND_UNKNOWN);
  std::unique_ptr<QVLayer> alias(QVLayer::CreateLayer(QVKIND_ALIAS, 0xFFFFFFFF, &page, 0));
  EXPECT_TRUE(alias->IsAliasLayer());
}

TEST(QVLayerKind, LowerRulersOfBitmapFolders) {
  QVPageDocument page;
  QVTestLayer folder, plain;
  folder.SetPageDocument(&page);
  folder.SetLayerType(QVKIND_RASTER_V3);
  folder.SetPaletteIndent(1);
  plain.SetLayerType(QVKIND_BITMAP);
  std::unique_ptr<QVLayer> ruler(folder.CreateLowerRuler(QVKIND_RULER));
  ASSERT_TRUE(ruler);
  EXPECT_EQ(ruler->GetLayerType(), QVKIND_RULER);
  // One step deeper than the folder, whose indent is 1.
  EXPECT_EQ(ruler->GetPaletteIndent(), 2);
  std::unique_ptr<QVLayer> lines(folder.CreateLowerRuler(QVKIND_FRAME_LINE));
  ASSERT_TRUE(lines);
  EXPECT_EQ(lines->GetLayerType(), QVKIND_FRAME_LINE);
  // A plain bitmap is not a bitmap folder, so it gets no lower ruler.
  EXPECT_EQ(plain.CreateLowerRuler(QVKIND_RULER), nullptr);
  // 64 leaves room for all 31 rows of the kind table, so the list cannot be cut short. The 29
  // expected kinds are those rows without 0x3 and 0x81, which have no maker.
  uint32_t kinds[64];
  const int n = qvGetRegisteredLayerKinds(kinds, 64);
  // In the kind table's order, by kind word.
  const std::vector<uint32_t> expected = {
      QVKIND_BITMAP, QVKIND_RASTER_V3, QVKIND_TOMBOW,      QVKIND_TONE,  QVKIND_VECTOR, QVKIND_GUIDE,     QVKIND_TEXT,
      QVKIND_GRID,   QVKIND_TEMPLATE, QVKIND_UNKNOWN,   QVKIND_GROUP,       QVKIND_ALIAS, QVKIND_FRAME_GROUP, QVKIND_TEXT_GROUP,
      QVKIND_COLOR, QVKIND_FOLDER, QVKIND_TEXT_FOLDER, QVKIND_VECTOR_V4, QVKIND_MASK,        QVKIND_REVERSE, QVKIND_FRAME_LINE, QVKIND_TEXT_FRAME_V4, QVKIND_SELECT_AREA, QVKIND_RULER,
      0x4000001u,    0x8000001u,       0x10000001u,        QVKIND_ADJUSTMENT, QVKIND_FRAME_FOLDER};
  EXPECT_EQ(std::vector<uint32_t>(kinds, kinds + n), expected);
}

TEST(QVLayerKind, LayerIdsWrapBeforeTheLargestNumber) {
  // The last number before the wrap: it is still handed out, and the one after it is 0.
  QVLayer::ResetLayerIDCounter(0x7FFFFFFE);
  EXPECT_EQ(QVLayer::NextLayerID(), 0x7FFFFFFE);
  EXPECT_EQ(QVLayer::NextLayerID(), 0);
  EXPECT_EQ(QVLayer::NextLayerID(), 1);
  QVTestKinds kinds({QVKIND_BITMAP});
  // The two declarators are evaluated in order, so a takes 2 and b takes 3, following the 0 and 1
  // drawn above. A null page is accepted here.
  std::unique_ptr<QVLayer> a(QVLayer::CreateLayer(1, 0, nullptr, 0)), b(QVLayer::CreateLayer(1, 0, nullptr, 0));
  EXPECT_EQ(a->GetLayerID(), 2);
  EXPECT_EQ(b->GetLayerID(), 3);
  // Keeps the numbering of this test from running on into later ones.
  QVLayer::ResetLayerIDCounter();
}

}  // namespace
