/*
 * Draws lines into small 8-bit targets and reads pixels and depths back from the shared rasterizer
 * state. The cases cover the angle's branches, the thin-line shortcut, the band's extent, the
 * depth of the caps and a line without length.
 */
#include "app/3d/thickline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "app/3d/raster.h"
#include "app/3d/testsupport/rastertarget.h"

namespace {

// An 8-bit target drawn in value 1.
struct LineTarget : RasterTarget {
  // The base constructor has already cleared to 0, so setting colour 1 afterwards makes drawn
  // pixels stand out.
  LineTarget(int32_t width, int32_t height) : RasterTarget(8, width, height) { RasterSetColor(1); }
  // Hides the base's picture-returning Drawn, which Count in the base still uses.
  bool Drawn(int32_t x, int32_t y) const { return IsDrawn(x, y); }
};

TEST(ThickLine, AngleBranches) {
  const struct {
    int32_t dx, dy;
    float theta;
  } cases[] = {
      {5, 0, 1.570796f},
      {-5, 0, 4.712388f},
      {0, 5, 3.141592f},
      {0, -5, 0.0f},
      {0, 0, 0.0f},
      {3, 3, 1.570796f - std::atan(1.0f) + 1.570796f},
      {-3, -3, 1.570796f - std::atan(1.0f) + 3.141592f + 1.570796f},
      {4, 1, std::atan(0.25f) + 1.570796f},
      {-4, 1, 3.141592f - std::atan(0.25f) + 1.570796f},
      {1, -4, 6.283184f - (1.570796f - std::atan(0.25f)) + 1.570796f},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.dx * 100 + c.dy);
    EXPECT_FLOAT_EQ(ThickLineAngle(c.dx, c.dy), c.theta);
  }
}

TEST(ThickLine, WidthOneIsTheLine) {
  std::vector<uint8_t> line;
  {
    // The inner scope frees this target before the next one resets the shared state, so the bytes
    // are copied out first.
    LineTarget t(24, 16);
    RasterDrawLine(2, 3, 0.2f, 20, 11, 0.7f);
    line = t.Bytes();
  }
  LineTarget t(24, 16);
  DrawThickLine(2, 3, 0.2f, 20, 11, 0.7f, 1);
  EXPECT_EQ(t.Bytes(), line);
}

TEST(ThickLine, BandWithRoundEnds) {
  LineTarget t(40, 20);
  // Width 7 means a radius of 3.5, so rows 5 and 15 and columns 5 and 35, all 5 away, must stay
  // empty.
  DrawThickLine(10, 10, 0.5f, 30, 10, 0.5f, 7);
  // Across the band three pixels each side of the line; the caps reach beyond both ends.
  for (int32_t y = 8; y <= 12; ++y) EXPECT_TRUE(t.Drawn(20, y)) << y;
  EXPECT_FALSE(t.Drawn(20, 5));
  EXPECT_FALSE(t.Drawn(20, 15));
  EXPECT_TRUE(t.Drawn(8, 10));
  EXPECT_TRUE(t.Drawn(32, 10));
  EXPECT_FALSE(t.Drawn(5, 10));
  EXPECT_FALSE(t.Drawn(35, 10));
  // Up and down give the same band.
  for (const auto &ends : {std::vector<int32_t>{20, 2, 20, 17}, {20, 17, 20, 2}}) {
    LineTarget v(40, 20);
    DrawThickLine(ends[0], ends[1], 0.5f, ends[2], ends[3], 0.5f, 7);
    EXPECT_TRUE(v.Drawn(18, 10));
    EXPECT_TRUE(v.Drawn(22, 10));
    EXPECT_FALSE(v.Drawn(25, 10));
    // The ends at 2 and 17 plus the radius pass rows 0 and 19, so clipping is exercised too.
    EXPECT_TRUE(v.Drawn(20, 0));
    EXPECT_TRUE(v.Drawn(20, 19));
  }
}

TEST(ThickLine, TheFartherCapIsPushedBack) {
  const struct {
    float z0, z1;
  } cases[] = {{0.8f, 0.2f}, {0.2f, 0.8f}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.z0);
    LineTarget t(40, 20);
    DrawThickLine(10, 10, c.z0, 30, 10, c.z1, 9);
    const float nearer = std::fmin(c.z0, c.z1), farther = std::fmax(c.z0, c.z1);
    // Columns beyond the nearer end hold its depth; those beyond the farther end lie behind it.
    const int32_t nearSide = c.z1 < c.z0 ? 33 : 7, farSide = c.z1 < c.z0 ? 7 : 33;
    EXPECT_EQ(t.Depth(nearSide, 10), nearer);
    EXPECT_GT(t.Depth(farSide, 10), farther);
    // Staying below the clear depth of 1 shows that the cap was really drawn there.
    EXPECT_LT(t.Depth(farSide, 10), 1.0f);
  }
}

TEST(ThickLine, ZeroLengthDrawsADot) {
  LineTarget t(20, 20);
  // Without length the band has no area, so the caps alone make the dot.
  DrawThickLine(10, 10, 0.3f, 10, 10, 0.3f, 5);
  int drawn = 0;
  for (int32_t y = 0; y < 20; ++y)
    for (int32_t x = 0; x < 20; ++x)
      if (t.Drawn(x, y)) {
        ++drawn;
        EXPECT_EQ(t.Depth(x, y), 0.3f);
        EXPECT_LE(std::abs(x - 10) + std::abs(y - 10), 4);
      }
  EXPECT_GE(drawn, 9);
  EXPECT_TRUE(t.Drawn(10, 10));
}

}  // namespace
