/*
 * Implements the vector, matrix and box arithmetic that places scene objects and cameras.
 * Rotations are built by Rotate, given the scene's degree conventions by SetRotation, and combined
 * with scale and translation by Compose. Products go through local results, so an output may also
 * be an input. Three inverses trade generality against cost: Invert for matrices with usable
 * diagonals, InvertPivot for general ones, and InvertRigid for rotation plus translation.
 */
#include "app/3d/z3dmath.h"

#include <cmath>
#include <limits>
#include <utility>

// A zero vector stays zero instead of becoming NaN; a NaN length also fails the test and leaves
// the vector as it is.
void TZ3DVector::Normalize() {
  const double length = Length();
  if (length > 0) {
    const double inv = 1 / length;
    x *= inv;
    y *= inv;
    z *= inv;
  }
}

double TZ3DVector::Length() const { return std::sqrt(x * x + y * y + z * z); }

// The sign of the input decides which end of the range is used. From 0 up the result lies in
// [-180, 180): 540 gives fmod(720, 360) - 180 = -180. Below 0 it lies in (-180, 180]: -180 gives
// 360 - 180 = 180, and -10 gives 350, which becomes -10.
static double WrapAngle(double a) {
  if (a >= 0) return std::fmod(a + 180, 360) - 180;
  const double b = 360 - std::fmod(-a, 360);
  return b > 180 ? b - 360 : b;
}

void TZ3DVector::WrapAngles() {
  x = WrapAngle(x);
  y = WrapAngle(y);
  z = WrapAngle(z);
}

void TZ3DVector::FromAngles(double a, double b, double c, int mode) {
  if (mode == 0) {
    *this = {a, b, c};
  } else if (mode == 1) {
    *this = {a * Z3D_RAD_TO_DEG, b * Z3D_RAD_TO_DEG, c * Z3D_RAD_TO_DEG};
  } else {
    SetZero();
  }
}

void TZ3DMatrix::SetIdentity() { *this = TZ3DMatrix(); }

void TZ3DMatrix::Multiply(TZ3DMatrix &out, const TZ3DMatrix &a, const TZ3DMatrix &b) {
  // Collecting the sums in r keeps a and b intact until the end, so out may be either of them. For
  // row vectors, a acts first and b second.
  TZ3DMatrix r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      double sum = 0;
      for (int k = 0; k < 4; ++k) sum += a.m[i][k] * b.m[k][j];
      r.m[i][j] = sum;
    }
  out = r;
}

void TZ3DMatrix::Multiply3x3(TZ3DMatrix &out, const TZ3DMatrix &a, const TZ3DMatrix &b) {
  double r[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) out.m[i][j] = r[i][j];
}

// Only the 3x3 part turns; the translation row keeps its values even with before 0, where a full
// product would turn it as well.
void TZ3DMatrix::Rotate(double ax, double ay, double az, int before) {
  const double angles[3] = {ax, ay, az};
  for (int axis = 0; axis < 3; ++axis) {
    const double t = angles[axis];
    // Skipping zero angles leaves the matrix bit for bit unchanged.
    if (t == 0) continue;
    const double c = std::cos(t), s = std::sin(t);
    // The two axes that turn, in the order that gives +s above the diagonal.
    static const int planes[3][2] = {{1, 2}, {2, 0}, {0, 1}};
    // For the Y axis this gives p = 2 and q = 0: row 2 gets +s in column 0 and row 0 gets -s in
    // column 2, so a quarter turn takes +X to -Z.
    const int p = planes[axis][0], q = planes[axis][1];
    TZ3DMatrix r;
    r.m[p][p] = c;
    r.m[p][q] = s;
    r.m[q][p] = -s;
    r.m[q][q] = c;
    if (before)
      Multiply3x3(*this, r, *this);
    else
      Multiply3x3(*this, *this, r);
  }
}

// Each call puts its rotation in front of the earlier ones, so a point turns about Z first, then
// X, then Y. One Rotate call with all three angles would make it Z, Y, X.
void TZ3DMatrix::SetRotation(const TZ3DVector &angles) {
  SetIdentity();
  Rotate(0, angles.x * Z3D_DEG_TO_RAD, 0, 1);
  Rotate(angles.y * Z3D_DEG_TO_RAD, 0, 0, 1);
  Rotate(0, 0, angles.z * Z3D_DEG_TO_RAD, 1);
}

