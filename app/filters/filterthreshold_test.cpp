/*
 * Checks the black and white conversion against results worked out here by simpler means. Table
 * and dither passes run through the engine on a 300 x 300 layer and are compared with a formula
 * per pixel; the block and band workers are also called directly, on small images the test has
 * locked. Error diffusion is compared with diffuseAll, which takes the rectangle in one piece, so
 * an error lost between two bands or ticks shows as wrong pixels.
 */
#include "app/filters/filterthreshold.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/filters/testsupport/filterlayer.h"
#include "app/view/selectarea.h"

namespace {

// Steps by 7 along a row; 7 shares no factor with 256, so 256 neighbours take every value once and
// both sides of a threshold are met.
uint32_t shades(int x, int y) { return (x * 7 + y * 3) & 0xFF; }

// The whole rectangle diffused at once, row by row with the same kernel; values s in, 0 or 255 out.
std::vector<int> diffuseAll(const std::vector<int> &in, int w, int h) {
  // Errors are stored 48 times too large and divided only when read. The two spare columns on each
  // side and two spare rows below take what the kernel pushes past the edge, where no pixel reads
  // it.
  std::vector<int> err(size_t((w + 4) * (h + 2)), 0), out(in.size());
  auto e = [&](int x, int y) -> int & { return err[size_t(y * (w + 4) + x + 2)]; };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int v = in[size_t(y * w + x)] + e(x, y) / 48, o = v < 128 ? 0 : 255, d = v - o;
      out[size_t(y * w + x)] = o;
      // The weights add up to 48: 12 on this row, 23 on the next, 13 on the one after. An input of
      // 100 gives 0 and leaves d = 100, so the right neighbour holds 700 and reads 700 / 48 = 14.
      e(x + 1, y) += 7 * d, e(x + 2, y) += 5 * d;
      const int below[5] = {3, 5, 7, 5, 3}, further[5] = {1, 3, 5, 3, 1};
      for (int k = 0; k < 5; ++k) {
        e(x - 2 + k, y + 1) += below[k] * d;
        e(x - 2 + k, y + 2) += further[k] * d;
      }
    }
  return out;
}

TEST(BayerMatrix, RowsFollowTheRecursiveOrder) {
  unsigned char m[256];
  MakeBayerMatrix(16, m);
  const int first[8] = {0, 128, 32, 160, 8, 136, 40, 168}, second[4] = {192, 64, 224, 96};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(m[i], first[i]);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(m[16 + i], second[i]);
  std::vector<int> seen(256, 0);
  for (unsigned char v : m) ++seen[v];
  EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), 256);
}

