#include "core/vector/qvlinesegment.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "common/window/ucgdi.h"
#include "common/window/ucrgn.h"
#include "core/vector/qvmath.h"

namespace {

UCPoint FloorPoint(const UCPointD &p) {
  return UCPoint(static_cast<int32_t>(std::floor(p.x)), static_cast<int32_t>(std::floor(p.y)));
}

bool InUnit(float t) { return t >= 0.0f && t <= 1.0f; }

// Adds a shape to the region: the first shape creates it, later ones are united into it.
template <class Make>
void AddToRgn(UCRgn *rgn, Make make) {
  if (!rgn->IsValid()) {
    make(*rgn);
    return;
  }
  UCRgn part;
  make(part);
  rgn->CombineRgn(part, 3);
}

// The straight-segment parameter solve on one axis.
int LinearFromAxis(int a0, int a1, double v, float offset, bool equal, float t[2]) {
  if (a0 != a1) {
    const float d = static_cast<float>(v - a0) + offset;
    t[0] = d / static_cast<float>(a1 - a0);
    return InUnit(t[0]) ? 1 : 0;
  }
  if (equal) {
    t[0] = 0;
    t[1] = 1;
    return 2;
  }
  return 0;
}

int BezierRoots(int a0, int c, int a1, double v, float t[2]) {
  const int a = a0 - 2 * c + a1, b = 2 * (c - a0);
  double roots[2];
  const int n = QVMATH::QuadraticEquation(a, b, a0 - v, roots);
  int stored = 0;
  for (int i = 0; i < n; ++i) {
    if (roots[i] >= 0 && roots[i] <= 1) t[stored++] = static_cast<float>(roots[i]);
  }
  return stored;
}

double Chord(const UCPointD &a, const UCPointD &b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double l2 = dx * dx + dy * dy;
  return l2 == 0 ? 0 : std::sqrt(l2);
}

}  // namespace

// --- straight segment --------------------------------------------------------------------------

UCRect QVLinearLine::GetRect() const {
  UCRect r(m_start.x, m_start.y, m_start.x + 1, m_start.y + 1);
  r.UnionPoint(m_end);
  return r;
}

UCPointD QVLinearLine::GetPointD(float t) const {
  const double u = 1.0 - t;
  return UCPointD(u * m_start.x + t * static_cast<double>(m_end.x), u * m_start.y + t * static_cast<double>(m_end.y));
}

UCPoint QVLinearLine::GetPoint(float t) const { return FloorPoint(GetPointD(t)); }

namespace {
// Along the axis of larger extent; a UCPointD numerator is rounded to single precision first.
double Numerator(int32_t v, int32_t origin) { return static_cast<double>(int64_t{v} - origin); }
double Numerator(double v, int32_t origin) { return static_cast<float>(v - origin); }

template <class P>
int LinearParam(const UCPoint &s, const UCPoint &e, const P &p, float &t) {
  const int64_t dx = int64_t{e.x} - s.x, dy = int64_t{e.y} - s.y;
  if (dx == 0 && dy == 0) {
    t = 0;
    return 0;
  }
  if (std::llabs(dy) < std::llabs(dx))
    t = static_cast<float>(Numerator(p.x, s.x) / static_cast<double>(dx));
  else
    t = static_cast<float>(Numerator(p.y, s.y) / static_cast<double>(dy));
  return InUnit(t) ? 1 : 0;
}
}  // namespace

int QVLinearLine::CalcParamT(const UCPoint &p, float &t) const { return LinearParam(m_start, m_end, p, t); }
int QVLinearLine::CalcParamT(const UCPointD &p, float &t) const { return LinearParam(m_start, m_end, p, t); }

