// The small value types of the 3D scene: points are row vectors multiplied from the left, so a matrix's
// fourth row holds the translation; angles are degrees unless a name says radians.
#pragma once

#include <cstdint>

#include "common/geometry/ucpoint.h"

inline constexpr double Z3D_DEG_TO_RAD = 0.017453292519943295;
inline constexpr double Z3D_RAD_TO_DEG = 57.29577951308232;
// Half the reference field of view of 45 degrees.
inline constexpr double Z3D_PI_8 = 0.39269908169872414;
// A tenth of the largest double: the bounds of the empty box and of caches not yet filled.
inline constexpr double Z3D_HUGE = 1.7976931348623158e307;

struct TZ3DVector {
  double x = 0;
  double y = 0;
  double z = 0;

  void SetZero() { x = y = z = 0; }
  void Normalize();
  // Each component into -180..180, with +180 going to -180 and -180 staying: stored scenes carry these.
  void WrapAngles();
  // mode 0: taken as they are; 1: radians in, degrees out; anything else gives zero.
  void FromAngles(double a, double b, double c, int mode);
  double Length() const;

  TZ3DVector operator+(const TZ3DVector &o) const { return {x + o.x, y + o.y, z + o.z}; }
  TZ3DVector operator-(const TZ3DVector &o) const { return {x - o.x, y - o.y, z - o.z}; }
  TZ3DVector operator*(double s) const { return {x * s, y * s, z * s}; }
  bool operator==(const TZ3DVector &o) const { return x == o.x && y == o.y && z == o.z; }
};

// +X, -X, +Y, -Y, +Z, -Z: the order of vanishing points and axis markers.
inline constexpr TZ3DVector Z3D_AXIS_DIRECTIONS[6] = {{1, 0, 0},  {-1, 0, 0}, {0, 1, 0},
                                                      {0, -1, 0}, {0, 0, 1},  {0, 0, -1}};

struct TZ3DMatrix {
  double m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

  void SetIdentity();
  static void Multiply(TZ3DMatrix &out, const TZ3DMatrix &a, const TZ3DMatrix &b);
  // Only the upper-left 3x3 of out changes; out may be a or b.
  static void Multiply3x3(TZ3DMatrix &out, const TZ3DMatrix &a, const TZ3DMatrix &b);
  // Radians, applied X, then Y, then Z; before 1 makes each rotation act first on a row vector.
  void Rotate(double ax, double ay, double az, int before);
  // Degrees: x turns about Y, y about X, z about Z.
  void SetRotation(const TZ3DVector &angles);
  // Row i times component i of scale: the scale acts before the rest of the matrix.
  void ScaleRows(const TZ3DVector &scale);
  void Compose(const TZ3DVector &scale, const TZ3DVector &rotation, const TZ3DVector &translation);
  // Gauss-Jordan without pivot search: 0 at a zero pivot, the matrix then partly changed.
  int Invert();
  // With pivot search: 0 for a singular matrix, which is then left as it was.
  int InvertPivot();
  // For rotation plus translation only.
  void InvertRigid(TZ3DMatrix &out) const;
  TZ3DVector TransformPoint(const TZ3DVector &p) const;
  TZ3DVector TransformDirection(const TZ3DVector &p) const;
  bool operator==(const TZ3DMatrix &o) const;
};

struct TZ3DBox {
  TZ3DVector low{Z3D_HUGE, Z3D_HUGE, Z3D_HUGE};
  TZ3DVector high{-Z3D_HUGE, -Z3D_HUGE, -Z3D_HUGE};

  void SetEmpty() { *this = TZ3DBox(); }
  int IsValid() const { return low.x <= high.x && low.y <= high.y && low.z <= high.z; }
  void Extend(const TZ3DVector &p);
};

struct TZ3DScreenPoint {
  UCPoint point{0, 0};
  double depth = 0;
};

// Toward zero, saturated at the int32 limits, NaN gives 0: far-away points give clipped pixels.
int32_t TruncateToInt(double x);
