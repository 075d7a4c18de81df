#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>

#include "app/3d/lock3d.h"
#include "app/3d/raster.h"
#include "app/3d/z3drender.h"
#include "common/image/ucvoffscreen.h"
#include "common/vmem/ucvirtualmemory.h"

namespace {

using Bytes4 = std::array<uint8_t, 4>;

struct Image {
  std::unique_ptr<UCVOffscreen, void (*)(UCVOffscreen *)> image;
  explicit Image(int bits, int w = 600, int h = 300) : image(UCVOffscreen::CreateOffscreen(bits), UCVOffscreen::DeleteOffscreen) {
    if (!ucGetVirtualMemory()->IsCreated())
      ucGetVirtualMemory()->Create(16u << 20, static_cast<const char *>(nullptr), 0);
    image->Create(ucGetVirtualMemory(), w, h, 600);
    // Every pixel 0x11 first, so that untouched pixels show.
    image->Lock(-1, -1, 1);
    for (int by = 0; by < h; by += 256)
      for (int bx = 0; bx < w; bx += 256) {
        image->MoveCursor(bx, by);
        std::memset(image->GetBaseAddress(), 0x11, static_cast<size_t>(image->GetBlockRowBytes()) * 256);
      }
    image->Unlock();
  }
  Bytes4 At(int x, int y) const {
    image->Lock(-1, -1, 0);
    image->MoveCursor(x, y);
    Bytes4 out{};
    std::memcpy(out.data(), image->GetCurrentAddress(), static_cast<size_t>(image->GetBitCount() / 8));
    image->Unlock();
    return out;
  }
};

// A renderer whose white target has the pixel (x, y) drawn with the given bytes.
struct Source {
  C3DPreviewRender r;
  Source(int32_t bits, int32_t w, int32_t h) {
    Init3DPreviewLock();
    r.SetDepth(bits);
    r.EnsureSize(w, h);
    RasterSetColor(0x00FFFFFF);
    RasterClear();
  }
  void Draw(int32_t x, int32_t y, Bytes4 b) {
    RasterState &s = RasterGetState();
    std::memcpy(s.pixels + y * s.pitch + x * (s.bits / 8), b.data(), static_cast<size_t>(s.bits / 8));
    s.depth[y * s.width + x] = 0.5f;
  }
};

TEST(Z3DRenderCopy, GreyPreviewLandsInEveryBlockItCrosses) {
  Source src(8, 20, 6);
  src.Draw(2, 1, {0});      // lands at (252, 251): block (0, 0)
  src.Draw(10, 1, {128});   // (260, 251): block (256, 0)
  src.Draw(10, 5, {255});   // (260, 255)
  Image img(32);
  src.r.CopyGrayToOffscreen(*img.image, 250, 250, 0, 0, 20, 10, 0xFF48590D, 0xFFFFFFFF);
  EXPECT_EQ(img.At(252, 251), (Bytes4{0x48, 0x59, 0x0D, 0xFF}));
  EXPECT_EQ(img.At(260, 251), (Bytes4{0x48 + 128 * (0xFF - 0x48) / 255, 0x59 + 128 * (0xFF - 0x59) / 255,
                                      0x0D + 128 * (0xFF - 0x0D) / 255, 0xFF}));
  EXPECT_EQ(img.At(260, 255), (Bytes4{0xFF, 0xFF, 0xFF, 0xFF}));
  // Background pixels on both sides of the boundary: transparent white.
  for (int x : {250, 255, 256, 269}) EXPECT_EQ(img.At(x, 250), (Bytes4{0xFF, 0xFF, 0xFF, 0x00})) << x;
  // Rows past the target's six are not read, and nothing outside the rectangle changes.
  EXPECT_EQ(img.At(260, 256), (Bytes4{0x11, 0x11, 0x11, 0x11}));
  EXPECT_EQ(img.At(249, 251), (Bytes4{0x11, 0x11, 0x11, 0x11}));
  EXPECT_EQ(img.At(270, 251), (Bytes4{0x11, 0x11, 0x11, 0x11}));
}

TEST(Z3DRenderCopy, EachImageDepthGetsItsForm) {
  const struct {
    int32_t srcBits, imageBits, colour;
    Bytes4 drawn, background;
  } cases[] = {
      {8, 16, 0, {0xFF, 0x40}, {0x00, 0xFF}},
      {8, 8, 0, {0x40}, {0xFF}},
      {24, 16, 1, {0xFF, 0x40}, {0x00, 0xFF}},
      {24, 32, 1, {0x40, 0x80, 0xC0, 0xFF}, {0xFF, 0xFF, 0xFF, 0x00}},
      // Grey (R + 4G + 2B) / 7 of the BGR pixel 40 80 C0.
      {24, 8, 1, {(0xC0 + 4 * 0x80 + 2 * 0x40) / 7}, {0xFF}},
  };
  for (const auto &c : cases) {
    Source src(c.srcBits, 4, 2);
    src.Draw(1, 0, {0x40, 0x80, 0xC0});
    Image img(c.imageBits);
    if (c.colour)
      src.r.CopyColorToOffscreen(*img.image, 10, 10, 0, 0, 4, 2, 0xFF000000, 0xFFFFFFFF);
    else
      src.r.CopyGrayToOffscreen(*img.image, 10, 10, 0, 0, 4, 2, 0xFF000000, 0xFFFFFFFF);
    const size_t n = static_cast<size_t>(c.imageBits / 8);
    const Bytes4 drawn = img.At(11, 10), background = img.At(10, 10);
    EXPECT_EQ(0, std::memcmp(drawn.data(), c.drawn.data(), n)) << c.srcBits << " to " << c.imageBits;
    EXPECT_EQ(0, std::memcmp(background.data(), c.background.data(), n)) << c.srcBits << " to " << c.imageBits;
  }
}

}  // namespace