int QVLinearLine::CalcParamTFromX(double x, float t[2], int bias) const {
  return LinearFromAxis(m_start.x, m_end.x, x, bias ? 0.01f : 0.0f, x == m_start.x, t);
}
int QVLinearLine::CalcParamTFromX(int x, float t[2], int bias) const {
  return LinearFromAxis(m_start.x, m_end.x, x, bias ? 0.125f : 0.0f, x == m_start.x, t);
}
int QVLinearLine::CalcParamTFromY(double y, float t[2], int bias) const {
  return LinearFromAxis(m_start.y, m_end.y, y, bias ? 0.01f : 0.0f, y == m_start.y, t);
}
int QVLinearLine::CalcParamTFromY(int y, float t[2], int bias) const {
  return LinearFromAxis(m_start.y, m_end.y, y, bias ? 0.125f : 0.0f, y == m_start.y, t);
}

double QVLinearLine::Length() const { return QVMATH::PointDist(m_start, m_end); }

int QVLinearLine::SquareLength() const { return QVMATH::PointSquareDist(m_start, m_end); }

float QVLinearLine::CalcDirectionDegree() const { return QVMATH::CalcDirectionDegree(m_start, m_end); }

UCPointF QVLinearLine::UnitVector() const {
  const double dx = static_cast<double>(m_end.x) - m_start.x, dy = static_cast<double>(m_end.y) - m_start.y;
  const double len = std::sqrt(dx * dx + dy * dy);
  if (len == 0) return UCPointF(0, 0);
  return UCPointF(static_cast<float>(dx / len), static_cast<float>(dy / len));
}

int QVLinearLine::InnerProduct(const QVLinearLine &o) const {
  const int64_t ax = int64_t{m_end.x} - m_start.x, ay = int64_t{m_end.y} - m_start.y;
  const int64_t bx = int64_t{o.m_end.x} - o.m_start.x, by = int64_t{o.m_end.y} - o.m_start.y;
  auto small = [](int64_t v) { return v > -32767 && v < 32767; };
  if (small(ax) && small(ay) && small(bx) && small(by)) return static_cast<int>(ax * bx + ay * by);
  // Products of differences up to 2^32 fit 64 bits; their sum is formed in double to stay in range.
  const double sum = static_cast<double>(ax * bx) + static_cast<double>(ay * by);
  if (sum > 2147483647.0) return 2147483647;
  if (sum < -2147483647.0) return -2147483647;
  return static_cast<int>(sum);
}

int64_t QVLinearLine::OuterProduct(const QVLinearLine &o) const {
  const int64_t ax = int64_t{m_end.x} - m_start.x, ay = int64_t{m_end.y} - m_start.y;
  const int64_t bx = int64_t{o.m_end.x} - o.m_start.x, by = int64_t{o.m_end.y} - o.m_start.y;
  return ax * by - ay * bx;
}

double QVLinearLine::CalcTriangleArea(const UCPointD &p) const {
  const double x0 = m_start.x, y0 = m_start.y;
  return std::fabs((m_end.x - x0) * (p.y - y0) - (m_end.y - y0) * (p.x - x0)) * 0.5;
}

double QVLinearLine::CalcTriangleArea(const UCPoint &p) const { return CalcTriangleArea(UCPointD(p.x, p.y)); }

double QVLinearLine::DistFromLine(const UCPointD &p) const {
  const double len = Length();
  if (len == 0) return std::hypot(p.x - m_start.x, p.y - m_start.y);
  return 2 * CalcTriangleArea(p) / len;
}

double QVLinearLine::DistFromLine(const UCPoint &p) const { return DistFromLine(UCPointD(p.x, p.y)); }

int QVLinearLine::IsPointNearLine(const UCPoint &p, double tol) const {
  const double l2 = SquareLength();
  const double x0 = m_start.x, y0 = m_start.y;
  if (l2 > 0) {
    const double cross = (p.y - y0) * (m_end.x - x0) - (m_end.y - y0) * (p.x - x0);
    return tol * tol >= cross * cross / l2 ? 1 : 0;
  }
  const double dx = p.x - x0, dy = p.y - y0;
  return tol * tol >= dx * dx + dy * dy ? 1 : 0;
}

