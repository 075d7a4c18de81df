/*
 * Checks line oversampling from its parts up to the whole path. The factor choice and the
 * single-pixel blends are compared with fixed tables. For the whole path a fixture fills
 * sub-pixels of the temporary layer by hand instead of letting a filter draw, so the coverage of
 * each real pixel is known exactly. Its constructor runs the swap, the fill and the reduction, and
 * the tests then read single pixels inside and outside the clip.
 */
#include "core/plugins/qvfilteroversampling.h"

#include <gtest/gtest.h>

#include <memory>

#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "core/plugins/qvfilterlines.h"

namespace qvfilteroversampling_test {
namespace {

TEST(QVFilterOverSampling, FactorByResolution) {
  // Both sides of each limit are tried, since a limit belongs to the coarser band: 180 still gives
  // 8 and 181 gives 4.
  const struct {
    double resolution;
    int factor;
  } cases[] = {{72, 8}, {180, 8}, {181, 4}, {300, 4}, {360, 4}, {361, 2}, {720, 2}, {721, 1}, {1200, 1}};
  for (const auto &c : cases) EXPECT_EQ(QVFilterOverSampling::FactorFor(c.resolution), c.factor) << c.resolution;
}

TEST(QVFilterOverSampling, EightBitPixels) {
  const struct {
    // The expected values cut the product to a whole number before it is added or taken away: 100
    // + 155 * 127 / 255 is 100 + 77 = 177, and 200 - 200 * 127 / 255 is 200 - 99 = 101.
    int d, c, mode, want;
  } cases[] = {{0, 255, 0, 255}, {100, 127, 0, 177}, {100, 0, 0, 100}, {200, 255, 1, 0},
               {200, 127, 1, 101}, {90, 0, 2, 255},   {90, 255, 2, 0},   {90, 100, 2, 155}};
  for (const auto &c : cases) EXPECT_EQ(qvOverSample8(uint8_t(c.d), c.c, c.mode), c.want) << c.d << " " << c.c;
}

// Pixel bytes blue, green, red, opacity; the colour red in its low byte.
TEST(QVFilterOverSampling, ThirtyTwoBitPixels) {
  // Erasing takes the coverage off the opacity, 200 - 150 = 50, and stops at 0, as 100 - 255
  // shows; the three colour bytes stay.
  const struct {
    const char *what;
    uint8_t pixel[4];
    int c, mode;
    uint32_t colour;
    uint8_t want[4];
  } cases[] = {
      {"full coverage takes the colour", {9, 9, 9, 40}, 255, 0, 0xFF2040C0u, {0x20, 0x40, 0xC0, 255}},
      {"an uncovered opaque pixel stays", {10, 20, 30, 255}, 0, 0, 0xFF2040C0u, {10, 20, 30, 255}},
      {"erasing lowers the opacity", {10, 20, 30, 200}, 150, 1, 0xFF2040C0u, {10, 20, 30, 50}},
      {"a colour without opacity erases", {10, 20, 30, 100}, 255, 0, 0x002040C0u, {10, 20, 30, 0}},
      {"lines cut from a fill: uncovered takes the colour", {0, 0, 0, 0}, 0, 2, 0xFF000000u, {0, 0, 0, 255}},
  };
  for (const auto &c : cases) {
    uint8_t px[4] = {c.pixel[0], c.pixel[1], c.pixel[2], c.pixel[3]};
    qvOverSample32(px, c.c, c.mode, c.colour);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(px[i], c.want[i]) << c.what << " byte " << i;
  }
}

// A 300 ppi layer (factor 4) on a 600 ppi page: the temporary layer gets full coverage over real pixels
// (0..1, 0..1), half of the sixteen sub-pixels of (2, 0), and none elsewhere. Real pixels start as
// `start` (raw value) everywhere; the clip is the page rect x < 2 * 6 page pixels: real x < 6.
struct Composite {
  // Declared before the filter, so it is destroyed after the filter that was given its plain
  // pointer.
  std::unique_ptr<QVBitmapLayer> layer = std::make_unique<QVBitmapLayer>();
  QVFilterStreamLine filter;
  Composite(int bits, int index, uint32_t start, uint32_t colour = 0xFF000000u) {
    layer->Create(10, 4, bits, 300, UCString(""));
    UCVOffscreen *real = layer->GetOffscreenImage();
    {
      UCVOffscreenAutoLock lock(real, 1);
      real->RectFill(real->GetRect(), 0, start);
    }
    filter.Initialize(layer.get(), nullptr, nullptr, UCRect(0, 0, 12, 8), 600, nullptr, 0);
    QVFilterOverSampling over(&filter, index, 1, colour);
    EXPECT_EQ(over.GetFactor(), 4);
    UCVOffscreen *temp = filter.GetLayer()->GetOffscreenImage();
    EXPECT_NE(temp, real);
    EXPECT_EQ(temp->GetBitCount(), 1);
    {
      UCVOffscreenAutoLock lock(temp, 1);
      temp->RectFill(UCRect(0, 0, 8, 8), 0, 0xFF000000u);
      // Four by two sub-pixels are 8 of the 16 in one real pixel: 255 * 8 / 16 gives a coverage of
      // 127, and a layer with a fill shows 255 - 127 = 128.
      temp->RectFill(UCRect(8, 0, 12, 2), 0, 0xFF000000u);
    }
    over.Composite();
    EXPECT_EQ(filter.GetLayer(), layer.get());
    filter.Finalize();
  }
  uint32_t At(int x, int y) {
    UCVOffscreen *image = layer->GetOffscreenImage();
    UCVOffscreenAutoLock lock(image, 0);
    image->MoveCursor(x, y);
    return image->Get32BitColor();
  }
  int Raw(int x, int y) {
    UCVOffscreen *image = layer->GetOffscreenImage();
    UCVOffscreenAutoLock lock(image, 0);
    image->MoveCursor(x, y);
    const unsigned char *p = image->GetCurrentAddress();
    // Pixels are packed from the high bits down: x = 9 is bit 6 of its byte at one bit per pixel,
    // and bits 5 and 4 at two.
    if (image->GetBitCount() == 1) return (*p >> (7 - x % 8)) & 1;
    if (image->GetBitCount() == 2) return (*p >> (6 - 2 * (x % 4))) & 3;
    return *p;
  }
};

TEST(QVFilterOverSampling, EightBitLayersByColourIndex) {
  const struct {
    int index;
    int full, half, none;
  } cases[] = {{0, 255, 127, 0}, {1, 255, 127, 0}, {2, 0, 0, 0}, {3, 0, 128, 255}, {4, 0, 128, 255}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.index);
    Composite t(8, c.index, 0x00FFFFFFu);
    const int start = t.Raw(9, 3);
    EXPECT_EQ(t.Raw(0, 0), c.full);
    EXPECT_EQ(t.Raw(1, 1), c.full);
    EXPECT_EQ(t.Raw(2, 0), c.half);
    EXPECT_EQ(t.Raw(4, 3), c.none);
    EXPECT_EQ(t.Raw(7, 0), start) << "outside the clip";
  }
}

TEST(QVFilterOverSampling, OneAndTwoBitLayersThroughTheHalftone) {
  const struct {
    // On two-bit layers 3 is black, 2 is white and 0 is transparent. The half-covered pixel is not
    // compared here.
    int bits, index, start, full, none;
  } cases[] = {
      {1, 0, 0, 1, 0}, {1, 1, 0, 1, 0}, {1, 2, 1, 0, 1}, {1, 3, 0, 0, 1}, {1, 4, 0, 0, 1},
      {2, 0, 0, 3, 0}, {2, 1, 0, 2, 0}, {2, 2, 3, 0, 3}, {2, 3, 0, 0, 3}, {2, 4, 0, 0, 2},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(::testing::Message() << c.bits << " bits, index " << c.index);
    Composite t(c.bits, c.index, c.start ? 0xFF000000u : 0x00FFFFFFu);
    EXPECT_EQ(t.Raw(9, 3), c.start) << "outside the clip";
    EXPECT_EQ(t.Raw(0, 0), c.full);
    EXPECT_EQ(t.Raw(4, 3), c.none);
  }
}

TEST(QVFilterOverSampling, ThirtyTwoBitLayerWithoutOpacityErasesTheLines) {
  // With no opacity in the colour, index 3 lays down no fill: as with index 0, uncovered pixels
  // stay and covered ones go to opacity 0.
  for (int index : {0, 3}) {
    Composite t(32, index, 0xFF102030u, 0x00FFFFFFu);
    EXPECT_EQ(t.At(0, 0) >> 24, 0u) << index;
    EXPECT_EQ(t.At(4, 3), 0xFF102030u) << index;
  }
  Composite black(32, 0, 0xFFFFFFFFu, 0xFF000000u);
  EXPECT_EQ(black.At(0, 0), 0xFF000000u);
  EXPECT_EQ(black.At(4, 3), 0xFFFFFFFFu);
}

TEST(QVFilterOverSampling, DisabledOrFineLayersDrawDirectly) {
  for (const auto &[resolution, enable] : {std::pair{300.0, 0}, {721.0, 1}}) {
    QVBitmapLayer layer;
    layer.Create(8, 8, 8, resolution, UCString(""));
    QVFilterStreamLine filter;
    filter.SetLayer(&layer);
    QVFilterOverSampling over(&filter, 0, enable, 0xFF000000u);
    EXPECT_EQ(over.GetFactor(), 1);
    EXPECT_EQ(filter.GetLayer(), &layer);
    // Without a swap there is nothing to reduce, so the call must not even make the image allocate
    // its pixel blocks.
    over.Composite();
    EXPECT_FALSE(layer.GetOffscreenImage()->IsBlockExist());
  }
}

// Drawing that throws still gives the filter its real layer back.
TEST(QVFilterOverSampling, TheRealLayerComesBackWhenDrawingThrows) {
  QVBitmapLayer layer;
  layer.Create(8, 8, 8, 300, UCString(""));
  QVFilterStreamLine filter;
  filter.SetLayer(&layer);
  try {
    QVFilterOverSampling over(&filter, 0, 1, 0xFF000000u);
    EXPECT_NE(filter.GetLayer(), &layer);
    // Unwinding destroys `over` before the handler runs and Composite is not reached, so the
    // destructor alone has to put the layer back.
    throw 5;
  } catch (int) {
  }
  EXPECT_EQ(filter.GetLayer(), &layer);
}

}  // namespace
}  // namespace qvfilteroversampling_test
