// The outermost points of a pen tip across the path, from which stroke outlines are built.
#include <cmath>

#include "core/vector/qvmath.h"
#include "core/vector/qvvrecords.h"

namespace {

constexpr float kPi = 3.1415927f;

float Radians(float degrees) { return degrees * kPi / 180.0f; }

// t is in radians and turns x toward y: (1, 0) at a quarter turn gives (0, 1).
UCPointF Rotate(float t, float x, float y) {
  const float c = std::cos(t), s = std::sin(t);
  return UCPointF(x * c - y * s, x * s + y * c);
}

}  // namespace

void QVVPenHead::CalcFarestPoint(float radius, const UCPointF &direction, float angle, float ratioFactor,
                                 int relative, UCPointF &first, UCPointF &second) const {
  if (kind < 0 || kind > 2) return;
  const float r = radius;
  const float dx = direction.x, dy = direction.y;
  // Ellipse and rectangle reach g * r along the tip's own x axis and r along its y axis.
  const float g = ratio * ratioFactor;
  const float turn = relative ? QVMATH::UnitVectorToDegree(direction) - 90.0f : 0.0f;

  if (kind == 2) {
    // At radius 60, s is 2, so a point at y = 15 lies 30 from the centre along the tip's y axis. A
    // polygon need not be symmetric, so both extremes are searched for.
    const float s = radius / 30.0f;
    const float t = Radians(angle + turn);
    const float c = std::cos(t), sn = std::sin(t);
    const float P = (c * dy - sn * dx) / g;
    const float Q = -(dx * c + dy * sn);
    // The largest starts at the smallest positive float: a tip with no point of positive reach
    // answers its centre.
    float least = 3.4028235e38f, most = 1.1754944e-38f;
    UCPoint pMin(0, 0), pMax(0, 0);
    // The limit of 32 keeps the loop inside points whatever pointCount says. On equal values the
    // earlier point stays.
    for (int i = 0; i < pointCount && i < 32; ++i) {
      const float e = points[i].x * P + points[i].y * Q;
      if (e < least) {
        least = e;
        pMin = points[i];
      }
      if (e > most) {
        most = e;
        pMax = points[i];
      }
    }
    first = Rotate(t, g * s * pMax.x, s * pMax.y);
    second = Rotate(t, g * s * pMin.x, s * pMin.y);
    return;
  }

  // u leaves out turn, so the tests for 0 and 90 below look at the tip's angle before it follows
  // the path. With relative set, the angle argument plays no part here.
  const float u = relative ? this->angle : this->angle + angle;
  const float t = Radians(u + turn);
  const float c = std::cos(t), sn = std::sin(t);
  const float B = c * dy - sn * dx;
  const float A = dx * c + dy * sn;
  UCPointF f;
  if (kind == 0) {
    if (g == 1.0f) {
      f = UCPointF(r * dy, -r * dx);
    } else if (u == 90.0f && relative) {
      f = UCPointF(r * dy, -r * dx);
    } else if (u == 90.0f) {
      const float k = r / std::sqrt(g * g * dx * dx + dy * dy);
      f = UCPointF(k * dy, -k * g * g * dx);
    } else if (u == 0.0f && relative) {
      f = UCPointF(g * r * dy, -g * r * dx);
    } else if (u == 0.0f) {
      // For g = 2, r = 10 and direction (0.6, 0.8), k is 10 / sqrt(2.56 + 0.36) = 5.85 and f is
      // about (18.7, -3.5).
      const float k = r / std::sqrt(g * g * dy * dy + dx * dx);
      f = UCPointF(k * g * g * dy, -k * dx);
    } else {
      // (B, -A) is the side normal (dy, -dx) seen in the tip's frame; the point where the ellipse
      // touches a line with that normal is then turned back by t.
      const float k = r / std::sqrt(g * g * B * B + A * A);
      f = Rotate(t, k * g * g * B, -k * A);
    }
  } else {
    if (u == 90.0f && relative) {
      f = UCPointF(g * r * dx + r * dy, g * r * dy - r * dx);
    } else if (u == 90.0f) {
      f = UCPointF(dy >= 0 ? r : -r, dx >= 0 ? -g * r : g * r);
    } else if (u == 0.0f && relative) {
      f = UCPointF(r * dx + g * r * dy, r * dy - g * r * dx);
    } else if (u == 0.0f) {
      f = UCPointF(dy >= 0 ? g * r : -g * r, dx >= 0 ? -r : r);
    } else {
      // The signs of B and A pick the corner. When an edge runs parallel to the path two corners
      // reach equally far, and >= settles on one.
      f = Rotate(t, B >= 0 ? g * r : -g * r, A >= 0 ? -r : r);
    }
  }
  first = f;
  // Both shapes are symmetric about the centre, so the opposite point is the negative.
  second = UCPointF(-f.x, -f.y);
}
