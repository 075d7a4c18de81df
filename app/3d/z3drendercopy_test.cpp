#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>

#include "app/3d/lock3d.h"
#include "app/3d/raster.h"
#include "app/3d/testsupport/z3dhandscene.h"
#include "app/3d/z3dpreviewsettings.h"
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

TEST(Z3DRenderCopy, RenderingARectangleFollowsTheSettings) {
  Init3DPreviewLock();
  const Bytes4 kWhite{0xFF, 0xFF, 0xFF, 0xFF}, kBlack{0x00, 0x00, 0x00, 0xFF};
  const struct {
    int32_t flags;
    double normalZ;
    Bytes4 inside, edge;
  } cases[] = {
      {Z3D_RENDER_SHADED, -1, kWhite, kWhite},
      {Z3D_RENDER_SHADED | Z3D_RENDER_OUTLINES, -1, kWhite, kBlack},
      {Z3D_RENDER_SHADED | Z3D_RENDER_COLOR, 1, {0x3F, 0x3F, 0x3F, 0xFF}, {0x3F, 0x3F, 0x3F, 0xFF}},
      {Z3D_RENDER_OUTLINES | Z3D_RENDER_COLOR, 1, kWhite, kBlack},
      {0, 1, kWhite, kWhite},
  };
  for (const auto &c : cases) {
    // The light comes from the viewer; the square's normal faces it or turns away.
    HandScene h({{10, 10}, {30, 10}, {30, 30}, {10, 30}}, {{0, 1, 2}, {0, 2, 3}}, {0, 0, c.normalZ});
    TZ3DPreviewSettings settings;
    settings.lightAngles = {0, 0, 0};
    settings.renderFlags = c.flags;
    settings.baseColor = 0xFF000000;
    Image img(32, 64, 64);
    EXPECT_EQ(RenderPreviewRect(h.scene, settings, UCRect(4, 4, 40, 40), 1, 0, *img.image), 1);
    EXPECT_EQ(img.At(20, 20), c.inside) << c.flags;
    EXPECT_EQ(img.At(20, 10), c.edge) << c.flags;
    EXPECT_EQ(img.At(6, 6), (Bytes4{0xFF, 0xFF, 0xFF, 0x00})) << c.flags;
    EXPECT_EQ(img.At(2, 2), (Bytes4{0x11, 0x11, 0x11, 0x11})) << c.flags;  // outside the rectangle
  }
}

TEST(Z3DRenderCopy, RectanglesWiderThanTheRasterizerGoInTiles) {
  Init3DPreviewLock();
  // A band of two faces across the column where the first tile ends.
  const int32_t a = RASTER_MAX_WIDTH - 20, b = RASTER_MAX_WIDTH + 20;
  HandScene h({{a, 0}, {b, 0}, {b, 4}, {a, 4}}, {{0, 1, 2}, {0, 2, 3}}, {0, 0, -1});
  TZ3DPreviewSettings settings;
  settings.lightAngles = {0, 0, 0};
  settings.renderFlags = Z3D_RENDER_SHADED | Z3D_RENDER_OUTLINES;
  Image img(8, b + 40, 6);
  EXPECT_EQ(RenderPreviewRect(h.scene, settings, UCRect(0, 0, b + 40, 6), 1, 0, *img.image), 1);
  // The lit face on both sides of the tile boundary, background beyond it (its outline in the first
  // tile has an end past the rasterizer's coordinates, which skips the whole line there).
  for (int32_t x : {a + 10, RASTER_MAX_WIDTH - 1, RASTER_MAX_WIDTH, b - 10}) EXPECT_EQ(img.At(x, 2)[0], 0xFF) << x;
  EXPECT_EQ(img.At(b - 10, 0)[0], 0x00);
  EXPECT_EQ(img.At(b + 30, 2)[0], 0xFF);
  EXPECT_EQ(img.At(10, 2)[0], 0xFF);
}

}  // namespace
