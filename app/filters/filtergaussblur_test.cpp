/*
 * Checks the Gaussian blur against slower, plainer computations of the same result, pixel by
 * pixel, on 300 by 300 images. The blocks8 pattern feeds most comparisons, and reference repeats
 * the two passes with the weights a BlurImage call left behind, so that call has to come first.
 * The filter run through a layer is then compared with BlurImage on a copy, which ties the stepped
 * run to the direct one. The last test stops four kinds of filter through a shared abort callback
 * and expects an untouched layer.
 */
#include "app/filters/filtergaussblur.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/filters/filteradjust.h"
#include "app/filters/filterraster.h"
#include "app/filters/filterthreshold.h"
#include "app/filters/testsupport/filterlayer.h"
#include "common/thread/ucabort.h"

namespace {

// The caller owns the returned image; the tests hand it to OwnedImage. EnsureVirtualMemory comes
// first because Create is given the shared virtual memory.
UCVOffscreen *newImage(int bits, int w = 300, int h = 300) {
  EnsureVirtualMemory();
  UCVOffscreen *image = UCVOffscreen::CreateOffscreen(bits);
  image->Create(ucGetVirtualMemory(), w, h, 600);
  return image;
}

// Long runs broken by steps and a few lone pixels.
uint32_t blocks8(int x, int y) {
  // On row 0 this hits x = 0, 97, 194 and 291, since 13 and 97 share no factor; further rows shift
  // the pattern.
  if ((x * 13 + y * 7) % 97 == 0) return 255;
  // Blocks are 40 wide and 70 high. The mask wraps large values: at x = 200, y = 0 the sum is 300,
  // kept as 44.
  return ((x / 40) * 60 + (y / 70) * 25) & 0xFF;
}

// Goes through millimetres, the unit UCLength takes here: 4.5 pixels become 0.1905.
UCLength pixels(double px) { return UCLength(px * 25.4 / 600.0, 2, 600.0); }

TEST(GaussKernel, RadiusAndWeightsPerRadius) {
  struct Case {
    double x;
    int R;
  };
  // An integral radius may land on x - 1 by rounding; these are what this build's arithmetic gives.
  for (const Case c : {Case{0.5, 0}, Case{0.99, 0}, Case{1.0, 1}, Case{2.0, 2}, Case{2.5, 2}, Case{20.0, 20},
                       Case{60.0, 60}, Case{61.0, 60}, Case{500.0, 60}}) {
    SCOPED_TRACE(c.x);
    CFilterGaussBlur blur;
    blur.MakeKernel(c.x);
    EXPECT_EQ(blur.radius, c.R);
    // Weights are stored by distance from the centre, for one side only, so radius 2 has three of
    // them.
    ASSERT_EQ(blur.weights.size(), size_t(c.R + 1));
    EXPECT_EQ(blur.weights[0], 65535);
    for (int i = 1; i <= c.R; ++i) EXPECT_LT(blur.weights[size_t(i)], blur.weights[size_t(i - 1)]);
    // The last tap is still at least 1/255 of the centre.
    if (c.R >= 1) {
      // A 255th of 65535 is 257, so 256 leaves one unit for rounding.
      EXPECT_GE(blur.weights[size_t(c.R)], 256);
    }
  }
}

// The separable blur computed for every pixel but the first of each line, which stays.
std::vector<int> reference(const std::vector<int> &in, int w, int h, const std::vector<int32_t> &k) {
  const int R = int(k.size()) - 1;
  auto line = [&](auto get, int n, int i) {
    if (i == 0) return get(0);
    // 32 bits hold the largest sum: 121 taps of at most 65535 times 255 stay near 2.02e9, below
    // 4.29e9.
    uint32_t sum = 0, total = 0;
    for (int d = -R; d <= R; ++d)
      if (i + d >= 0 && i + d < n) sum += uint32_t(k[size_t(std::abs(d))]) * uint32_t(get(i + d)), total += uint32_t(k[size_t(std::abs(d))]);
    // Taps off the line add to neither sum, so a pixel near an edge is averaged over the taps that
    // remain. The division truncates.
    return int(sum / total);
  };
  std::vector<int> across(in.size()), out(in.size());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) across[size_t(y * w + x)] = line([&](int i) { return in[size_t(y * w + i)]; }, w, x);
  // Reads the truncated output of the first pass, so the order of the passes can matter to the
  // last unit.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) out[size_t(y * w + x)] = line([&](int i) { return across[size_t(i * w + x)]; }, h, y);
  return out;
}

