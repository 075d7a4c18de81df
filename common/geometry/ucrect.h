// Rectangles in three precisions. Right and bottom are exclusive; nothing normalises a rectangle unless
// asked. The integer family refuses touching intersections and clears the object; the float and double
// families accept them (a zero-width result) and fail only on a reversed result, leaving the object as
// it was.
#pragma once

#include <type_traits>

#include "common/geometry/ucpoint.h"

template <class Self, class T>
class UCRectBase : public UCGeomFamily<T>::Rect {
  using P = typename UCGeomFamily<T>::Point;
  using S = typename UCGeomFamily<T>::Size;
  using R = typename UCGeomFamily<T>::Rect;
  using PointClass = typename UCGeomFamily<T>::PointClass;
  using SizeClass = typename UCGeomFamily<T>::SizeClass;

 public:
  UCRectBase() : R{0, 0, 0, 0} {}
  UCRectBase(T l, T t, T r, T b) : R{l, t, r, b} {}
  UCRectBase(const P &topLeft, const P &bottomRight) : R{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y} {}
  UCRectBase(const P &origin, const S &size) : R{origin.x, origin.y, origin.x + size.cx, origin.y + size.cy} {}
  UCRectBase(const R &r) : R(r) {}
  UCRectBase(const R *r) : R(*r) {}

  Self &operator=(const R &r) {
    static_cast<R &>(*this) = r;
    return static_cast<Self &>(*this);
  }
  void CopyRect(const R *r) { *this = *r; }
  operator R *() { return this; }
  operator const R *() const { return this; }

  void SetRect(T l, T t, T r, T b) {
    this->left = l;
    this->top = t;
    this->right = r;
    this->bottom = b;
  }
  void SetRect(const P &topLeft, const P &bottomRight) { SetRect(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y); }
  void SetRect(const P &origin, const S &size) {
    SetRect(origin.x, origin.y, origin.x + size.cx, origin.y + size.cy);
  }
  void SetRectEmpty() { SetRect(0, 0, 0, 0); }
  // (left, top), (right, top), (right, bottom), (left, bottom) into the caller's four points.
  void SetPoint(P *corners) const;

  T Width() const { return this->right - this->left; }
  T Height() const { return this->bottom - this->top; }
  SizeClass Size() const { return SizeClass(Width(), Height()); }
  PointClass &TopLeft() { return *reinterpret_cast<PointClass *>(&this->left); }
  PointClass &BottomRight() { return *reinterpret_cast<PointClass *>(&this->right); }
  const PointClass &TopLeft() const { return *reinterpret_cast<const PointClass *>(&this->left); }
  const PointClass &BottomRight() const { return *reinterpret_cast<const PointClass *>(&this->right); }
  PointClass CenterPoint() const;

  bool IsRectEmpty() const { return this->right <= this->left || this->bottom <= this->top; }
  bool IsRectNull() const { return this->left == 0 && this->top == 0 && this->right == 0 && this->bottom == 0; }
  void NormalizeRect();
  void SwapLeftRight();
  bool PtInRect(const P &p) const {
    return this->left <= p.x && p.x < this->right && this->top <= p.y && p.y < this->bottom;
  }
  // Touching edges do not overlap.
  bool IsIntersectRect(const R *r) const {
    return r->left < this->right && this->left < r->right && r->top < this->bottom && this->top < r->bottom;
  }

  bool IntersectRect(const R *a, const R *b);
  bool IntersectRect(const R *r) { return IntersectRect(this, r); }
  Self &operator&=(const R &r) {
    IntersectRect(this, &r);
    return static_cast<Self &>(*this);
  }
  Self operator&(const R &r) const {
    Self out;
    out.IntersectRect(this, &r);
    return out;
  }
  // The moved b: intersection of a with b shifted by (-dx, -dy).
  bool IntersectWithOffset(R a, R b, T dx, T dy);

