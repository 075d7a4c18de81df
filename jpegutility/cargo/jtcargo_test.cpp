/*
 * Runs the cargos against real memory blocks and images and checks the bytes that come out. The
 * block tests use one handle cargo for both appending and reading, since the two share a block but
 * not a position. The decode tests follow one path: create the image through the cargo, lock it,
 * fill a sample row, unlock the row so that it is converted into the image, then read the image
 * directly. The encode tests go the other way and compare a presented row with the image's own
 * pixel reads.
 */
#include "jpegutility/cargo/jtcargo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/memory/uchandle.h"
#include "common/vmem/ucvirtualmemory.h"

namespace {

TEST(JTHandleCargo, ReadsWritesAndSeeks) {
  UCHandle h;
  JTHandleCargo c(h);
  std::vector<unsigned char> a(10, 1), b(20, 2);
  EXPECT_EQ(c.Write(a.data(), 10), 10u);
  EXPECT_EQ(c.Write(b.data(), 20), 20u);
  ASSERT_EQ(h.GetMemSize(), 30u);
  EXPECT_EQ(c.Seek(0, 2), 0u);  // writes never move the read position
  const auto *p = static_cast<const unsigned char *>(h.Lock());
  EXPECT_EQ(p[9], 1);
  EXPECT_EQ(p[10], 2);
  h.Unlock();

  EXPECT_EQ(c.Seek(5, 0), 5u);
  EXPECT_EQ(c.Seek(3, 1), 8u);
  // Origin 0 sets the position and origin 1 adds to it, so 5 and then 3 more give 8. Origin 2
  // ignores the offset here and only reports the position, still 8.
  EXPECT_EQ(c.Seek(100, 2), 8u);
  // A position beyond the 30 bytes is accepted; it is the next read that answers with 0 bytes.
  EXPECT_EQ(c.Seek(100, 0), 100u);
  unsigned char buf[8];
  EXPECT_EQ(c.Read(buf, 8), 0u);  // beyond the block
}

TEST(JTHandleCargo, ReadingPastTheEndGivesTheRest) {
  UCHandle h;
  h.Alloc(100);
  std::memset(h.Lock(), 7, 100);
  h.Unlock();
  JTHandleCargo c(h);
  std::vector<unsigned char> buf(4096, 0);
  EXPECT_EQ(c.Read(buf.data(), 4096), 100u);
  EXPECT_EQ(buf[99], 7);
  EXPECT_EQ(buf[100], 0);
  // A relative seek by 0 asks for the position without moving it. It stands at 100, not 4096,
  // because a short read advances by the bytes delivered.
  EXPECT_EQ(c.Seek(0, 1), 100u);
  EXPECT_EQ(c.Read(buf.data(), 4096), 0u);
}

TEST(JTHandleCargo, ManySmallWritesKeepTheExactSizeAndContent) {
  UCHandle h;
  JTHandleCargo c(h);
  // The values wrap at 256, so a lost, doubled or shifted byte shows up in the comparison below.
  // The size must be the 5000 bytes written, not the larger capacity the cargo keeps in reserve.
  for (int i = 0; i < 5000; ++i) {
    const unsigned char v = static_cast<unsigned char>(i);
    c.Write(&v, 1);
  }
  ASSERT_EQ(h.GetMemSize(), 5000u);
  const auto *p = static_cast<const unsigned char *>(h.Lock());
  for (int i = 0; i < 5000; ++i) ASSERT_EQ(p[i], static_cast<unsigned char>(i)) << i;
  h.Unlock();
}

std::unique_ptr<UCVOffscreen> Make(int bits, int w, int h) {
  std::unique_ptr<UCVOffscreen> o(UCVOffscreen::CreateOffscreen(bits));
  o->Create(ucGetVirtualMemory(), w, h, 72.0);
  return o;
}

// Decodes one row of samples into an image of the given depth and reads pixel x back raw.
std::vector<unsigned char> DecodePixel(int imageBits, int jpegBits, std::vector<unsigned char> samples) {
  std::unique_ptr<UCVOffscreen> img(UCVOffscreen::CreateOffscreen(imageBits));
  JTDecodeVOffscreenCargo c(img.get());
  // The width follows from the sample count: three samples are one pixel at 24 bits but three
  // pixels at 8 bits.
  const uint32_t w = static_cast<uint32_t>(samples.size() / (jpegBits == 8 ? 1 : 3));
  c.Create(w, 1, jpegBits);
  c.Lock();
  unsigned char *line = c.LockScanline(0);
  std::memcpy(line, samples.data(), samples.size());
  c.UnlockScanline(0);
  c.Unlock();
  UCVOffscreenAutoLock lock(img.get(), 0, 0, 0);
  const unsigned char *p = img->GetCurrentAddress();
  // The address belongs to the locked image, so the pixels are copied out before the lock is
  // released.
  std::vector<unsigned char> out(p, p + (imageBits / 8) * w);
  lock.Unlock();
  c.Detach();
  return out;
}

// An 8 bit image holds the inverse of the gray sample, so 0 becomes 255 and white becomes 0. The
// pure colours show the weights: 219 is 255 - 36, 110 is 255 - 145 and 183 is 255 - 72, so green
// counts most. A 24 bit image takes the three samples in reverse byte order.
TEST(JTDecodeVOffscreenCargo, ConvertsSamplesToTheImageDepth) {
  struct Case {
    int imageBits, jpegBits;
    std::vector<unsigned char> in, out;
  } cases[] = {
      {8, 8, {0}, {255}},
      {8, 24, {255, 255, 255}, {0}},
      {8, 24, {255, 0, 0}, {219}},
      {8, 24, {0, 255, 0}, {110}},
      {8, 24, {0, 0, 255}, {183}},
      {24, 8, {77}, {77, 77, 77}},
      {24, 24, {1, 2, 3}, {3, 2, 1}},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(DecodePixel(c.imageBits, c.jpegBits, c.in), c.out) << c.imageBits << "/" << c.jpegBits;
  }
}

TEST(JTDecodeVOffscreenCargo, AWideRowFillsEveryBlockRun) {
  std::unique_ptr<UCVOffscreen> img(UCVOffscreen::CreateOffscreen(24));
  JTDecodeVOffscreenCargo c(img.get());
  c.Create(600, 2, 24);
  c.Lock();
  unsigned char *line = c.LockScanline(1);
  for (int i = 0; i < 600; ++i) line[3 * i] = line[3 * i + 1] = line[3 * i + 2] = static_cast<unsigned char>(i);
  c.UnlockScanline(1);
  c.Unlock();
  UCVOffscreenAutoLock lock(img.get(), 0);
  // The columns sit on both sides of 256 and 512, where a row passes from one run of memory to the
  // next. The expected values wrap: column 256 holds 0 and column 599 holds 87.
  for (int x : {0, 255, 256, 511, 512, 599}) {
    img->MoveCursor(x, 1);
    ASSERT_NE(img->GetCurrentAddress(), nullptr);
    EXPECT_EQ(img->GetCurrentAddress()[0], static_cast<unsigned char>(x)) << x;
  }
  lock.Unlock();
  c.Detach();
}

TEST(JTDecodeVOffscreenCargo, OwnsTheImageItMadeUntilDetached) {
  // A cargo's own image dies with the cargo; a detached one lives on with the caller.
  {
    JTDecodeVOffscreenCargo c(nullptr);
    c.Create(10, 10, 24);
    EXPECT_TRUE(c.IsAttached());
    EXPECT_EQ(c.GetBitCount(), 24);
    EXPECT_EQ(c.GetWidth(), 10u);
  }  // LeakSanitizer or the allocator catches a leak here
  // Declared outside the inner block so that the image is used after the cargo that made it is
  // gone.
  std::unique_ptr<UCVOffscreen> kept;
  {
    JTDecodeVOffscreenCargo c(nullptr);
    c.Create(10, 10, 8);
    kept.reset(c.Detach());
  }
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->GetWidth(), 10);
  EXPECT_EQ(kept->GetBitCount(), 8);

