/*
 * Checks the conversion between the older groups and the current folders in both directions.
 * CheckAndConvertLayer builds a group from a folder for a given save version, and a QVUnknownLayer
 * holding a group turns it back into a flat list of layers through ConvertCurrentlyLayer. The held
 * layer takes over the group it is given, while the layers in the output list are plain pointers
 * that the tests must delete themselves. Several tests run the full circle and compare order,
 * indents and layout data at the end.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "common/base/ucexception.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/memory/uchandle.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/documents/testsupport/qvpagetest.h"
#include "core/layers/qvframefolderlayer.h"
#include "core/layers/qvgrouplayer.h"
#include "core/frames/qvrulervanish.h"
#include "core/frames/qvrulervanishlayer.h"
#include "core/layers/qvunknownlayer.h"
#include "core/layers/testsupport/qvtestpanel.h"

namespace qvgroupconvert_test {

namespace {

// Main is declared before the page, so it is built first and outlives it. The layers made here
// point to the page and have to be gone before the fixture is.
struct Fixture {
  Fixture() { qvTestGeometry(page, 32, 32); }
  // The caller owns the result until it is passed to a QVUnknownLayer.
  QVGroupLayer *Group(uint32_t kind) {
    auto *g = dynamic_cast<QVGroupLayer *>(QVLayer::CreateLayer(kind, 0, &page, 0));
    g->Create(32, 32, 8, 600, "group", 0);
    return g;
  }
  // Makes a layer that belongs to no list yet; AddLayer hands it to the group.
  QVLayer *Raster(const char *name, int indent) {
    QVLayer *l = QVLayer::CreateLayer(QVKIND_BITMAP, 0, &page, 0);
    l->Create(32, 32, 8, 600, name);
    l->SetPaletteIndent(indent);
    return l;
  }
  QVTestMain main;
  QVPageDocument page;
};

// Deletes the converted layers, then empties the list so that no dangling pointers stay behind.
void Clear(QVLayerPtrArray &out) {
  for (int i = 0; i < out.GetSize(); ++i) delete out[i];
  out.SetSize(0);
}

TEST(QVGroupConvert, GroupsBecomeFoldersWithTheirContents) {
  Fixture f;
  struct Case {
    uint32_t kind, folderKind;
  };
  for (const Case c : {Case{QVKIND_GROUP, QVKIND_FOLDER}, Case{QVKIND_FRAME_GROUP, QVKIND_FRAME_FOLDER}}) {
    SCOPED_TRACE(c.kind);
    QVUnknownLayer held;
    held.SetPageDocument(&f.page);
    held.SetOrgLayerType(c.kind);
    QVGroupLayer *group = f.Group(c.kind);
    // An indent other than 0 shows that the contents are placed relative to the folder: it stays
    // at 2 and they start at 3.
    group->SetPaletteIndent(2);
    group->SetFrameArea(UCRect(1, 2, 30, 31));
    // Members are added from the bottom up, the reverse of the order in which they come out.
    group->AddLayer(f.Raster("bottom", 3));
    group->AddLayer(f.Raster("top", 4));
    held.SetOrgLayer(group);
    QVLayerPtrArray out;
    held.ConvertCurrentlyLayer(out);
    ASSERT_EQ(out.GetSize(), 3);
    EXPECT_EQ(out[0]->GetLayerType(), c.folderKind);
    EXPECT_EQ(out[0]->GetPaletteIndent(), 2);
    EXPECT_EQ(out[0]->IsOpen(), 0);
    // From the top of the group down, one indent below the folder, relative indents kept.
    EXPECT_EQ(out[1]->GetName(), "top");
    EXPECT_EQ(out[1]->GetPaletteIndent(), 4);
    EXPECT_EQ(out[2]->GetName(), "bottom");
    EXPECT_EQ(out[2]->GetPaletteIndent(), 3);
    if (c.kind == QVKIND_FRAME_GROUP) {
      EXPECT_EQ(out[0]->GetFrameArea(), UCRect(1, 2, 30, 31));
    }
    // Converting does not use up the group; it stays with the held layer, which can still be
    // converted or saved.
    EXPECT_EQ(held.GetOrgLayer(), group);
    Clear(out);
  }
}

// Fails when asked for the third vanishing point.
struct BrokenVanish : QVRulerVanishLayer {
  // Every other index goes to the base class, so the error comes up only once the conversion asks
  // for this point.
  void GetVanishPointInfo(_VANISHPOINTINFO &out, int index) const override {
    if (index == 2) ucThrowError(UC_ERR_PARAMETER);
    QVRulerVanishLayer::GetVanishPointInfo(out, index);
  }
};

TEST(QVGroupConvert, AFailingMemberLeavesNothing) {
  Fixture f;
  QVGroupLayer *group = f.Group(QVKIND_GROUP);
  group->AddLayer(f.Raster("ink", 1));
  // The failing member is wrapped in a held layer, so the error has to pass through the nested
  // conversion and then through the group's.
  auto *inner = new QVUnknownLayer;
  inner->SetPageDocument(&f.page);
  inner->SetOrgLayerType(0x4000001);
  auto *broken = new BrokenVanish;
  broken->SetPaletteIndent(1);
  inner->SetOrgLayer(broken);
  // Added last, this is the top member and is converted first. By then the new folder is already
  // in the list, so there is something to take back when the error comes.
  group->AddLayer(inner);
  QVUnknownLayer held;
  held.SetPageDocument(&f.page);
  held.SetOrgLayerType(QVKIND_GROUP);
  held.SetOrgLayer(group);
  QVLayerPtrArray out;
  EXPECT_THROW(held.ConvertCurrentlyLayer(out), UCException);
  // The folder added before the failure must be gone as well, which makes the conversion all or
  // nothing for the caller.
  EXPECT_EQ(out.GetSize(), 0);
  EXPECT_EQ(broken->GetPaletteIndent(), 1) << "the held layer's indent is restored";
}

TEST(QVGroupConvert, FolderToGroupToFolder) {
  for (uint16_t version : {uint16_t{0x400}, uint16_t{0x200}}) {
    SCOPED_TRACE(version);
    Fixture f;
    // The contents are added before their folder, from the bottom up. Their indents differ by one,
    // so the test can tell whether that difference survives each version.
    qvAddLayer(f.page, QVKIND_BITMAP, 8, "bottom", 2);
    qvAddLayer(f.page, QVKIND_BITMAP, 8, "top", 1);
    auto *folder = dynamic_cast<QVFolderLayer *>(qvAddLayer(f.page, QVKIND_FOLDER, 8, "folder", 0));
    ASSERT_TRUE(folder);
    folder->SetUsePreview(1);
    QVLayer::CHECKANDCONVERTINFO info;
    info.saveVersion = version;
    // A result of 1 means that the layer had to be replaced; the replacement is in info.converted
    // and belongs to the caller.
    ASSERT_EQ(folder->CheckAndConvertLayer(info), 1);
    ASSERT_TRUE(info.converted);
    auto *group = dynamic_cast<QVGroupLayer *>(info.converted);
    ASSERT_TRUE(group);
    ASSERT_EQ(group->GetLayerCount(), 2);
    EXPECT_EQ(group->GetLayer(1)->GetName(), "top");
    EXPECT_EQ(group->GetLayer(0)->GetName(), "bottom");
    // Indents in the group count from its first level, so 2 and 1 become 1 and 0. Version 0x200
    // keeps no nesting inside a group, and both members end at 0.
    EXPECT_EQ(group->GetLayer(0)->GetPaletteIndent(), version == 0x200 ? 0 : 1);
    EXPECT_EQ(group->GetLayer(1)->GetPaletteIndent(), 0);

    QVUnknownLayer held;
    held.SetPageDocument(&f.page);
    held.SetOrgLayerType(QVKIND_GROUP);
    // From here the held layer owns the group, so the test does not delete it.
    held.SetOrgLayer(group);
    QVLayerPtrArray out;
    held.ConvertCurrentlyLayer(out);
    ASSERT_EQ(out.GetSize(), 3);
    EXPECT_EQ(out[0]->GetLayerType(), QVKIND_FOLDER);
    EXPECT_EQ(out[1]->GetName(), "top");
    EXPECT_EQ(out[2]->GetName(), "bottom");
    EXPECT_EQ(out[1]->GetPaletteIndent(), 1);
    // The contents start one below the folder at 0. Group indents 1 and 0 become 2 and 1, while
    // the two flat members of version 0x200 both become 1.
    EXPECT_EQ(out[2]->GetPaletteIndent(), version == 0x200 ? 1 : 2);
    Clear(out);
  }
}

// A frame folder draws its own border and cuts off what lies outside. A group has no such ability,
// so a visible frame has to become extra member layers.
TEST(QVGroupConvert, FrameFoldersBecomeFrameGroups) {
  for (int hidden : {0, 1}) {
    SCOPED_TRACE(hidden);
    Fixture f;
    qvAddLayer(f.page, QVKIND_BITMAP, 8, "ink", 1);
    auto *frame = dynamic_cast<QVFrameFolderLayer *>(qvAddLayer(f.page, QVKIND_FRAME_FOLDER, 8, "frame", 0));
    ASSERT_TRUE(frame);
    frame->AddRulerObject2(qvPanel({{32, 32}, {320, 32}, {320, 320}, {32, 320}}, 1, 16));
    frame->RefreshRulerImage();
    frame->CalcFrameArea();
    frame->SetInvisibleFrame(hidden);
    QVLayer::CHECKANDCONVERTINFO info;
    info.saveVersion = 0x400;
    ASSERT_EQ(frame->CheckAndConvertLayer(info), 1);
    // No held layer takes the group in this test, so the smart pointer frees it.
    std::unique_ptr<QVLayer> made(info.converted);
    auto *group = dynamic_cast<QVGroupLayer *>(made.get());
    ASSERT_TRUE(group);
    EXPECT_EQ(group->GetLayerType(), QVKIND_FRAME_GROUP);
    EXPECT_FALSE(group->GetFrameArea().IsRectEmpty());
    std::vector<uint32_t> kinds;
    for (int i = 0; i < group->GetLayerCount(); ++i) kinds.push_back(group->GetLayer(i)->GetLayerType());
    if (hidden) {
      // A hidden frame adds neither a mask nor lines, which leaves the drawing alone in the group.
      EXPECT_EQ(kinds, std::vector<uint32_t>{QVKIND_BITMAP});
    } else {
      // From the bottom up: the drawing, the mask over it, and the frame lines on top.
      EXPECT_EQ(kinds, (std::vector<uint32_t>{QVKIND_BITMAP, QVKIND_MASK, QVKIND_RASTER_V3}));
      EXPECT_EQ(group->GetLayer(1)->GetLayerCategory(), QVCATEGORY_MASK);
    }
  }
}

// The caller owns the image. The width is a parameter so that two images can be told apart after
// copying.
UCVOffscreen *SmallImage(int w) {
  UCVOffscreen *image = UCVOffscreen::CreateOffscreen(8);
  image->Create(ucGetVirtualMemory(), w, 4, 600);
  return image;
}

TEST(QVGroupConvert, LayoutDataGoesToTheGroupAndBack) {
  // The two kinds of layout data exclude each other in the group's conversion, so each gets a run
  // of its own.
  for (uint32_t layout : {uint32_t{QVFolderLayer::EXTRA_2DLT}, uint32_t{QVFolderLayer::EXTRA_3DLT}}) {
    SCOPED_TRACE(layout);
    Fixture f;
    qvAddLayer(f.page, QVKIND_BITMAP, 8, "ink", 1);
    auto *folder = dynamic_cast<QVFolderLayer *>(qvAddLayer(f.page, QVKIND_FOLDER, 8, "layout", 0));
    ASSERT_TRUE(folder);
    folder->SetExtraDataType(layout);
    const unsigned char scene[] = {1, 2, 3, 4, 5};
    if (layout == QVFolderLayer::EXTRA_3DLT) {
      UCHandle block;
      block.Alloc(sizeof scene);
      block.Copy(scene, sizeof scene);
      folder->Get3DLTLayerInfo().SetHandle(block);
    } else {
      _IMPORT2DLTINFO &info = folder->Get2DLTLayerInfo().Info();
      // Widths 7 and 9 would reveal source and texture being swapped along the way.
      info.sourceImage = SmallImage(7);
      info.textureImage = SmallImage(9);
      info.Threshold = 77;
      // Differs from the 2 that the way back always writes, so the check further down proves the
      // reset and not just a copy.
      info.PosterizedLineCnt = 5;
      QVLayerFilterData data;
      data.brightness = 12;
      // Slot 3 lies in the middle of the eight, so a shifted index would show.
      folder->SetFilterData(3, 1, data);
    }
    QVLayer::CHECKANDCONVERTINFO info;
    info.saveVersion = 0x400;
    ASSERT_EQ(folder->CheckAndConvertLayer(info), 1);
    auto *group = dynamic_cast<QVGroupLayer *>(info.converted);
    ASSERT_TRUE(group);
    if (layout == QVFolderLayer::EXTRA_3DLT) {
      // The two lowest attribute bits tell the layouts apart: 2 stands for 3DLT data and 1 for
      // 2DLT data. ConvertV4 tests the same bits on the way back.
      EXPECT_EQ(group->GetAttribute() & 3, 2u);
      ASSERT_EQ(group->Get3DLTInfo().dataSize, sizeof scene);
      EXPECT_EQ(std::vector<unsigned char>(group->Get3DLTInfo().data, group->Get3DLTInfo().data + sizeof scene),
                std::vector<unsigned char>(std::begin(scene), std::end(scene)));
    } else {
      EXPECT_EQ(group->GetAttribute() & 3, 1u);
      const _IMPORT2DLTINFO &g = group->Get2DLTInfo().info;
      ASSERT_TRUE(g.sourceImage && g.textureImage);
      EXPECT_NE(g.sourceImage, folder->Get2DLTLayerInfo().Info().sourceImage) << "the group owns its copies";
      EXPECT_EQ(g.textureImage->GetWidth(), 9);
      EXPECT_EQ(g.Threshold, 77);
      int enabled = 0;
      QVLayerFilterData data;
      group->GetFilterData(3, enabled, data);
      EXPECT_EQ(enabled, 1);
      EXPECT_EQ(data.brightness, 12);
    }

    {
      // This inner scope ends the life of the held layer, and the group's with it, before the
      // original folder is examined below.
      QVUnknownLayer held;
      held.SetPageDocument(&f.page);
      held.SetOrgLayerType(QVKIND_GROUP);
      held.SetOrgLayer(group);
      QVLayerPtrArray out;
      held.ConvertCurrentlyLayer(out);
      // The 2DLT case gives the folder and one member, the 3DLT case two helper layers more.
      ASSERT_GE(out.GetSize(), 2);
      auto *back = dynamic_cast<QVFolderLayer *>(out[0]);
      ASSERT_TRUE(back);
      EXPECT_EQ(back->GetExtraDataType(), layout);
      // The group was given no frame area here, so this rectangle comes from the page, 32 by 32
      // pixels.
      EXPECT_EQ(back->GetFrameArea(), UCRect(0, 0, 32, 32));
      std::vector<uint32_t> kinds;
      std::vector<int> indents;
      for (int i = 0; i < out.GetSize(); ++i) {
        kinds.push_back(out[i]->GetLayerType());
        indents.push_back(out[i]->GetPaletteIndent());
      }
      if (layout == QVFolderLayer::EXTRA_3DLT) {
        // The second folder is the rendering folder, and the drawing follows it as its content.
        EXPECT_EQ(kinds, (std::vector<uint32_t>{QVKIND_FOLDER, QVKIND_RASTER_V3, QVKIND_FOLDER, QVKIND_BITMAP}));
        // With the folder at 0, both helper layers sit at 1 and the members start at 0 + 2.
        EXPECT_EQ(indents, (std::vector<int>{0, 1, 1, 2}));
        // The conversion first switches the preview on for every folder and switches it off again
        // for 3DLT data.
        EXPECT_EQ(back->IsUsePreview(), 0);
        EXPECT_FALSE(back->Get3DLTLayerInfo().IsEmpty());
        UCHandle block;
        back->Get3DLTLayerInfo().GetHandle(block);
        ASSERT_EQ(block.GetMemSize(), sizeof scene);
        // The last of the five bytes is compared, so a block cut short would be noticed.
        EXPECT_EQ(static_cast<unsigned char *>(block)[4], 5);
      } else {
        EXPECT_EQ(kinds, (std::vector<uint32_t>{QVKIND_FOLDER, QVKIND_BITMAP}));
        EXPECT_EQ(indents, (std::vector<int>{0, 1}));
        const _IMPORT2DLTINFO &b = back->Get2DLTLayerInfo().Info();
        ASSERT_TRUE(b.sourceImage && b.textureImage);
        EXPECT_EQ(b.sourceImage->GetWidth(), 7);
        EXPECT_EQ(b.Threshold, 77);
        // The folder was given 5; the conversion replaces it with 2.
        EXPECT_EQ(b.PosterizedLineCnt, 2);
        int enabled = 0;
        QVLayerFilterData data;
        back->GetFilterData(3, enabled, data);
        EXPECT_EQ(data.brightness, 12);
      }
      Clear(out);
    }
    // The group and its conversion are gone, as after a save; the folder's own data is still whole.
    if (layout == QVFolderLayer::EXTRA_3DLT) {
      // Had the group shared this block instead of keeping its own, the data would have gone with
      // it.
      UCHandle block;
      folder->Get3DLTLayerInfo().GetHandle(block);
      ASSERT_EQ(block.GetMemSize(), sizeof scene);
      EXPECT_EQ(static_cast<unsigned char *>(block)[0], 1);
    } else {
      // The widths can be read only while the folder's own images are alive, so this also shows
      // that deleting the group's copies did not touch them.
      EXPECT_EQ(folder->Get2DLTLayerInfo().Info().sourceImage->GetWidth(), 7);
      EXPECT_EQ(folder->Get2DLTLayerInfo().Info().textureImage->GetWidth(), 9);
    }
  }
}

TEST(QVGroupConvert, TheFrameGroupsMaskSparesTheFrameLines) {
  Fixture f;
  qvAddLayer(f.page, QVKIND_BITMAP, 8, "ink", 1);
  auto *frame = dynamic_cast<QVFrameFolderLayer *>(qvAddLayer(f.page, QVKIND_FRAME_FOLDER, 8, "frame", 0));
  // The wide line, 64 against 16 in the frame test above, gives the border enough pixels for a
  // meaningful comparison.
  frame->AddRulerObject2(qvPanel({{64, 64}, {320, 64}, {320, 320}, {64, 320}}, 1, 64));
  frame->RefreshRulerImage();
  QVLayer::CHECKANDCONVERTINFO info;
  info.saveVersion = 0x400;
  ASSERT_EQ(frame->CheckAndConvertLayer(info), 1);
  std::unique_ptr<QVLayer> made(info.converted);
  auto *group = dynamic_cast<QVGroupLayer *>(made.get());
  // The mask is expected at index 1, between the drawing and the frame lines, so the count is
  // checked before it is fetched.
  ASSERT_TRUE(group && group->GetLayerCount() == 3);
  UCVOffscreen *mask = group->GetLayer(1)->GetOffscreenImage();
  UCVOffscreen *lines = frame->GetFrameImage();
  ASSERT_TRUE(mask && lines);
  int masked = 0, underLines = 0, drawn = 0;
  // Both images stay locked for the whole scan. The locks are declared after the group's owner, so
  // they are released before the mask image is destroyed.
  UCVOffscreenAutoLock lockMask(mask, 0), lockLines(lines, 0);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      lines->MoveCursor(x, y);
      mask->MoveCursor(x, y);
      // The two images differ in depth, 2 bits for the lines and 1 bit for the mask, so each is
      // compared with its own transparent code. A null address counts as transparent.
      const bool line = lines->GetCurrentAddress() && lines->Get2BitColor() != UCVOffscreen::cbTransmit2Bit;
      const bool set = mask->GetCurrentAddress() && mask->Get1BitColor() != UCVOffscreen::cbTransmit1Bit;
      drawn += line;
      masked += set;
      // Counts the pixels where the mask would hide part of the border; a single one is a failure.
      underLines += line && set;
    }
  // Without these two checks, an empty mask or an empty line image would let the final comparison
  // with 0 succeed while proving nothing.
  EXPECT_GT(drawn, 0);
  EXPECT_GT(masked, 0) << "outside the panel stays masked";
  EXPECT_EQ(underLines, 0);
}

}  // namespace

}  // namespace qvgroupconvert_test
