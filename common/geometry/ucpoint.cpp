/*
 * Supplies the point members that need the complete rectangle classes or the math functions, and
 * instantiates the three point families. Rotation is done once, in double precision, for both
 * floating classes.
 */
#include "common/geometry/ucpoint.h"

#include <cmath>

#include "common/geometry/ucrect.h"
#include "platform/ulw/ulmath.h"

template <class Self, class T>
typename UCPointBase<Self, T>::RectClass UCPointBase<Self, T>::operator+(const R *r) const {
  RectClass out(*r);
  out.OffsetRect(this->x, this->y);
  return out;
}

template <class Self, class T>
typename UCPointBase<Self, T>::RectClass UCPointBase<Self, T>::operator-(const R *r) const {
  RectClass out(*r);
  out.OffsetRect(-this->x, -this->y);
  return out;
}

// The operator bodies above are visible only here, so other sources link against these
// instantiations, which ucrect.h declares extern.
template class UCPointBase<UCPoint, int32_t>;
template class UCPointBase<UCPointF, float>;
template class UCPointBase<UCPointD, double>;

namespace {

template <class P>
void RotateAboutOrigin(P &p, double a) {
  const double c = std::cos(a), s = std::sin(a);
  // Both old coordinates are saved first, because the new y still needs the old x.
  const double x = p.x, y = p.y;
  p.x = static_cast<decltype(p.x)>(x * c - y * s);
  p.y = static_cast<decltype(p.y)>(x * s + y * c);
}

}  // namespace

void UCPointF::Rotate(double a) { RotateAboutOrigin(*this, a); }
void UCPointD::Rotate(double a) { RotateAboutOrigin(*this, a); }

bool UCPointD::IsEqual(const tagPOINTD *p) const {
  // Rounding decides: 0.6 and 1.4 both become 1 and match.
  return ulDouble2Int(x) == ulDouble2Int(p->x) && ulDouble2Int(y) == ulDouble2Int(p->y);
}
