/*
 * Checks alias layers and the identities that bind them to a source: storage, equality, lookup in
 * the page's list, expansion, drawing and the choice of an aliasable layer. The fixture fills one
 * page's layer array; SetOrgLayer then ties an alias to a layer there, and RefreshOrgLayer has to
 * find it again by identity. The order of insertion matters, because a folder's members are added
 * before the folder, with a larger indent.
 */
#include "core/layers/qvaliaslayer.h"

#include <gtest/gtest.h>

#include <memory>

#include "common/base/ucexception.h"
#include "core/documents/testsupport/qvarchivetest.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvrenderlayerinfo.h"
#include "core/layers/testsupport/qvtestlayer.h"

namespace {

// Counts its draws and remembers whether it was visible while drawn.
class DrawnLayer : public QVTestLayer {
 public:
  void Render(UCVOffscreen *, QVPageView *, const _RENDERLAYERINFO &) override {
    ++draws;
    visibleWhenDrawn = IsVisibility();
  }
  int draws = 0;
  // Starts at -1 so that a layer never drawn differs from one drawn while hidden, which leaves 0.
  int visibleWhenDrawn = -1;
};

TEST(QVAliasID, SectionRoundTripsInBothByteOrders) {
  QVAliasID id;
  id.CreateID();
  ASSERT_TRUE(id.IsCreatedID());
  for (uint32_t order : {4u, 8u}) {
    auto out = qvStoringArchive(order);
    id.WriteSelf(*out);
    const QVBytes bytes = qvStoredBytes(*out);
    // Four bytes of section framing and the 16-byte identifier make 20. Data4 therefore begins at
    // 4 + 4 + 2 + 2 = 12, the index checked below.
    EXPECT_EQ(bytes.size(), 20u);
    QVAliasID back;
    back.ReadSelf(*qvLoadingArchive(bytes, order));
    EXPECT_TRUE(back == id);
    // Data4 lies as it is in either order.
    EXPECT_EQ(bytes[12], id.GetID().Data4[0]);
    // Ten bytes end right after Data2, so the read breaks off inside the identifier. The target
    // must then still count as having no identity, not hold half of one.
    const QVBytes shortSection(bytes.begin(), bytes.begin() + 10);
    QVAliasID kept;
    EXPECT_THROW(kept.ReadSelf(*qvLoadingArchive(shortSection, order)), UCException);
    EXPECT_FALSE(kept.IsCreatedID());
  }
}

TEST(QVAliasID, MadeIdentitiesDifferAndClearedOnesAreEqual) {
  QVAliasID a, b, c, d;
  a.CreateID();
  b.CreateID();
  EXPECT_TRUE(a != b);
  EXPECT_TRUE(c == d);
  EXPECT_FALSE(c.IsCreatedID());
  // Copying duplicates the identity; it does not make a fresh one.
  QVAliasID copy(a);
  EXPECT_TRUE(copy == a);
  copy.ClearID();
  EXPECT_TRUE(copy == c);
  // The identifier is a version-4 one.
  EXPECT_EQ(a.GetID().Data3 >> 12, 4);
}

class AliasTest : public ::testing::Test {
 protected:
  // Layers are appended with -1, so the order of calls is the order of the list. The tests do not
  // delete the layer, which stays with the page's array.
  QVLayer *Add(uint32_t kind, int indent = 0) {
    auto *layer = new DrawnLayer;
    layer->SetLayerType(kind);
    layer->SetPageDocument(&page);
    layer->SetPaletteIndent(indent);
    layer->SetLayerID(QVLayer::NextLayerID());
    page.GetLayerArray()->SimpleInsert(layer, -1);
    return layer;
  }
  // The alias enters the list unbound; until SetOrgLayer is called it has no source.
  QVAliasLayer *AddAlias() {
    auto *alias = new QVAliasLayer;
    alias->SetPageDocument(&page);
    page.GetLayerArray()->SimpleInsert(alias, -1);
    return alias;
  }
  // Declared before the page so that it is constructed first and destroyed last, outliving the
  // page.
  QVTestMain main;
  QVPageDocument page;
};

TEST_F(AliasTest, ConstructionAndBinding) {
  QVAliasLayer alias;
  EXPECT_EQ(alias.GetLayerType(), QVKIND_ALIAS);
  EXPECT_EQ(alias.GetLayerClass(), QVKIND_ALIAS);
  EXPECT_EQ(alias.GetLayerCategory(), 1u);  // not bound yet
  EXPECT_FALSE(alias.IsModifiable());
  EXPECT_FALSE(alias.CanLock());
  EXPECT_FALSE(alias.HaveThumbnail());
  QVLayer *source = Add(QVKIND_BITMAP);
  // A layer gets its identity only when something needs it; here the binding below creates it.
  EXPECT_FALSE(source->GetAliasID().IsCreatedID());
  alias.SetOrgLayer(source, 0);
  EXPECT_TRUE(source->GetAliasID().IsCreatedID());
  EXPECT_TRUE(alias.GetOrgLayerID() == source->GetAliasID());
  // The alias never joins the page's list. Knowing the page is enough for the lookup, which
  // searches for the source, not for the alias.
  alias.SetPageDocument(&page);
  EXPECT_EQ(alias.RefreshOrgLayer(), source);
}

TEST_F(AliasTest, FileRoundTripKeepsTheSourceIdentity) {
  QVLayer *source = Add(QVKIND_BITMAP);
  QVAliasLayer alias;
  alias.SetOrgLayer(source, 0);
  for (auto set : {&QVLayer::SetMainColor, &QVLayer::SetSubColor, &QVLayer::SetPaletteColor, &QVLayer::SetMaskColor})
    (alias.*set)(0xFF000000u);  // colours read back opaque
  auto out = qvStoringArchive();
  alias.Write(*out);
  QVAliasLayer back;
  back.Read(*qvLoadingArchive(qvStoredBytes(*out)));
  EXPECT_TRUE(back.GetOrgLayerID() == source->GetAliasID());
  // Writing the reloaded alias again compares every stored byte, not just the source identity.
  auto again = qvStoringArchive();
  back.Write(*again);
  EXPECT_EQ(qvStoredBytes(*again), qvStoredBytes(*out));
  // Through the factory: the kind word of the header picks the alias class.
  std::unique_ptr<QVLayer> made(QVLayer::CreateLayer(*qvLoadingArchive(qvStoredBytes(*out)), &page, 0));
  ASSERT_TRUE(made);
  EXPECT_TRUE(made->IsAliasLayer());
}

TEST_F(AliasTest, FindAndReplaceIdentities) {
  QVLayer *plain = Add(QVKIND_BITMAP);
  QVLayer *source = Add(QVKIND_BITMAP);
  QVAliasLayer *alias = AddAlias();
  alias->SetOrgLayer(source, 0);
  QVLayerArray *list = page.GetLayerArray();
  EXPECT_EQ(list->FindAliasLayer(&source->GetAliasID()), source);
  // A cleared identity finds the first layer without one, never an alias.
  QVAliasID cleared;
  EXPECT_EQ(list->FindAliasLayer(&cleared), plain);
  QVAliasID other;
  other.CreateID();
  EXPECT_EQ(list->FindAliasLayer(&other), nullptr);
  QVAliasID from = source->GetAliasID();
  // Only the identity kept by the alias changes. The source retains its own, so no layer of the
  // page carries the new one and the refresh finds nothing.
  list->ReplaceAliasID(&from, &other);
  EXPECT_TRUE(alias->GetOrgLayerID() == other);
  EXPECT_EQ(alias->RefreshOrgLayer(), nullptr);
}

TEST_F(AliasTest, ExpandsToTheFolderAndItsMembersAndDrawsAHiddenSource) {
  // List order is deep, inner, folder, a plain bitmap, alias. Expanding the folder gives the
  // folder first and then deep; inner is left out as an alias, and the bitmap at indent 0 is no
  // member.
  auto *deep = static_cast<DrawnLayer *>(Add(QVKIND_BITMAP, 1));
  QVAliasLayer *inner = AddAlias();
  inner->SetPaletteIndent(1);
  auto *folder = static_cast<DrawnLayer *>(Add(QVKIND_RASTER_V3));  // a bitmap folder
  Add(QVKIND_BITMAP);
  QVAliasLayer *alias = AddAlias();
  alias->SetOrgLayer(folder, 0);
  inner->SetOrgLayer(deep, 0);
  QVLayerPtrArray shown;
  alias->ExpandAliasLayer(shown);
  ASSERT_EQ(shown.GetSize(), 2);
  EXPECT_EQ(shown[0], folder);
  EXPECT_EQ(shown[1], deep);
  folder->SetVisibility(0);
  deep->SetVisibility(0);
  _RENDERLAYERINFO info;
  // The null target and view are harmless here because DrawnLayer ignores its arguments. The
  // hidden source is shown for its own draw and hidden again afterwards, while its member is drawn
  // with its flag still 0.
  alias->Render(nullptr, nullptr, info);
  EXPECT_EQ(folder->draws, 1);
  EXPECT_EQ(folder->visibleWhenDrawn, 1);
  EXPECT_FALSE(folder->IsVisibility());
  EXPECT_EQ(deep->draws, 1);
  EXPECT_EQ(deep->visibleWhenDrawn, 0);
}

TEST_F(AliasTest, WhichLayersMayBeAliased) {
  for (uint32_t kind : {QVKIND_TOMBOW, QVKIND_GRID, QVKIND_UNKNOWN, QVKIND_ALIAS, QVKIND_MASK, QVKIND_FOLDER}) {
    QVTestLayer layer;
    layer.SetLayerType(kind);
    EXPECT_FALSE(QVAliasLayer::CanDropAlias(&layer)) << std::hex << kind;
  }
  QVLayer *a = Add(QVKIND_BITMAP);
  QVLayer *b = Add(QVKIND_BITMAP);
  EXPECT_TRUE(QVAliasLayer::CanDropAlias(a));
  QVLayerPtrArray both;
  both.Add(a);
  both.Add(b);
  a->Select(1);
  b->Select(1);
  EXPECT_EQ(QVAliasLayer::CanDropAlias(page.GetLayerArray(), both), nullptr);
  // Both layers remain in the list passed in; the selection flag alone decides which of them
  // counts.
  b->Select(0);
  EXPECT_EQ(QVAliasLayer::CanDropAlias(page.GetLayerArray(), both), a);
  // A selected ruler inside a selected folder does not count against the folder.
  auto *ruler = static_cast<QVTestLayer *>(Add(QVKIND_RULER, 1));
  ruler->keepCategory = 1;
  ruler->SetLayerCategory(1);
  QVLayer *holder = Add(QVKIND_RASTER_V3);
  ruler->Select(1);
  holder->Select(1);
  a->Select(0);
  QVLayerPtrArray selection;
  selection.Add(ruler);
  selection.Add(holder);
  EXPECT_EQ(QVAliasLayer::CanDropAlias(page.GetLayerArray(), selection), holder);
  QVLayerPtrArray alone;
  alone.Add(ruler);
  // Without its folder in the list the same selected ruler is refused, so the earlier answer came
  // from the folder.
  EXPECT_EQ(QVAliasLayer::CanDropAlias(page.GetLayerArray(), alone), nullptr);
}

}  // namespace
