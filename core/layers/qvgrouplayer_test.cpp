/*
 * Checks how a group draws its contents under its own opacity, what extent it reports, how its
 * class section and contained layer files survive a save, and how moves reach the contents.
 * Helpers build 16 by 16 ink and mask layers, render a layer into a fresh image and store a class
 * section as bytes. A layer handed to AddLayer belongs to the group, so the tests do not free it.
 * Where layers point to a page, the page is declared first and so outlives them.
 */
#include "core/layers/qvgrouplayer.h"

#include <gtest/gtest.h>

#include <memory>

#include "common/file/testsupport/uctestfolder.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/testsupport/qvarchivetest.h"
#include "core/documents/testsupport/qvfakepageview.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/layers/qveffectlayer.h"
#include "core/layers/qvrenderlayerinfo.h"
#include "core/render/testsupport/rendertestimage.h"

namespace {

using rendertest::Image;
using rendertest::MakeImage;
using rendertest::Raw;

// A 1-bit layer of the page with ink over the rectangle.
QVBitmapLayer *Ink(QVPageDocument &page, const UCRect &ink) {
  auto *layer = new QVBitmapLayer;
  layer->SetPageDocument(&page);
  layer->Create(16, 16, 1, 600, "ink");
  layer->GetOffscreenImage()->RectFill(ink, 0, 0xFF000000u);
  return layer;
}

// The filled area is what the mask cuts away: in the drawing test a pixel inside it ends with
// alpha 0. The qualified Create calls the QVEffectLayer version directly, whatever QVMaskLayer
// declares under that name.
QVMaskLayer *Mask(QVPageDocument &page, const UCRect &area) {
  auto *mask = new QVMaskLayer;
  mask->SetPageDocument(&page);
  mask->QVEffectLayer::Create(16, 16, 1, 600, "mask");
  mask->GetOffscreenImage()->RectFill(area, 0, 0xFF000000u);
  return mask;
}

// Renders with no view, so no layer counts as being edited; a pixel that nothing is drawn on stays
// 0.
Image Draw(QVLayer &layer) {
  Image dst = MakeImage(32, 16, 16, 600);
  _RENDERLAYERINFO info;
  info.targetRect = UCRect(0, 0, 16, 16);
  layer.Render(dst.get(), nullptr, info);
  return dst;
}

// Opacities multiply on a scale where 256 is full: 128 in 128 must look like one layer at 128 *
// 128 / 256 = 64, and 255 in 1 gives 255 / 256 = 0 in integer division. The lone layer supplies
// the expected pixel.
TEST(QVGroupLayer, ContentsAreDrawnAtTheProductOfOpacitiesAndOnlyTheTopMaskActs) {
  QVTestMain main;
  rendertest::EnsureMemory();
  QVPageDocument page;
  const struct {
    int member, group;
  } cases[] = {{128, 128}, {255, 1}, {256, 256}};
  for (const auto &c : cases) {
    QVGroupLayer group;
    group.SetPageDocument(&page);
    group.SetTransparency(c.group);
    QVBitmapLayer *member = Ink(page, UCRect(0, 0, 8, 8));
    member->SetTransparency(c.member);
    group.AddLayer(member);
    const Image drawn = Draw(group);
    std::unique_ptr<QVBitmapLayer> alone(Ink(page, UCRect(0, 0, 8, 8)));
    alone->SetTransparency(c.member * c.group / 256);
    const Image expected = Draw(*alone);
    EXPECT_EQ(Raw(drawn.get(), 3, 3), Raw(expected.get(), 3, 3)) << c.member << " in " << c.group;
    // Drawing must leave the member's own opacity alone; a product left behind would shrink again
    // at the next draw.
    EXPECT_EQ(member->GetTransparency(), c.member);
  }

  // From the bottom up: ink, mask, ink, mask, ink. Pixel (1, 1) lies only in the lower mask and
  // keeps ink; pixel (5, 5) lies only in the upper one and loses it all, including the ink stacked
  // above that mask.
  QVGroupLayer group;
  group.SetPageDocument(&page);
  group.SetTransparency(128);
  group.AddLayer(Ink(page, UCRect(0, 0, 16, 16)));
  group.AddLayer(Mask(page, UCRect(0, 0, 2, 2)));     // lower mask: no effect
  group.AddLayer(Ink(page, UCRect(0, 0, 16, 16)));
  group.AddLayer(Mask(page, UCRect(4, 4, 6, 6)));     // upper mask, drawn last at full strength
  group.AddLayer(Ink(page, UCRect(0, 0, 16, 16)));    // drawn before the mask
  const Image drawn = Draw(group);
  EXPECT_NE(Raw(drawn.get(), 1, 1) >> 24, 0u);
  EXPECT_EQ(Raw(drawn.get(), 5, 5) >> 24, 0u);

  for (int hide : {0, 1}) {
    QVGroupLayer nothing;
    nothing.SetPageDocument(&page);
    nothing.AddLayer(Ink(page, UCRect(0, 0, 16, 16)));
    if (hide)
      nothing.SetVisibility(0);
    else
      nothing.SetTransparency(0);
    EXPECT_EQ(Raw(Draw(nothing).get(), 3, 3), 0u);
    // A view editing the group still shows its contents.
    QVFakePageView view(&page);
    view.m_target = &nothing;
    Image dst = MakeImage(32, 16, 16, 600);
    _RENDERLAYERINFO info;
    info.targetRect = UCRect(0, 0, 16, 16);
    nothing.Render(dst.get(), &view, info);
    EXPECT_NE(Raw(dst.get(), 3, 3), 0u) << hide;
  }
}

// The frame is in group pixels at 300 dpi and the page works at 600, so it doubles to (20, 40,
// 100, 120); the offset then adds 200 to both x values. The member's ink at the corner must not
// widen the result.
TEST(QVGroupLayer, FrameGroupExtentIsItsFrameOnThePage) {
  QVTestMain main;
  QVPageDocument page;
  QVGroupLayer group;
  group.SetLayerType(QVKIND_FRAME_GROUP);
  group.SetPageDocument(&page);
  group.SetResolution(300);
  group.SetFrameArea(UCRect(10, 20, 50, 60));
  // Set before the member is added, since SetOffset also moves what the group already contains.
  group.SetOffset(UCPoint(400, 0));  // 200 page pixels
  group.AddLayer(Ink(page, UCRect(0, 0, 4, 4)));
  RECT r{};
  group.GetExtentRect(r);
  EXPECT_EQ(UCRect(r.left, r.top, r.right, r.bottom), UCRect(220, 40, 300, 120));
}

// The member has ink at (0, 0, 4, 4) and the group's own image at (33, 40, 70, 70). A plain group
// reports the member alone, the text group the union of both.
TEST(QVGroupLayer, AGroupsExtentIsItsContentsAndABalloonsAlsoItsOwnImage) {
  QVTestMain main;
  rendertest::EnsureMemory();
  QVPageDocument page;
  const struct {
    uint32_t kind;
    UCRect expected;
  } cases[] = {{QVKIND_GROUP, UCRect(0, 0, 4, 4)}, {QVKIND_TEXT_GROUP, UCRect(0, 0, 70, 70)}};
  for (const auto &c : cases) {
    QVGroupLayer group;
    group.SetPageDocument(&page);
    group.Create(100, 80, 1, 600, "group", 0);
    group.SetLayerType(c.kind);
    group.GetOffscreenImage()->RectFill(UCRect(33, 40, 70, 70), 0, 0xFF000000u);
    group.AddLayer(Ink(page, UCRect(0, 0, 4, 4)));
    RECT r{};
    group.GetExtentRect(r);
    EXPECT_EQ(UCRect(r.left, r.top, r.right, r.bottom), c.expected) << std::hex << c.kind;
  }
}

// Stores in the form of the version set on the group beforehand, so the reading layer must be
// given the same version.
QVBytes SectionOf(QVGroupLayer &group) {
  auto ar = qvStoringArchive(4);
  group.WriteSelf(*ar);
  return qvStoredBytes(*ar);
}

// At 0x400 the filter records are stored and slot 2 comes back enabled with contrast 9. At 0x200
// they are absent, so the slot keeps a new layer's zeros, while the frame area survives in both.
TEST(QVGroupLayer, SectionsByVersion) {
  QVTestMain main;
  QVGroupLayer group;
  group.SetFrameArea(UCRect(1, 2, 3, 4));
  QVLayerFilterData data;
  data.contrast = 9;
  group.SetFilterData(2, 1, data);
  for (uint16_t version : {uint16_t(0x400), uint16_t(0x200)}) {
    group.SetSerializeVersion(version);
    QVGroupLayer back;
    back.SetSerializeVersion(version);
    back.ReadSelf(*qvLoadingArchive(SectionOf(group)));
    EXPECT_EQ(back.GetFrameArea(), UCRect(1, 2, 3, 4));
    int enabled = 0;
    QVLayerFilterData slot;
    back.GetFilterData(2, enabled, slot);
    EXPECT_EQ(enabled, version >= 0x400 ? 1 : 0) << version;
    EXPECT_EQ(slot.contrast, version >= 0x400 ? 9 : 0) << version;
  }

  // Section A of an older program: the frame area only.
  auto ar = qvStoringArchive(4);
  QVBitmapLayer().WriteSelf(*ar);
  ar->BeginSection();
  *ar << int32_t(0) << int32_t(0) << int32_t(5) << int32_t(5);
  ar->EndSection();
  ar->BeginSection();
  *ar << int32_t(0);
  ar->EndSection();
  QVGroupLayer older;
  older.SetSerializeVersion(0x200);
  older.ReadSelf(*qvLoadingArchive(qvStoredBytes(*ar)));
  EXPECT_EQ(older.GetAttribute(), 0u);
  EXPECT_EQ(older.GetFrameArea(), UCRect(0, 0, 5, 5));

  // An entry count beyond the section is damage.
  auto bad = qvStoringArchive(4);
  QVBitmapLayer().WriteSelf(*bad);
  bad->BeginSection();
  *bad << int32_t(0) << int32_t(0) << int32_t(0) << int32_t(0);
  bad->EndSection();
  // This section holds just the 4 bytes of the count, so a million entries cannot fit and reading
  // must end in the file-format error.
  bad->BeginSection();
  *bad << int32_t(1000000);
  bad->EndSection();
  QVGroupLayer damaged;
  EXPECT_EQ(qvErrorOf([&] { damaged.ReadSelf(*qvLoadingArchive(qvStoredBytes(*bad))); }), UC_ERR_FILE_FORMAT);
}

// The group's file stores only the kind and file name of a member, so the images compared here
// come from separate files. The two masks cover different squares, so a swapped order would fail
// the check of index 1.
TEST(QVGroupLayer, ContainedLayersRoundTripThroughTheirFiles) {
  QVTestMain main;
  rendertest::EnsureMemory();
  for (uint16_t version : {uint16_t(0x400), uint16_t(0x200)}) {
    SCOPED_TRACE(version);
    UCTestFolder folder;
    QVPageDocument page;
    auto group = std::make_unique<QVGroupLayer>();
    group->SetPageDocument(&page);
    group->Create(16, 16, 8, 600, "group");
    group->SetPageFolderPath(UCFilePath(folder.Path().c_str()));
    group->SetNewLayerPath();
    group->AddLayer(Mask(page, UCRect(0, 0, 4, 4)));
    group->AddLayer(Mask(page, UCRect(8, 8, 12, 12)));
    group->SetSerializeVersion(version);
    ASSERT_TRUE(group->OnSaveDocument(nullptr));
    UCFilePath path;
    group->GetDocumentFilePath(path);

    QVGroupLayer back;
    back.SetPageDocument(&page);
    ASSERT_TRUE(back.OnOpenDocument(path));
    ASSERT_EQ(back.GetLayerCount(), 2);
    EXPECT_EQ(back.GetLayer(0)->GetLayerType(), uint32_t(QVKIND_MASK));
    EXPECT_EQ(back.GetHaveEffectLayer(), 1);
    EXPECT_TRUE(UCVOffscreen::IsEqual(back.GetLayer(1)->GetOffscreenImage(), group->GetLayer(1)->GetOffscreenImage()));
  }
}

// A name that leaves the group's folder is never opened.
TEST(QVGroupLayer, EntriesNamingOtherFoldersAreSkipped) {
  QVTestMain main;
  rendertest::EnsureMemory();
  UCTestFolder folder;
  QVPageDocument page;
  // A valid layer file one folder up, where "../x" would reach it.
  std::unique_ptr<QVMaskLayer> outside(Mask(page, UCRect(0, 0, 4, 4)));
  outside->SetDocumentFilePath(UCFilePath(folder.Native("x").c_str()));
  // Saved as a real mask layer, so that the empty group below comes from the name check and not
  // from a missing file.
  ASSERT_TRUE(outside->OnSaveDocument(nullptr));
  // The group's file is not written; its path only gives the folder against which the entry names
  // are resolved.
  UCFilePath groupPath(folder.Native("layer").c_str());
  groupPath.CreateFolder();
  groupPath.CatSubPath("0001.qgu");

  auto ar = qvStoringArchive(4);
  QVBitmapLayer().WriteSelf(*ar);
  ar->BeginSection();
  *ar << int32_t(0) << int32_t(0) << int32_t(0) << int32_t(0);
  ar->EndSection();
  ar->BeginSection();
  *ar << int32_t(2) << uint32_t(QVKIND_MASK) << UCString("../x") << uint32_t(QVKIND_MASK) << UCString("");
  ar->EndSection();
  QVGroupLayer group;
  group.SetPageDocument(&page);
  group.SetSerializeVersion(0x200);
  group.SetDocumentFilePath(groupPath);
  group.ReadSelf(*qvLoadingArchive(qvStoredBytes(*ar)));
  EXPECT_EQ(group.GetLayerCount(), 0);
}

}  // namespace