TEST(BlurImage, RunCopiesEqualTheFullComputation) {
  // Radius 2 spans 5 taps, so many windows lie inside one 40-pixel block. Radius 20 spans 41, so
  // away from the sides each horizontal window crosses a step.
  for (const double x : {2.5, 20.0}) {
    SCOPED_TRACE(x);
    OwnedImage source(newImage(8)), destination(newImage(8));
    FillImage(source.image, blocks8);
    CFilterGaussBlur blur;
    ASSERT_EQ(blur.BlurImage(source.image->GetRect(), destination.image, source.image, nullptr,
                             source.image->GetRect(), x),
              1);
    std::vector<int> in;
    for (int y = 0; y < 300; ++y)
      for (int i = 0; i < 300; ++i) in.push_back(int(blocks8(i, y)));
    const std::vector<int> want = reference(in, 300, 300, blur.weights);
    int wrong = 0;
    for (int y = 0; y < 300; ++y)
      for (int i = 0; i < 300; ++i) wrong += int(PixelAt(destination.image, i, y)) != want[size_t(y * 300 + i)];
    EXPECT_EQ(wrong, 0);
  }
}

TEST(BlurImage, RadiusLimitsAndTransparentNeighbourhoods) {
  OwnedImage source(newImage(8)), wide(newImage(8)), limit(newImage(8)), small(newImage(8));
  FillImage(source.image, blocks8);
  CFilterGaussBlur blur;
  blur.BlurImage(source.image->GetRect(), wide.image, source.image, nullptr, source.image->GetRect(), 90.0);
  blur.BlurImage(source.image->GetRect(), limit.image, source.image, nullptr, source.image->GetRect(), 60.0);
  EXPECT_TRUE(UCVOffscreen::IsEqual(wide.image, limit.image));
  // Below one pixel the radius is 0 and the centre is the only tap, so the image must come out
  // unchanged.
  blur.BlurImage(source.image->GetRect(), small.image, source.image, nullptr, source.image->GetRect(), 0.7);
  EXPECT_TRUE(UCVOffscreen::IsEqual(small.image, source.image));

  // Transparent pixels of their own colour around one opaque column.
  OwnedImage colour(newImage(32)), out(newImage(32));
  FillImage(colour.image, [](int x, int) { return x == 100 ? 0xFF000000u : 0x00102030u; });
  blur.BlurImage(colour.image->GetRect(), out.image, colour.image, nullptr, colour.image->GetRect(), 3.0);
  const int R = blur.radius;
  ASSERT_EQ(R, 3);
  // Rows 0 and 299 are the ends of the vertical pass; the picture does not vary downwards, so the
  // same values hold on all three rows.
  for (const int y : {0, 150, 299}) {
    // Colour comes from the opaque taps only.
    EXPECT_GT(PixelAt(out.image, 101, y) >> 24, 0u);
    EXPECT_EQ(PixelAt(out.image, 101, y) & 0xFFFFFF, 0u);
    // The last pixel computed past the column has nothing opaque under its taps.
    EXPECT_EQ(PixelAt(out.image, 100 + R + 2, y), 0x00FFFFFFu);
    // With radius 3 this is x = 106, one past the last computed pixel at 105, so it keeps its own
    // colour instead of turning transparent white.
    EXPECT_EQ(PixelAt(out.image, 100 + R + 3, y), 0x00102030u);
    EXPECT_EQ(PixelAt(out.image, 10, y), 0x00102030u);
  }
}

TEST(BlurImage, AnEightBitMaskOfHalfMovesHalfWay) {
  OwnedImage source(newImage(8)), full(newImage(8)), half(newImage(8)), mask(newImage(8));
  FillImage(source.image, blocks8);
  // The masked blur mixes with what the destination already holds, so it has to start as the
  // pattern.
  FillImage(half.image, blocks8);
  FillImage(mask.image, [](int, int) { return 128u; });
  CFilterGaussBlur blur;
  blur.BlurImage(source.image->GetRect(), full.image, source.image, nullptr, source.image->GetRect(), 6.0);
  blur.BlurImage(source.image->GetRect(), half.image, source.image, mask.image, source.image->GetRect(), 6.0);
  InitProductDiv255();
  int wrong = 0;
  for (int y = 0; y < 300; y += 7)
    for (int x = 0; x < 300; x += 3) {
      // For d = 100 and s = 60 the change is -40 * 128 / 255, truncated toward zero to -20, which
      // gives 80; rounding down would give 79.
      const int d = int(blocks8(x, y)), s = int(PixelAt(full.image, x, y));
      wrong += int(PixelAt(half.image, x, y)) != d + (s - d) * 128 / 255;
    }
  EXPECT_EQ(wrong, 0);
}

