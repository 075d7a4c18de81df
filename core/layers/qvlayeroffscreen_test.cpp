/*
 * Tests the reduced images and the thumbnail of a layer on small drawn images. Images passed to
 * SetLowOffscreenImage belong to the levels object from then on, while sources given to
 * CreateMipmap stay with the test in an ImagePtr. The section test writes to a storing archive and
 * reads the bytes back through a loading one. The thumbnail tests count renderings on a
 * QVTestLayer to see when a picture is really drawn again.
 */
#include "core/layers/qvlayeroffscreen.h"

#include <gtest/gtest.h>

#include <memory>

#include "common/fileop/testsupport/ucerrorof.h"
#include "common/image/ucvoffscreen.h"
#include "platform/ulw/ulerror.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/qvpageinfo.h"
#include "core/documents/testsupport/qvarchivetest.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/testsupport/qvtestlayer.h"

namespace qvlayeroffscreen_test {

struct ImageDeleter {
  void operator()(UCVOffscreen *image) const { UCVOffscreen::DeleteOffscreen(image); }
};
using ImagePtr = std::unique_ptr<UCVOffscreen, ImageDeleter>;

namespace {

// The caller owns the result and must either file it in a QVLayerOffscreen or wrap it in an
// ImagePtr.
UCVOffscreen *Image(int bits, int width, int height, double resolution) {
  UCVOffscreen *image = UCVOffscreen::CreateOffscreen(bits);
  image->Create(ucGetVirtualMemory(), width, height, resolution);
  return image;
}

TEST(QVLayerOffscreen, LevelsAreFiledByResolutionAndReplaced) {
  QVLayerOffscreen levels;
  // Filed as 300, 75, 150 on purpose, so that both appending and inserting are exercised.
  levels.SetLowOffscreenImage(Image(8, 4, 4, 300));
  levels.SetLowOffscreenImage(Image(8, 4, 4, 75));
  levels.SetLowOffscreenImage(Image(8, 4, 4, 150));
  ASSERT_EQ(levels.GetCount(), 3);
  EXPECT_EQ(levels.GetLowOffscrImage(0)->GetResolution(), 75);
  EXPECT_EQ(levels.GetLowOffscrImage(1)->GetResolution(), 150);
  EXPECT_EQ(levels.GetLowOffscrImage(2)->GetResolution(), 300);
  // Same resolution but another depth: resolution alone decides the replacement. The earlier 150
  // dpi image is deleted by it.
  UCVOffscreen *second = Image(16, 4, 4, 150);
  levels.SetLowOffscreenImage(second);
  EXPECT_EQ(levels.GetCount(), 3);
  EXPECT_EQ(levels.GetLowOffscrImage(1), second);
  EXPECT_EQ(levels.GetLowOffscrImage(-1), nullptr);
  EXPECT_EQ(levels.GetLowOffscrImage(3), nullptr);
  // Levels nothing was drawn into report no memory, so after the fill below the whole sum comes
  // from that one level.
  EXPECT_EQ(levels.GetUsedMemory(0), 0u);
  levels.GetLowOffscrImage(2)->RectFill(UCRect(0, 0, 4, 4), 0, 0xFF000000u);
  EXPECT_EQ(levels.GetUsedMemory(0), levels.GetLowOffscrImage(2)->GetUsedMemory(0));
  EXPECT_GT(levels.GetUsedMemory(0), 0u);
  levels.Destroy();
  EXPECT_EQ(levels.GetCount(), 0);
}

TEST(QVLayerOffscreen, OneLevelAtThePagesLowestResolution) {
  QVPageInfo page;  // 600, 600, 300, 150
  // The levels column is the expected count. The last two rows expect none: 700 is not a
  // resolution of the page, and 150 is already its lowest.
  const struct {
    int bits;
    double resolution;
    int levels;
    int levelBits;
  } cases[] = {{1, 600, 1, 8},  {8, 600, 1, 8},   {2, 300, 1, 16}, {16, 600, 1, 16}, {24, 600, 1, 32},
               {32, 300, 1, 32}, {8, 700, 0, 0},   {8, 150, 0, 0}};
  for (const auto &c : cases) {
    ImagePtr source(Image(c.bits, 600, 300, c.resolution));
    source->RectFill(UCRect(0, 0, 300, 300), 0, 0xFF000000u);
    QVLayerOffscreen levels;
    levels.CreateMipmap(source.get(), &page);
    ASSERT_EQ(levels.GetCount(), c.levels) << c.bits << " " << c.resolution;
    // Without a level there is nothing further to look at.
    if (!c.levels) continue;
    UCVOffscreen *level = levels.GetLowOffscrImage(0);
    EXPECT_EQ(level->GetBitCount(), c.levelBits);
    EXPECT_EQ(level->GetResolution(), 150);
    // The source is 600 pixels wide, so the level is 150 wide from 600 dpi and 300 wide from 300
    // dpi.
    EXPECT_EQ(level->GetWidth(), static_cast<int>(600 * 150 / c.resolution));
  }
  // 700 dpi on a page of 600/300/150: none; an image not loaded: none.
  ImagePtr odd(Image(8, 70, 70, 700));
  QVLayerOffscreen levels;
  levels.CreateMipmap(odd.get(), &page);
  EXPECT_EQ(levels.GetCount(), 0);
  ImagePtr lazy(Image(8, 60, 60, 600));
  lazy->SetLoadImage(0);
  levels.CreateMipmap(lazy.get(), &page);
  EXPECT_EQ(levels.GetCount(), 0);
  // Restored before lazy deletes the image.
  lazy->SetLoadImage(1);
}

TEST(QVLayerOffscreen, QuarteringKeepsWhatWasDrawn) {
  QVPageInfo page;
  ImagePtr source(Image(8, 64, 64, 600));
  // Ink fills the left half. From 600 to 150 dpi the factor is 4, so 64 pixels become 16 and the
  // edge at 32 falls exactly on 8, with no mixed column between the halves.
  source->RectFill(UCRect(0, 0, 32, 64), 0, 0xFF000000u);
  QVLayerOffscreen levels;
  levels.CreateMipmap(source.get(), &page);
  ASSERT_EQ(levels.GetCount(), 1);
  UCVOffscreen *level = levels.GetLowOffscrImage(0);
  EXPECT_EQ(level->GetWidth(), 16);
  EXPECT_FALSE(level->IsExtentEmpty(UCRect(0, 0, 8, 16)));
  EXPECT_TRUE(level->IsExtentEmpty(UCRect(8, 0, 16, 16)));
}

TEST(QVLayerOffscreen, TheSectionRoundTripsAndAnEmptyOneReadsAsNone) {
  QVLayerOffscreen levels;
  levels.SetLowOffscreenImage(Image(8, 20, 20, 150));
  levels.SetLowOffscreenImage(Image(32, 10, 10, 75));
  auto out = qvStoringArchive();
  levels.Write(*out);
  QVLayerOffscreen back;
  back.Read(*qvLoadingArchive(qvStoredBytes(*out)));
  ASSERT_EQ(back.GetCount(), 2);
  // Levels are written in rising resolution, so the 32-bit image at 75 dpi comes back first
  // although it was filed second.
  EXPECT_EQ(back.GetLowOffscrImage(0)->GetBitCount(), 32);
  EXPECT_EQ(back.GetLowOffscrImage(1)->GetWidth(), 20);

  // This section lacks even the count. As back still holds two levels, the result of 0 also shows
  // that Read replaces what was there.
  auto empty = qvStoringArchive();
  empty->BeginSection();
  empty->EndSection();
  back.Read(*qvLoadingArchive(qvStoredBytes(*empty)));
  EXPECT_EQ(back.GetCount(), 0);
}

TEST(QVLayerThumbnail, UpdateReplacesOnANewSizeAndRendersOnlyWhenAsked) {
  QVTestLayer layer;
  layer.SetLayerID(7);
  SIZE size{40, 30};
  // The first call has to create the image and render it, whatever the two flags say.
  QVLayerThumbnail *first = layer.UpdateTumbnail(size, 0, 0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetImage()->GetBitCount(), 32);
  EXPECT_EQ(first->GetImage()->GetResolution(), 150);
  EXPECT_EQ(first->GetRenderedLayerID(), 7);
  EXPECT_EQ(layer.thumbnailsRendered, 1);
  // Same size and no flag set: the existing thumbnail is returned without drawing.
  EXPECT_EQ(layer.UpdateTumbnail(size, 0, 0), first);
  EXPECT_EQ(layer.thumbnailsRendered, 1);
  EXPECT_EQ(layer.UpdateTumbnail(size, 1, 0), first);  // not modified since
  EXPECT_EQ(layer.thumbnailsRendered, 1);
  layer.PushModify();
  // With the second argument set, a change of the layer since the last rendering causes a new one.
  layer.UpdateTumbnail(size, 1, 0);
  EXPECT_EQ(layer.thumbnailsRendered, 2);
  // The third argument renders again even though nothing changed.
  layer.UpdateTumbnail(size, 0, 1);
  EXPECT_EQ(layer.thumbnailsRendered, 3);
  // The layer keeps one thumbnail at a time, so first is not used after this call.
  QVLayerThumbnail *other = layer.UpdateTumbnail(SIZE{20, 20}, 0, 0);
  EXPECT_EQ(other->GetWidth(), 20);
  EXPECT_EQ(layer.GetThumbnail(), other);
  layer.DestroyThumbnail();
  EXPECT_EQ(layer.GetThumbnail(), nullptr);
}

TEST(QVLayerThumbnail, CopiesCarryThePlainFieldsOnly) {
  QVLayerThumbnail a;
  a.Create(8, 8);
  a.SetModified(5);
  // The copy reports the size and the stamp of the original but has no image until its own Create.
  QVLayerThumbnail b(a);
  EXPECT_EQ(b.GetImage(), nullptr);
  EXPECT_EQ(b.GetWidth(), 8);
  EXPECT_FALSE(b.IsModified(5));
  a.Destroy();
  EXPECT_EQ(a.GetRenderedLayerID(), -1);
  EXPECT_EQ(a.GetWidth(), 0);
}

}  // namespace

}  // namespace qvlayeroffscreen_test
