/*
 * Carries out the larger rectangle operations once for int32_t, float and double, branching at
 * compile time where the families differ. The set operations build on each other: the offset
 * intersection and the pixel union prepare a rectangle and hand it to the general form. New edges
 * are computed before the object is written, so it may be one of its own operands.
 */
#include "common/geometry/ucrect.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Where a bounding box of a point list starts; right and bottom start at 0.
template <class T>
constexpr T PolygonBoxStart() {
  if constexpr (std::is_integral_v<T>) {
    return 2147483647;
  } else if constexpr (std::is_same_v<T, float>) {
    return 9999999.0f;
  } else {
    return 999999999999999.0;
  }
}

}  // namespace

template <class Self, class T>
void UCRectBase<Self, T>::SetPoint(P *corners) const {
  corners[0] = P{this->left, this->top};
  corners[1] = P{this->right, this->top};
  corners[2] = P{this->right, this->bottom};
  corners[3] = P{this->left, this->bottom};
}

template <class Self, class T>
typename UCRectBase<Self, T>::PointClass UCRectBase<Self, T>::CenterPoint() const {
  // Integer centres truncate toward zero: edges -3 and 0 give -1 here and -1.5 in the floating
  // branch.
  if constexpr (std::is_integral_v<T>) {
    // Wide sums so that rectangles near the ends of the range keep their centre.
    return PointClass(static_cast<T>((int64_t{this->left} + this->right) / 2),
                      static_cast<T>((int64_t{this->top} + this->bottom) / 2));
  } else {
    return PointClass((this->left + this->right) * T(0.5), (this->top + this->bottom) * T(0.5));
  }
}

template <class Self, class T>
void UCRectBase<Self, T>::NormalizeRect() {
  if (this->left > this->right) std::swap(this->left, this->right);
  if (this->top > this->bottom) std::swap(this->top, this->bottom);
}

template <class Self, class T>
void UCRectBase<Self, T>::SwapLeftRight() {
  std::swap(this->left, this->right);
}

template <class Self, class T>
bool UCRectBase<Self, T>::IntersectRect(const R *a, const R *b) {
  // The edges go into locals first because operator&= passes this object as a.
  const T l = std::max(a->left, b->left);
  const T t = std::max(a->top, b->top);
  const T r = std::min(a->right, b->right);
  const T btm = std::min(a->bottom, b->bottom);
  if constexpr (std::is_integral_v<T>) {
    if (l >= r || t >= btm) {
      SetRectEmpty();
      return false;
    }
  } else {
    // Only a reversed span fails here, so edges that merely touch give a zero-width result, unlike
    // the integer test above.
    if (r < l || btm < t) return false;
  }
  SetRect(l, t, r, btm);
  return true;
}

template <class Self, class T>
bool UCRectBase<Self, T>::IntersectWithOffset(R a, R b, T dx, T dy) {
  // Works on a shifted copy: (12, 12, 30, 30) with an offset of (4, 4) becomes (8, 8, 26, 26)
  // before it is intersected.
  UCRectBase moved(b);
  moved.OffsetRect(-dx, -dy);
  return IntersectRect(&a, &moved);
}

template <class Self, class T>
bool UCRectBase<Self, T>::UnionRect(const R *a, const R *b) {
  const bool aEmpty = UCRectBase(*a).IsRectEmpty();
  const bool bEmpty = UCRectBase(*b).IsRectEmpty();
  if (aEmpty && bEmpty) return false;
  if (aEmpty) {
    *this = *b;
  } else if (bEmpty) {
    *this = *a;
  } else {
    // All four arguments are evaluated before SetRect() stores anything, which keeps the union
    // correct when a is this object.
    SetRect(std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
            std::max(a->bottom, b->bottom));
  }
  return true;
}

template <class Self, class T>
bool UCRectBase<Self, T>::UnionRect(const P *p) {
  // The point becomes a one-by-one rectangle, so joining it to an empty object yields just that
  // pixel: (5, 5) gives (5, 5, 6, 6).
  const R pixel{p->x, p->y, static_cast<T>(p->x + 1), static_cast<T>(p->y + 1)};
  return UnionRect(this, &pixel);
}