double QVLinearLine::DistFromSegment(const UCPoint &p) const {
  // Differences are taken in 64 bits so that both paths give the same exact products.
  const int64_t dx = int64_t{m_end.x} - m_start.x, dy = int64_t{m_end.y} - m_start.y;
  const int64_t vx = int64_t{p.x} - m_start.x, vy = int64_t{p.y} - m_start.y;
  const double dot = static_cast<double>(vx * dx) + static_cast<double>(vy * dy);
  if (dot <= 0) return std::sqrt(static_cast<double>(vx * vx) + static_cast<double>(vy * vy));
  const double l2 = static_cast<double>(dx * dx) + static_cast<double>(dy * dy);
  if (dot >= l2) {
    const double ex = static_cast<double>(int64_t{p.x} - m_end.x), ey = static_cast<double>(int64_t{p.y} - m_end.y);
    return std::sqrt(ex * ex + ey * ey);
  }
  const double cross = static_cast<double>(vy * dx) - static_cast<double>(vx * dy);
  return std::fabs(cross) / std::sqrt(l2);
}

void QVLinearLine::Divide(float t, QVLinearLine &a, QVLinearLine &b) const {
  const UCPoint m = GetPoint(t);
  a = QVLinearLine(m_start, m);
  b = QVLinearLine(m, m_end);
}

void QVLinearLine::DrawToRgn(UCRgn *rgn, int width, const UCRect &clip) const {
  const int r = (width + 1) >> 1;
  UCRect box = GetRect();
  box.InflateRect(r, r);
  if (!box.IsIntersectRect(&clip)) return;
  const int x0 = m_start.x, y0 = m_start.y, x1 = m_end.x, y1 = m_end.y;
  AddToRgn(rgn, [&](UCRgn &g) { g.CreateEllipticRgn(RECT{x0 - r, y0 - r, x0 + r, y0 + r}); });
  AddToRgn(rgn, [&](UCRgn &g) { g.CreateEllipticRgn(RECT{x1 - r, y1 - r, x1 + r, y1 + r}); });
  const UCPointF u = UnitVector();
  const int h = static_cast<int>((r + 0.5) * u.y), o = static_cast<int>((r + 0.5) * u.x);
  const POINT poly[4] = {{x0 - h, y0 + o}, {x1 - h, y1 + o}, {x1 + h, y1 - o}, {x0 + h, y0 - o}};
  AddToRgn(rgn, [&](UCRgn &g) { g.CreatePolygonRgn(poly, 4); });
}

void QVLinearLine::DrawToGDI(UCGdi *gdi, int width, uint32_t colour) const {
  const int c = (width + 1) >> 1;
  gdi->DrawLine(m_start.x - c, m_start.y - c, m_end.x - c, m_end.y - c, width, static_cast<COLORREF>(colour), 0);
}

// --- quadratic Bezier segment ---------------------------------------------------------------------

UCRect QVBezier::GetRect() const {
  UCRect r(m_start.x, m_start.y, m_start.x + 1, m_start.y + 1);
  r.UnionPoint(m_control);
  r.UnionPoint(m_end);
  return r;
}

int QVBezier::IsLinear() const { return MakeLinearLine().IsPointNearLine(m_control, 2.0); }

UCPointD QVBezier::GetPointD(float t) const {
  const double u = static_cast<float>(1.0f - t);
  const double td = t;
  const double w0 = u * u, w1 = 2 * td * u, w2 = td * td;
  return UCPointD(w0 * m_start.x + w1 * m_control.x + w2 * m_end.x, w0 * m_start.y + w1 * m_control.y + w2 * m_end.y);
}

UCPoint QVBezier::GetPoint(float t) const { return FloorPoint(GetPointD(t)); }

