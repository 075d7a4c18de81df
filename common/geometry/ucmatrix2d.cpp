/*
 * Builds 3 x 3 transforms step by step and applies them to points, vectors and boxes. Transfer and
 * Scale update the rows directly, while Rotate and Shear go through Linear and the matrix product;
 * all of them act after what the matrix already holds, so the order of calls matters. The variants
 * with a centre move it to the origin, apply the step and move it back. Points and boxes use only
 * the first two rows, with no division by a third coordinate, so they expect a last row of 0, 0,
 * 1.
 */
#include "common/geometry/ucmatrix2d.h"

#include <cfloat>
#include <cmath>

namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;

}  // namespace

void UCMatrix2D::Set(double a11, double a12, double a13, double a21, double a22, double a23, double a31, double a32,
                     double a33) {
  m11 = a11, m12 = a12, m13 = a13;
  m21 = a21, m22 = a22, m23 = a23;
  m31 = a31, m32 = a32, m33 = a33;
}

// Exact comparison without a tolerance: two matrices that differ only by rounding are unequal.
bool UCMatrix2D::operator==(const UCMatrix2D &o) const {
  for (int i = 0; i < 9; ++i) {
    if (this->*kElements[i] != o.*kElements[i]) return false;
  }
  return true;
}

UCMatrix2D &UCMatrix2D::operator+=(const UCMatrix2D &o) {
  for (int i = 0; i < 9; ++i) this->*kElements[i] += o.*kElements[i];
  return *this;
}

UCMatrix2D &UCMatrix2D::operator-=(const UCMatrix2D &o) {
  for (int i = 0; i < 9; ++i) this->*kElements[i] -= o.*kElements[i];
  return *this;
}

UCMatrix2D &UCMatrix2D::operator*=(const double &v) {
  const double f = v;  // v may be one of our own elements
  for (int i = 0; i < 9; ++i) this->*kElements[i] *= f;
  return *this;
}

UCMatrix2D &UCMatrix2D::operator/=(const double &v) {
  // The copy matters for a call such as m /= m.m11: with m11 = 2 and m12 = 4, the first step turns
  // m11 into 1, and m12 would then be divided by 1 instead of 2.
  const double f = v;
  for (int i = 0; i < 9; ++i) this->*kElements[i] /= f;
  return *this;
}

UCMatrix2D &UCMatrix2D::operator*=(const UCMatrix2D &a) {
  double x[9], y[9], r[9];
  // Both factors are copied before anything is written, which is what lets a be this matrix.
  for (int i = 0; i < 9; ++i) x[i] = a.*kElements[i], y[i] = this->*kElements[i];
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) r[i * 3 + j] = x[i * 3] * y[j] + x[i * 3 + 1] * y[3 + j] + x[i * 3 + 2] * y[6 + j];
  }
  Set(r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7], r[8]);
  return *this;
}

UCPoint UCMatrix2D::MultiplyPoint(const UCPoint &p) const {
  const UCPointD d = MultiplyPoint(UCPointD(p.x, p.y));
  return UCPoint(static_cast<int32_t>(d.x), static_cast<int32_t>(d.y));
}

UCPointF UCMatrix2D::MultiplyPoint(const UCPointF &p) const {
  return UCPointF(static_cast<float>(m11 * p.x + m12 * p.y + m13), static_cast<float>(m21 * p.x + m22 * p.y + m23));
}

UCPointD UCMatrix2D::MultiplyPoint(const UCPointD &p) const {
  return UCPointD(m11 * p.x + m12 * p.y + m13, m21 * p.x + m22 * p.y + m23);
}

// Leaves out m13 and m23, so a direction or distance is turned and scaled but not moved.
UCPoint UCMatrix2D::MultiplyVector(const UCPoint &p) const {
  const UCPointD d = MultiplyVector(UCPointD(p.x, p.y));
  return UCPoint(static_cast<int32_t>(d.x), static_cast<int32_t>(d.y));
}

UCPointF UCMatrix2D::MultiplyVector(const UCPointF &p) const {
  return UCPointF(static_cast<float>(m11 * p.x + m12 * p.y), static_cast<float>(m21 * p.x + m22 * p.y));
}

UCPointD UCMatrix2D::MultiplyVector(const UCPointD &p) const {
  return UCPointD(m11 * p.x + m12 * p.y, m21 * p.x + m22 * p.y);
}

UCRectD UCMatrix2D::MultiplyBound(const UCRectD &r) const {
  // Right and bottom start just above 0, so a box wholly at negative coordinates keeps that start there.
  UCRectD out(DBL_MAX, DBL_MAX, DBL_MIN, DBL_MIN);
  // All four corners are needed, since after a rotation or shear any of them can be the outermost.
  const UCPointD corners[4] = {UCPointD(r.left, r.top), UCPointD(r.right, r.top), UCPointD(r.left, r.bottom),
                               UCPointD(r.right, r.bottom)};
  for (const UCPointD &c : corners) {
    const UCPointD p = MultiplyPoint(c);
    if (p.x < out.left) out.left = p.x;
    if (p.y < out.top) out.top = p.y;
    if (p.x > out.right) out.right = p.x;
    if (p.y > out.bottom) out.bottom = p.y;
  }
  return out;
}

