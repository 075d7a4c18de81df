/*
 * Checks the image import's pixel conversions against worked values and against the real dither.
 * One table-driven case feeds single pixels through the preview mapping; the others draw a small
 * synthetic photo, convert it as a layout or a dither, and read the result back pixel by pixel.
 * The photo is rebuilt for each use because the conversions write over the image they are given.
 * One more case copies layout data between records and touches no pixels.
 */
#include "app/view/readimageinfo.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <utility>

#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/layers/qvbitmaplayer.h"

namespace readimageinfo_test {

// Red sits in the low byte, so 0x80FF0000 is pure blue at half alpha: 0.114 of 255 gives 0x1D.
// With threshold 127 the cut falls at 255 - 127 = 128, so grey 0x7F turns black and 0x80 white. As
// ink, grey 0x40 becomes black with alpha 255 - 64 = 0xBF.
TEST(ReadImagePreview, PixelsShowTheConversionToCome) {
  constexpr int32_t kCut = CReadImageInfo::CONVERT_THRESHOLD, kTone = CReadImageInfo::CONVERT_TONE;
  struct Case {
    const char *what;
    uint32_t pixel;
    int32_t mode, threshold, white;
    uint32_t shown;
  } cases[] = {
      {"cut: darker than 255 - t is opaque black", 0xFF7F7F7Fu, kCut, 127, 1, 0xFF000000u},
      {"cut: 255 - t itself is white, as the layer made has it", 0xFF808080u, kCut, 127, 1, 0x00FFFFFFu},
      {"cut: lighter is white, opaque", 0xFF818181u, kCut, 127, 0, 0xFFFFFFFFu},
      {"cut: alpha under the threshold is clear", 0x7E000000u, kCut, 127, 0, 0x00FFFFFFu},
      {"cut at 0: alpha 0 is still clear", 0x00000000u, kCut, 0, 0, 0x00FFFFFFu},
      {"cut at 0: any alpha passes", 0x01000000u, kCut, 0, 0, 0xFF000000u},
      {"ink: grey becomes black of its darkness", 0xFF404040u, kTone, 127, 1, 0xBF000000u},
      {"ink: white is clear", 0xFFFFFFFFu, kTone, 127, 1, 0x00FFFFFFu},
      {"grey: blue weighs least", 0x80FF0000u, kTone, 127, 0, 0x801D1D1Du},
      {"grey: green weighs most", 0xFF00FF00u, kTone, 127, 0, 0xFF959595u},
      {"grey: clear stays clear white", 0x00123456u, kTone, 127, 0, 0x00FFFFFFu},
  };
  for (const Case &c : cases)
    EXPECT_EQ(CReadImageInfo::MapPreviewPixel(c.pixel, c.mode, c.threshold, c.white), c.shown) << c.what;
}

// A photo: white to black from left to right over the left half, a light grey square with sharp edges
// on white over the right.
std::unique_ptr<UCVOffscreen, void (*)(UCVOffscreen *)> Photo() {
  std::unique_ptr<UCVOffscreen, void (*)(UCVOffscreen *)> image(UCVOffscreen::CreateOffscreen(32),
                                                                UCVOffscreen::DeleteOffscreen);
  image->Create(ucGetVirtualMemory(), 96, 64, 600);
  UCVOffscreenAutoLock lock(image.get(), 1);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 96; ++x) {
      // The integer ramp runs from 255 at x = 0 through 125 at x = 24 to exactly 0 at x = 47, so
      // the last ramp column is full black. The square covers columns 64 to 79 and rows 24 to 39.
      const uint32_t g = x < 48 ? 255 - x * 255 / 47 : x >= 64 && x < 80 && y >= 24 && y < 40 ? 0xC0 : 0xFF;
      image->MoveCursor(x, y);
      image->Set32BitColor(0xFF000000u | g << 16 | g << 8 | g);
    }
  return image;
}

// Locks for reading on each call, so a test can sample an image without holding a lock of its own.
uint32_t Pixel(UCVOffscreen *image, int x, int y) {
  UCVOffscreenAutoLock lock(image, 0);
  image->MoveCursor(x, y);
  return image->Get32BitColor();
}

