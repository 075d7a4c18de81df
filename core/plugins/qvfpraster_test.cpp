#include "core/plugins/qvfpraster.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

TEST(QVFPRaster, SizesAndClear) {
  QVFPRasterImage image;
  image.SetSize(5, 2, 1);
  EXPECT_EQ(image.GetPitch(), 4);
  image.SetSize(0, 10, 8);
  EXPECT_TRUE(image.IsEmpty());

  // 3 pixels of 32 bits in a 16-byte pitch: the last 4 bytes of each row are not pixels.
  std::vector<unsigned char> bytes(32, 0xAB);
  QVFPRaster raster;
  raster.SetRaster(bytes.data(), 3, 2, 16, 32);
  raster.Clear();
  EXPECT_EQ(raster.Get32BitColor(2, 1), 0x00FFFFFFu);
  EXPECT_EQ(bytes[12], 0xAB);
  EXPECT_EQ(bytes[31], 0xAB);
  raster.SetRaster(bytes.data(), 4, 2, 16, 24);
  raster.Clear();
  EXPECT_EQ(bytes[31], 0xFF);
}

TEST(QVFPRaster, PackedPixelsExpandAndCompress) {
  const unsigned char spread[8] = {1, 0, 1, 0, 0, 0, 0, 1};
  unsigned char packed = 0;
  QVFPRaster::Compress1Bit(&packed, spread, 1);
  EXPECT_EQ(packed, 0xA1);
  unsigned char back[8];
  QVFPRaster::Expand1Bit(back, &packed, 1);
  EXPECT_EQ(std::vector<unsigned char>(back, back + 8), std::vector<unsigned char>(spread, spread + 8));
  const unsigned char levels[4] = {3, 0, 2, 1};
  QVFPRaster::Compress2Bit(&packed, levels, 1);
  EXPECT_EQ(packed, 0xC9);

  // A row of 1-bit pixels from an odd column, through bytes and back.
  unsigned char row[4] = {0x5A, 0xC3, 0x0F, 0x00};
  QVFPRaster bits;
  bits.SetRaster(row, 32, 1, 4, 1);
  unsigned char wide[32] = {};
  QVFPRaster bytes;
  bytes.SetRaster(wide, 32, 1, 32, 8);
  bytes.ExpandBit(0, 0, bits, 3, 0, 13, 1);
  for (int i = 0; i < 13; ++i) EXPECT_EQ(wide[i], bits.Get1BitColor(3 + i, 0)) << i;
  unsigned char out[4] = {};
  QVFPRaster target;
  target.SetRaster(out, 32, 1, 4, 1);
  target.CompressBit(3, 0, bytes, 0, 0, 13, 1);
  for (int i = 0; i < 13; ++i) EXPECT_EQ(target.Get1BitColor(3 + i, 0), bits.Get1BitColor(3 + i, 0)) << i;
  EXPECT_EQ(target.Get1BitColor(2, 0), 0);
}

class WithRecord : public ::testing::Test {
 protected:
  QVFilterRecord host;
  QVFPFilterRecord record{host};
};

TEST_F(WithRecord, OffscreenImageCoversWholeBlocks) {
  QVFPOffscreen offscreen;
  offscreen.CreateOffscreen(300, 10, 1, 600.0);
  {
    QVFPOffscreenLocker lock(&offscreen, 1);
    offscreen.MoveCursor(290, 4);
    offscreen.Set1BitColor(1);
  }
  QVFPOffscreenImage image;
  image.Create(offscreen, 1);
  EXPECT_EQ(image.GetWidth(), 512);
  EXPECT_EQ(image.GetHeight(), 256);
  EXPECT_EQ(image.GetBitCount(), 8);
  EXPECT_EQ(image.Get8BitColor(290, 4), 1);
  EXPECT_EQ(image.Get8BitColor(289, 4), 0);
  EXPECT_EQ(offscreen.GetLockMode(), 0);  // every block put its lock back
  QVFPOffscreenImage packed;
  packed.Create(offscreen, 0);
  EXPECT_EQ(packed.GetBitCount(), 1);
  EXPECT_EQ(packed.Get1BitColor(290, 4), 1);

  // 24 bits: the missing block reads white.
  QVFPOffscreen colour;
  colour.CreateOffscreen(300, 10, 24, 600.0);
  {
    QVFPOffscreenLocker lock(&colour, 1);
    colour.MoveCursor(3, 3);
    colour.Set24BitColor(0x123456);
  }
  QVFPOffscreenImage rgb;
  rgb.Create(colour, 0);
  EXPECT_EQ(rgb.GetLine(3, 3)[0], 0x12);  // blue, green, red in memory; red is the value's low byte
  EXPECT_EQ(rgb.GetLine(3, 3)[2], 0x56);
  EXPECT_EQ(rgb.GetLine(400, 3)[1], 0xFF);
}