// SetRotation must come first because it resets the whole matrix. A point is scaled, then turned,
// then moved.
void TZ3DMatrix::Compose(const TZ3DVector &scale, const TZ3DVector &rotation, const TZ3DVector &translation) {
  SetRotation(rotation);
  ScaleRows(scale);
  m[3][0] = translation.x;
  m[3][1] = translation.y;
  m[3][2] = translation.z;
  m[3][3] = 1;
}

void TZ3DMatrix::ScaleRows(const TZ3DVector &scale) {
  const double s[3] = {scale.x, scale.y, scale.z};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) m[r][c] *= s[r];
}

int TZ3DMatrix::Invert() {
  for (int i = 0; i < 4; ++i) {
    const double a = m[i][i];
    if (a == 0) return 0;
    for (int k = 0; k < 4; ++k) m[i][k] /= a;
    // The inverse grows in the same 16 cells: column i is no longer needed for the matrix itself
    // and takes the inverse's column.
    m[i][i] = 1 / a;
    for (int j = 0; j < 4; ++j) {
      if (j == i) continue;
      const double b = m[j][i];
      for (int k = 0; k < 4; ++k)
        if (k != i) m[j][k] -= b * m[i][k];
      m[j][i] = -b / a;
    }
  }
  return 1;
}

int TZ3DMatrix::InvertPivot() {
  // Gauss-Jordan on [m | I] with the largest remaining pivot of each column.
  double a[4][8];
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 4; ++k) {
      a[i][k] = m[i][k];
      a[i][k + 4] = i == k ? 1 : 0;
    }
  for (int c = 0; c < 4; ++c) {
    int pivot = c;
    for (int r = c + 1; r < 4; ++r)
      if (std::fabs(a[r][c]) > std::fabs(a[pivot][c])) pivot = r;
    // Only an exact zero counts as singular. The work happens in the copy a, so returning here
    // leaves m untouched.
    if (a[pivot][c] == 0) return 0;
    if (pivot != c)
      for (int k = 0; k < 8; ++k) std::swap(a[pivot][k], a[c][k]);
    const double d = a[c][c];
    for (int k = 0; k < 8; ++k) a[c][k] /= d;
    for (int r = 0; r < 4; ++r) {
      if (r == c || a[r][c] == 0) continue;
      const double f = a[r][c];
      for (int k = 0; k < 8; ++k) a[r][k] -= f * a[c][k];
    }
  }
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 4; ++k) m[i][k] = a[i][k + 4];
  return 1;
}

// The transpose undoes a rotation, and the translation is negated and turned back with it. A scale
// would not be undone: a factor of 2 would come back as 2, not 1/2.
void TZ3DMatrix::InvertRigid(TZ3DMatrix &out) const {
  TZ3DMatrix r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r.m[i][j] = m[j][i];
  for (int c = 0; c < 3; ++c) r.m[3][c] = -(m[c][0] * m[3][0] + m[c][1] * m[3][1] + m[c][2] * m[3][2]);
  r.m[0][3] = r.m[1][3] = r.m[2][3] = 0;
  r.m[3][3] = 1;
  out = r;
}

TZ3DVector TZ3DMatrix::TransformPoint(const TZ3DVector &p) const {
  return {p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0] + m[3][0],
          p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1] + m[3][1],
          p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2] + m[3][2]};
}

TZ3DVector TZ3DMatrix::TransformDirection(const TZ3DVector &p) const {
  return {p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0], p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1],
          p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2]};
}

bool TZ3DMatrix::operator==(const TZ3DMatrix &o) const {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      if (m[i][j] != o.m[i][j]) return false;
  return true;
}

// The tests for low and high are independent, because the first point in an empty box must set
// both. NaN coordinates fail every comparison and change nothing.
void TZ3DBox::Extend(const TZ3DVector &p) {
  if (p.x < low.x) low.x = p.x;
  if (p.x > high.x) high.x = p.x;
  if (p.y < low.y) low.y = p.y;
  if (p.y > high.y) high.y = p.y;
  if (p.z < low.z) low.z = p.z;
  if (p.z > high.z) high.z = p.z;
}

// Converting a double outside the int32 range is undefined in C++, so the limits are tested before
// the cast. NaN comes first because it would pass both range tests.
int32_t TruncateToInt(double x) {
  if (std::isnan(x)) return 0;
  if (x >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (x <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(x);
}
