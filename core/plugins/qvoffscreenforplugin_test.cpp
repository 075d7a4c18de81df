#include "core/plugins/qvoffscreenforplugin.h"

#include <gtest/gtest.h>

#include "common/image/ucvoffscreen.h"
#include "platform/win/windows.h"

namespace {

int Set(QVOffscreenForPlugIn &image, int x, int y) {
  image.Lock(0);
  image.MoveCursor(x, y);
  const int v = image.Get1BitColor();
  image.Unlock();
  return v;
}

// The fills and segments the main program's layer and page objects draw with reach 1-bit images too: an
// opaque colour sets the pixels, one without alpha leaves them clear, as every 1-bit fill does.
TEST(QVOffscreenForPlugIn, FillsAndSegmentsDrawOnOneBitImages) {
  {
    const uint32_t black = 0xFF000000u;
    QVOffscreenForPlugIn image;
    ASSERT_EQ(image.Create(32, 32, 1, 600.0), 1);
    const RECT box{2, 2, 6, 6};
    image.RectFill(&box, black);
    image.DrawSegment(0, 20, 31, 20, 1, black);
    EXPECT_EQ(Set(image, 3, 3), 1);
    EXPECT_EQ(Set(image, 10, 3), 0);
    EXPECT_EQ(Set(image, 15, 20), 1);
    EXPECT_EQ(Set(image, 15, 25), 0);
    image.Fill(black);
    EXPECT_EQ(Set(image, 30, 30), 1);
  }
  QVOffscreenForPlugIn image;
  ASSERT_EQ(image.Create(8, 8, 1, 600.0), 1);
  image.Fill(0x00000000u);
  EXPECT_EQ(Set(image, 4, 4), 0);
}

}  // namespace
