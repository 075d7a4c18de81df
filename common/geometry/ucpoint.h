// Points and sizes in three precisions: thin classes over their records, so that a pointer to an object
// is a pointer to its record.
#pragma once

#include <type_traits>

#include "common/geometry/ucgeomrecords.h"

// Self is the derived class, so the shared operators can return the caller's own type, and T
// selects the matching records through UCGeomFamily. The class must stay free of data members and
// virtual functions: the pointer conversions and UCRectBase::TopLeft() rely on a point being laid
// out exactly like its record.
template <class Self, class T>
class UCPointBase : public UCGeomFamily<T>::Point {
  using P = typename UCGeomFamily<T>::Point;
  using S = typename UCGeomFamily<T>::Size;
  using R = typename UCGeomFamily<T>::Rect;
  using RectClass = typename UCGeomFamily<T>::RectClass;

 public:
  UCPointBase() : P{0, 0} {}
  UCPointBase(T x, T y) : P{x, y} {}
  // Not explicit, so a bare record can be used where the class is expected.
  UCPointBase(const P &p) : P(p) {}
  // Lets an object be passed directly to a function that takes a record pointer, without the
  // address operator.
  operator P *() { return this; }
  operator const P *() const { return this; }

  void SetPt(T x, T y) {
    this->x = x;
    this->y = y;
  }
  void SetPt(const P &p) { SetPt(p.x, p.y); }
  void Offset(T dx, T dy) {
    this->x += dx;
    this->y += dy;
  }
  void Offset(const P &p) { Offset(p.x, p.y); }
  void Offset(const S &s) { Offset(s.cx, s.cy); }

  // In the floating families this is equality within a tolerance, so it is not transitive: two
  // points can each equal a third and still differ from each other.
  bool operator==(const P &p) const { return ucGeomNear(this->x, p.x) && ucGeomNear(this->y, p.y); }
  bool operator!=(const P &p) const { return !(*this == p); }

  Self &operator+=(const P &p) { return Move(p.x, p.y); }
  Self &operator+=(const S &s) { return Move(s.cx, s.cy); }
  Self &operator-=(const P &p) { return Move(-p.x, -p.y); }
  Self &operator-=(const S &s) { return Move(-s.cx, -s.cy); }
  Self operator+(const P &p) const { return Self(this->x + p.x, this->y + p.y); }
  Self operator+(const S &s) const { return Self(this->x + s.cx, this->y + s.cy); }
  Self operator-(const P &p) const { return Self(this->x - p.x, this->y - p.y); }
  Self operator-(const S &s) const { return Self(this->x - s.cx, this->y - s.cy); }
  Self operator-() const { return Self(-this->x, -this->y); }

  Self &operator*=(T v) { return Scale(v, v, true); }
  Self &operator/=(T v) { return Scale(v, v, false); }
  // Scales a temporary copy and leaves this object alone. Scale() returns a reference to that
  // copy, but the result is returned by value, so it is copied out before the temporary ends.
  Self operator*(T v) const { return Self(*static_cast<const Self *>(this)).Scale(v, v, true); }
  Self operator/(T v) const { return Self(*static_cast<const Self *>(this)).Scale(v, v, false); }

  // The given rectangle moved by plus or minus the point.
  RectClass operator+(const R *r) const;
  RectClass operator-(const R *r) const;

 protected:
  // The cast holds because Self derives from this very base; Offset() does the same work without
  // returning anything.
  Self &Move(T dx, T dy) {
    Offset(dx, dy);
    return static_cast<Self &>(*this);
  }
  template <class V>
  Self &Scale(V sx, V sy, bool multiply) {
    // Integer points scale in double precision and truncate toward zero.
    using W = std::conditional_t<std::is_integral_v<T> && std::is_floating_point_v<V>, double, T>;
    // W is double only when an integer point meets a floating factor: 3 / 1.5 gives 2, where a
    // factor cut to 1 would have given 3. An integer point with an integer factor stays in integer
    // arithmetic, so 7 / 2 gives 3 and the divisor must not be 0.
    const W x = static_cast<W>(this->x), y = static_cast<W>(this->y);
    this->x = static_cast<T>(multiply ? x * static_cast<W>(sx) : x / static_cast<W>(sx));
    this->y = static_cast<T>(multiply ? y * static_cast<W>(sy) : y / static_cast<W>(sy));
    return static_cast<Self &>(*this);
  }
};

