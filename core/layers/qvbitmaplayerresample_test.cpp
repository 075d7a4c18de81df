/*
 * Draws layers with known ink through the raster layer's resampling code and compares the
 * resulting pixels with values worked out by hand. The fixture ties a layer to a page at
 * resolution 600, and the target's own resolution sets the scale, so 450 reduces to three quarters
 * and 2400 enlarges four times. The smoothed enlargement is called directly, and the last two
 * tests build the reduced copy and read it back from the layer.
 */
#include <gtest/gtest.h>

#include "core/layers/qvbitmaplayer.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvrenderlayerinfo.h"
#include "core/render/testsupport/rendertestimage.h"

namespace qvbitmaplayerresample_test {

namespace {

using rendertest::Image;
using rendertest::MakeImage;
using rendertest::Raw;

// Makes the reduction and enlargement methods callable from the tests, and answers the trace type
// query from a plain field, so a test picks the dither mode by setting that field before Render.
class PixelLayer : public QVBitmapLayer {
 public:
  using QVBitmapLayer::CreateMipmap;
  using QVBitmapLayer::Render100For2Bit;
  using QVBitmapLayer::RenderXXXFor1Bit;
  using QVBitmapLayer::RenderXXXFor2BitSP;
  void GetMonoTraceType(int &type, int &threshold) const override {
    type = traceType;
    threshold = 0;
  }
  int traceType = 0;
};

// Page and layer share resolution 600. The page is declared first and so outlives the layer, which
// is given its address.
struct Fixture {
  explicit Fixture(int bits, int w = 64, int h = 64) {
    page.GetPageInfo()->SetBaseResolution(600);
    layer.SetPageDocument(&page);
    layer.Create(w, h, bits, 600, "layer");
  }
  UCVOffscreen *Image() { return layer.GetOffscreenImage(); }
  // Handles depths 1, 2 and 8 and writes nothing at others, which is why the 32-bit case further
  // down paints with SetRaw. The setters act at the cursor, so MoveCursor has to come first.
  void Ink(int x, int y, unsigned char code = 1) {
    UCVOffscreenAutoLock lock(Image(), 1);
    Image()->MoveCursor(x, y);
    if (layer.GetBitCount() == 1) Image()->Set1BitColor(code);
    if (layer.GetBitCount() == 2) Image()->Set2BitColor(code);
    if (layer.GetBitCount() == 8) Image()->Set8BitColor(code);
  }
  QVPageDocument page;
  PixelLayer layer;
};

_RENDERLAYERINFO Info(const UCRect &target, uint32_t flags = 0) {
  _RENDERLAYERINFO info;
  info.targetRect = target;
  info.renderFlags = flags;
  return info;
}

unsigned Code2(UCVOffscreen *image, int x, int y) {
  UCVOffscreenAutoLock lock(image, 0);
  image->MoveCursor(x, y);
  return image->GetCurrentAddress() ? image->Get2BitColor() : 0;
}

TEST(RasterResample, OneInkPixelInATwoByTwoBoxGivesCoverage64AtThreeQuarters) {
  Fixture f(1);
  f.Ink(4, 4);
  // One target step is 600 / 450 = 1.333 source pixels. Target 3 starts at source 4 and covers 4
  // and 5 in both directions, so one pixel in four is ink and 255 / 4 rounds to 64. Target 2
  // starts at 2.67, cut to 2, covers 2 and 3 and misses the ink.
  Image dst = MakeImage(32, 48, 48, 450);
  f.layer.Render(dst.get(), nullptr, Info(UCRect(0, 0, 48, 48)));
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 48; ++x) EXPECT_EQ(x == 3 && y == 3 ? 64u : 0u, Raw(dst.get(), x, y) >> 24) << x << "," << y;
}

TEST(RasterResample, IntoTwoBitsInkedPixelsTurnBlackOrWhiteByTheColour) {
  struct Case {
    uint32_t colour;
    int colorize;
    unsigned code;
  } cases[] = {{0xFF000000, 0, 3}, {0xFFFFFFFF, 1, 2}};
  for (const auto &c : cases) {
    Fixture f(1);
    f.layer.Colorize(c.colorize);
    f.layer.SetMainColor(c.colour);
    for (int i = 0; i < 20; ++i) f.Ink((i * 7) % 64, (i * 11) % 64);
    Image dst = MakeImage(2, 48, 48, 450);
    f.layer.Render(dst.get(), nullptr, Info(UCRect(0, 0, 48, 48)));
    // Coverage stays below 255 (one ink pixel in each box), so the colour's gray alone decides.
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 48; ++x) {
        bool ink = false;
        // Repeats the sampler's box: target 5 gives 6.67, cut to 6, so ink in column 6 or 7
        // counts.
        const int sx = static_cast<int>(x * 600.0 / 450), sy = static_cast<int>(y * 600.0 / 450);
        for (int i = 0; i < 20; ++i) {
          const int ix = (i * 7) % 64, iy = (i * 11) % 64;
          ink = ink || (ix - sx >= 0 && ix - sx < 2 && iy - sy >= 0 && iy - sy < 2);
        }
        EXPECT_EQ(ink ? c.code : 0u, Code2(dst.get(), x, y)) << x << "," << y;
      }
  }
}

