#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "common/base/ucexception.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/documents/testsupport/qvpagetest.h"
#include "core/layers/qvframefolderlayer.h"
#include "core/layers/qvgrouplayer.h"
#include "core/layers/qvrulervanish.h"
#include "core/layers/qvunknownlayer.h"

namespace {

struct Fixture {
  Fixture() { qvTestGeometry(page, 32, 32); }
  QVGroupLayer *Group(uint32_t kind) {
    auto *g = dynamic_cast<QVGroupLayer *>(QVLayer::CreateLayer(kind, 0, &page, 0));
    g->Create(32, 32, 8, 600, "group", 0);
    return g;
  }
  QVLayer *Raster(const char *name, int indent) {
    QVLayer *l = QVLayer::CreateLayer(QVKIND_BITMAP, 0, &page, 0);
    l->Create(32, 32, 8, 600, name);
    l->SetPaletteIndent(indent);
    return l;
  }
  QVTestMain main;
  QVPageDocument page;
};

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
    group->SetPaletteIndent(2);
    group->SetFrameArea(UCRect(1, 2, 30, 31));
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
    EXPECT_EQ(held.GetOrgLayer(), group);
    Clear(out);
  }
}

// Fails when asked for the third vanishing point.
struct BrokenVanish : QVRulerVanishLayer {
  void GetVanishPointInfo(QVRulerSpecialObject::_VANISHPOINTINFO &out, int index) const override {
    if (index == 2) ucThrowError(UC_ERR_PARAMETER);
    QVRulerVanishLayer::GetVanishPointInfo(out, index);
  }
};

TEST(QVGroupConvert, AFailingMemberLeavesNothing) {
  Fixture f;
  QVGroupLayer *group = f.Group(QVKIND_GROUP);
  group->AddLayer(f.Raster("ink", 1));
  auto *inner = new QVUnknownLayer;
  inner->SetPageDocument(&f.page);
  inner->SetOrgLayerType(0x4000001);
  auto *broken = new BrokenVanish;
  broken->SetPaletteIndent(1);
  inner->SetOrgLayer(broken);
  group->AddLayer(inner);
  QVUnknownLayer held;
  held.SetPageDocument(&f.page);
  held.SetOrgLayerType(QVKIND_GROUP);
  held.SetOrgLayer(group);
  QVLayerPtrArray out;
  EXPECT_THROW(held.ConvertCurrentlyLayer(out), UCException);
  EXPECT_EQ(out.GetSize(), 0);
  EXPECT_EQ(broken->GetPaletteIndent(), 1) << "the held layer's indent is restored";
}

TEST(QVGroupConvert, FolderToGroupToFolder) {
  for (uint16_t version : {uint16_t{0x400}, uint16_t{0x200}}) {
    SCOPED_TRACE(version);
    Fixture f;
    qvAddLayer(f.page, QVKIND_BITMAP, 8, "bottom", 2);
    qvAddLayer(f.page, QVKIND_BITMAP, 8, "top", 1);
    auto *folder = dynamic_cast<QVFolderLayer *>(qvAddLayer(f.page, QVKIND_FOLDER, 8, "folder", 0));
    ASSERT_TRUE(folder);
    folder->SetUsePreview(1);
    QVLayer::CHECKANDCONVERTINFO info;
    info.saveVersion = version;
    ASSERT_EQ(folder->CheckAndConvertLayer(info), 1);
    ASSERT_TRUE(info.converted);
    auto *group = dynamic_cast<QVGroupLayer *>(info.converted);
    ASSERT_TRUE(group);
    ASSERT_EQ(group->GetLayerCount(), 2);
    EXPECT_EQ(group->GetLayer(1)->GetName(), "top");
    EXPECT_EQ(group->GetLayer(0)->GetName(), "bottom");
    EXPECT_EQ(group->GetLayer(0)->GetPaletteIndent(), version == 0x200 ? 0 : 1);
    EXPECT_EQ(group->GetLayer(1)->GetPaletteIndent(), 0);

    QVUnknownLayer held;
    held.SetPageDocument(&f.page);
    held.SetOrgLayerType(QVKIND_GROUP);
    held.SetOrgLayer(group);
    QVLayerPtrArray out;
    held.ConvertCurrentlyLayer(out);
    ASSERT_EQ(out.GetSize(), 3);
    EXPECT_EQ(out[0]->GetLayerType(), QVKIND_FOLDER);
    EXPECT_EQ(out[1]->GetName(), "top");
    EXPECT_EQ(out[2]->GetName(), "bottom");
    EXPECT_EQ(out[1]->GetPaletteIndent(), 1);
    EXPECT_EQ(out[2]->GetPaletteIndent(), version == 0x200 ? 1 : 2);
    Clear(out);
  }
}

TEST(QVGroupConvert, FrameFoldersBecomeFrameGroups) {
  for (int hidden : {0, 1}) {
    SCOPED_TRACE(hidden);
    Fixture f;
    qvAddLayer(f.page, QVKIND_BITMAP, 8, "ink", 1);
    auto *frame = dynamic_cast<QVFrameFolderLayer *>(qvAddLayer(f.page, QVKIND_FRAME_FOLDER, 8, "frame", 0));
    ASSERT_TRUE(frame);
    frame->AddRulerObject2(new QVRulerPanel({{32, 32}, {320, 32}, {320, 320}, {32, 320}}, 1, 16));
    frame->RefreshRulerImage();
    frame->CalcFrameArea();
    frame->SetInvisibleFrame(hidden);
    QVLayer::CHECKANDCONVERTINFO info;
    info.saveVersion = 0x400;
    ASSERT_EQ(frame->CheckAndConvertLayer(info), 1);
    std::unique_ptr<QVLayer> made(info.converted);
    auto *group = dynamic_cast<QVGroupLayer *>(made.get());
    ASSERT_TRUE(group);
    EXPECT_EQ(group->GetLayerType(), QVKIND_FRAME_GROUP);
    EXPECT_FALSE(group->GetFrameArea().IsRectEmpty());
    std::vector<uint32_t> kinds;
    for (int i = 0; i < group->GetLayerCount(); ++i) kinds.push_back(group->GetLayer(i)->GetLayerType());
    if (hidden) {
      EXPECT_EQ(kinds, std::vector<uint32_t>{QVKIND_BITMAP});
    } else {
      EXPECT_EQ(kinds, (std::vector<uint32_t>{QVKIND_BITMAP, QVKIND_MASK, QVKIND_RASTER_V3}));
      EXPECT_EQ(group->GetLayer(1)->GetLayerCategory(), QVCATEGORY_MASK);
    }
  }
}

}  // namespace
