/*
 * Checks the streak table and point mapping through their public calls, then the over-sampling
 * factors, grey coverage and halftone dots. Expected values are worked out from the resolution and
 * the samples drawn, or come from a second object set up alike. The streak tests share one helper
 * that sets every parameter and runs Pre, so they receive a mapping ready for Do.
 */
#include "core/plugins/qvfpkazeline.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

SFilterImageInfo Layer(int32_t dpi) { return SFilterImageInfo{400, 300, 8, dpi << 16, 0, 0, 0, 0, 400, 300}; }

// Centre and direction stay 0, so the streaks run along x from the left edge.
QVFPKazeLine Wind(int32_t space, int32_t lengthDisorder, int32_t dpi = 600) {
  QVFPKazeLine wind;
  wind.SetFilterImageInfo(Layer(dpi));
  wind.SetRandomSeed(11);
  wind.SetLength(5 << 16);
  wind.SetLengthDisorder(lengthDisorder);
  wind.SetSpaceDisorder(50 << 16);
  wind.SetSpace(space);
  wind.Pre();
  return wind;
}

TEST(QVFPKazeLine, ReversedSpaceMirrorsTheStreaksAndZeroSpaceIsATenth) {
  // No length disorder: every band has the same length, so a streak and its reverse add up to it.
  const QVFPKazeLine forward = Wind(5 << 16, 0), backward = Wind(-(5 << 16), 0);
  // 1889.76 is cut to 1889, just as Pre cuts it, and makes whole 1934306.
  const int32_t length = static_cast<int32_t>(600 / 2.54 * 0.5 * 16);  // 5 mm in sixteenths of a pixel
  const int64_t whole = (int64_t(65535) * length) >> 6;
  for (int32_t i = 0; i < 32768; ++i) {
    const int64_t sum = int64_t(forward.GetStreakTable()[i]) + backward.GetStreakTable()[i];
    // Each table entry loses its fraction on its own, so the two may add up to one less than
    // whole.
    ASSERT_LE(std::llabs(sum - whole), 1) << i;
  }
  // The pattern repeats past its count (32768 at 600 dpi).
  EXPECT_EQ(forward.GetStreakTable()[40000], forward.GetStreakTable()[40000 - 32768]);

  // 6554 is just above 0.1 in 16.16. Both spaces give 866 after the cut to an integer, hence the
  // same random pattern.
  const QVFPKazeLine zero = Wind(0, 30 << 16), tenth = Wind(6554, 30 << 16);
  for (int32_t i = 0; i < 65536; i += 97) ASSERT_EQ(zero.GetStreakTable()[i], tenth.GetStreakTable()[i]) << i;
  // Above 1200 dpi the pattern is cut to the table.
  EXPECT_EQ(Wind(5 << 16, 0, 2400).GetStreakTable().GetCount(), 65536);
}

TEST(QVFPKazeLine, StreaksMoveAlongTheDirectionOnly) {
  QVFPKazeLine wind = Wind(2 << 16, 0);
  EXPECT_EQ(wind.SetSpace(2 << 16), 0);  // unchanged
  int32_t moved = 0;
  for (int32_t y = 0; y < 300; y += 7) {
    int32_t x = 200, yy = y;
    wind.Do(x, yy);
    // With direction 0 the way across is y itself, which must come back exactly.
    EXPECT_EQ(yy, y);
    EXPECT_GE(x, 200);  // the sawtooth shifts forwards
    moved += x != 200;
  }
  // 43 rows are tried; those shifted by less than a pixel stay at 200, so not all of them count.
  EXPECT_GT(moved, 10);
  int32_t x = 399, y = 150;
  const int inside = wind.Do(x, y);
  // A shift may push x past the right edge, so the expected answer follows from the mapped x.
  EXPECT_EQ(inside, x < 400 ? 1 : 0);
}