  // An empty operand contributes nothing; two empty ones leave the object as it was.
  bool UnionRect(const R *a, const R *b);
  bool UnionRect(const R *r) { return UnionRect(this, r); }
  bool UnionRect(const P *p);
  Self &operator|=(const R &r) {
    UnionRect(this, &r);
    return static_cast<Self &>(*this);
  }
  Self operator|(const R &r) const {
    Self out;
    out.UnionRect(this, &r);
    return out;
  }
  // Grows to take in the pixel at p, whether or not the object is empty.
  void UnionPoint(const P &p);
  void Pt2Rect(const P &p1, const P &p2);
  // Right and bottom receive the largest coordinates themselves.
  void PolygonBox(const P *pts, int n);

  bool EqualRect(const R *r) const {
    return ucGeomNear(this->left, r->left) && ucGeomNear(this->top, r->top) && ucGeomNear(this->right, r->right) &&
           ucGeomNear(this->bottom, r->bottom);
  }
  bool operator==(const R &r) const { return EqualRect(&r); }
  bool operator!=(const R &r) const { return !EqualRect(&r); }

  void InflateRect(T l, T t, T r, T b) {
    this->left -= l;
    this->top -= t;
    this->right += r;
    this->bottom += b;
  }
  void InflateRect(T dx, T dy) { InflateRect(dx, dy, dx, dy); }
  void InflateRect(const S &s) { InflateRect(s.cx, s.cy); }
  void InflateRect(const R *r) { InflateRect(r->left, r->top, r->right, r->bottom); }
  void DeflateRect(T l, T t, T r, T b) { InflateRect(-l, -t, -r, -b); }
  void DeflateRect(T dx, T dy) { InflateRect(-dx, -dy); }
  void DeflateRect(const S &s) { InflateRect(-s.cx, -s.cy); }
  void DeflateRect(const R *r) { DeflateRect(r->left, r->top, r->right, r->bottom); }
  void OffsetRect(T dx, T dy) {
    this->left += dx;
    this->right += dx;
    this->top += dy;
    this->bottom += dy;
  }
  void OffsetRect(const P &p) { OffsetRect(p.x, p.y); }
  void OffsetRect(const S &s) { OffsetRect(s.cx, s.cy); }

  Self &operator+=(const R *r) {
    InflateRect(r);
    return static_cast<Self &>(*this);
  }
  Self &operator-=(const R *r) {
    DeflateRect(r);
    return static_cast<Self &>(*this);
  }
  Self &operator+=(const P &p) {
    OffsetRect(p.x, p.y);
    return static_cast<Self &>(*this);
  }
  Self &operator+=(const S &s) {
    OffsetRect(s.cx, s.cy);
    return static_cast<Self &>(*this);
  }
  Self &operator-=(const P &p) {
    OffsetRect(-p.x, -p.y);
    return static_cast<Self &>(*this);
  }
  Self &operator-=(const S &s) {
    OffsetRect(-s.cx, -s.cy);
    return static_cast<Self &>(*this);
  }
  Self operator+(const P &p) const { return Copy() += p; }
  Self operator+(const S &s) const { return Copy() += s; }
  Self operator-(const P &p) const { return Copy() -= p; }
  Self operator+(const R *r) const { return Copy() += r; }
  Self operator-(const R *r) const { return Copy() -= r; }
  // n must not be 0; integers divide truncating toward zero.
  Self operator*(int n) const;
  Self operator/(int n) const;

 private:
  Self Copy() const { return Self(static_cast<const Self &>(*this)); }
};

class UCRect : public UCRectBase<UCRect, int32_t> {
 public:
  using UCRectBase::UCRectBase;
  using UCRectBase::operator=;
  // Fits src into dst keeping its aspect ratio, centred; at least one pixel each way.
  void CalcDestRect(tagRECT src, tagRECT dst);
};

class UCRectF : public UCRectBase<UCRectF, float> {
 public:
  using UCRectBase::UCRectBase;
  using UCRectBase::operator=;
};

class UCRectD : public UCRectBase<UCRectD, double> {
 public:
  using UCRectBase::UCRectBase;
  using UCRectBase::operator=;
  // The smallest integer rectangle that holds this one.
  tagRECT IntegerExtent() const;
};

extern template class UCRectBase<UCRect, int32_t>;
extern template class UCRectBase<UCRectF, float>;
extern template class UCRectBase<UCRectD, double>;
extern template class UCPointBase<UCPoint, int32_t>;
extern template class UCPointBase<UCPointF, float>;
extern template class UCPointBase<UCPointD, double>;
