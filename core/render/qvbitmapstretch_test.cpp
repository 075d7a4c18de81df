// Scaled copies of the display bitmap: kernel choice and clipping, the fixed-point variants, the box
// reductions and the drawing of tiled images to a device context.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "common/geometry/ucrect.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucvirtualmemory.h"
#include "common/window/ucgdi.h"
#include "core/render/qvbitmap.h"
#include "core/render/testsupport/bitmaptest.h"
#include "core/render/testsupport/goldenpng.h"

namespace {

void SetBitAt(QVBitmap &b, int x, int y) {
  b.GetBaseAddress()[y * b.GetRowBytes() + x / 8] |= uint8_t(0x80 >> (x % 8));
}
// An 8-bit bitmap whose pixel (x, y) is 10 y + x.
QVBitmap Ramp(int w, int h) {
  QVBitmap b = qvFilledBitmap(w, h, 8, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) *qvPixelAt(b, x, y) = uint8_t(10 * y + x);
  return b;
}
std::vector<int> Row8(const QVBitmap &b, int y, int x0, int n) {
  return std::vector<int>(qvPixelAt(b, x0, y), qvPixelAt(b, x0, y) + n);
}

TEST(QVBitmapStretch, KernelChoiceAndClipping) {
  // Same size, 8 into 24 bits: the gray into all three bytes.
  QVBitmap gray = Ramp(3, 2), rgb = qvFilledBitmap(3, 2, 24, 0);
  EXPECT_EQ(gray.StretchCopy(rgb, 0, 0, 3, 2, 0, 0, 3, 2), 1);
  EXPECT_EQ(std::vector<int>(qvPixelAt(rgb, 2, 1), qvPixelAt(rgb, 2, 1) + 3), (std::vector<int>{12, 12, 12}));

  // Refused shapes copy nothing and still answer 1.
  QVBitmap wide = qvFilledBitmap(8, 1, 8, 0xEE);
  EXPECT_EQ(Ramp(4, 2).StretchCopy(wide, 0, 0, 8, 1, 0, 0, 4, 2), 1);
  EXPECT_EQ(Row8(wide, 0, 0, 8), std::vector<int>(8, 0xEE));
  QVBitmap deep = qvFilledBitmap(2, 2, 32, 0x33), shallow = qvFilledBitmap(2, 2, 8, 0xEE);
  EXPECT_EQ(deep.StretchCopy(shallow, 0, 0, 2, 2, 0, 0, 2, 2), 1);
  EXPECT_EQ(Row8(shallow, 0, 0, 2), std::vector<int>(2, 0xEE));

  // dx = -3 of a 5 -> 10 enlargement: 7 pixels from phase 5 at source column 1, four source columns.
  QVBitmap src = Ramp(5, 1), dst = qvFilledBitmap(7, 1, 8, 0xEE);
  EXPECT_EQ(src.StretchCopy(dst, -3, 0, 10, 1, 0, 0, 5, 1), 1);
  EXPECT_EQ(Row8(dst, 0, 0, 7), (std::vector<int>{1, 1, 2, 2, 3, 3, 4}));
  EXPECT_EQ(src.StretchCopy(dst, -10, 0, 10, 1, 0, 0, 5, 1), 0);
  EXPECT_EQ(src.StretchCopy(dst, 7, 0, 4, 1, 0, 0, 5, 1), 0);
  // The right edge cuts the source in proportion: 4 of 8 destination pixels take 2 of 4 source pixels.
  QVBitmap half = qvFilledBitmap(4, 1, 8, 0xEE);
  EXPECT_EQ(Ramp(4, 1).StretchCopy(half, 0, 0, 8, 1, 0, 0, 4, 1), 1);
  EXPECT_EQ(Row8(half, 0, 0, 4), (std::vector<int>{0, 0, 0, 1}));
}

// A 1-bit source whose column 3 is set in every row.
QVBitmap Column3(int w, int h) {
  QVBitmap b = qvFilledBitmap(w, h, 1, 0);
  for (int y = 0; y < h; ++y) SetBitAt(b, 3, y);
  return b;
}

TEST(QVBitmapStretch, FractionalSourceOrigin) {
  // At exactly 1.5 both axes step by 43692.8512: from x0 = 0.99999, destination column 3 reaches source
  // column 3; at 1.5 by 2 the step is 65536 / 1.5 and it lands on column 2.
  const QVBitmap src = Column3(8, 8);
  QVBitmap even = qvFilledBitmap(16, 16, 1, 0);
  SetBitAt(even, 15, 15);
  EXPECT_EQ(src.StretchCopy2(even, 0, 0, 12, 12, 1, 0, 8, 8, 0.00001, 0), 1);
  EXPECT_TRUE(qvBitAt(even, 3, 0));
  EXPECT_FALSE(qvBitAt(even, 2, 0));
  EXPECT_TRUE(qvBitAt(even, 15, 15));  // bits are only set
  QVBitmap uneven = qvFilledBitmap(16, 16, 1, 0);
  EXPECT_EQ(src.StretchCopy2(uneven, 0, 0, 12, 16, 1, 0, 8, 8, 0.00001, 0), 1);
  EXPECT_FALSE(qvBitAt(uneven, 3, 0));
  EXPECT_TRUE(qvBitAt(uneven, 4, 0));
  EXPECT_TRUE(qvBitAt(uneven, 4, 15));
  // Reducing an 8-bit source by half at the threshold.
  QVBitmap gray = qvFilledBitmap(8, 2, 8, 0);
  *qvPixelAt(gray, 5, 1) = 200;
  *qvPixelAt(gray, 1, 1) = 100;
  QVBitmap bits = qvFilledBitmap(8, 1, 1, 0);
  EXPECT_EQ(gray.StretchCopy2(bits, 0, 0, 4, 1, 0, 0, 8, 2, 0, 0), 1);
  EXPECT_EQ(bits.GetBaseAddress()[0], 0x20);
}

TEST(QVBitmapStretch, FractionalDestination) {
  // Not shrinking: rounded to x = 3, w = 10 and copied.
  QVBitmap src = Ramp(10, 1), dst = qvFilledBitmap(16, 1, 8, 0xEE);
  EXPECT_EQ(src.StretchCopy3(dst, 2.5, 0, 10.4, 1, 0, 0, 10, 1), 1);
  EXPECT_EQ(Row8(dst, 0, 2, 3), (std::vector<int>{0xEE, 0, 1}));
  EXPECT_EQ(*qvPixelAt(dst, 12, 0), 9);
  EXPECT_EQ(*qvPixelAt(dst, 13, 0), 0xEE);

  // A 1-bit reduction by half sets a bit when any of its 2 x 2 source pixels is set, and clears none.
  QVBitmap one = qvFilledBitmap(8, 8, 1, 0);
  SetBitAt(one, 5, 3);
  QVBitmap small = qvFilledBitmap(8, 4, 1, 0);
  SetBitAt(small, 0, 3);
  EXPECT_EQ(one.StretchCopy3(small, 0, 0, 4, 4, 0, 0, 8, 8), 1);
  EXPECT_TRUE(qvBitAt(small, 2, 1));
  EXPECT_TRUE(qvBitAt(small, 0, 3));
  int set = 0;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) set += qvBitAt(small, x, y);
  EXPECT_EQ(set, 2);