TEST(ThresholdPass, TableAndDitherPerDepth) {
  struct Case {
    const char *name;
    int bits, mode;
    std::function<uint32_t(int, int)> fill;
    std::function<uint32_t(int, int)> expected;
  };
  // No ink must stay 0 even in the cell whose matrix value is 0, although the rule of the half-ink
  // case, value at most the input, would give 255 there. The one-bit case still has to finish
  // normally and record its undo.
  const Case cases[] = {
      {"level 127 splits 126 from 127", 8, 0, shades, [](int x, int y) { return shades(x, y) < 127 ? 0u : 255u; }},
      {"a transparent pixel becomes white without alpha", 32, 0, [](int, int) { return 0x00203040u; },
       [](int, int) { return 0x00FFFFFFu; }},
      {"an opaque colour takes its luminance", 32, 0,
       [](int x, int) { return x < 150 ? 0xFF202020u : 0xFFE0E0E0u; },
       [](int x, int) { return x < 150 ? 0xFF000000u : 0xFFFFFFFFu; }},
      {"dither keeps no ink without ink", 8, 1, [](int, int) { return 0u; }, [](int, int) { return 0u; }},
      {"dither keeps full ink full", 8, 1, [](int, int) { return 255u; }, [](int, int) { return 255u; }},
      {"half ink follows the matrix", 8, 1, [](int, int) { return 128u; },
       [](int x, int y) {
         unsigned char m[256];
         MakeBayerMatrix(16, m);
         return m[(y % 16) * 16 + x % 16] <= 128 ? 255u : 0u;
       }},
      {"one bit stays", 1, 0, [](int x, int y) { return uint32_t((x ^ y) & 1); },
       [](int x, int y) { return uint32_t((x ^ y) & 1); }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    FilterLayerPage fixture;
    UCVOffscreen *image = fixture.Layer(c.bits, c.fill);
    CFilterThresholdSmartDraw filter;
    filter.mode = c.mode;
    filter.Bind(&fixture.page.view);
    ASSERT_EQ(filter.ExecuteAll(), FILTER_DONE);
    EXPECT_EQ(filter.stepTotal, 4);  // the four blocks over 300 x 300
    // Only the first three wrong pixels are reported; the rest are counted silently, so a broken
    // pass does not print 90,000 messages.
    int wrong = 0;
    for (int y = 0; y < 300; ++y)
      for (int x = 0; x < 300; ++x)
        if (PixelAt(image, x, y) != c.expected(x, y) && ++wrong < 4)
          ADD_FAILURE() << x << "," << y << ": " << PixelAt(image, x, y);
    EXPECT_EQ(fixture.UndoCount(), 1);
  }
  // 128 is white in the cells of the values 0..128.
  int white = 0;
  for (int r = 0; r < 16; ++r)
    for (int c = 0; c < 16; ++c) white += DitherCell(r, c)[128] == 255;
  EXPECT_EQ(white, 129);
}

TEST(ThresholdPass, EightBitMaskBlendsByCoverage) {
  EnsureVirtualMemory();
  OwnedImage source(UCVOffscreen::CreateOffscreen(8)), destination(UCVOffscreen::CreateOffscreen(8)),
      mask(UCVOffscreen::CreateOffscreen(8));
  for (UCVOffscreen *i : {source.image, destination.image, mask.image}) i->Create(ucGetVirtualMemory(), 40, 40, 600);
  FillImage(source.image, [](int, int) { return 200u; });
  FillImage(destination.image, [](int, int) { return 200u; });
  // Full, none, half and a little coverage in four columns of ten.
  FillImage(mask.image, [](int x, int) { return std::vector<uint32_t>{255, 0, 128, 1}[size_t(x / 10)]; });
  unsigned char table[256];
  for (int i = 0; i < 256; ++i) table[i] = i < 127 ? 0 : 255;
  const UCRect all(0, 0, 40, 40);
  UCVOffscreenAutoLock a(source.image, 0), b(destination.image, 1), m(mask.image, 0);
  ASSERT_EQ(CFilterThresholdSmartDraw::ThresholdBlock(all, destination.image, source.image, mask.image, all, table), 1);
  // The table turns 200 into 255, and coverage moves the pixel by its share of the 55 between
  // them: 128 of 255 gives 227.6, cut to 227, and 1 of 255 gives 200.2, cut to 200.
  EXPECT_EQ(PixelAt(destination.image, 5, 5), 255u);
  EXPECT_EQ(PixelAt(destination.image, 15, 5), 200u);
  EXPECT_EQ(PixelAt(destination.image, 25, 5), 227u);
  EXPECT_EQ(PixelAt(destination.image, 35, 5), 200u);
  // A mask without a block there: the block is left alone.
  OwnedImage empty(UCVOffscreen::CreateOffscreen(8));
  empty.image->Create(ucGetVirtualMemory(), 40, 40, 600);
  EXPECT_EQ(CFilterThresholdSmartDraw::ThresholdBlock(all, destination.image, source.image, empty.image, all, table), 0);
}

TEST(ThresholdPass, AShapedSelectionConvertsOnlyItsPixels) {
  for (const int mode : {0, 1, 2}) {
    SCOPED_TRACE(mode);
    FilterLayerPage fixture;
    UCVOffscreen *image = fixture.Layer(8, shades);
    CSelectArea *area = fixture.page.handler->GetSelectArea();
    ASSERT_TRUE(area->CreateMaskLayers(1));
    area->SelectEllipse(&fixture.page.view, UCRect(30, 30, 290, 290), SELECT_NEW, 0, 0);
    int owned = 0;
    UCVOffscreen *mask = area->GetMaskForLayer(&owned, fixture.layer);
    ASSERT_NE(mask, nullptr);
    CFilterThresholdSmartDraw filter;
    filter.mode = mode;
    filter.Bind(&fixture.page.view);
    ASSERT_EQ(filter.ExecuteAll(), FILTER_DONE);
    int inside = 0, wrong = 0;
    UCVOffscreenAutoLock lock(mask, 0);
    for (int y = 0; y < 300; y += 3)
      for (int x = 0; x < 300; x += 1) {
        mask->MoveCursor(x, y);
        const bool selected = mask->GetBitCount() == 1 ? mask->Get1BitColor() == UCVOffscreen::cbNotTransmit1Bit
                                                       : mask->Get8BitColor() == 255;
        // A fully selected pixel must be black or white. Outside, only a one-bit mask proves that
        // the pixel kept its shade; in an 8-bit mask a value below 255 may be partial coverage,
        // which blends, so those pixels are not judged.
        const uint32_t v = PixelAt(image, x, y);
        if (selected) {
          ++inside;
          wrong += v != 0 && v != 255;
        } else if (mask->GetBitCount() == 1) {
          wrong += v != shades(x, y);
        }
      }
    // Without this an empty mask would pass unnoticed. The 260 x 260 ellipse covers about 53,000
    // pixels, of which a third lie on the sampled rows.
    EXPECT_GT(inside, 10000);
    EXPECT_EQ(wrong, 0);
    if (owned) UCVOffscreen::DeleteOffscreen(mask);
  }
}

class Diffusion : public ::testing::Test {
 protected:
  // The reference over work, read from the 8-bit layer's backup.
  std::vector<int> Expected(const UCRect &work) {
    // The input is recomputed from shades, so it is still available after the filter has
    // overwritten the layer.
    std::vector<int> in;
    for (int y = work.top; y < work.bottom; ++y)
      for (int x = work.left; x < work.right; ++x) in.push_back(int(shades(x, y)));
    return diffuseAll(in, work.Width(), work.Height());
  }
  // Goes over the whole layer, so a pixel changed outside work counts as wrong too.
  int Mismatches(UCVOffscreen *image, const UCRect &work) {
    const std::vector<int> want = Expected(work);
    int wrong = 0;
    for (int y = 0; y < 300; ++y)
      for (int x = 0; x < 300; ++x) {
        // The reference starts at the corner of work: with work at 10, 21 and 280 wide, pixel 12,
        // 22 is entry 1 * 280 + 2 = 282.
        const uint32_t expected = work.PtInRect(UCPoint(x, y))
                                      ? uint32_t(want[size_t((y - work.top) * work.Width() + x - work.left)])
                                      : shades(x, y);
        wrong += PixelAt(image, x, y) != expected;
      }
    return wrong;
  }
  FilterLayerPage fixture;
};

TEST_F(Diffusion, TicksAndBandsGiveTheSingleRunsPixels) {
  UCVOffscreen *image = fixture.Layer(8, shades);
  CFilterThresholdSmartDraw filter;
  filter.mode = 2;
  filter.Bind(&fixture.page.view);
  // As a dialog drives it: a first tick starts, each later one runs a band and shows it.
  ASSERT_EQ(filter.ExecuteStep(), FILTER_MORE);
  int ticks = 0;
  while (filter.ExecuteStep() == FILTER_MORE) {
    ++ticks;
    EXPECT_EQ(filter.FlushDirtyRect(), 0);
  }
  EXPECT_EQ(filter.result, FILTER_DONE);
  // The tick that runs the last band ends the loop uncounted, hence the 1: 18 bands cover 288 rows
  // and the 19th takes the remaining 12.
  EXPECT_EQ(ticks + 1, 19);  // 300 rows in bands of 16
  EXPECT_EQ(Mismatches(image, UCRect(0, 0, 300, 300)), 0);
  // A second pass clears the errors and gives the same again.
  ASSERT_EQ(filter.Restart(), FILTER_DONE);
  ASSERT_EQ(filter.ExecuteAll(), FILTER_DONE);
  EXPECT_EQ(Mismatches(image, UCRect(0, 0, 300, 300)), 0);
}

TEST_F(Diffusion, ARectangleOffTheBandGridLeavesTheRowsAroundIt) {
  UCVOffscreen *image = fixture.Layer(8, shades);
  const UCRect work(10, 21, 290, 277);
  ASSERT_TRUE(fixture.page.handler->GetSelectArea()->CreateMaskLayers(1));
  fixture.page.handler->GetSelectArea()->SelectRect(&fixture.page.view, work, SELECT_NEW, 0, 0);
  CFilterThresholdSmartDraw filter;
  filter.mode = 2;
  filter.Bind(&fixture.page.view);
  ASSERT_EQ(filter.ExecuteAll(), FILTER_DONE);
  // Bands lie on multiples of 16: 21 goes down to 16 and 277 up to 288. Rows 16 to 20 and 277 to
  // 287 are therefore in a band but outside work, and must neither change nor pass errors on.
  EXPECT_EQ(filter.bandTop, 16);
  EXPECT_EQ(filter.bandBottom, 288);
  EXPECT_EQ(Mismatches(image, work), 0);
}

TEST(DiffusionBands, AColourSourceDiffusesItsLuminance) {
  EnsureVirtualMemory();
  OwnedImage source(UCVOffscreen::CreateOffscreen(24)), destination(UCVOffscreen::CreateOffscreen(24));
  for (UCVOffscreen *i : {source.image, destination.image}) i->Create(ucGetVirtualMemory(), 300, 40, 600);
  auto colour = [](int x, int y) { return uint32_t((x * 5 + y) & 0xFF) | uint32_t((x + 3 * y) & 0xFF) << 8 | 0x400000u; };
  FillImage(source.image, colour);
  UCVOffscreenAutoLock a(source.image, 0), b(destination.image, 1);
  CFilterThresholdSmartDraw bands;
  const UCRect work(0, 0, 300, 40);
  bands.SetupBands(source.image, nullptr, work);
  EXPECT_EQ(bands.stepTotal, 3);
  while (bands.StepBand(source.image, destination.image, nullptr) == FILTER_MORE) {
  }
  std::vector<int> in;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 300; ++x) {
      const uint32_t c = colour(x, y);
      // Packed red first; the memory holds blue, green, red.
      const int r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
      // Diffusion runs on ink, so the luminance is inverted here and the result inverted back
      // below. The weights add up to 65536, matching the shift. At 0, 0 only blue is set, to 64:
      // 64 * 7471 >> 16 = 7, ink 248, which becomes 255, a black pixel.
      in.push_back(255 - ((r * 19595 + g * 38470 + b * 7471) >> 16));
    }
  const std::vector<int> want = diffuseAll(in, 300, 40);
  int wrong = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 300; ++x) {
      const uint32_t v = uint32_t(255 - want[size_t(y * 300 + x)]);
      wrong += (PixelAt(destination.image, x, y) & 0xFFFFFF) != (v | v << 8 | v << 16);
    }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(bands.StepBand(source.image, destination.image, nullptr), 0);
}

}  // namespace
