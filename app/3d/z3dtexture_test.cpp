/*
 * Checks how a texture unpacks, replaces, repacks and frees its texels. PackedTexels builds a
 * compressed block with predictable bytes and Load puts one into a texture, so the tests can
 * compare single texels by index plus seed. The failure cases start from a loaded texture to show
 * that the old texels and dimensions go too.
 */
#include "app/3d/z3dtexture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "common/archive/uczlib.h"

namespace {

// A packed block of rows x rowBytes texels, each byte its index plus seed.
std::vector<unsigned char> PackedTexels(int rowBytes, int rows, int seed) {
  std::vector<unsigned char> texels(static_cast<size_t>(rowBytes * rows));
  for (size_t i = 0; i < texels.size(); ++i) texels[i] = static_cast<unsigned char>(i + seed);
  void *out = nullptr;
  uint32_t size = 0;
  UCZLib().Compress(&out, texels.data(), static_cast<uint32_t>(texels.size()), &size, 0);
  // Compress hands over an allocated block, so it is copied into the vector and then released with
  // ulFreePtr.
  std::vector<unsigned char> block(static_cast<unsigned char *>(out), static_cast<unsigned char *>(out) + size);
  ulFreePtr(out);
  return block;
}

void Load(TZ3DTexture &t, int rowBytes, int rows, int seed) {
  // Unpack does not set the dimensions, so they are filled in first; at 8 bits per texel the width
  // equals the row size.
  t.width = rowBytes;
  t.height = rows;
  t.rowBytes = rowBytes;
  t.bitsPerPixel = 8;
  const auto block = PackedTexels(rowBytes, rows, seed);
  t.Unpack(block.data(), uint32_t(block.size()), static_cast<uint32_t>(rowBytes * rows));
}

TEST(Z3DTexture, UnpackLoadsAndReplacesTexels) {
  TZ3DTexture t;
  Load(t, 16, 4, 1);
  ASSERT_NE(t.pixels, nullptr);
  EXPECT_EQ(t.pixels[63], 64);
  // The block has to stay locked as long as pixels points into it.
  EXPECT_GT(t.pixelBlock.GetLockCount(), 0);

  Load(t, 8, 2, 100);
  ASSERT_NE(t.pixels, nullptr);
  // The size is exactly 8 x 2, so the 64-byte block was replaced and not reused.
  EXPECT_EQ(t.pixelBlock.GetMemSize(), 16u);
  EXPECT_EQ(t.pixels[0], 100);
  EXPECT_EQ(t.pixels[15], 115);
}

TEST(Z3DTexture, UnpackWithoutDataKeepsTheTexels) {
  TZ3DTexture t;
  Load(t, 16, 4, 1);
  unsigned char *before = t.pixels;
  const auto block = PackedTexels(16, 4, 9);
  // Size 0 and null data both return before the old block is released, so even the pointer stays
  // the same.
  t.Unpack(block.data(), uint32_t(block.size()), 0);
  t.Unpack(nullptr, 0, 64);
  EXPECT_EQ(t.pixels, before);
  EXPECT_EQ(t.pixels[0], 1);
  EXPECT_EQ(t.width, 16);
}

TEST(Z3DTexture, DamagedOrOverlongStreamLeavesItEmpty) {
  auto damaged = PackedTexels(16, 4, 1);
  // Bytes 0 to 3 hold the stream length and 4 and 5 the zlib header, so this damages the
  // compressed data itself and leaves the length check satisfied.
  damaged[6] ^= 0xFF;
  damaged[7] ^= 0xFF;
  const auto longStream = PackedTexels(16, 8, 1);  // does not end within the 64 bytes asked for
  const auto shortStream = PackedTexels(16, 2, 1);  // ends before them
  auto lengthPastTheData = PackedTexels(16, 4, 1);
  // The length now claims the whole block, four bytes more than follow it, and is rejected before
  // any inflating.
  lengthPastTheData[0] = uint8_t(lengthPastTheData.size());
  const std::vector<unsigned char> *streams[] = {&damaged, &longStream, &shortStream, &lengthPastTheData};
  for (const std::vector<unsigned char> *block : streams) {
    TZ3DTexture t;
    Load(t, 16, 4, 1);
    t.Unpack(block->data(), uint32_t(block->size()), 64);
    EXPECT_EQ(t.pixels, nullptr);
    EXPECT_FALSE(t.pixelBlock.IsValid());
    EXPECT_EQ(t.width, 0);
    EXPECT_EQ(t.rowBytes, 0);
    EXPECT_EQ(t.height, 0);
  }
}

TEST(Z3DTexture, FailedAllocationLeavesItEmpty) {
  TZ3DTexture t;
  Load(t, 16, 4, 1);
  const auto block = PackedTexels(16, 4, 1);
  // The countdown starts only after the block is packed, because packing allocates too, and is
  // reset right after the call so that later tests are not affected.
  ulSetAllocFailureCountdownForTest(0);
  t.Unpack(block.data(), uint32_t(block.size()), 64);
  ulSetAllocFailureCountdownForTest(-1);
  EXPECT_EQ(t.pixels, nullptr);
  EXPECT_EQ(t.width, 0);
}

TEST(Z3DTexture, PackOfAnEmptyTextureAnswersNull) {
  TZ3DTexture t;
  // The marker value shows that Pack returns before it touches packedSize.
  t.packedSize = 7;
  EXPECT_EQ(t.Pack(), nullptr);
  EXPECT_EQ(t.packedSize, 7u);
  Load(t, 16, 4, 1);
  t.height = 0;  // texels present, but nothing to pack
  EXPECT_EQ(t.Pack(), nullptr);
}

TEST(Z3DTexture, PackFreeAndPackAgainGiveTheSameBytes) {
  TZ3DTexture t;
  Load(t, 16, 4, 3);
  uint32_t packed = 0, unpacked = 0;
  unsigned char *first = t.Pack(&packed, &unpacked);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(unpacked, 64u);
  EXPECT_EQ(packed, t.packedSize);
  // The bytes are copied because FreePacked releases the memory that first points to.
  const std::vector<unsigned char> copy(first, first + packed);
  t.FreePacked();
  EXPECT_EQ(t.packedData, nullptr);
  EXPECT_EQ(t.packedSize, 0u);
  EXPECT_EQ(t.pixels[0], 3);

  unsigned char *second = t.Pack();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(std::vector<unsigned char>(second, second + t.packedSize), copy);

  // The packed copy unpacks into the same texels.
  TZ3DTexture back;
  back.rowBytes = 16;
  back.height = 4;
  back.Unpack(second, t.packedSize, 64);
  ASSERT_NE(back.pixels, nullptr);
  EXPECT_EQ(std::memcmp(back.pixels, t.pixels, 64), 0);
  t.FreePacked();
}

TEST(Z3DTexture, DestructionWithAPackedCopyFreesBoth) {
  // Under AddressSanitizer a leak of either block fails this test.
  auto *t = new TZ3DTexture;
  Load(*t, 16, 4, 1);
  // FreePacked is not called here, which leaves the packed copy to the destructor.
  ASSERT_NE(t->Pack(), nullptr);
  delete t;
}

}  // namespace