TEST(GaussBlurPass, MatchesBlurImageAndConvertsLowDepths) {
  for (const int bits : {8, 32, 1}) {
    SCOPED_TRACE(bits);
    FilterLayerPage fixture;
    auto fill = [bits](int x, int y) -> uint32_t {
      const uint32_t d = blocks8(x, y);
      if (bits == 1) return d > 100;
      if (bits == 32) return 0xFF000000u | d * 0x010101u;
      return d;
    };
    UCVOffscreen *image = fixture.Layer(bits, fill);
    CFilterGaussBlur filter;
    filter.length = pixels(4.5);
    filter.Bind(&fixture.page.view);
    ASSERT_EQ(filter.ExecuteAll(), FILTER_DONE);
    EXPECT_EQ(filter.rowBands + filter.columnBands, 19 + 19);
    // The same blur at once on a copy at the work depth.
    OwnedImage source(newImage(bits == 1 ? 8 : bits)), expected(newImage(bits == 1 ? 8 : bits));
    FillImage(source.image, [&](int x, int y) { return bits == 1 ? (fill(x, y) ? 255u : 0u) : fill(x, y); });
    CFilterGaussBlur once;
    // The radius passes through the same UCLength as filter.length, so both runs start from the
    // same rounded number.
    ASSERT_EQ(once.BlurImage(source.image->GetRect(), expected.image, source.image, nullptr, source.image->GetRect(),
                             pixels(4.5).GetAsPixelD(600)),
              1);
    if (bits == 1) {
      OwnedImage back(newImage(1));
      back.image->Monochromic(0, 0, 300, 300, expected.image, 0, 0, 0, 1);
      // The layer must be back at its own depth after the deeper work copy.
      EXPECT_EQ(image->GetBitCount(), 1);
      EXPECT_TRUE(UCVOffscreen::IsEqual(image, back.image));
    } else {
      EXPECT_TRUE(UCVOffscreen::IsEqual(image, expected.image));
    }
    EXPECT_EQ(fixture.UndoCount(), 1);
  }
}

}  // namespace

namespace {

int stopEverything() { return UCAbort::kStop; }

// An abort polled at the first step gives the layer back untouched and keeps no undo step, whatever
// the filter kind.
TEST(FilterAbort, APolledAbortRestoresTheLayer) {
  for (int kind = 0; kind < 4; ++kind) {
    SCOPED_TRACE(kind);
    FilterLayerPage fixture;
    UCVOffscreen *image = fixture.Layer(8, blocks8);
    OwnedImage before(image->CreateAndCopyAll());
    CFilterToneCurve curve;
    curve.usePrivateCopy = 1;
    // 255 - i never equals i, so a pixel the curve had touched would show in the comparison.
    for (int i = 0; i < 256; ++i) curve.curveTable.Get32BitTable()[i] = static_cast<unsigned char>(255 - i);
    CFilterPosterize posterize;
    CFilterThresholdSmartDraw threshold;
    threshold.mode = 2;
    CFilterGaussBlur blur;
    blur.length = pixels(3.0);
    CFilterSmartDraw *filters[4] = {&curve, &posterize, &threshold, &blur};
    filters[kind]->Bind(&fixture.page.view);
    UCAbort::SetCallback(stopEverything);
    const int result = filters[kind]->ExecuteAll();
    // The callback is shared, so it is cleared before the checks and cannot stop later work.
    UCAbort::SetCallback(nullptr);
    EXPECT_EQ(result, FILTER_ABORTED);
    EXPECT_TRUE(UCVOffscreen::IsEqual(image, before.image));
    EXPECT_EQ(fixture.UndoCount(), 0);
    EXPECT_EQ(filters[kind]->privateCopy, nullptr);
  }
}

}  // namespace