TEST(QVFPOverSampling, FactorsByResolutionAndCoverage) {
  struct Case {
    int32_t dpi, factor;
  };
  // The pairs 75 and 76, and 600 and 601, lie on either side of a step in the factor.
  for (const Case &c : {Case{72, 16}, {75, 16}, {76, 8}, {150, 8}, {300, 4}, {600, 2}, {601, 1}, {1200, 1}}) {
    QVFPOverSampling sampling;
    sampling.SetSamplingImageRes(c.dpi << 16);
    EXPECT_EQ(sampling.GetSamplingRate(), c.factor) << c.dpi;
  }

  QVFPOverSampling sampling;
  sampling.SetSamplingImageRes(600 << 16);
  RECT out{};
  // Three pixels by one at factor 2 give 6 x 2 samples. Drawing starts at the raster's origin, not
  // at out.left.
  QVFPRasterImage &samples = sampling.SamplingImage(out, RECT{10, 20, 13, 21});
  EXPECT_EQ(out.left, 20);
  EXPECT_EQ(out.right, 26);
  EXPECT_EQ(out.bottom, 42);
  for (int32_t y = 0; y < 2; ++y)
    for (int32_t x = 0; x < 2; ++x) samples.GetLine(y)[x] = 1;  // pixel 0 fully covered
  samples.GetLine(1)[3] = 1;                                    // pixel 1: one sample of four
  QVFPRasterImage grey;
  grey.SetSize(3, 1, 8);
  sampling.GetImage(grey, RECT{10, 20, 13, 21}, 0);
  EXPECT_EQ(grey.Get8BitColor(0, 0), 255);
  // One sample of four: 255 >> 2 = 63.
  EXPECT_EQ(grey.Get8BitColor(1, 0), 63);
  EXPECT_EQ(grey.Get8BitColor(2, 0), 0);
  // The next rectangle starts without the old samples.
  sampling.SamplingImage(out, RECT{0, 0, 3, 1});
  sampling.GetImage(grey, RECT{0, 0, 3, 1}, 0);
  EXPECT_EQ(grey.Get8BitColor(0, 0), 0);

  // Factor 1 clears the raster and draws nothing.
  QVFPOverSampling fine;
  fine.SetSamplingImageRes(1200 << 16);
  fine.SamplingImage(out, RECT{0, 0, 3, 1}).GetLine(0)[0] = 1;
  // A value left in the raster shows whether factor 1 really clears it.
  grey.GetLine(0)[0] = 77;
  fine.GetImage(grey, RECT{0, 0, 3, 1}, 0);
  EXPECT_EQ(grey.Get8BitColor(0, 0), 0);
}

TEST(QVFPOverSampling, HalftoneThresholdsTheCoverage) {
  QVFPOverSampling sampling;
  sampling.SetSamplingImageRes(300 << 16);
  ASSERT_EQ(sampling.GetSamplingRate(), 4);
  const RECT rect{0, 0, 32, 32};
  RECT out{};
  QVFPRasterImage &samples = sampling.SamplingImage(out, rect);
  // Every 4 x 4 group half covered: coverage 128.
  for (int32_t y = 0; y < 128; ++y)
    for (int32_t x = 0; x < 128; ++x) samples.GetLine(y)[x] = (x % 4) < 2;
  QVFPRasterImage dots;
  dots.SetSize(32, 32, 8);
  sampling.GetImage(dots, rect, 1);
  // A second screen with the same settings and position gives the thresholds to compare with.
  QVFPHalfToneSel screen;
  screen.SetParam(HALFTONE_ROUND_DOT, 300, 85, 45);
  QVFPRasterImage mask;
  mask.SetSize(32, 32, 8);
  screen.GetMask(mask.GetOrigin(), mask.GetPitch(), 0, 0, 32, 32);
  int32_t on = 0;
  for (int32_t y = 0; y < 32; ++y)
    for (int32_t x = 0; x < 32; ++x) {
      EXPECT_EQ(dots.Get8BitColor(x, y), 128 >= mask.Get8BitColor(x, y) ? 1 : 0);
      on += dots.Get8BitColor(x, y);
    }
  // A mix of dots and gaps proves that the thresholds vary; a constant mask would pass the
  // comparison above.
  EXPECT_GT(on, 0);
  EXPECT_LT(on, 32 * 32);
}

}  // namespace