TEST(ReadImageLayout, ThePreviewShowsAFewTonesAndBlackLinesAtTheEdges) {
  CReadImageInfo info;
  info.kind = CReadImageInfo::KIND_LAYOUT;
  auto image = Photo();
  info.DrawLayout(image.get(), nullptr);
  EXPECT_EQ(info.layout.sourceImage, nullptr) << "the record keeps no image once drawn";
  std::set<uint32_t> gradient;
  // Row 8 lies above the square and crosses the ramp alone. Masking off alpha makes the set count
  // tones only.
  for (int x = 0; x < 48; ++x) gradient.insert(Pixel(image.get(), x, 8) & 0xFFFFFF);
  EXPECT_GE(gradient.size(), 3u) << "the gradient keeps tone levels";
  EXPECT_LE(gradient.size(), 6u) << "the gradient is reduced to a few flat tones";
  EXPECT_EQ(Pixel(image.get(), 47, 8) & 0xFFFFFF, 0u) << "the darkest is solid black";
  int inked = 0;
  for (int y = 20; y < 44; ++y)
    for (int x : {62, 63, 64, 65, 78, 79, 80, 81}) inked += (Pixel(image.get(), x, y) & 0xFFFFFF) == 0;
  EXPECT_GT(inked, 10) << "the square's sides are drawn as lines";
  EXPECT_EQ(Pixel(image.get(), 90, 4) & 0xFFFFFF, 0xFFFFFFu) << "white stays white";
}

TEST(ReadImageLayout, TheLayoutDataGoesOutWithTheLayersMadeInPlaceOfTheOutputs) {
  CReadImageInfo info;
  info.layout.LineThreshold = 77;
  info.layout.LayersType = 1;
  // Made-up addresses are enough here because the lists hold references: the pointers are compared
  // and never followed.
  QVLayer *made[2] = {reinterpret_cast<QVLayer *>(0x10), reinterpret_cast<QVLayer *>(0x20)};
  info.layout.layerList.Add(made[0]);
  info.layout.layerList.Add(made[1]);
  _IMPORT2DLTINFO out;
  // The output starts with a layer of its own, so a copy that appended instead of replacing would
  // end with three entries and fail the size check.
  out.layerList.Add(reinterpret_cast<QVLayer *>(0x30));
  info.Get2DLTInfo(out, 0);
  EXPECT_EQ(out.LineThreshold, 77);
  EXPECT_EQ(out.LayersType, 1u);
  ASSERT_EQ(out.layerList.GetSize(), 2);
  EXPECT_EQ(out.layerList[0], made[0]);
  EXPECT_EQ(out.layerList[1], made[1]);
}

// A dither to one or two bits previews as the dots the layer made will hold, pixel for pixel; white stays
// white on two bits unless it is made clear, and is clear on one.
TEST(ReadImagePreview, ADitherPreviewsAsTheDotsTheLayerHolds) {
  CReadImageInfo info;
  info.conversionMode = CReadImageInfo::CONVERT_TONE;
  for (const auto &[bits, white] : {std::pair{1, 1}, std::pair{2, 0}, std::pair{2, 1}}) {
    auto preview = Photo();
    info.targetBitCount = bits;
    info.transparentWhite = white;
    info.MapPreview(preview.get());
    std::unique_ptr<UCVOffscreen, void (*)(UCVOffscreen *)> layer(UCVOffscreen::CreateOffscreen(bits),
                                                                  UCVOffscreen::DeleteOffscreen);
    layer->Create(ucGetVirtualMemory(), 96, 64, 600);
    auto photo = Photo();
    {
      // Both locks end with this block, before the layer is locked again for reading below.
      UCVOffscreenAutoLock a(layer.get(), 1), b(photo.get(), 0);
      QVBitmapLayer::ReduceImageColor(layer.get(), photo.get(), 1);
    }
    std::set<uint32_t> seen;
    int black = 0, differ = 0;
    UCVOffscreenAutoLock lock(layer.get(), 0);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 96; ++x) {
        const uint32_t shown = Pixel(preview.get(), x, y);
        seen.insert(shown);
        layer->MoveCursor(x, y);
        // The two depths store ink differently: at one bit any non-zero value is ink, at two bits
        // only the value 3 counts as black.
        const bool ink = bits == 1 ? layer->Get1BitColor() != 0 : layer->Get2BitColor() == 3;
        black += shown == 0xFF000000u;
        // Counts disagreement in both directions, a dot shown where the layer has none as well as
        // a dot missing from the preview.
        differ += (shown == 0xFF000000u) != ink;
      }
    EXPECT_EQ(differ, 0) << bits << " bits";
    EXPECT_GT(black, 200) << "the grey ramp shows no dots, " << bits << " bits";
    // Exactly two colours may appear, black and the paper, so a grey left undithered fails even
    // where the dots agree.
    EXPECT_EQ(seen.size(), 2u) << "the preview holds more than dots and paper, " << bits << " bits";
    EXPECT_EQ(seen.count(white == 1 ? 0x00FFFFFFu : 0xFFFFFFFFu), 1u) << bits << " bits";
  }
}

}  // namespace readimageinfo_test
