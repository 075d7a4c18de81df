// Typed block rows read and write what the cursor's 32-bit getter and setter do, at every depth, from
// rows that start inside a block and inside a byte, up to the image's right edge.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "common/image/testsupport/imagetestenv.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/image/ucvoffscreenrow.h"

namespace {

template <int Bits>
void CheckDepth() {
  SCOPED_TRACE(Bits);
  constexpr int kW = 300, kH = 3;  // the second block column is 44 pixels wide
  std::mt19937 random(Bits);
  std::vector<uint32_t> colours(kW * kH);
  for (uint32_t &c : colours) c = random();
  const auto make = [&] {
    UCVOffscreen *image = NewImage(Bits, kW, kH);
    image->SetMonoTransThreshold(100);
    image->SetMonoBWThreshold(140);
    if (Bits <= 8) image->SetIndexColor(1, 0xFF102030u);
    return image;
  };
  UCVOffscreen *byCursor = make(), *byRow = make();
  {
    UCVOffscreenAutoLock a(byCursor, 1), b(byRow, 1);
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) {
        byCursor->MoveCursor(x, y);
        byCursor->Set32BitColor(colours[size_t(y * kW + x)]);
      }
      // Rows from odd starts: 3 and then each block's remainder.
      for (int x = 0; x < kW;) {
        const int start = x == 0 ? 3 : x;
        if (x == 0) {
          UCVOffscreenRow<Bits> head(byRow, 0, y);
          for (int i = 0; i < 3; ++i) head.Set32(i, colours[size_t(y * kW + i)]);
        }
        UCVOffscreenRow<Bits> row(byRow, start, y);
        ASSERT_GT(row.Count(), 0);
        ASSERT_LE(start + row.Count(), kW);
        for (int i = 0; i < row.Count(); ++i) row.Set32(i, colours[size_t(y * kW + start + i)]);
        x = start + row.Count();
      }
    }
  }
  {
    // The locks end before the images they hold go.
    UCVOffscreenAutoLock a(byCursor, 0), b(byRow, 0);
    for (int y = 0; y < kH; ++y)
      for (int start : {0, 5, 255, 256, 299}) {
        UCVOffscreenRow<Bits> row(byRow, start, y);
        EXPECT_EQ(row.Count(), (start < 256 ? 256 : kW) - start);
        for (int i = 0; i < row.Count(); ++i) {
          byCursor->MoveCursor(start + i, y);
          ASSERT_EQ(byCursor->Get32BitColor(), row.Get32(i)) << start + i << ", " << y;
        }
      }
  }
  UCVOffscreen::DeleteOffscreen(byCursor);
  UCVOffscreen::DeleteOffscreen(byRow);
}

TEST(OffscreenRow, EveryDepthMatchesTheCursor) {
  CheckDepth<1>();
  CheckDepth<2>();
  CheckDepth<8>();
  CheckDepth<16>();
  CheckDepth<24>();
  CheckDepth<32>();
}

TEST(OffscreenRow, NoPixelsOutsideTheImageOrInAReadOfAMissingBlock) {
  ImagePtr owner(NewImage(8, 300, 300));
  UCVOffscreen *image = owner.get();
  UCVOffscreenAutoLock lock(image, 0);
  EXPECT_EQ(0, UCVOffscreenRow<8>(image, 10, 10).Count());
  EXPECT_EQ(0, UCVOffscreenRow<8>(image, -1, 10).Count());
  EXPECT_EQ(0, UCVOffscreenRow<8>(image, 300, 10).Count());
  lock.Unlock();
}

}  // namespace
