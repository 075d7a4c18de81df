#include "app/controls/brushshape.h"

#include <gtest/gtest.h>

namespace {

TEST(BrushShapeDrag, DirectionSnapsWithAMarginOf27AndAHalf) {
  struct Case {
    double in, out;
  } cases[] = {{0, 0},     {17.4, 0},     {17.5, 45},   {-17.5, -45}, {-17.4, 0},   {62.5, 90},
               {62.4, 45}, {152.5, 180},  {-152.4, -135}, {-152.5, 180}, {-180, 180}, {179, 180}};
  for (const Case &c : cases) EXPECT_DOUBLE_EQ(SnapBrushDirection(c.in), c.out) << c.in;
}

TEST(BrushShapeDrag, OffsetStaysWithinHalfTheLargestSize) {
  struct Case {
    int x, y, maximum;
    UCPoint out;
  } cases[] = {{60, 40, 100, UCPoint(10, -10)},  {500, -500, 100, UCPoint(50, -50)},
               {500, -500, 101, UCPoint(51, -50)}, {50, 50, 0, UCPoint(0, 0)}};
  for (const Case &c : cases) EXPECT_EQ(ClampBrushOffset(c.x, c.y, UCPoint(50, 50), c.maximum), c.out) << c.x;
}

}  // namespace
