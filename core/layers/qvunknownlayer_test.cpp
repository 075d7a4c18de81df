#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/file/testsupport/uctestfolder.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/documents/testsupport/qvpagetest.h"
#include "common/base/ucexception.h"
#include "core/frames/qvrulerguide.h"
#include "core/frames/qvrulervanish.h"
#include "core/frames/qvrulervanishlayer.h"
#include "core/layers/qvunknownlayer.h"
#include "core/layers/qvvectorlayer.h"
#include "core/layers/qvvectorv4layer.h"
#include "core/text/qvtextgrouplayer.h"
#include "core/vector/qvvec4database.h"
#include "core/layers/testsupport/qvtestlayer.h"

namespace qvunknownlayer_test {

namespace {

// One placeholder serves the whole table, so the rows also show that changing the kind alone
// switches name, category and convertibility. Kind 0x81 has no case in those switches and must get
// the fallbacks: not convertible, category 1, the unknown name.
TEST(QVUnknownLayer, NewPlaceholderAndCategories) {
  QVUnknownLayer layer;
  EXPECT_EQ(layer.GetLayerType(), QVKIND_UNKNOWN);
  EXPECT_EQ(layer.GetPrintability(), 3u);
  EXPECT_FALSE(layer.IsDrawable());
  EXPECT_FALSE(layer.IsVisibility());
  EXPECT_FALSE(layer.CanLock());
  EXPECT_FALSE(layer.CanColorize());
  EXPECT_FALSE(layer.GetOrgLayer());
  struct Case {
    uint32_t kind;
    int convertible;
    uint32_t category;
    const char *name;
  };
  const Case cases[] = {
      {0x201, 1, 1, "Older Vector Layer"},
      {0x1001, 1, 1, "Older Group"},
      {0x2001, 1, 1, "Older Frame Group"},
      {0x4001, 1, 1, "Older Text Group"},
      {0x4000001, 1, QVKIND_RULER, "Older Perspective Ruler Layer"},
      {0x8000001, 1, QVKIND_RULER, "Older Concentric Ruler Layer"},
      {0x10000001, 1, QVKIND_RULER, "Older Parallel Ruler Layer"},
      {0x81, 0, 1, "Unknown Layer"},
  };
  QVTestMain main;
  for (const Case &c : cases) {
    layer.SetOrgLayerType(c.kind);
    EXPECT_EQ(layer.IsConvertable(), c.convertible) << c.kind;
    EXPECT_EQ(layer.GetLayerCategory(), c.category) << c.kind;
    // Two different refusals meet here: 0x81 fails on its kind, the other seven on the absent file
    // path.
    EXPECT_FALSE(layer.ReadOrgLayer()) << c.kind;  // no file
    UCString name;
    layer.GetOrgLayerTypeName(name);
    EXPECT_STREQ(name.GetStr(), c.name) << c.kind;
  }
}

// Holds the folder with the saved page and the name of the older layer's file, for tests that open
// the page afresh.
struct PlaceholderPage {
  UCTestFolder folder;
  std::string keptName;

