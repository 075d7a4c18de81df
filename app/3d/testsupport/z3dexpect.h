// Comparisons the 3D tests share.
#pragma once

#include <gtest/gtest.h>

#include "app/3d/z3dmath.h"

// Checks each component on its own; a miss is reported without ending the test.
inline void ExpectNear3D(const TZ3DVector &v, double x, double y, double z, double tolerance = 1e-12) {
  EXPECT_NEAR(v.x, x, tolerance);
  EXPECT_NEAR(v.y, y, tolerance);
  EXPECT_NEAR(v.z, z, tolerance);
}