TEST_F(WithRecord, BlockImageWorksOnOneBitBlocksAndWritesBack) {
  QVFPOffscreen offscreen;
  offscreen.CreateOffscreen(300, 10, 1, 600.0);
  {
    QVFPOffscreenLocker lock(&offscreen, 1);
    offscreen.MoveCursor(5, 2);
    offscreen.Set1BitColor(1);
  }
  offscreen.LockOffscreen(0);
  {
    QVFPBlock block(offscreen, 0, 1);
    ASSERT_TRUE(block.IsBlock());
    EXPECT_EQ(offscreen.GetLockMode(), 2);
    QVFPBlockImage work;
    const RECT filter{4, 2, 8, 4};
    work.SetBlock(block, filter, 1);
    EXPECT_EQ(work.GetBitCount(), 8);
    EXPECT_EQ(work.GetBlockBitCount(), 1);
    EXPECT_EQ(work.GetBYTENext(), 0);  // (4, 2)
    EXPECT_EQ(work.GetBYTE(), 1);      // (5, 2)
    work.NextY();
    work.SetBYTE(1);  // (4, 3)
    // A copy works in a buffer of its own.
    QVFPBlockImage copy(work);
    copy.SetBYTE(0);
    EXPECT_EQ(work.GetBYTE(), 1);
    work.GetBlock(block);
  }
  EXPECT_EQ(offscreen.GetLockMode(), 1);  // the block's lock mode given back
  offscreen.MoveCursor(4, 3);
  EXPECT_EQ(offscreen.Get1BitColor(), 1);
  offscreen.MoveCursor(5, 2);
  EXPECT_EQ(offscreen.Get1BitColor(), 1);
}

std::vector<unsigned char> Mask(const QVFPHalfToneSel &screen, int x, int y, int w, int h) {
  std::vector<unsigned char> mask(static_cast<size_t>(w) * h, 0xEE);
  screen.GetMask(mask.data(), w, x, y, w, h);
  return mask;
}

TEST(QVFPHalfToneSel, TableBuiltOnceAndSharedByCopies) {
  QVFPHalfToneSel screen;
  EXPECT_EQ(Mask(screen, 0, 0, 8, 8), std::vector<unsigned char>(64, 0));
  screen.SetParam(HALFTONE_ROUND_DOT, 600, 85, 45);
  screen.SetParam(HALFTONE_ROUND_DOT, 600, 85, 45);
  EXPECT_EQ(screen.GetBuildCount(), 1);
  QVFPHalfToneSel copy(screen);
  const std::vector<unsigned char> before = Mask(screen, 0, 0, 32, 32);
  EXPECT_EQ(Mask(copy, 0, 0, 32, 32), before);
  copy.SetParam(HALFTONE_LINE, 600, 85, 45);
  EXPECT_EQ(Mask(screen, 0, 0, 32, 32), before);  // the original keeps its own screen
  EXPECT_NE(Mask(copy, 0, 0, 32, 32), before);
}

std::string GoldenPath(int type) {
  const char *dir = std::getenv("QV_TEST_SOURCE_DIR");
  return std::string(dir ? dir : ".") + "/halftone_" + std::to_string(type) + ".pgm";
}

// Every pixel lies in exactly one cell, so every mask byte is a level of 1 to 255; the masks of the three
// screens at 600 dpi, 85 lines, 45 degrees match their golden pictures.
TEST(QVFPHalfToneSel, MasksOfTheThreeScreens) {
  constexpr int kX = -20, kY = 7, kSide = 48;
  for (int type : {17, 18, 19}) {
    QVFPHalfToneSel screen;
    screen.SetParam(type, 600, 85, 45);
    const std::vector<unsigned char> mask = Mask(screen, kX, kY, kSide, kSide);
    for (size_t i = 0; i < mask.size(); ++i) ASSERT_GE(mask[i], 1) << type << " at " << i;
    const std::string header = "P5\n" + std::to_string(kSide) + " " + std::to_string(kSide) + "\n255\n";
    if (std::getenv("QV_WRITE_GOLDEN")) {
      std::ofstream(GoldenPath(type), std::ios::binary) << header << std::string(mask.begin(), mask.end());
    }
    std::ifstream in(GoldenPath(type), std::ios::binary);
    ASSERT_TRUE(in) << GoldenPath(type);
    const std::string golden((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(golden, header + std::string(mask.begin(), mask.end())) << type;
  }
  // Any other type is a flat screen: every point the same spot value, levels by position only.
  QVFPHalfToneSel other;
  other.SetParam(5, 600, 85, 0);
  const std::vector<unsigned char> flat = Mask(other, 0, 0, 16, 16);
  for (unsigned char v : flat) EXPECT_GE(v, 1);
}

}  // namespace