int QVBezier::CalcParamTFromXMain(double x, float t[2]) const {
  return BezierRoots(m_start.x, m_control.x, m_end.x, x, t);
}
int QVBezier::CalcParamTFromYMain(double y, float t[2]) const {
  return BezierRoots(m_start.y, m_control.y, m_end.y, y, t);
}
int QVBezier::CalcParamTFromX(int x, float t[2], int bias) const {
  return CalcParamTFromXMain(x + (bias ? 0.125 : 0.0), t);
}
int QVBezier::CalcParamTFromX(double x, float t[2], int bias) const {
  return CalcParamTFromXMain(x + (bias ? 0.01 : 0.0), t);
}
int QVBezier::CalcParamTFromY(int y, float t[2], int bias) const {
  return CalcParamTFromYMain(y + (bias ? 0.125 : 0.0), t);
}
int QVBezier::CalcParamTFromY(double y, float t[2], int bias) const {
  return CalcParamTFromYMain(y + (bias ? 0.01 : 0.0), t);
}

namespace {
template <class P>
int BezierParam(const QVBezier &c, const P &p, float &t) {
  float roots[2];
  const UCPoint &s = c.GetStart(), &e = c.GetEnd();
  const bool alongX = std::llabs(int64_t{e.x} - s.x) > std::llabs(int64_t{e.y} - s.y);
  const int n = alongX ? c.CalcParamTFromX(p.x, roots, 0) : c.CalcParamTFromY(p.y, roots, 0);
  if (n == 0) return 0;
  t = roots[0];
  return 1;
}
}  // namespace

int QVBezier::CalcParamT(const UCPointD &p, float &t) const { return BezierParam(*this, p, t); }
int QVBezier::CalcParamT(const UCPoint &p, float &t) const { return BezierParam(*this, p, t); }

double QVBezier::CalcLengthFast() const {
  double sum = 0;
  UCPointD prev(m_start.x, m_start.y);
  for (int i = 1; i <= 4; ++i) {
    const UCPointD p = i == 4 ? UCPointD(m_end.x, m_end.y) : GetPointD(0.25f * i);
    sum += Chord(prev, p);
    prev = p;
  }
  return sum;
}

double QVBezier::CalcLengthWithDivNum(int n) const {
  const double step = 1.0 / n;
  double sum = 0;
  UCPointD prev(m_start.x, m_start.y);
  for (int i = 1; i <= n; ++i) {
    const UCPointD p = GetPointD(static_cast<float>(i * step));
    sum += Chord(prev, p);
    prev = p;
  }
  return sum;
}

double QVBezier::CalcLength(double unit) const {
  const double fast = CalcLengthFast();
  const int n = static_cast<int>(fast / unit);
  return n < 5 ? fast : CalcLengthWithDivNum(n);
}

int QVBezier::GetDivideCount(double unit) const {
  const int n = static_cast<int>(CalcLengthFast() / unit);
  return n > 1 ? n : 2;
}

UCPointD QVBezier::CalcPointFromDistance(double dist, double length) const {
  const int n = std::max(4, static_cast<int>(length * 0.015625));
  const double step = 1.0 / n;
  double sum = 0;
  UCPointD prev = GetPointD(0);
  for (int i = 1; i <= n; ++i) {
    const UCPointD p = GetPointD(static_cast<float>(i * step));
    const double chord = Chord(prev, p);
    sum += chord;
    if (sum >= dist) {
      const float back = chord > 0 ? static_cast<float>((sum - dist) / chord) : 0.0f;
      return GetPointD(static_cast<float>(step * (i - back)));
    }
    prev = p;
  }
  return UCPointD(m_end.x, m_end.y);
}

UCPointD QVBezier::CalcPointFromLinearDistance(double dist, double length) const {
  const UCPointD s(m_start.x, m_start.y);
  if (dist <= 0) return s;
  const int n = std::max(4, static_cast<int>(length * 0.015625));
  const double step = 1.0 / n;
  double previous = 0;
  for (int i = 1; i <= n; ++i) {
    const UCPointD p = GetPointD(static_cast<float>(i * step));
    const double q = (p.x - s.x) * (p.x - s.x) + (p.y - s.y) * (p.y - s.y);
    if (q > dist * dist) {
      const double d = std::sqrt(q), before = previous == 0 ? 0 : std::sqrt(previous);
      const float m = static_cast<float>((d - dist) / (d - before));
      return GetPointD(static_cast<float>((i - m) * step));
    }
    previous = q;
  }
  return UCPointD(m_end.x, m_end.y);
}