namespace {

// Each kind of the folder family through its layer file and the factory, at the three save versions:
// the class section written again is the one read.
TEST(FolderFamily, EveryKindRoundTripsThroughItsLayerFile) {
  QVTestMain main;
  rendertest::EnsureMemory();
  QVPageDocument page;
  for (uint32_t kind : {uint32_t(QVKIND_FOLDER), uint32_t(QVKIND_MASK), uint32_t(QVKIND_REVERSE),
                        uint32_t(QVKIND_GROUP), uint32_t(QVKIND_FRAME_GROUP)})
    for (uint16_t version : {uint16_t(0x500), uint16_t(0x400), uint16_t(0x200)}) {
      SCOPED_TRACE(testing::Message() << std::hex << kind << " at " << version);
      std::unique_ptr<QVLayer> layer(QVLayer::CreateLayer(kind, 0, &page, 0));
      ASSERT_TRUE(layer);
      layer->Create(20, 20, kind == QVKIND_FOLDER ? 16 : 1, 600, "family");
      layer->GetOffscreenImage()->RectFill(UCRect(2, 2, 9, 9), 0, 0xFF000000u);
      layer->SetSerializeVersion(version);
      auto out = qvStoringArchive(4);
      layer->Write(*out);
      auto in = qvLoadingArchive(qvStoredBytes(*out));
      // The factory takes the kind from the stream to make the object, and Read goes on from the
      // same archive position, so the two calls must keep this order.
      std::unique_ptr<QVLayer> back(QVLayer::CreateLayer(*in, &page, 0));
      ASSERT_TRUE(back);
      EXPECT_EQ(back->GetLayerType(), kind);
      back->Read(*in);
      EXPECT_TRUE(UCVOffscreen::IsEqual(back->GetOffscreenImage(), layer->GetOffscreenImage()));
      // Comparing bytes covers whatever the class section holds. Both sides write at the same
      // version, because the layout depends on it.
      auto a = qvStoringArchive(4), b = qvStoringArchive(4);
      layer->WriteSelf(*a);
      back->SetSerializeVersion(version);
      back->WriteSelf(*b);
      EXPECT_EQ(qvStoredBytes(*a), qvStoredBytes(*b));
    }
}

}  // namespace