template <class Self, class T>
void UCRectBase<Self, T>::UnionPoint(const P &p) {
  this->left = std::min(this->left, p.x);
  this->top = std::min(this->top, p.y);
  // A point exactly on the exclusive right edge is still outside, hence <= and the extra 1. An
  // empty object at the origin joined with (5, 5) becomes (0, 0, 6, 6).
  if (this->right <= p.x) this->right = p.x + 1;
  if (this->bottom <= p.y) this->bottom = p.y + 1;
}

template <class Self, class T>
void UCRectBase<Self, T>::Pt2Rect(const P &p1, const P &p2) {
  // One axis of the span: a second value equal to (or within a hair above) the first spans one pixel.
  auto span = [](T a, T b, T &lo, T &hi) {
    if (b < a) {
      lo = b;
      hi = a;
      return;
    }
    lo = a;
    bool same;
    if constexpr (std::is_integral_v<T>) {
      same = b == a;
    } else {
      same = b - a < kUCGeomEpsilon<T>;
    }
    // The x values 3 and 3 give the span 3 to 4, which is not empty although right is exclusive.
    hi = same ? static_cast<T>(a + 1) : b;
  };
  span(p1.x, p2.x, this->left, this->right);
  span(p1.y, p2.y, this->top, this->bottom);
}

template <class Self, class T>
void UCRectBase<Self, T>::PolygonBox(const P *pts, int n) {
  // With n equal to 0 the start values remain, left exceeds right, and IsRectEmpty() holds.
  T l = PolygonBoxStart<T>(), t = PolygonBoxStart<T>(), r = 0, b = 0;
  for (int i = 0; i < n; ++i) {
    l = std::min(l, pts[i].x);
    r = std::max(r, pts[i].x);
    t = std::min(t, pts[i].y);
    b = std::max(b, pts[i].y);
  }
  SetRect(l, t, r, b);
}

template <class Self, class T>
Self UCRectBase<Self, T>::operator*(int n) const {
  const T f = static_cast<T>(n);
  return Self(this->left * f, this->top * f, this->right * f, this->bottom * f);
}

template <class Self, class T>
Self UCRectBase<Self, T>::operator/(int n) const {
  const T f = static_cast<T>(n);
  return Self(this->left / f, this->top / f, this->right / f, this->bottom / f);
}

template class UCRectBase<UCRect, int32_t>;
template class UCRectBase<UCRectF, float>;
template class UCRectBase<UCRectD, double>;

void UCRect::CalcDestRect(tagRECT src, tagRECT dst) {
  const int sw = src.right - src.left, sh = src.bottom - src.top;
  const int dw = dst.right - dst.left, dh = dst.bottom - dst.top;
  // Equal sizes need no scaling, and the divisions below are skipped. Otherwise the sides of src
  // must not be 0, since they are divisors.
  if (dw == sw && dh == sh) {
    *this = dst;
    return;
  }
  double rsW = 1, rsH = 1, rdW = 1, rdH = 1;
  if (sw < sh) {
    rsH = static_cast<double>(sh) / sw;
  } else {
    rsW = static_cast<double>(sw) / sh;
  }
  if (dw < dh) {
    rdH = static_cast<double>(dh) / dw;
  } else {
    rdW = static_cast<double>(dw) / dh;
  }
  int w, h;
  // Picks the side that limits the fit. 100x50 into 200x200 has ratios 2 and 1, so the width fills
  // and the height becomes 100; 50x100 into 300x200 fills the height and the width becomes 100.
  if ((sw < sh && rsH < rdH) || (sw >= sh && rdW <= rsW)) {
    w = dw;
    h = static_cast<int>(sh * (static_cast<double>(dw) / sw));
  } else {
    h = dh;
    w = static_cast<int>(sw * (static_cast<double>(dh) / sh));
  }
  w = std::max(w, 1);
  h = std::max(h, 1);
  // The same truncated margin is taken off both sides, so an odd spare pixel goes to the
  // rectangle: height 1 in 10 gives margins of 4 and a final height of 2.
  const int mx = (dw - w) / 2, my = (dh - h) / 2;
  SetRect(dst.left + mx, dst.top + my, dst.left + dw - mx, dst.top + dh - my);
}

tagRECT UCRectD::IntegerExtent() const {
  // Rounds outward on every side, negative edges included: a top of -0.5 becomes -1.
  return tagRECT{static_cast<LONG>(std::floor(left)), static_cast<LONG>(std::floor(top)),
                 static_cast<LONG>(std::ceil(right)), static_cast<LONG>(std::ceil(bottom))};
}