void QVBezier::Divide(float t, QVBezier &a, QVBezier &b) const {
  const double u = 1.0 - t, td = t;
  const UCPointD l(u * m_start.x + td * m_control.x, u * m_start.y + td * m_control.y);
  const UCPointD r(u * m_control.x + td * m_end.x, u * m_control.y + td * m_end.y);
  const UCPointD m(u * l.x + td * r.x, u * l.y + td * r.y);
  const UCPoint mid = FloorPoint(m);
  a = QVBezier(m_start, FloorPoint(l), mid);
  b = QVBezier(mid, FloorPoint(r), m_end);
}

void QVBezier::CalcCubicBezierControl(UCPointD &c1, UCPointD &c2) const {
  c1 = UCPointD((m_start.x + 2 * m_control.x) / 3.0, (m_start.y + 2 * m_control.y) / 3.0);
  c2 = UCPointD((m_end.x + 2 * m_control.x) / 3.0, (m_end.y + 2 * m_control.y) / 3.0);
}

UCPointF QVBezier::CalcTangent(float t) const {
  if (m_control == m_start || m_control == m_end) return MakeLinearLine().UnitVector();
  const double a = 1.0 - 2.0 * t, b = t - 1.0, c = t;
  const double vx = a * m_control.x + b * m_start.x + c * m_end.x;
  const double vy = a * m_control.y + b * m_start.y + c * m_end.y;
  const double len = std::sqrt(vx * vx + vy * vy);
  if (len == 0) return UCPointF(0, 0);
  return UCPointF(static_cast<float>(vx / len), static_cast<float>(vy / len));
}

namespace {
int Peak(int a0, int c, int a1, float &t) {
  const int d = a0 + a1 - 2 * c;
  if (d == 0) return 0;
  t = static_cast<float>(static_cast<double>(a0 - c) / d);
  return t > 0 && t < 1 ? 1 : 0;
}
}  // namespace

int QVBezier::FindPeakX(float &t) const { return Peak(m_start.x, m_control.x, m_end.x, t); }
int QVBezier::FindPeakY(float &t) const { return Peak(m_start.y, m_control.y, m_end.y, t); }

void QVBezier::DrawToRgn(UCRgn *rgn, int width, const UCRect &clip) const {
  const int r = (width + 1) >> 1;
  UCRect box = GetRect();
  box.InflateRect(r, r);
  if (!box.IsIntersectRect(&clip)) return;
  const int n = std::max(2, static_cast<int>(CalcLengthFast() * 0.5));
  const double step = 1.0 / n;
  UCPoint prev(m_start.x - r, m_start.y - r);
  for (int i = 1; i <= n; ++i) {
    UCPoint p = GetPoint(static_cast<float>(i * step));
    p.Offset(-r, -r);
    const int left = std::min(prev.x, p.x), top = std::min(prev.y, p.y);
    const RECT stamp{left, top, left + width, top + width};
    if (UCRect(stamp).IsIntersectRect(&clip)) {
      if (width > 3)
        AddToRgn(rgn, [&](UCRgn &g) { g.CreateEllipticRgn(stamp); });
      else
        AddToRgn(rgn, [&](UCRgn &g) { g.CreateRectRgn(stamp); });
    }
    prev = p;
  }
}

void QVBezier::DrawToGDI(UCGdi *gdi, int width, uint32_t colour) const {
  const int c = (width + 1) >> 1;
  const int n = std::max(2, static_cast<int>(CalcLengthFast() * 0.25));
  const double step = 1.0 / n;
  UCPoint prev(m_start.x - c, m_start.y - c);
  for (int i = 1; i <= n; ++i) {
    UCPoint p = GetPoint(static_cast<float>(i * step));
    p.Offset(-c, -c);
    gdi->DrawLine(prev.x, prev.y, p.x, p.y, width, static_cast<COLORREF>(colour), 0);
    prev = p;
  }
}