class UCPoint : public UCPointBase<UCPoint, int32_t> {
 public:
  using UCPointBase::UCPointBase;
  using UCPointBase::operator*=;
  using UCPointBase::operator/=;
  using UCPointBase::operator*;
  using UCPointBase::operator/;
  // Declaring these overloads would hide the base's integer versions, so the using lines above
  // bring them back. An int factor then picks the integer overload and a double factor this one.
  UCPoint &operator*=(double v) { return Scale(v, v, true); }
  UCPoint &operator/=(double v) { return Scale(v, v, false); }
  UCPoint operator*(double v) const { return UCPoint(*this).Scale(v, v, true); }
  UCPoint operator/(double v) const { return UCPoint(*this).Scale(v, v, false); }
};

class UCPointF : public UCPointBase<UCPointF, float> {
 public:
  using UCPointBase::UCPointBase;
  // Turns about the origin by a radians; with y pointing down a positive angle turns clockwise.
  void Rotate(double a);
};

class UCPointD : public UCPointBase<UCPointD, double> {
 public:
  using UCPointBase::UCPointBase;
  using UCPointBase::operator+=;
  using UCPointBase::operator-=;
  using UCPointBase::operator+;
  using UCPointBase::operator-;
  UCPointD &operator+=(const tagPOINT &p) { return Move(p.x, p.y); }
  // Converting before negating keeps the most negative integer coordinate from overflowing.
  UCPointD &operator-=(const tagPOINT &p) { return Move(-static_cast<double>(p.x), -static_cast<double>(p.y)); }
  // A double holds every 32-bit integer exactly, so adding a pixel point loses nothing in the
  // conversion.
  UCPointD operator+(const tagPOINT &p) const { return UCPointD(x + p.x, y + p.y); }
  UCPointD operator-(const tagPOINT &p) const { return UCPointD(x - p.x, y - p.y); }
  void Rotate(double a);
  // Compares the two points as whole pixels.
  bool IsEqual(const tagPOINTD *p) const;
};

// Follows the same pattern as UCPointBase: the record is the whole object and Self is the returned
// type. There are no scaling operators here.
template <class Self, class T>
class UCSizeBase : public UCGeomFamily<T>::Size {
  using P = typename UCGeomFamily<T>::Point;
  using S = typename UCGeomFamily<T>::Size;
  using PointClass = typename UCGeomFamily<T>::PointClass;

 public:
  UCSizeBase() : S{0, 0} {}
  UCSizeBase(T cx, T cy) : S{cx, cy} {}
  UCSizeBase(const S &s) : S(s) {}
  // Reads a point as an extent, x becoming cx and y becoming cy.
  UCSizeBase(const P &p) : S{p.x, p.y} {}
  operator S *() { return this; }
  operator const S *() const { return this; }

  bool operator==(const S &s) const { return ucGeomNear(this->cx, s.cx) && ucGeomNear(this->cy, s.cy); }
  bool operator!=(const S &s) const { return !(*this == s); }
  Self &operator+=(const S &s) {
    this->cx += s.cx;
    this->cy += s.cy;
    return static_cast<Self &>(*this);
  }
  Self &operator-=(const S &s) {
    this->cx -= s.cx;
    this->cy -= s.cy;
    return static_cast<Self &>(*this);
  }
  Self operator+(const S &s) const { return Self(this->cx + s.cx, this->cy + s.cy); }
  Self operator-(const S &s) const { return Self(this->cx - s.cx, this->cy - s.cy); }
  // A point operand prefers this overload to the converting constructor above, because
  // derived-to-base conversion ranks ahead of a user-defined one. The result is therefore a point:
  // size (5, 5) minus point (1, 2) is point (4, 3).
  PointClass operator+(const P &p) const { return PointClass(this->cx + p.x, this->cy + p.y); }
  PointClass operator-(const P &p) const { return PointClass(this->cx - p.x, this->cy - p.y); }
  Self operator-() const { return Self(-this->cx, -this->cy); }
};

class UCSize : public UCSizeBase<UCSize, int32_t> {
 public:
  using UCSizeBase::UCSizeBase;
};
class UCSizeF : public UCSizeBase<UCSizeF, float> {
 public:
  using UCSizeBase::UCSizeBase;
};
class UCSizeD : public UCSizeBase<UCSizeD, double> {
 public:
  using UCSizeBase::UCSizeBase;
};
