// A 3 x 3 matrix that moves, scales, rotates and shears points as column vectors (x, y, 1). Every
// builder multiplies its step onto the left, so each new step acts after those already in the matrix.
#pragma once

#include "common/geometry/ucrect.h"

class UCMatrix2D {
 public:
  UCMatrix2D() { Init(); }
  UCMatrix2D(double a11, double a12, double a13, double a21, double a22, double a23, double a31, double a32,
             double a33) {
    Set(a11, a12, a13, a21, a22, a23, a31, a32, a33);
  }
  UCMatrix2D(const UCMatrix2D &src) = default;
  UCMatrix2D &operator=(const UCMatrix2D &src) = default;
  virtual ~UCMatrix2D() {}

  void Set(double a11, double a12, double a13, double a21, double a22, double a23, double a31, double a32,
           double a33);
  void Init() { Set(1, 0, 0, 0, 1, 0, 0, 0, 1); }

  bool operator==(const UCMatrix2D &o) const;
  bool operator!=(const UCMatrix2D &o) const { return !(*this == o); }
  UCMatrix2D &operator+=(const UCMatrix2D &o);
  UCMatrix2D &operator-=(const UCMatrix2D &o);
  UCMatrix2D &operator*=(const double &v);
  UCMatrix2D &operator/=(const double &v);
  // The matrix becomes a * M: a acts after the current transform. a may be the matrix itself.
  UCMatrix2D &operator*=(const UCMatrix2D &a);

  // Integer points are computed in double precision and truncated toward zero.
  UCPoint MultiplyPoint(const UCPoint &p) const;
  UCPointF MultiplyPoint(const UCPointF &p) const;
  UCPointD MultiplyPoint(const UCPointD &p) const;
  UCPoint MultiplyVector(const UCPoint &p) const;
  UCPointF MultiplyVector(const UCPointF &p) const;
  UCPointD MultiplyVector(const UCPointD &p) const;
  // Axis-aligned bounds of the four transformed corners; right and bottom hold the extremes themselves.
  UCRectD MultiplyBound(const UCRectD &r) const;
  UCRect MultiplyBound(const UCRect &r) const;
  UCRectF MultiplyBound(const UCRectF &r) const;

  void Transfer(double tx, double ty);
  void Transfer(const UCPointD &t) { Transfer(t.x, t.y); }
  void Transfer(const UCPoint &t) { Transfer(t.x, t.y); }
  void Transfer(const UCPointF &t) { Transfer(t.x, t.y); }
  void Scale(double sx, double sy);
  void Scale(double sx, double sy, const UCPointD &c);
  void Scale(double sx, double sy, const UCPoint &c) { Scale(sx, sy, UCPointD(c.x, c.y)); }
  void Scale(double sx, double sy, const UCPointF &c) { Scale(sx, sy, UCPointD(c.x, c.y)); }
  // Degrees; with y pointing down a positive angle turns clockwise as seen.
  void Rotate(double degrees);
  void Rotate(double degrees, const UCPointD &c);
  void Rotate(double degrees, const UCPoint &c) { Rotate(degrees, UCPointD(c.x, c.y)); }
  void Rotate(double degrees, const UCPointF &c) { Rotate(degrees, UCPointD(c.x, c.y)); }
  void Shear(double shx, double shy, const UCPointD &c);
  void Shear(double shx, double shy, const UCPoint &c) { Shear(shx, shy, UCPointD(c.x, c.y)); }
  void Shear(double shx, double shy, const UCPointF &c) { Shear(shx, shy, UCPointD(c.x, c.y)); }

  double Determinant() const;
  // 0 with out unchanged when the determinant is exactly 0.
  int CalcInverse(UCMatrix2D &out) const;
  UCMatrix2D Transpose() const;
  // Whether the transform mirrors.
  int IsReverseMatrix() const { return m11 * m22 - m21 * m12 < 0; }
  double GetScale() const;
  UCPointD GetTransfer() const { return UCPointD(m13, m23); }
  // Snaps elements within a hair of a whole number to it.
  void RemoveMatRoundError();

  double m11, m12, m13;
  double m21, m22, m23;
  double m31, m32, m33;

 private:
  // The nine elements in row order, for element-wise loops.
  static constexpr double UCMatrix2D::*kElements[9] = {&UCMatrix2D::m11, &UCMatrix2D::m12, &UCMatrix2D::m13,
                                                       &UCMatrix2D::m21, &UCMatrix2D::m22, &UCMatrix2D::m23,
                                                       &UCMatrix2D::m31, &UCMatrix2D::m32, &UCMatrix2D::m33};
  void Linear(double a11, double a12, double a21, double a22);
};
