/*
 * Gives the brush tests their images, stroke points and ways to read pixels back. The virtual
 * memory behind the images is created by a global test environment, so the image helpers are for
 * use inside running tests. Each helper that touches pixels holds its own lock while it works,
 * with 1 for writing and 0 for reading.
 */
#include "common/brush/testsupport/brushtestenv.h"

#include <gtest/gtest.h>

#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucvirtualmemory.h"

namespace {

class BrushEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { ucGetVirtualMemory()->Create(8u << 20, static_cast<const char *>(nullptr), 0); }
};

// Registered during static initialisation, ahead of RUN_ALL_TESTS, so SetUp runs before the first
// test. GoogleTest owns the object and deletes it.
const auto *const kEnvironment = ::testing::AddGlobalTestEnvironment(new BrushEnvironment);

}  // namespace

// The caller owns the image that is returned.
UCVOffscreen *NewBrushImage(int bits, int width, int height, double resolution) {
  UCVOffscreen *image = UCVOffscreen::CreateOffscreen(bits);
  image->Create(ucGetVirtualMemory(), width, height, resolution);
  return image;
}

UCVOffscreen *SolidImage8(int width, int height, unsigned char value) {
  UCVOffscreen *image = NewBrushImage(8, width, height);
  UCVOffscreenAutoLock lock(image, 1);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      image->MoveCursor(x, y);
      image->Set8BitColor(value);
    }
  return image;
}

UCStrokePoint StrokeAt(double x, double y, float pressure) {
  UCStrokePoint p;
  p.x = x;
  p.y = y;
  p.pressure = pressure;
  return p;
}

unsigned char Pixel8(UCVOffscreen *image, int x, int y) {
  UCVOffscreenAutoLock lock(image, 0);
  image->MoveCursor(x, y);
  return image->Get8BitColor();
}

uint32_t Pixel32(UCVOffscreen *image, int x, int y) {
  UCVOffscreenAutoLock lock(image, 0);
  image->MoveCursor(x, y);
  return image->Get32BitColor();
}

// Counts non-zero pixels of an 8-bit image, whatever their strength.
int CountInked(UCVOffscreen *image) {
  UCVOffscreenAutoLock lock(image, 0);
  int n = 0;
  for (int y = 0; y < image->GetHeight(); ++y)
    for (int x = 0; x < image->GetWidth(); ++x) {
      image->MoveCursor(x, y);
      if (image->Get8BitColor()) ++n;
    }
  return n;
}

uint64_t HashPixels(UCVOffscreen *image) {
  UCVOffscreenAutoLock lock(image, 0);
  uint64_t h = 1469598103934665603ull;
  for (int y = 0; y < image->GetHeight(); ++y)
    for (int x = 0; x < image->GetWidth(); ++x) {
      image->MoveCursor(x, y);
      // An 8-bit pixel is widened, so it adds its value and three zero bytes.
      const uint32_t c = image->GetBitCount() == 8 ? image->Get8BitColor() : image->Get32BitColor();
      for (int k = 0; k < 4; ++k) {
        // Bytes go in lowest first: 0x11223344 is mixed as 44, 33, 22, 11. Width and height are
        // not mixed in, so compare hashes of images of equal size.
        h ^= (c >> (8 * k)) & 0xFF;
        h *= 1099511628211ull;
      }
    }
  return h;
}

std::string ToPgm(UCVOffscreen *image) {
  UCVOffscreenAutoLock lock(image, 0);
  // Plain-text PGM, where 255 is white. A 2 by 1 image of 0 and 255 has the header lines P2, 2 1
  // and 255, then the row 0 255.
  std::string s = "P2\n" + std::to_string(image->GetWidth()) + " " + std::to_string(image->GetHeight()) + "\n255\n";
  for (int y = 0; y < image->GetHeight(); ++y) {
    for (int x = 0; x < image->GetWidth(); ++x) {
      image->MoveCursor(x, y);
      s += std::to_string(image->Get8BitColor()) + " ";
    }
    s += "\n";
  }
  return s;
}