  // 32 bits by half: columns round to the nearest, and the last source row and column of a pixel stay.
  QVBitmap c32 = qvFilledBitmap(6, 2, 32, 99);
  for (int x = 0; x < 6; ++x) qvPixelAt(c32, x, 1)[0] = uint8_t(x + 1);
  QVBitmap out = qvFilledBitmap(3, 1, 32, 0xEE);
  EXPECT_EQ(c32.StretchCopy3(out, 0, 0, 3, 1, 0, 0, 6, 2), 1);
  EXPECT_EQ(qvPixelAt(out, 0, 0)[0], 1);
  EXPECT_EQ(qvPixelAt(out, 1, 0)[0], 3);
  EXPECT_EQ(qvPixelAt(out, 2, 0)[0], 5);
}

TEST(QVBitmapStretch, SmoothingReduction) {
  // Each destination pixel is (2C + R + B) / 4 of the first source pixel that maps to it; on the first
  // row and the last column the neighbour is the pixel itself.
  QVBitmap src = qvFilledBitmap(4, 4, 32, 0);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) qvPixelAt(src, x, y)[1] = uint8_t(40 * y + 4 * x);
  QVBitmap dst = qvFilledBitmap(3, 2, 32, 0xEE);
  EXPECT_EQ(src.StretchCopy4(dst, 0, 0, 2, 2, 0, 0, 4, 4), 1);
  auto g = [&](int x, int y) { return int(qvPixelAt(src, x, y)[1]); };
  EXPECT_EQ(qvPixelAt(dst, 0, 0)[1], (2 * g(0, 0) + g(0, 0) + g(0, 0)) / 4);  // row 0 and column 0 are edges
  EXPECT_EQ(qvPixelAt(dst, 1, 1)[1], (2 * g(1, 1) + g(2, 1) + g(1, 2)) / 4);
  EXPECT_EQ(qvPixelAt(dst, 2, 1)[1], (2 * g(3, 1) + g(3, 1) + g(3, 2)) / 4);
  // Other depths round and copy.
  QVBitmap gray = Ramp(4, 1), g8 = qvFilledBitmap(4, 1, 8, 0xEE);
  EXPECT_EQ(gray.StretchCopy4(g8, 0.4, 0, 2.2, 1, 0, 0, 4, 1), 1);
  EXPECT_EQ(Row8(g8, 0, 0, 3), (std::vector<int>{0, 2, 0xEE}));
}

