#include "core/tones/qvtonedotshape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace qvtonedotshape_test {

using namespace QVToneDotShape;

// Black share of a cell of pitch p sampled on a fine grid of rotated coordinates.
double Coverage(int type, int d, double p) {
  const std::vector<double> profile = DotProfile(type, p);
  const double h = p / 2;
  int black = 0, n = 0;
  for (double v = -h + 0.025; v < h; v += 0.05)
    for (double u = -h + 0.025; u < h; u += 0.05, ++n) black += Inside(type, u, v, profile[size_t(d)], h, Phase(type, d), 0);
  return double(black) / n;
}

TEST(ToneDotShape, RoundDotsCoverTheirDensityAndTurnIntoSymmetricHoles) {
  EXPECT_NEAR(Coverage(1, 1000, 20), 1000 / 4096.0, 0.01);
  // Entries i and 4095 - i are equal: the holes at 3096 are the dots of 999.
  const std::vector<double> profile = DotProfile(1, 20);
  EXPECT_EQ(profile[999], profile[3096]);
  EXPECT_NEAR(1 - Coverage(1, 3096, 20), 1000 / 4096.0, 0.01);
  EXPECT_NEAR(RoundRadius(1608), 0.707106781, 5e-4);
  EXPECT_DOUBLE_EQ(RoundRadius(2047), 1.0);
  for (int i = 1; i < 2048; ++i) ASSERT_GE(RoundRadius(i), RoundRadius(i - 1)) << i;
}

TEST(ToneDotShape, TheMiddleDensitiesMeetAtTheInnerDiamond) {
  const double p = 20, h = 10;
  const std::vector<double> profile = DotProfile(1, p);
  EXPECT_EQ(Phase(1, 2047), 2);
  EXPECT_EQ(Phase(1, 2048), 3);
  // Outside the diamond but inside the circle: white while the dot is clipped, black once the hole
  // phase starts; inside the diamond near its corner: black in both.
  const double u = 6.0, v = 6.0;
  EXPECT_EQ(Inside(1, u, v, profile[2047], h, 2, 0), 0);
  EXPECT_EQ(Inside(1, 9.5, 0.2, profile[2047], h, 2, 0), 1);
  EXPECT_EQ(Inside(1, 9.5, 0.2, profile[2048], h, 3, 0), 1);
  EXPECT_NEAR(Coverage(1, 2048, p), 0.5, 0.01);
}

TEST(ToneDotShape, SquareHolesRunFromWhiteToSolid) {
  EXPECT_EQ(Coverage(5, 0, 10), 0.0);
  EXPECT_EQ(Coverage(5, 4096, 10), 1.0);
  EXPECT_EQ(Coverage(2, 0, 10), 0.0);
  EXPECT_NEAR(Coverage(2, 1024, 10), 0.25, 0.01);
  EXPECT_NEAR(Coverage(4, 2048, 10), 0.5, 0.01);
}

TEST(ToneDotShape, PolarTablesFoldAtHalfAPeriod) {
  // Type 10 is a five-pointed star: tips of 1.0, notches of 0.382.
  EXPECT_DOUBLE_EQ(PolarFactor(10, 0), 1.0);
  EXPECT_NEAR(PolarFactor(10, 35), 0.382, 1e-3);
  // m of exactly f / 2 reads entry f - f / 2 - 1.
  EXPECT_DOUBLE_EQ(PolarFactor(10, 36), PolarFactor(10, 35));
  EXPECT_NEAR(PolarFactor(12, 8), 1.0, 1e-9);
  EXPECT_NEAR(PolarFactor(24, 155), 0.4702, 1e-9);
  EXPECT_NEAR(PolarFactor(8, 17), 0.6489, 1e-9);
  EXPECT_EQ(PolarPeriod(21), 90);
}

TEST(ToneDotShape, TheGrayTileHasExactlyItsShareOfBlackPixels) {
  QVTONE_TILE_GEOMETRY g;
  std::vector<unsigned char> mask;
  ASSERT_TRUE(BuildTile(10, 0, g, mask));
  EXPECT_EQ(g.width, 10);
  int inside = 0;
  for (unsigned char m : mask) inside += m != QVTONE_TILE_OUTSIDE;
  ASSERT_EQ(inside, 100);
  for (int type : {1, 2, 3, 6}) {
    std::vector<unsigned char> tile;
    BuildBisection(BuildParam{type, 10, 0, 0, 1}, g, mask, 0.3, 0, tile);
    int black = 0;
    for (unsigned char v : tile) black += v == 0;
    EXPECT_EQ(black, 30) << type;
  }
  // Rotated screens tile the plane: every cell of a 45-degree screen has a^2 + b^2 pixels.
  for (auto [a, b] : {std::pair{7, 7}, std::pair{9, -5}, std::pair{3, 3}}) {
    ASSERT_TRUE(BuildTile(a, b, g, mask));
    int n = 0;
    for (unsigned char m : mask) n += m != QVTONE_TILE_OUTSIDE;
    EXPECT_EQ(n, a * a + b * b) << a << "," << b;
  }
}

// A round dot's pixels turn black nearest first: one farther out by a tenth of a pixel never comes in
// before it, out to the diamond's rim.
TEST(ToneDotShape, ThresholdsOfRoundShapesRiseWithTheDistanceFromTheCentre) {
  QVTONE_TILE_GEOMETRY g;
  std::vector<unsigned char> mask;
  ASSERT_TRUE(BuildTile(30, 0, g, mask));
  int cell = 0;
  for (unsigned char m : mask) cell += m != QVTONE_TILE_OUTSIDE;
  std::vector<int32_t> count(4097);
  for (int d = 0; d <= 4096; ++d) count[size_t(d)] = static_cast<int32_t>(std::lround(double(d) * cell / 4096));
  for (int type : {1, 6}) {
    std::vector<int32_t> threshold;
    BuildThreshold(BuildParam{type, 30, 0, 0, 1}, g, mask, count, threshold);
    struct Pixel {
      double distance;
      int32_t threshold;
    };
    std::vector<Pixel> pixels;
    for (int r = 0; r < g.width; ++r)
      for (int c = 0; c < g.width; ++c) {
        const size_t i = size_t(r * g.width + c);
        if (mask[i] != QVTONE_TILE_DIAMOND || threshold[i] >= 2048) continue;
        const double x = g.left + c - 0.1, y = g.top + r - 0.1;
        // The ellipse is longer along the first axis by 1 / 0.75.
        const double d = type == 1 ? std::sqrt(x * x + y * y) : std::sqrt(0.5625 * x * x + y * y);
        if (d >= 4) pixels.push_back({d, threshold[i]});
      }
    ASSERT_GT(pixels.size(), 100u) << type;
    int outOfOrder = 0;
    for (const Pixel &a : pixels)
      for (const Pixel &b : pixels) outOfOrder += a.distance + 0.1 < b.distance && a.threshold > b.threshold;
    EXPECT_EQ(outOfOrder, 0) << type;
  }
}

}  // namespace qvtonedotshape_test
