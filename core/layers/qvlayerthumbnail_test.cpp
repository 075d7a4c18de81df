/*
 * Draws a two-coloured thumbnail into a memory device context and compares the result with a
 * golden image and with three single pixels. A second thumbnail that was never created must leave
 * the picture unchanged.
 */
#include <gtest/gtest.h>

#include "common/geometry/ucrect.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/window/ucgdi.h"
#include "core/layers/qvlayeroffscreen.h"
#include "platform/win/testsupport/goldenimage.h"

namespace {

TEST(QVLayerThumbnail, DrawsItsImageThroughTheDisplayBitmap) {
  QVLayerThumbnail thumbnail;
  ASSERT_EQ(thumbnail.Create(40, 30), 1);
  {
    UCVOffscreenAutoLock lock(thumbnail.GetImage(), 1);
    thumbnail.GetImage()->RectFill(UCRect(0, 0, 40, 30), 0, 0xFFFFFFFFu);
    thumbnail.GetImage()->RectFill(UCRect(5, 5, 25, 20), 0, 0xFF3060C0u);
  }
  QVTestMemoryDC dc(60, 50, RGB(128, 128, 128));
  UCGdi gdi(dc.dc());
  thumbnail.DrawGDI(&gdi, 10, 8);
  const QImage got = dc.Read();
  qvExpectGoldenImage(got, "qvlayerthumbnail_draw.png");
  // With the origin at (10, 8) this is thumbnail pixel (5, 5), the first one of the inner
  // rectangle.
  EXPECT_EQ(got.pixel(15, 13) & 0xFFFFFF, 0xC06030u);  // red 0xC0, green 0x60, blue 0x30
  // Thumbnail pixel (35, 22), right of and below the inner rectangle.
  EXPECT_EQ(got.pixel(45, 30) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(got.pixel(55, 45) & 0xFFFFFF, 0x808080u);  // outside the thumbnail
  // Without an image nothing is drawn and nothing fails.
  QVLayerThumbnail empty;
  empty.DrawGDI(&gdi, 0, 0);
  EXPECT_EQ(dc.Read(), got);
}

}  // namespace