UCRect UCMatrix2D::MultiplyBound(const UCRect &r) const {
  const UCRectD d = MultiplyBound(UCRectD(r.left, r.top, r.right, r.bottom));
  return UCRect(static_cast<int32_t>(d.left), static_cast<int32_t>(d.top), static_cast<int32_t>(d.right),
                static_cast<int32_t>(d.bottom));
}

UCRectF UCMatrix2D::MultiplyBound(const UCRectF &r) const {
  const UCRectD d = MultiplyBound(UCRectD(r.left, r.top, r.right, r.bottom));
  return UCRectF(static_cast<float>(d.left), static_cast<float>(d.top), static_cast<float>(d.right),
                 static_cast<float>(d.bottom));
}

// The product with a translation written out. With a last row of 0, 0, 1 only m13 and m23 change.
void UCMatrix2D::Transfer(double tx, double ty) {
  m11 += tx * m31, m12 += tx * m32, m13 += tx * m33;
  m21 += ty * m31, m22 += ty * m32, m23 += ty * m33;
}

// M becomes L * M for the linear step L = [a11, a12, 0; a21, a22, 0; 0, 0, 1].
void UCMatrix2D::Linear(double a11, double a12, double a21, double a22) {
  *this *= UCMatrix2D(a11, a12, 0, a21, a22, 0, 0, 0, 1);
}

// Scales the whole row, including a translation already there: from identity, Transfer(5, 0) then
// Scale(2, 2) takes x = 3 to 16, while the reverse order gives 11.
void UCMatrix2D::Scale(double sx, double sy) {
  m11 *= sx, m12 *= sx, m13 *= sx;
  m21 *= sy, m22 *= sy, m23 *= sy;
}

// The centre stays fixed: with c.x = 10 and sx = 2, x = 12 goes to 2, then 4, then 14.
void UCMatrix2D::Scale(double sx, double sy, const UCPointD &c) {
  Transfer(-c.x, -c.y);
  Scale(sx, sy);
  Transfer(c.x, c.y);
}

void UCMatrix2D::Rotate(double degrees) {
  const double t = degrees * kRadiansPerDegree;
  const double c = std::cos(t), s = std::sin(t);
  Linear(c, -s, s, c);
}

void UCMatrix2D::Rotate(double degrees, const UCPointD &c) {
  Transfer(-c.x, -c.y);
  Rotate(degrees);
  Transfer(c.x, c.y);
}

void UCMatrix2D::Shear(double shx, double shy, const UCPointD &c) {
  Transfer(-c.x, -c.y);
  Linear(1, shx, shy, 1);
  Transfer(c.x, c.y);
}

double UCMatrix2D::Determinant() const {
  return m11 * m22 * m33 + m21 * m32 * m13 + m31 * m12 * m23 - m31 * m22 * m13 - m21 * m12 * m33 - m11 * m32 * m23;
}

// Cofactors divided by the determinant. The nine values are computed before Set stores them, so
// out may be this matrix.
int UCMatrix2D::CalcInverse(UCMatrix2D &out) const {
  const double d = Determinant();
  if (d == 0) return 0;
  out.Set((m22 * m33 - m23 * m32) / d, (m13 * m32 - m12 * m33) / d, (m12 * m23 - m13 * m22) / d,
          (m23 * m31 - m21 * m33) / d, (m11 * m33 - m13 * m31) / d, (m13 * m21 - m11 * m23) / d,
          (m21 * m32 - m22 * m31) / d, (m12 * m31 - m11 * m32) / d, (m11 * m22 - m12 * m21) / d);
  return 1;
}

UCMatrix2D UCMatrix2D::Transpose() const { return UCMatrix2D(m11, m21, m31, m12, m22, m32, m13, m23, m33); }

// Length of the first column, which is the stretch along x only: Scale(3, 5) on an identity matrix
// gives 3.
double UCMatrix2D::GetScale() const { return std::sqrt(m11 * m11 + m21 * m21); }

void UCMatrix2D::RemoveMatRoundError() {
  for (int i = 0; i < 9; ++i) {
    double &v = this->*kElements[i];
    const double f = std::floor(v);
    // Measuring from the floor handles both signs: 2.999999999 has floor 2 and becomes 3, and a
    // tiny negative remainder has floor -1 and becomes 0.
    if (v - f < 1e-8) {
      v = f;
    } else if (v - f > 0.99999999) {
      v = f + 1;
    }
  }
}
