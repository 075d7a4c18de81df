/*
 * Builds a wide line from fourteen template points, four for the band and five for each cap. They
 * are turned by the line's angle, moved to its ends and drawn as flat triangles, so colour and
 * depth testing come from the rasterizer's state.
 */
#include "app/3d/thickline.h"

#include <cmath>
#include <cstdlib>

#include "app/3d/raster.h"

namespace {

constexpr float kPi = 3.141592f;
constexpr float kHalfPi = 1.570796f;
constexpr float kThreeHalfPi = 4.712388f;
constexpr float kTwoPi = 6.283184f;

struct Point {
  int32_t x, y;
  float z;
};

int32_t Round(float v) { return static_cast<int32_t>(std::lround(v)); }

void Triangle(const Point &a, const Point &b, const Point &c) {
  RasterDrawTriangle(a.x, a.y, a.z, b.x, b.y, b.z, c.x, c.y, c.z);
}

}  // namespace

float ThickLineAngle(int32_t dx, int32_t dy) {
  if (dx == 0) return dy > 0 ? kPi : 0.0f;
  if (dy == 0) return dx > 0 ? kHalfPi : kThreeHalfPi;
  const float ax = float(std::abs(dx)), ay = float(std::abs(dy));
  // Dividing the smaller side by the larger keeps the ratio at most 1.
  float phi = ax > ay ? std::atan(ay / ax) : kHalfPi - std::atan(ax / ay);
  if (dx < 0 && dy < 0)
    phi = phi + kPi;
  else if (dx < 0)
    phi = kPi - phi;
  else if (dy < 0)
    phi = kTwoPi - phi;
  // The sum is not wrapped: (1, -4) gives about 6.53, more than a full turn, which sine and cosine
  // accept.
  return phi + kHalfPi;
}

void DrawThickLine(int32_t x0, int32_t y0, float z0, int32_t x1, int32_t y1, float z1, int32_t width) {
  if (width <= 1) {
    RasterDrawLine(x0, y0, z0, x1, y1, z1);
    return;
  }
  const float r = float(width) * 0.5f;
  const int32_t dx = x1 - x0, dy = y1 - y0;
  // Widened to 64 bits so that squaring long distances does not overflow.
  const float length = std::sqrt(float(int64_t(dx) * dx + int64_t(dy) * dy));
  const float theta = ThickLineAngle(dx, dy);
  const float a = 0.707f * r, b = 0.5f * r;
  // The template of the band and its caps, before turning: P0 to P13.
  const float tx[14] = {-r, r, r, -r, -a, -b, 0, b, a, a, b, 0, -b, -a};
  const float ty[14] = {0, 0, 0, 0, b, a, r, a, b, -b, -a, -r, -a, -b};
  // Distance of each cap point from its end along the line.
  const float reach[14] = {0, 0, 0, 0, b, a, r, a, b, b, a, r, a, b};
  const float c = std::cos(theta), s = std::sin(theta);
  Point p[14];
  for (int i = 0; i < 14; ++i) {
    const bool atStart = i < 2 || (i >= 4 && i <= 8);
    const float ox = float(atStart ? x0 : x1), oy = float(atStart ? y0 : y1);
    p[i].x = Round(tx[i] * c - ty[i] * s + ox);
    p[i].y = Round(tx[i] * s + ty[i] * c + oy);
    float z = i < 2 ? z0 : z1;
    if (i >= 4 && i <= 8) {
      // The cap at the farther end is pushed back along the line's depth slope.
      z = (z1 < z0 && length > 0) ? z0 - (z1 - z0) * reach[i] / length : z0;
    } else if (i >= 9) {
      // Extends the depth slope past the end: z 0.2 to 0.8 over length 20 gives 0.935 at reach
      // 4.5. The length test avoids dividing by zero for a dot.
      z = (z1 < z0 || length <= 0) ? z1 : z0 + (z1 - z0) * (length + reach[i]) / length;
    }
    p[i].z = z;
  }
  Triangle(p[0], p[1], p[2]);
  Triangle(p[0], p[2], p[3]);
  // Each cap is a fan around one band corner, p[0] at the start and p[2] at the end.
  for (int i = 4; i < 8; ++i) Triangle(p[0], p[i], p[i + 1]);
  Triangle(p[0], p[8], p[1]);
  for (int i = 9; i < 13; ++i) Triangle(p[2], p[i], p[i + 1]);
  Triangle(p[2], p[13], p[3]);
}
