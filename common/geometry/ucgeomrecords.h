// The plain records behind the geometry values. The integer ones are the platform's own; the float and
// double ones are shared by every deliverable.
#pragma once

#include <cstdint>
#include <type_traits>

#include "platform/ulw/ulwtypes.h"

struct tagPOINTF {
  float x;
  float y;
};
struct tagSIZEF {
  float cx;
  float cy;
};
struct tagRECTF {
  float left;
  float top;
  float right;
  float bottom;
};
struct tagPOINTD {
  double x;
  double y;
};
struct tagSIZED {
  double cx;
  double cy;
};
struct tagRECTD {
  double left;
  double top;
  double right;
  double bottom;
};

class UCPoint;
class UCPointF;
class UCPointD;
class UCSize;
class UCSizeF;
class UCSizeD;
class UCRect;
class UCRectF;
class UCRectD;

// The records and classes of one scalar type, so that the three families share one implementation.
template <class T>
struct UCGeomFamily;
template <>
struct UCGeomFamily<int32_t> {
  using Point = tagPOINT;
  using Size = tagSIZE;
  using Rect = tagRECT;
  using PointClass = UCPoint;
  using SizeClass = UCSize;
  using RectClass = UCRect;
};
template <>
struct UCGeomFamily<float> {
  using Point = tagPOINTF;
  using Size = tagSIZEF;
  using Rect = tagRECTF;
  using PointClass = UCPointF;
  using SizeClass = UCSizeF;
  using RectClass = UCRectF;
};
template <>
struct UCGeomFamily<double> {
  using Point = tagPOINTD;
  using Size = tagSIZED;
  using Rect = tagRECTD;
  using PointClass = UCPointD;
  using SizeClass = UCSizeD;
  using RectClass = UCRectD;
};

// The tolerance within which two coordinates count as equal: none for integers.
template <class T>
inline constexpr T kUCGeomEpsilon = std::is_same_v<T, float> ? T(0.0001) : T(1e-8);

template <class T>
inline bool ucGeomNear(T a, T b) {
  if constexpr (std::is_integral_v<T>) {
    return a == b;
  } else {
    return a > b - kUCGeomEpsilon<T> && a < b + kUCGeomEpsilon<T>;
  }
}