TEST(RasterResample, DitherModeDrawsValue128WhereTheBayerEntryIsAtMost128) {
  Fixture f(8);
  f.layer.SetLayerType(QVKIND_RASTER_V3);
  f.layer.traceType = 2;
  // A uniform 128 stays 128 when resampled, so only the threshold pattern can make pixels differ.
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) f.Ink(x, y, 128);
  Image dst = MakeImage(32, 32, 32, 450);
  f.layer.Render(dst.get(), nullptr, Info(UCRect(0, 0, 32, 32)));
  const unsigned firstRow[16] = {0, 128, 32, 160, 8, 136, 40, 168, 2, 130, 34, 162, 10, 138, 42, 170};
  // The row repeats after 16 columns. Entry 128 in column 1 still draws because equality counts,
  // while 160 in column 3 leaves the pixel empty.
  for (int x = 0; x < 32; ++x) EXPECT_EQ(firstRow[x & 15] <= 128 ? 255u : 0u, Raw(dst.get(), x, 0) >> 24) << x;
}

TEST(RasterResample, TwoBitMergeOrsCodesSoBlackStaysBlack) {
  Fixture f(2, 8, 8);
  f.Ink(0, 0, 2);
  f.Ink(1, 0, 2);
  f.Ink(2, 0, 3);
  Image dst = MakeImage(2, 8, 8, 600);
  {
    UCVOffscreenAutoLock lock(dst.get(), 1);
    dst->MoveCursor(0, 0);
    // Black lies where the layer is about to draw white. Overwriting would leave 2, merging keeps
    // 3.
    dst->Set2BitColor(3);
  }
  f.layer.Render(dst.get(), nullptr, Info(UCRect(0, 0, 8, 8)));
  EXPECT_EQ(3u, Code2(dst.get(), 0, 0));  // 3 | 2
  EXPECT_EQ(2u, Code2(dst.get(), 1, 0));
  EXPECT_EQ(3u, Code2(dst.get(), 2, 0));
  EXPECT_EQ(0u, Code2(dst.get(), 3, 0));
}

// Each source pixel becomes an n x n block (n = 5 at 4 x, blocks overlapping by one); the corner and edge
// masks take from it what its empty neighbours agree on.
TEST(RasterResample, SmoothedEnlargementDrawsFiveByFiveBlocksSmoothedByTheNeighbours) {
  const auto drawnIn = [](UCVOffscreen *dst, const UCRect &r) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += (Raw(dst, x, y) >> 24) != 0;
    return n;
  };
  {
    Fixture f(1, 32, 32);
    // Source pixel 10 starts at 10 * 4 = 40 and fills 40 to 44, so its centre is 42.
    f.Ink(10, 10);
    Image dst = MakeImage(32, 128, 128, 2400);
    f.layer.RenderXXXFor2BitSP(f.Image(), dst.get(), Info(UCRect(0, 0, 128, 128)));
    // An isolated pixel keeps the cross at its block's centre: every corner and edge is cut.
    EXPECT_EQ(5, drawnIn(dst.get(), UCRect(0, 0, 128, 128)));
    // The same count here as in the whole image shows that nothing was drawn outside the 3 x 3
    // centre.
    EXPECT_EQ(5, drawnIn(dst.get(), UCRect(41, 41, 44, 44)));
    for (const UCPoint &p : {UCPoint(42, 42), UCPoint(41, 42), UCPoint(43, 42), UCPoint(42, 41), UCPoint(42, 43)})
      EXPECT_EQ(0xFF000000u, Raw(dst.get(), p.x, p.y));
  }
  Fixture f(1, 32, 32);
  for (int y = 9; y <= 11; ++y)
    for (int x = 9; x <= 11; ++x) f.Ink(x, y);
  Image dst = MakeImage(32, 128, 128, 2400);
  f.layer.RenderXXXFor2BitSP(f.Image(), dst.get(), Info(UCRect(0, 0, 128, 128)));
  // The middle pixel of a solid square draws its whole 5 x 5 block.
  EXPECT_EQ(25, drawnIn(dst.get(), UCRect(40, 40, 45, 45)));
  // The square's outer corner is rounded off, its inside is not.
  EXPECT_EQ(0u, Raw(dst.get(), 36, 36) >> 24);
  EXPECT_EQ(0xFF000000u, Raw(dst.get(), 38, 38));
}