TEST(QVBitmapStretch, ReductionAndScaling) {
  QVBitmap src = Ramp(3, 3), out;
  src.Reduction(out, 2);
  ASSERT_EQ(out.GetWidth(), 2);
  ASSERT_EQ(out.GetHeight(), 2);
  EXPECT_EQ(*qvPixelAt(out, 1, 1), 22);
  EXPECT_EQ(*qvPixelAt(out, 0, 1), (20 + 21) / 2);
  EXPECT_EQ(*qvPixelAt(out, 0, 0), (0 + 1 + 10 + 11) / 4);
  EXPECT_EQ(out.GetPalettes()[9].rgbBlue, 9);
  src.Reduction(out, 1);
  EXPECT_EQ(out.GetWidth(), 3);
  EXPECT_EQ(*qvPixelAt(out, 2, 2), 22);

  QVBitmap four = qvFilledBitmap(4, 4, 24, 90), scaled;
  four.Scaling(scaled, 4, 6, 1);
  EXPECT_EQ(scaled.GetWidth(), 6);
  EXPECT_EQ(scaled.GetHeight(), 6);
  EXPECT_EQ(*qvPixelAt(scaled, 5, 5), 90);
  QVBitmap thin = qvFilledBitmap(1, 4, 24, 0);
  thin.Scaling(scaled, 4, 6, 1);
  EXPECT_EQ(scaled.GetWidth(), 2);
  // By 3 / 2, the middle output column shares its cell between the two source columns (rounded mean).
  QVBitmap pair = qvFilledBitmap(2, 1, 8, 0);
  *qvPixelAt(pair, 1, 0) = 255;
  pair.Scaling(scaled, 2, 3, 0);
  ASSERT_EQ(scaled.GetWidth(), 3);
  EXPECT_EQ(Row8(scaled, 0, 0, 3), (std::vector<int>{0, 128, 255}));
  // Zero or negative terms do nothing; a = 1 enlarges through the kernels.
  QVBitmap untouched;
  pair.Scaling(untouched, 0, 3, 1);
  EXPECT_EQ(untouched.GetWidth(), 0);
  pair.Scaling(scaled, 1, 2, 1);
  EXPECT_EQ(Row8(scaled, 1, 0, 4), (std::vector<int>{0, 0, 0, 255}));
}

struct ImageDeleter {
  void operator()(UCVOffscreen *image) const { UCVOffscreen::DeleteOffscreen(image); }
};

// A 300 x 300 image with a patch drawn into its first block only; the other blocks were never drawn into.
std::unique_ptr<UCVOffscreen, ImageDeleter> PatchedImage(int bits) {
  static const bool ready = [] {
    ucGetVirtualMemory()->Create(8u << 20, static_cast<const char *>(nullptr), 0);
    return true;
  }();
  (void)ready;
  std::unique_ptr<UCVOffscreen, ImageDeleter> image(UCVOffscreen::CreateOffscreen(bits));
  image->Create(ucGetVirtualMemory(), 300, 300, 600);
  UCVOffscreenAutoLock lock(image.get(), 1);
  image->RectFill(UCRect(20, 40, 200, 120), 0, 0xFF3060C0);
  image->RectFill(UCRect(60, 10, 90, 250), 0, 0xFF000000);
  return image;
}

// The whole 300 x 300 image drawn at (at, at) with side x side pixels onto a gray memory DC of frame pixels.
QImage Drawn(int bits, int frame, int at, int side, int smooth) {
  auto image = PatchedImage(bits);
  QVTestMemoryDC dc(frame, frame, RGB(128, 128, 128));
  UCGdi gdi(dc.dc());
  QVBitmap::DrawOffscreenToGDI(&gdi, at, at, side, side, image.get(), 0, 0, 300, 300, smooth);
  return dc.Read();
}

TEST(QVBitmapStretch, TiledImageOntoADeviceContext) {
  for (int smooth : {0, 1}) {
    const QImage got = Drawn(32, 160, 5, 150, smooth);
    qvExpectGoldenImage(got, smooth ? "qvbitmap_offscreen_smooth.png" : "qvbitmap_offscreen.png");
    EXPECT_EQ(got.pixel(150, 150) & 0xFFFFFF, 0xFFFFFFu) << smooth;  // a block never drawn into
    EXPECT_EQ(got.pixel(2, 2) & 0xFFFFFF, 0x808080u);                // outside the destination
    // An enlarged 8-bit block shows its gray levels in the smoothing mode too, as the plain mode does.
    const QImage gray = Drawn(8, 600, 0, 600, smooth);
    EXPECT_EQ(gray.pixel(150, 250) & 0xFFFFFF, 0xFFFFFFu) << smooth;  // drawn: 255
    EXPECT_EQ(gray.pixel(10, 10) & 0xFFFFFF, 0u) << smooth;           // clear: 0
  }
  // 1-bit blocks show black ink on white in the smoothing mode.
  qvExpectGoldenImage(Drawn(1, 150, 0, 150, 1), "qvbitmap_offscreen_mono.png");
}

}  // namespace