  // A page whose bottom layer is of an older kind, saved while a class stood in for that kind.
  PlaceholderPage() {
    QVTestKinds kinds({QVRulerVanishLayer::kParallel});
    QVPageDocument page;
    qvTestGeometry(page, 64, 64);
    QVLayer *old = qvAddLayer(page, QVRulerVanishLayer::kParallel, 8, "old");
    qvAddLayer(page, QVKIND_RASTER_V3, 8, "top");
    UCFilePath path = folder.PathOf("page.qpg");
    // EXPECT rather than ASSERT, because a fatal assertion returns from its function and cannot be
    // used in a constructor.
    EXPECT_TRUE(page.OnSaveDocument(&path));
    UCFilePath file;
    old->GetDocumentFilePath(file);
    UCString name;
    // Read after the save, when the layer has its file.
    file.GetFileName(name);
    keptName = name.GetStr();
  }
  std::string Kept() const { return folder.Native("layer/" + keptName); }
};

// Saves the page in place and then into a new folder; the kept file must come out byte for byte
// the same both times, as writing it from the placeholder would lose the class data.
TEST(QVUnknownLayer, KeptFileSurvivesSaveAndSaveAs) {
  QVTestMain main;
  PlaceholderPage fixture;
  const std::vector<unsigned char> original = UCTestFolder::ReadBytes(fixture.Kept());
  // An empty original would make the comparisons below prove little.
  ASSERT_FALSE(original.empty());
  // A file only the unread layer could have claimed.
  const std::string member = fixture.folder.Native("layer/member.qbt");
  UCTestFolder::WriteBytes(member, {1, 2, 3});

  QVPageDocument page;
  UCFilePath path = fixture.folder.PathOf("page.qpg");
  ASSERT_TRUE(page.OnOpenDocument(path));
  ASSERT_EQ(page.GetLayerCount(), 2);
  auto *held = dynamic_cast<QVUnknownLayer *>(page.GetLayer(0));
  ASSERT_TRUE(held);
  EXPECT_EQ(held->GetOrgLayerType(), QVRulerVanishLayer::kParallel);
  EXPECT_FALSE(held->GetOrgLayer());  // its class cannot read the file
  // Changes the layer above, so the save has something new to write while the placeholder itself
  // is untouched.
  page.GetLayer(1)->SetName("top2");
  page.GetLayer(1)->PushModify();
  ASSERT_TRUE(page.OnSaveDocument(nullptr));
  EXPECT_EQ(UCTestFolder::ReadBytes(fixture.Kept()), original);
  // No loaded layer lists this file, so a save that cleared unclaimed files out of the layer
  // folder would fail here.
  EXPECT_EQ(UCTestFolder::ReadBytes(member), (std::vector<unsigned char>{1, 2, 3}));

  UCTestFolder other;
  UCFilePath moved = other.PathOf("page.qpg");
  ASSERT_TRUE(page.OnSaveDocument(&moved));
  EXPECT_EQ(UCTestFolder::ReadBytes(other.Native("layer/" + fixture.keptName)), original);

  // An explicit save of the placeholder copies its file rather than writing a header-only one.
  UCFilePath single = other.PathOf("single.qrp");
  ASSERT_TRUE(held->OnSaveDocument(&single));
  EXPECT_EQ(UCTestFolder::ReadBytes(other.Native("single.qrp")), original);
}

// Rasters reached from a layer through older groups, the layers they stand for, and the group an
// older balloon keeps inside its own file.
int RastersIn(QVLayer *layer) {
  // GetOrgLayer and GetBackupTextFrame can give null, which counts as 0, so the calls below need
  // no check of their own.
  if (!layer) return 0;
  if (layer->GetLayerType() == QVKIND_RASTER_V3) return 1;
  // The steps add up because one layer can take several: a text group counts its members and then
  // the group it keeps.
  int n = 0;
  if (auto *held = dynamic_cast<QVUnknownLayer *>(layer)) n += RastersIn(held->GetOrgLayer());
  if (layer->IsGroupLayer())
    for (int i = 0; i < layer->GetLayerArray()->GetCount(); ++i) n += RastersIn(layer->GetLayerArray()->GetLayer(i));
  if (auto *balloon = dynamic_cast<QVTextGroupLayer *>(layer)) n += RastersIn(balloon->GetBackupTextFrame());
  return n;
}

// Older groups list member files beside their own; a copy of the page into a new folder takes them all.
TEST(QVUnknownLayer, OlderGroupsSavedAsANewPageKeepEveryMemberFile) {
  // Both cases put one raster among the outer group's own members and one in a second group, so a
  // copy that misses the second group gives 1 or fails to load instead of giving 2.
  QVTestMain main;
  auto raster = [](QVPageDocument &page, const char *name) {
    return page.CreateNewLayer(0, 0, 8, 600, name, QVKIND_RASTER_V3, 1);
  };
  // The last argument 0 asks for the older class itself, which the cast relies on; with 1, as in
  // the vector test, a placeholder comes back.
  auto group = [](QVPageDocument &page, uint32_t kind) {
    return static_cast<QVGroupLayer *>(QVLayer::CreateLayer(kind, 0xFFFFFFFFu, &page, 0));
  };
  const struct {
    const char *what;
    std::function<QVLayer *(QVPageDocument &)> make;
  } cases[] = {
      {"a balloon and the group it keeps",
       [&](QVPageDocument &page) -> QVLayer * {
         auto *balloon = static_cast<QVTextGroupLayer *>(group(page, 0x4001));
         balloon->AddLayer(raster(page, "ink"));
         auto *kept = new QVTextGroupLayer;
         // Made with new rather than CreateLayer, so the page has to be set by hand.
         kept->SetPageDocument(&page);
         kept->AddLayer(raster(page, "kept ink"));
         balloon->SetBackupTextFrame(kept);
         return balloon;
       }},
      {"a group in a group",
       [&](QVPageDocument &page) -> QVLayer * {
         QVGroupLayer *outer = group(page, 0x1001), *inner = group(page, 0x1001);
         inner->AddLayer(raster(page, "deep ink"));
         outer->AddLayer(inner);
         outer->AddLayer(raster(page, "ink"));
         return outer;
       }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    UCTestFolder folder, other;
    UCFilePath path = folder.PathOf("page.qpg"), moved = other.PathOf("page.qpg");
    {
      // This page is gone before the file is opened again, so the counts below come from disk.
      QVPageDocument page;
      qvTestGeometry(page, 64, 64);
      page.GetLayerArray()->SimpleInsert(c.make(page), -1);
      ASSERT_TRUE(page.OnSaveDocument(&path));
    }
    // Gives -1 when the page does not open or does not hold exactly one layer, which keeps a load
    // failure apart from a page with 0 rasters.
    auto rasters = [](UCFilePath at) {
      QVPageDocument page;
      return page.OnOpenDocument(at) && page.GetLayerCount() == 1 ? RastersIn(page.GetLayer(0)) : -1;
    };
    // Checked on the first page before the copy, so that a wrong count later points at the
    // copying.
    ASSERT_EQ(rasters(path), 2);
    QVPageDocument page;
    ASSERT_TRUE(page.OnOpenDocument(path));
    ASSERT_TRUE(page.OnSaveDocument(&moved));
    EXPECT_EQ(rasters(moved), 2);
  }
}

TEST(QVUnknownLayer, LoadsItsKeptLayerWhenTheKindHasAClass) {
  QVTestMain main;
  PlaceholderPage fixture;
  QVTestKinds kinds({QVRulerVanishLayer::kParallel});
  QVPageDocument page;
  UCFilePath path = fixture.folder.PathOf("page.qpg");
  ASSERT_TRUE(page.OnOpenDocument(path));
  auto *held = dynamic_cast<QVUnknownLayer *>(page.GetLayer(0));
  ASSERT_TRUE(held);
  ASSERT_TRUE(held->GetOrgLayer());
  EXPECT_TRUE(dynamic_cast<QVTestLayer *>(held->GetOrgLayer())) << "not the class registered for the kind";
  UCFilePath own(fixture.Kept().c_str());
  // With a source loaded the question goes to that source, which must still claim the kept file.
  EXPECT_TRUE(held->IsOwnLayerFile(own));

  auto *source = static_cast<QVTestLayer *>(held->GetOrgLayer());
  held->RenderThumbnail(nullptr, 0);
  EXPECT_EQ(source->thumbnailsRendered, 1);
}

// Follows one curve through saving, reopening, loading by a placeholder and conversion to a layer
// with one stroke.
TEST(QVUnknownLayer, OlderVectorLayerReopensAndConvertsToTheCurrentKind) {
  QVTestMain main;
  UCTestFolder folder;
  UCFilePath path = folder.PathOf("page.qpg");
  {
    QVPageDocument page;
    qvTestGeometry(page, 64, 64);
    auto *old = dynamic_cast<QVVectorLayer *>(qvAddLayer(page, QVKIND_VECTOR, 2, "lines", 1));
    ASSERT_TRUE(old && old->GetDataBase());
    _VREGISTINFO info{};
    info.color = 0xFF000000;
    info.penHead.Set(1, 0, 24, 0, nullptr, 0);
    _VCURVE c{};
    c.start = {800, 800};
    c.control = {1600, 800};
    c.end = {2400, 1600};
    ASSERT_NE(old->GetDataBase()->RegPacketFromCurve(&c, 1, nullptr, info), 0);
    // Read back from the converted layer at the end, so the colour and the transparency must
    // survive the file as well as the conversion.
    old->SetMainColor(0xFF112233);
    old->SetTransparency(128);
    ASSERT_TRUE(page.OnSaveDocument(&path));
  }
  QVPageDocument page;
  ASSERT_TRUE(page.OnOpenDocument(path));
  // The page opens the layer as itself; a placeholder over its file, as a group member or a material
  // is held, converts it.
  UCFilePath file;
  ASSERT_TRUE(page.GetLayer(0)->GetDocumentFilePath(file));
  std::unique_ptr<QVLayer> placeholder(QVLayer::CreateLayer(QVKIND_VECTOR, 0xFFFFFFFF, &page, 1));
  auto *held = dynamic_cast<QVUnknownLayer *>(placeholder.get());
  ASSERT_TRUE(held);
  // Ties the placeholder to the file; ReadOrgLayer returns 0 without a path.
  ASSERT_TRUE(held->OnOpenDocument(file));
  ASSERT_TRUE(held->ReadOrgLayer());
  EXPECT_EQ(held->GetOrgLayerType(), QVKIND_VECTOR);
  auto *kept = dynamic_cast<QVVectorLayer *>(held->GetOrgLayer());
  ASSERT_TRUE(kept);
  ASSERT_EQ(kept->GetDataBase()->GetPacketCount(), 1);
  const QVVectorPacket &t = kept->GetDataBase()->GetPacketTable();
  // Index 1 is the curve's end point, set to 2400, 1600 above, so this shows that the geometry
  // came back and not just the packet count.
  EXPECT_EQ(t.GetRecPoint(t.GetPacketRec(t.GetPacketHead()), 1).x, 2400);

  QVLayerPtrArray out;
  held->ConvertCurrentlyLayer(out);
  ASSERT_EQ(out.GetSize(), 1);
  // Taken over here, as the list's layers are the caller's to delete after a successful
  // conversion.
  std::unique_ptr<QVLayer> made(out[0]);
  auto *v4 = dynamic_cast<QVVectorV4Layer *>(made.get());
  ASSERT_TRUE(v4);
  EXPECT_EQ(v4->GetDataBase()->GetStroke().GetCount(), 1);
  // The conversion copies these values one by one after the strokes, so a copy step dropped there
  // shows up here.
  EXPECT_EQ(v4->GetPaletteIndent(), 1);
  EXPECT_EQ(v4->GetMainColor(), 0xFF112233u);
  EXPECT_EQ(v4->GetTransparency(), 128);
  EXPECT_EQ(v4->GetWidth(), 64);
  // The conversion must use the source already loaded: a second ReadOrgLayer would delete it and
  // leave kept pointing at freed memory.
  EXPECT_EQ(held->GetOrgLayer(), kept) << "the placeholder stays as it was";
}

// Fails when asked for the third vanishing point.
struct BrokenVanish : QVRulerVanishLayer {
  void GetVanishPointInfo(_VANISHPOINTINFO &out, int index) const override {
    // Points 0 and 1 have been converted by now, so the error strikes with a half-built ruler that
    // has to be freed on the way out.
    if (index == 2) ucThrowError(UC_ERR_PARAMETER);
    QVRulerVanishLayer::GetVanishPointInfo(out, index);
  }
};

// An older ruler layer filled as a stored one would be.
struct OlderRuler : QVRulerVanishLayer {
  // Fills the base class's own storage, which its getters then hand to the conversion.
  void SetPoint(int i, const _VANISHPOINTINFO &p) { m_points[i] = p; }
  void SetCentre(const UCPointD &p) { m_centre.point = p; }
};

// Hands the sources over in memory, changing kind and source together, and compares the new
// ruler's fields with the values put in.
TEST(QVUnknownLayer, OlderRulersConvertToOneRulerLayer) {
  QVPageDocument page;
  auto *older = new OlderRuler;
  older->SetName("persp");
  QVRulerVanishLayer::_VANISHPOINTINFO p;
  p.position = UCPointD(10, 20), p.vanishType = 1, p.selected = 1, p.snap = 0;
  p.throughPoints.push_back({UCPointD(5, 6), 1});
  // The three points are filled alike and the last one is checked, so a conversion loop that stops
  // early is caught.
  for (int i = 0; i < 3; ++i) older->SetPoint(i, p);
  QVUnknownLayer held;
  held.SetPageDocument(&page);
  held.SetOrgLayerType(0x4000001);
  // From here held owns the source and deletes it, which is why it is made with new and not kept
  // in a unique_ptr.
  held.SetOrgLayer(older);
  QVLayerPtrArray out;
  held.ConvertCurrentlyLayer(out);
  ASSERT_EQ(out.GetSize(), 1);
  std::unique_ptr<QVLayer> ruler(out[0]);
  EXPECT_EQ(ruler->GetLayerType(), QVKIND_RULER);
  EXPECT_EQ(ruler->GetName(), "persp");
  ASSERT_EQ(ruler->GetRulerCount(), 1);
  auto *vanish = dynamic_cast<QVRulerVanishV3 *>(ruler->GetRulerObject(0));
  ASSERT_TRUE(vanish);
  ASSERT_EQ(vanish->GetVanishCount(), 3);
  const auto *third = vanish->GetVanishPointInfoDirect(2);
  EXPECT_EQ(third->position, UCPointD(10, 20));
  EXPECT_EQ(third->vanishType, 1u);
  EXPECT_EQ(third->selected, 1);
  EXPECT_EQ(third->snap, 0);
  // Lock and the assist values are not copied from the older point; these are the new ruler's
  // defaults, left in place.
  EXPECT_EQ(third->lock, 0);
  EXPECT_EQ(third->assistStep, 5.0);
  EXPECT_EQ(third->assistColor, 0xFFC0C0C0u);
  ASSERT_EQ(third->guides.size(), 1u);
  EXPECT_EQ(third->guides[0].points[0], UCPointD(5, 6));
  EXPECT_EQ(third->guides[0].pointSelected[0], 1);
  // The older through point has one position, 5, 6, which went to the first end; the second end
  // stays at zero.
  EXPECT_EQ(third->guides[0].points[1], UCPointD(0, 0));

  // Concentric and parallel rulers carry their centre and angle.
  auto *centre = new OlderRuler;
  centre->SetCentre(UCPointD(3, 4));
  // The kind changes along with the source because the conversion picks the ruler type by kind.
  // SetOrgLayer then deletes the perspective source, so older is no longer valid.
  held.SetOrgLayerType(0x8000001);
  held.SetOrgLayer(centre);
  QVLayerPtrArray more;
  held.ConvertCurrentlyLayer(more);
  ASSERT_EQ(more.GetSize(), 1);
  std::unique_ptr<QVLayer> second(more[0]);
  auto *concentric = dynamic_cast<QVRulerConcentrateV3 *>(second->GetRulerObject(0));
  ASSERT_TRUE(concentric);
  EXPECT_EQ(concentric->GetPoint(0), UCPointD(3, 4));
}

// Makes a conversion throw while the list already holds a layer: the half-built ruler and the
// earlier entry must both go, and the source must stay.
TEST(QVUnknownLayer, AFailedConversionLeavesTheListEmpty) {
  QVPageDocument page;
  QVUnknownLayer held;
  held.SetPageDocument(&page);
  held.SetOrgLayerType(0x4000001);
  held.SetOrgLayer(new BrokenVanish);
  QVLayerPtrArray out;
  out.Add(QVLayer::CreateLayer(QVKIND_RULER, 0xFFFFFFFFu, &page, 0));  // made earlier in the same call chain
  EXPECT_THROW(held.ConvertCurrentlyLayer(out), UCException);
  // The earlier entry has been deleted as well as removed, so the caller must not free it again.
  EXPECT_EQ(out.GetSize(), 0);
  // The failure clears the list alone; the placeholder still owns its source.
  EXPECT_TRUE(held.GetOrgLayer());
}

}  // namespace

}  // namespace qvunknownlayer_test