TEST(RasterResample, Thumbnails) {
  {
    Fixture f(1, 200, 100);
    Image thumb = MakeImage(32, 64, 64, 150);
    f.layer.RenderThumbnail(thumb.get(), 0);
    for (int y = 0; y < 64; y += 9)
      for (int x = 0; x < 64; x += 7) EXPECT_EQ(0xFFFFFFFFu, Raw(thumb.get(), x, y)) << "empty layer " << x << "," << y;
  }
  Fixture f(1, 200, 100);
  {
    UCVOffscreenAutoLock lock(f.Image(), 1);
    f.Image()->RectFill(UCRect(0, 0, 200, 100), 0, 0xFF000000);
  }
  Image thumb = MakeImage(32, 64, 64, 150);
  f.layer.RenderThumbnail(thumb.get(), 0);
  // Fitting 200 x 100 into 64 x 64 scales by 0.32 to 64 x 32. Centring leaves (64 - 32) / 2 = 16
  // white rows above and below, so ink fills rows 16 to 47.
  for (int y = 0; y < 64; ++y) {
    const uint32_t expected = y >= 16 && y < 48 ? 0xFF000000u : 0xFFFFFFFFu;
    EXPECT_EQ(expected, Raw(thumb.get(), 32, y)) << y;
    EXPECT_EQ(expected, Raw(thumb.get(), 0, y)) << y;
  }
}

TEST(RasterResample, ReducedCopyIsDrawnThroughTheLayerRoad) {
  // The copy of a 2-bit layer has 16 bits, coverage in the low byte and gray in the high one:
  // black, code 3, reads 0x00FF and white, code 2, reads 0xFFFF.
  struct Case {
    int bits;
    int levelBits;
    uint32_t ink;      // the pixel value painted
    uint32_t inside;   // the reduced copy's raw pixel inside the square
  } cases[] = {{1, 8, 1, 255}, {2, 16, 3, 0x00FF}, {2, 16, 2, 0xFFFF}, {32, 32, 0xFF336699, 0xFF336699}};
  for (const auto &c : cases) {
    Fixture f(c.bits, 300, 300);
    const double low = f.page.GetPageInfo()->GetLowestResolution();
    ASSERT_LT(low, 600);
    const int k = static_cast<int>(600 / low);
    {
      UCVOffscreenAutoLock lock(f.Image(), 1);
      // The square fills cells 4 and 5 of the copy exactly, whatever k is, so no cell is partly
      // covered. With k = 4 it runs from 16 to 23.
      for (int y = 4 * k; y < 6 * k; ++y)
        for (int x = 4 * k; x < 6 * k; ++x) {
          f.Image()->MoveCursor(x, y);
          if (c.bits == 32)
            rendertest::SetRaw(f.Image(), x, y, c.ink);
          else
            f.Ink(x, y, static_cast<unsigned char>(c.ink));
        }
    }
    // None of these settings may show in the copy, whose expected pixels ignore the main colour,
    // and all of them must still be in place after the build.
    f.layer.SetTransparency(100);
    f.layer.Colorize(1);
    f.layer.SetMainColor(0xFF0000FF);
    f.layer.CreateMipmap();
    ASSERT_EQ(1, f.layer.GetLowOffscreen().GetCount()) << c.bits;
    UCVOffscreen *level = f.layer.GetLowOffscreen().GetLowOffscrImage(0);
    EXPECT_EQ(c.levelBits, level->GetBitCount());
    EXPECT_EQ(low, level->GetResolution());
    EXPECT_EQ(300 / k, level->GetWidth());
    EXPECT_EQ(c.inside, Raw(level, 4, 4)) << c.bits;
    EXPECT_EQ(c.inside, Raw(level, 5, 5)) << c.bits;
    EXPECT_EQ(0u, Raw(level, 6, 6) & (c.levelBits == 32 ? 0xFF000000u : c.levelBits == 16 ? 0xFFu : 0xFFu))
        << c.bits;
    EXPECT_EQ(100, f.layer.GetTransparency());
    EXPECT_EQ(1, f.layer.IsColorize());
    EXPECT_EQ(0xFF0000FFu, f.layer.GetMainColor());
  }
}

// The copy is drawn only where the image holds blocks, and every block that holds ink is found.
TEST(RasterResample, ReducedCopySkipsOnlyEmptyBlocks) {
  Fixture f(8, 2400, 2000);
  const double low = f.page.GetPageInfo()->GetLowestResolution();
  ASSERT_LT(low, 600);
  const int k = static_cast<int>(600 / low);
  // Single pixels far apart, none of them near the top left corner, so the first block of the copy
  // has to stay absent.
  for (const UCPoint &p : {UCPoint(2390, 1990), UCPoint(1300, 700), UCPoint(3, 1500)}) f.Ink(p.x, p.y, 255);
  f.layer.CreateMipmap();
  ASSERT_EQ(1, f.layer.GetLowOffscreen().GetCount());
  UCVOffscreen *level = f.layer.GetLowOffscreen().GetLowOffscrImage(0);
  for (const UCPoint &p : {UCPoint(2390, 1990), UCPoint(1300, 700), UCPoint(3, 1500)})
    EXPECT_NE(0u, Raw(level, p.x / k, p.y / k)) << p.x << "," << p.y;
  EXPECT_FALSE(level->GetBlockExist(0));
}

}  // namespace

}  // namespace qvbitmaplayerresample_test