namespace {

// With the member at (10, 10), moving the group by (5, -5) must give (15, 5); a move applied twice
// would give (20, 0).
TEST(QVGroupLayer, OffsetsMoveTheContentsOnce) {
  QVTestMain main;
  rendertest::EnsureMemory();
  QVPageDocument page;
  QVGroupLayer group;
  group.SetPageDocument(&page);
  QVBitmapLayer *member = Ink(page, UCRect(0, 0, 2, 2));
  member->SetOffset(UCPoint(10, 10));
  member->SetOffsetOnlyMove(1);
  group.AddLayer(member);
  group.OffsetOffset(UCPoint(5, -5));
  EXPECT_EQ(member->GetOffset(), UCPoint(15, 5));
  EXPECT_EQ(group.GetOffset(), UCPoint(5, -5));
  // The contents take the absolute offset (40, 40); adding the group's change of (35, 45) to (15,
  // 5) would give (50, 50).
  group.SetOffset(UCPoint(40, 40));
  EXPECT_EQ(member->GetOffset(), UCPoint(40, 40));
  group.SetOffsetMyself(UCPoint(1, 1));
  EXPECT_EQ(member->GetOffset(), UCPoint(40, 40));
}

}  // namespace

namespace {

// Moved right, the group's image grows to the left so that it still covers the page.
TEST(QVGroupLayer, MovedPreviewKeepsCoveringThePage) {
  QVTestMain main;
  rendertest::EnsureMemory();
  QVPageDocument page;
  page.GetPageInfo()->SetPageSize(UCLength(200, 0, 600), UCLength(150, 0, 600));
  QVGroupLayer group;
  group.SetPageDocument(&page);
  group.Create(200, 150, 8, 600, "group", 0);
  group.GetOffscreenImage()->RectFill(UCRect(10, 10, 11, 11), 0, 0xFF000000u);
  group.OffsetOffset(UCPoint(40, 0));  // 20 pixels at 600 dpi
  // The old 200 columns plus the 20 that the move would uncover at the left.
  EXPECT_GE(group.GetWidth(), 220);
  EXPECT_LE(group.GetOffset().x, 0);
  // The ink moved by 20 pixels on the page.
  UCVOffscreen *image = group.GetOffscreenImage();
  UCVOffscreenAutoLock lock(image, 0);
  // Ink painted at column 10 now belongs at page column 30, and subtracting the image's offset
  // gives its image column. With an offset of 0 that is column 30, and x - 20 is column 10, the
  // old place, which must differ.
  const int x = 30 - group.GetRealOffset().x;
  image->MoveCursor(x, 10);
  const unsigned char moved = image->Get8BitColor();
  image->MoveCursor(x - 20, 10);
  EXPECT_NE(moved, image->Get8BitColor());
}

}  // namespace
