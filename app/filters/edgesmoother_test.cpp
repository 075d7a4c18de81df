#include "app/filters/edgesmoother.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/thread/ucabort.h"
#include "core/layers/qvbitmaplayer.h"
#include "core/render/testsupport/rendertestimage.h"

namespace edgesmoother_test {
namespace {

using rendertest::FillRaw;
using rendertest::Raw;
using rendertest::SetRaw;

std::unique_ptr<QVBitmapLayer> Layer(int bits, int width, int height) {
  rendertest::EnsureMemory();
  auto l = std::make_unique<QVBitmapLayer>();
  l->Create(width, height, bits, 600, "");
  return l;
}

// A one-pixel line of 255 on 0 that moves down a row every 8 pixels: row r holds x = 8r .. 8r + 7.
void Staircase(UCVOffscreen *image, int rows, uint32_t ink = 255) {
  for (int r = 0; r < rows; ++r) FillRaw(image, UCRect(8 * r, r, 8 * r + 8, r + 1), ink);
}

std::vector<int> RowValues(UCVOffscreen *image, int y, int x0, int x1) {
  std::vector<int> out;
  for (int x = x0; x < x1; ++x) out.push_back(static_cast<int>(Raw(image, x, y)));
  return out;
}

const std::vector<int> kRun = {141, 175, 207, 239, 239, 207, 175, 141};
const std::vector<int> kAfter = {110, 79, 47, 15};

TEST(EdgeSmoother, StaircaseRampsOfBothFormsAcrossABlockEdge) {
  // The line crosses the block edge at x 256 on row 32; both forms give the same ramps there.
  for (int form = 0; form < 2; ++form) {
    auto layer = Layer(8, 300, 40);
    UCVOffscreen *image = layer->GetOffscreenImage();
    Staircase(image, 37);
    if (form == 0)
      ASSERT_EQ(1, CLayerEdgeSmoother().Smooth(layer.get(), UCRect()));
    else
      ASSERT_EQ(1, COffscreenEdgeSmoother().Smooth(image, image->GetRect(), nullptr));
    for (int r : {1, 5, 31, 32, 33}) {
      EXPECT_EQ(kRun, RowValues(image, r, 8 * r, 8 * r + 8)) << form << " row " << r;
      EXPECT_EQ(kAfter, RowValues(image, r, 8 * r + 8, 8 * r + 12)) << form << " row " << r;
      EXPECT_EQ(0, static_cast<int>(Raw(image, 8 * r + 12, r))) << form;
      // Below the end of the run above, the same ramp runs the other way (the first run starts at x 0).
      if (r > 1) {
        EXPECT_EQ(std::vector<int>(kAfter.rbegin(), kAfter.rend()), RowValues(image, r, 8 * r - 4, 8 * r)) << form;
        EXPECT_EQ(0, static_cast<int>(Raw(image, 8 * r - 5, r))) << form;
      }
    }
  }
}

TEST(EdgeSmoother, StepsWithoutAnEmptySideAndSinglePixelSteps) {
  {
    // 255 on 100: no empty pixel, nothing changes.
    auto layer = Layer(8, 80, 12);
    UCVOffscreen *image = layer->GetOffscreenImage();
    FillRaw(image, image->GetRect(), 100);
    Staircase(image, 8);
    ASSERT_EQ(1, CLayerEdgeSmoother().Smooth(layer.get(), UCRect()));
    for (int r = 0; r < 8; ++r) {
      EXPECT_EQ(std::vector<int>(8, 255), RowValues(image, r, 8 * r, 8 * r + 8));
      EXPECT_EQ(std::vector<int>(4, 100), RowValues(image, r, 8 * r + 8, 8 * r + 12));
    }
  }
  {
    // A run one pixel wider than the one below: the row pass ramps that pixel at weight 7/8 from
    // either side, the column pass leaves its one-pixel step.
    auto layer = Layer(8, 40, 2);
    UCVOffscreen *image = layer->GetOffscreenImage();
    FillRaw(image, UCRect(4, 0, 20, 1), 255);
    FillRaw(image, UCRect(5, 1, 20, 2), 255);
    ASSERT_EQ(1, CLayerEdgeSmoother().Smooth(layer.get(), UCRect()));
    EXPECT_EQ(223, static_cast<int>(Raw(image, 4, 0)));  // 255 x 7/8 over 0
    EXPECT_EQ(31, static_cast<int>(Raw(image, 4, 1)));   // 255 x 1/8 into the empty pixel
    EXPECT_EQ(255, static_cast<int>(Raw(image, 5, 0)));
    EXPECT_EQ(255, static_cast<int>(Raw(image, 5, 1)));
  }
}

TEST(EdgeSmoother, AreaAndRefusals) {
  {
    // A rectangle grows by one pixel within the layer: a staircase outside it stays as it is.
    auto layer = Layer(8, 200, 20);
    UCVOffscreen *image = layer->GetOffscreenImage();
    Staircase(image, 20);
    ASSERT_EQ(1, CLayerEdgeSmoother().Smooth(layer.get(), UCRect(0, 0, 40, 6)));
    EXPECT_EQ(kRun, RowValues(image, 2, 16, 24));
    EXPECT_EQ(std::vector<int>(8, 255), RowValues(image, 12, 96, 104));
  }
  {
    // Too large for the line tables, and not an 8-bit layer: refused, nothing changed.
    auto wide = Layer(8, 40000, 2);
    Staircase(wide->GetOffscreenImage(), 2);
    EXPECT_EQ(0, CLayerEdgeSmoother().Smooth(wide.get(), UCRect()));
    EXPECT_EQ(255u, Raw(wide->GetOffscreenImage(), 8, 1));
    auto grey = Layer(16, 40, 4);
    SetRaw(grey->GetOffscreenImage(), 3, 1, 0xFFFF);
    EXPECT_EQ(0, CLayerEdgeSmoother().Smooth(grey.get(), UCRect()));
    EXPECT_EQ(0xFFFFu, Raw(grey->GetOffscreenImage(), 3, 1));
  }
}

TEST(OffscreenEdgeSmoother, DepthsAreasAndMasks) {
  {
    // A 2-bit image is refused, a 1-pixel-high area is done at once.
    auto two = rendertest::MakeImage(2, 40, 4, 600);
    EXPECT_EQ(0, COffscreenEdgeSmoother().Smooth(two.get(), two->GetRect(), nullptr));
    auto eight = rendertest::MakeImage(8, 80, 8, 600);
    Staircase(eight.get(), 8);
    EXPECT_EQ(1, COffscreenEdgeSmoother().Smooth(eight.get(), UCRect(0, 1, 80, 2), nullptr));
    EXPECT_EQ(std::vector<int>(8, 255), RowValues(eight.get(), 1, 8, 16));
  }
  {
    // All transparent white stays so.
    auto colour = rendertest::MakeImage(32, 60, 20, 600);
    FillRaw(colour.get(), colour->GetRect(), 0x00FFFFFF);
    ASSERT_EQ(1, COffscreenEdgeSmoother().Smooth(colour.get(), colour->GetRect(), nullptr));
    for (int y = 0; y < 20; y += 3)
      for (int x = 0; x < 60; x += 7) EXPECT_EQ(0x00FFFFFFu, Raw(colour.get(), x, y));
  }
  {
    // A black staircase in alpha on transparent white ramps its alpha as the 8-bit form does.
    auto colour = rendertest::MakeImage(32, 80, 10, 600);
    FillRaw(colour.get(), colour->GetRect(), 0x00FFFFFF);
    Staircase(colour.get(), 8, 0xFF000000);
    ASSERT_EQ(1, COffscreenEdgeSmoother().Smooth(colour.get(), colour->GetRect(), nullptr));
    std::vector<int> alpha;
    for (int x = 24; x < 32; ++x) alpha.push_back(static_cast<int>(Raw(colour.get(), x, 3) >> 24));
    EXPECT_EQ(kRun, alpha);
    EXPECT_EQ(0u, Raw(colour.get(), 28, 3) & 0x00FFFFFF);
  }
  {
    // An 8-bit mask of 128 takes half of the change; a 1-bit mask lets set pixels change only.
    auto image = rendertest::MakeImage(8, 80, 10, 600);
    Staircase(image.get(), 8);
    auto mask = rendertest::MakeImage(8, 80, 10, 600);
    FillRaw(mask.get(), mask->GetRect(), 128);
    ASSERT_EQ(1, COffscreenEdgeSmoother().Smooth(image.get(), image->GetRect(), mask.get()));
    EXPECT_EQ((std::vector<int>{255 - (255 - 175) * 128 / 255, 255 - (255 - 207) * 128 / 255}), RowValues(image.get(), 3, 25, 27));
    EXPECT_EQ((std::vector<int>{110 * 128 / 255, 79 * 128 / 255}), RowValues(image.get(), 3, 32, 34));

    auto again = rendertest::MakeImage(8, 80, 10, 600);
    Staircase(again.get(), 8);
    auto bits = rendertest::MakeImage(1, 80, 10, 600);
    {
      UCVOffscreenAutoLock lock(bits.get(), 1);
      for (int x = 0; x < 80; ++x) {
        bits->MoveCursor(x, 3);
        bits->Set1BitColor(1);
      }
    }
    ASSERT_EQ(1, COffscreenEdgeSmoother().Smooth(again.get(), again->GetRect(), bits.get()));
    EXPECT_EQ(kAfter, RowValues(again.get(), 3, 32, 36));
    EXPECT_EQ(std::vector<int>(8, 255), RowValues(again.get(), 4, 32, 40));
  }
}

TEST(OffscreenEdgeSmoother, AnAbortInAPassLeavesTheImage) {
  auto image = rendertest::MakeImage(8, 80, 300, 600);
  for (int r = 0; r < 10; ++r) Staircase(image.get(), 8);
  UCAbort::SetCallback([] { return 1; });
  UCAbort abort(0);
  COffscreenEdgeSmoother smoother;
  smoother.abort = &abort;
  EXPECT_EQ(0, smoother.Smooth(image.get(), image->GetRect(), nullptr));
  UCAbort::SetCallback(nullptr);
  EXPECT_EQ(std::vector<int>(8, 255), RowValues(image.get(), 3, 24, 32));
}

}  // namespace
}  // namespace edgesmoother_test
