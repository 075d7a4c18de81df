/*
 * Checks that a layer backup copies the image and its offset at Init, and afterwards changes only
 * the rectangles it is told to refresh. The tests paint raw pixels into the live image and compare
 * them with the saved copy, so a stale pixel shows that no copying took place there. Offsets can
 * also be set on a backup that never saw a layer.
 */
#include "core/layers/qvbitmaplayerbackup.h"

#include <gtest/gtest.h>

#include "common/image/ucvoffscreencache.h"
#include "core/layers/qvbitmaplayer.h"
#include "core/documents/qvpagedocument.h"
#include "core/render/testsupport/rendertestimage.h"

namespace {

using rendertest::Raw;
using rendertest::SetRaw;

// The page is declared first, so it is destroyed after the layer that was given its address.
struct Layer {
  Layer() {
    page.GetPageInfo()->SetBaseResolution(600);
    layer.SetPageDocument(&page);
    layer.SetResolution(600);
    layer.SetOffset(UCPoint(40, 20));  // offset pixels at 1200: 20, 10 image pixels
  }
  QVPageDocument page;
  QVBitmapLayer layer;
};

TEST(BitmapLayerBackup, InitWithoutAnImageKeepsTheOffsetOnly) {
  Layer l;
  QVBitmapLayerBackup backup;
  backup.Init(&l.layer);
  EXPECT_EQ(nullptr, backup.GetBackup().image);
  EXPECT_EQ(20, backup.GetBackupOffset().x);
  EXPECT_EQ(10, backup.GetBackupOffset().y);
  EXPECT_EQ(nullptr, backup.GetFinish().image);
  EXPECT_EQ(1, backup.UpdateBackup(&l.layer, RECT{0, 0, 4, 4}));  // nothing to copy into, not a failure
}

TEST(BitmapLayerBackup, SavesAndRefreshesRectangles) {
  Layer l;
  rendertest::EnsureMemory();
  l.layer.Create(300, 300, 32, 600, "layer");
  UCVOffscreen *image = l.layer.GetOffscreenImage();
  SetRaw(image, 5, 5, 0xFF112233);
  QVBitmapLayerBackup backup;
  backup.Init(&l.layer);
  ASSERT_NE(nullptr, backup.GetBackup().image);
  // Borrowed from the backup and read only until Destroy below; the same pointer must stay valid
  // across UpdateBackup, which refreshes this image in place.
  UCVOffscreen *saved = backup.GetBackup().image->GetThisOffscreen();
  EXPECT_EQ(0xFF112233u, Raw(saved, 5, 5));
  SetRaw(image, 5, 5, 0xFF445566);
  SetRaw(image, 280, 280, 0xFF778899);
  EXPECT_EQ(0, backup.UpdateBackup(&l.layer, RECT{10, 10, 10, 40}));  // empty
  EXPECT_EQ(0xFF112233u, Raw(saved, 5, 5));
  // Pixel (280, 280) lies inside 260 to 300 and is copied; (5, 5) also changed in the live image
  // but keeps its saved colour.
  EXPECT_EQ(1, backup.UpdateBackup(&l.layer, RECT{260, 260, 300, 300}));
  EXPECT_EQ(0xFF778899u, Raw(saved, 280, 280));
  EXPECT_EQ(0xFF112233u, Raw(saved, 5, 5));  // outside the rectangle
  EXPECT_EQ(1, backup.AllocateRect(RECT{0, 0, 8, 8}));
  backup.Destroy();
  EXPECT_EQ(nullptr, backup.GetBackup().image);
  EXPECT_EQ(0, backup.GetBackupOffset().x);
}

TEST(BitmapLayerBackup, FinishOffsetIsItsOwn) {
  QVBitmapLayerBackup backup;
  backup.SetFinishOffset(POINT{7, -3});
  backup.SetBackupOffset(POINT{100, 200});
  EXPECT_EQ(7, backup.GetFinishOffset().x);
  EXPECT_EQ(-3, backup.GetFinishOffset().y);
  EXPECT_EQ(100, backup.GetBackupOffset().x);
}

}  // namespace