  JTDecodeVOffscreenCargo empty(nullptr);
  EXPECT_EQ(empty.Detach(), nullptr);
  EXPECT_EQ(empty.GetWidth(), 0u);
  EXPECT_EQ(empty.LockScanline(0), nullptr);
}

TEST(JTEncodeVOffscreenCargo, PresentsEightBitsAsGrayAndDeepImagesAsRGB) {
  for (int bits : {8, 24, 32}) {
    auto img = Make(bits, 300, 2);
    {
      // The lock has its own block so that it is released before the cargo locks the same image.
      UCVOffscreenAutoLock lock(img.get(), 1);
      // Only every seventh pixel is painted. The others need no known value, because the row is
      // compared with what the image itself reads back.
      for (int x = 0; x < 300; x += 7) {
        img->MoveCursor(x, 1);
        img->Set24BitColor(uint32_t(x) | uint32_t(255 - x % 256) << 8 | uint32_t(x * 3 % 256) << 16);
      }
    }
    JTEncodeVOffscreenCargo c(img.get());
    EXPECT_EQ(c.GetBitCount(), bits == 8 ? 8 : 24);
    c.Lock();
    const unsigned char *line = c.LockScanline(1);
    std::vector<unsigned char> got(line, line + 300 * (bits == 8 ? 1 : 3));
    c.UnlockScanline(1);
    c.Unlock();
    // The same row through the image's own pixel reads.
    UCVOffscreenAutoLock lock(img.get(), 0);
    img->MoveCursor(0, 1);
    for (int x = 0; x < 300; ++x) {
      if (bits == 8) {
        ASSERT_EQ(got[x], img->Get8BitColor()) << x;
      } else {
        const uint32_t col = img->Get32BitColor();
        ASSERT_EQ(got[3 * x], col & 0xFF) << bits << " " << x;
        ASSERT_EQ(got[3 * x + 1], (col >> 8) & 0xFF) << x;
        ASSERT_EQ(got[3 * x + 2], (col >> 16) & 0xFF) << x;
      }
      img->NextCursorX();
    }
  }
  // Depths with no matching sample row are reported as they are. The compressor accepts only 8 and
  // 24, so such an image is refused by the encoder.
  for (int bits : {1, 2, 16}) {
    auto img = Make(bits, 4, 4);
    EXPECT_EQ(JTEncodeVOffscreenCargo(img.get()).GetBitCount(), bits);
  }
}

}  // namespace
