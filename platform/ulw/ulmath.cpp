/*
 * Rounds, scales and rotates with fixed answers for awkward input: NaN becomes 0, values out of
 * range are clamped, and ulMulDiv answers -1. Thumbnail sizes rest on ulMulDiv, and integer points
 * are rotated as doubles and rounded once at the end.
 */
#include "platform/ulw/ulmath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {
constexpr double kTwoPi = 6.283185307179586;

template <class I>
I RoundClamped(double v) {
  if (std::isnan(v)) return 0;
  const double r = std::round(v);  // halves away from zero
  // The limits are tested as doubles because casting a value out of range is undefined. 40000 as a
  // SHORT gives 32767.
  if (r <= static_cast<double>(std::numeric_limits<I>::min())) return std::numeric_limits<I>::min();
  if (r >= static_cast<double>(std::numeric_limits<I>::max())) return std::numeric_limits<I>::max();
  return static_cast<I>(r);
}
}  // namespace

int ulDouble2Int(double value) { return RoundClamped<int32_t>(value); }

SHORT ulDouble2Short(double value) { return RoundClamped<int16_t>(value); }

int ulMulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  int64_t p = static_cast<int64_t>(a) * b;
  const bool negative = (p < 0) != (c < 0);
  const uint64_t up = p < 0 ? static_cast<uint64_t>(-p) : static_cast<uint64_t>(p);
  const uint64_t uc = c < 0 ? static_cast<uint64_t>(-static_cast<int64_t>(c)) : static_cast<uint64_t>(c);
  // Adding half the divisor to the magnitudes rounds halves away from zero: 5 * 1 / 2 is (5 + 1) /
  // 2 = 3, and -5 gives -3.
  const uint64_t q = (up + uc / 2) / uc;
  const int64_t r = negative ? -static_cast<int64_t>(q) : static_cast<int64_t>(q);
  if (r > INT32_MAX || r < INT32_MIN) return -1;
  return static_cast<int>(r);
}

void ulCalcThumbSize(int width, int height, int boxWidth, int boxHeight, int *outWidth, int *outHeight) {
  int w = 0, h = 0;
  if (width > 0 && height > 0 && boxWidth > 0 && boxHeight > 0) {
    // The side that fills the box first decides the scale.
    if (static_cast<int64_t>(width) * boxHeight >= static_cast<int64_t>(height) * boxWidth) {
      w = boxWidth;
      // 400 x 200 in a 100 x 100 box gives 100 x 50. The minimum of 1 keeps a very flat picture
      // from vanishing.
      h = std::max(1, ulMulDiv(height, boxWidth, width));
    } else {
      h = boxHeight;
      w = std::max(1, ulMulDiv(width, boxHeight, height));
    }
  }
  if (outWidth) *outWidth = w;
  if (outHeight) *outHeight = h;
}

double ulPointLength(double x1, double y1, double x2, double y2) {
  const double dx = x1 - x2, dy = y1 - y2;
  return std::sqrt(dx * dx + dy * dy);
}

double ulRotNormal(double a) {
  if (!std::isfinite(a)) return 0.0;
  double r = std::fmod(a, kTwoPi);
  // fmod keeps the sign of a, so a negative rest is moved up into 0..2pi.
  if (r < 0) r += kTwoPi;
  if (r >= kTwoPi) r = 0.0;  // -tiny + 2pi rounds up to 2pi
  return r;
}

// y1 - y2 is swapped because y grows downward: a second point straight above the first gives pi/2.
double ulRotCalc(double x1, double y1, double x2, double y2) { return ulRotNormal(std::atan2(y1 - y2, x2 - x1)); }

void ulRotatePointD(ULDPOINT *point, double degrees, const ULDPOINT *centre) {
  const double a = degrees * kTwoPi / 360.0;
  const double c = std::cos(a), s = std::sin(a);
  // Both differences are taken before point changes, since the new y needs the old x. By 90
  // degrees, (1, 0) around (0, 0) goes to (0, -1), which is up.
  const double dx = point->x - centre->x, dy = point->y - centre->y;
  // y grows downward, so a counter-clockwise turn on screen is a clockwise one in these coordinates.
  point->x = centre->x + dx * c + dy * s;
  point->y = centre->y - dx * s + dy * c;
}

void ulRotatePoint(POINT *point, double degrees, const POINT *centre) {
  ULDPOINT p{static_cast<double>(point->x), static_cast<double>(point->y)};
  const ULDPOINT c{static_cast<double>(centre->x), static_cast<double>(centre->y)};
  ulRotatePointD(&p, degrees, &c);
  point->x = ulDouble2Int(p.x);
  point->y = ulDouble2Int(p.y);
}
