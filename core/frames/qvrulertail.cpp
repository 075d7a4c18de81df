// Balloon tails: a tail polyline thickened into a tapering band and spliced into the balloon's outline,
// so that both fill and stroke as one closed shape.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "common/geometry/ulgeometry.h"
#include "core/frames/qvrulerfunction.h"
#include "core/legacy/qvvectormath.h"

namespace {
constexpr double kPi = 3.14159265358979323846;

// Fractions are cut off before the direction is taken, so two points within the same whole pixel
// look like one.
int Steps(const UCPointD &a, const UCPointD &b) {
  return ulRotCalcInteger(static_cast<int>(a.x), static_cast<int>(a.y), static_cast<int>(b.x), static_cast<int>(b.y));
}
// A full turn is 4096 steps, so 1024 steps are 90 degrees.
double Degrees(int steps) { return steps * 360.0 / 4096; }
double Rad(double degrees) { return degrees * kPi / 180; }
double Distance(const UCPointD &a, const UCPointD &b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The band's two sides along a segment: A to the left of the way (towards decreasing y for a way
// towards increasing x), B to the right.
void Sides(const UCPointD &p, double a, int h, double length, _CROSSPOINTINFO &info) {
  // Angles grow anticlockwise while y grows downwards, hence the minus signs. From (4800,4800)
  // with angle 0, h 480 and length 9600, side A runs from (4800,4320) to (14400,4320) and side B
  // from (4800,5280) to (14400,5280).
  const double s = std::sin(Rad(a)), c = std::cos(Rad(a));
  // Drops whatever an earlier segment left in info.
  info = _CROSSPOINTINFO();
  info.start0 = UCPointD(p.x - h * s, p.y - h * c);
  info.start1 = UCPointD(p.x + h * s, p.y + h * c);
  info.end0 = UCPointD(info.start0.x + length * c, info.start0.y - length * s);
  info.end1 = UCPointD(info.start1.x + length * c, info.start1.y - length * s);
}

bool SegmentsCross(const UCPointD &a, const UCPointD &b, const UCPointD &c, const UCPointD &d) {
  double out[2];
  return ulCrossLinePoint(a.x, a.y, b.x, b.y, c.x, c.y, d.x, d.y, out) != 0;
}

// The flattened points of a kind-1 curve through the points.
std::vector<UCPointD> Flattened(const std::vector<UCPointD> &points) {
  QVRulerObject curve(1);
  for (const UCPointD &p : points) curve.AddVertex(p);
  curve.SetClosed(0);
  std::unique_ptr<QVRulerObject> line(curve.RulerFreeToLine());
  std::vector<UCPointD> out;
  if (!line) return points;
  for (int i = 0; i < line->GetVertexCount(); ++i) out.push_back(line->GetPoint(i));
  // Callers cut off or keep the end points by position, so the list must end exactly on the last
  // input point.
  if (out.empty() || out.back().x != points.back().x || out.back().y != points.back().y) out.push_back(points.back());
  return out;
}

// A walk's length from CA through the vertices from t to s (by the step) to CB.
double WalkLength(const QVRulerObject *o, const UCPointD &ca, const UCPointD &cb, int t, int s, int step) {
  const int n = o->GetVertexCount();
  double length = Distance(ca, o->GetPoint(t));
  // Adding n keeps the index from going negative: with four vertices, stepping back from 0 gives
  // 3. Both t and s must lie below n, or the loop would not meet s.
  for (int i = t; i != s; i = (i + step + n) % n) length += Distance(o->GetPoint(i), o->GetPoint((i + step + n) % n));
  return length + Distance(o->GetPoint(s), cb);
}
}  // namespace

int QVRulerFunction::AddTail2(const UCTArray<tagPOINTD> *points, int straight, const UCLength &width, uint32_t unit) {
  if (!m_ruler || !points) return 0;
  for (int i = 0; i < GetRulerCount(); ++i) {
    QVRulerObject *o = GetRulerObject(i);
    // Stops at the first merge, since that adds one object and deletes another in the list being
    // walked.
    if (!o->IsTail() && AddTail2(o, points, straight, width, unit) == 1) return 1;
  }
  return 0;
}

// Builds the new shape as crossing cb, the kept outline vertices, crossing ca, one side of the
// tail to the tip and the other side back. The old outline is replaced only at the very end, so a
// return of 0 leaves it in place.
int QVRulerFunction::AddTail2(QVRulerObject *outline, const UCTArray<tagPOINTD> *tail, int straight,
                              const UCLength &width, uint32_t unit) {
  if (!outline || !tail || tail->GetSize() < 2 || outline->GetVertexCount() < 2) return 0;
  std::vector<UCPointD> p;
  for (int i = 0; i < tail->GetSize(); ++i) {
    const tagPOINTD &q = (*tail)[i];
    // Unit 0 means the points are already in pixels.
    if (unit == 0)
      p.emplace_back(q.x, q.y);
    else
      p.emplace_back(UCLength(q.x, unit, 9600).GetAsPixel(9600), UCLength(q.y, unit, 9600).GetAsPixel(9600));
  }
  const int n = static_cast<int>(p.size());
  const int w = width.GetAsPixel(9600);
  std::vector<double> length(static_cast<size_t>(n - 1));
  double total = 0;
  for (int k = 0; k + 1 < n; ++k) total += length[static_cast<size_t>(k)] = Distance(p[static_cast<size_t>(k)], p[static_cast<size_t>(k) + 1]);
  // A tail whose points all coincide has no band to merge.
  if (total <= 0) return 0;
  std::vector<int> bandWidth(static_cast<size_t>(n));
  double rest = total;
  for (int k = 0; k < n; ++k) {
    // The width falls in proportion to the length still to go. With w 960 and segments of 9600 and
    // 2400, the bend gets 960 * 2400 / 12000 = 192.
    bandWidth[static_cast<size_t>(k)] = static_cast<int>(w * rest / total);
    if (k + 1 < n) rest -= length[static_cast<size_t>(k)];
  }
  bandWidth[static_cast<size_t>(n) - 1] = 0;

  // Entry: the first segment whose band sides both cross the outline.
  const int h = w / 2, vertices = outline->GetVertexCount();
  // An open outline has no edge from its last vertex back to the first.
  const int edges = outline->IsClosed() ? vertices : vertices - 1;
  _CROSSPOINTINFO info;
  int entry = -1;
  for (int k = 0; k + 1 < n && entry < 0; ++k) {
    const UCPointD &a = p[static_cast<size_t>(k)], &b = p[static_cast<size_t>(k) + 1];
    const double dir = Degrees(Steps(a, b));
    // The search uses the full half width on each segment; the taper applies only to the side
    // points built later.
    Sides(a, dir, h, length[static_cast<size_t>(k)], info);
    GetCrossPointInfo(outline, 1, p[0], &info);
    if (info.edge0 >= 0 && info.edge1 >= 0) {
      entry = k;
      break;
    }
    // A second attempt, made only where the segment itself crosses an edge of the outline.
    for (int e = 0; e < edges && entry < 0; ++e) {
      if (!SegmentsCross(a, b, outline->GetPoint(e), outline->GetPoint((e + 1) % vertices))) continue;
      // Built anew, because the first attempt may already have written into info.
      Sides(a, dir, h, length[static_cast<size_t>(k)], info);
      GetCrossPointInfo(outline, 0, p[0], &info);
      // Finding the entry ends both loops, so info still holds the crossings of this segment
      // afterwards.
      if (info.edge0 >= 0 && info.edge1 >= 0) entry = k;
    }
  }
  if (entry < 0) return 0;

  const int eA = info.edge0, eB = info.edge1;
  UCPointD ca = info.point0, cb = info.point1;
  // The kept vertices run forward from s to t. If both crossings lie on edge 1 of four, s is 2 and
  // t is 1, which keeps 2, 3, 0, 1.
  int s = eB + 1, t = eA;
  if (outline->IsClosed()) {
    std::vector<UCPoint> polygon;
    for (int i = 0; i < vertices; ++i)
      polygon.emplace_back(static_cast<int32_t>(outline->GetPoint(i).x), static_cast<int32_t>(outline->GetPoint(i).y));
    polygon.push_back(polygon.front());
    const UCPoint base(static_cast<int32_t>(p[0].x), static_cast<int32_t>(p[0].y));
    // A tail that starts outside enters the outline instead of leaving it, so its sides meet the
    // edges in the opposite order.
    if (!QVVectorMath().PtInPoly(base, polygon.data(), static_cast<int>(polygon.size()))) {
      s = eB;
      t = eA + 1;
    }
    // A crossing on the last edge gives an index equal to the vertex count, which must wrap to 0.
    s %= vertices;
    t %= vertices;
    // Going forward from s to t is the same way as going back from t to s. If that is the shorter
    // way round, the swap makes the merge keep the longer one.
    if (WalkLength(outline, ca, cb, t, s, -1) < WalkLength(outline, ca, cb, t, s, 1)) std::swap(s, t);
  } else {
    s = std::min(s, vertices - 1);
    t = std::min(t, vertices - 1);
    // With s not below t, the walk below goes from s to the last vertex, on to vertex 0 and up to
    // t, which keeps both arms of the open line.
    if (s < t) std::swap(s, t);
  }

  std::vector<UCPointD> merged{cb};
  int lowest = vertices, lowestAt = 0;
  // Crossings on neighbouring edges leave one vertex between them: the outline is kept whole, not
  // that vertex alone.
  const int kept = s == t ? vertices : (t - s + vertices) % vertices + 1;
  for (int k = 0, i = s; k < kept; ++k, i = (i + 1) % vertices) {
    // Notes where the lowest kept vertex lands; an open outline is shifted by that position at the
    // end.
    if (i < lowest) {
      lowest = i;
      lowestAt = static_cast<int>(merged.size());
    }
    merged.push_back(outline->GetPoint(i));
  }
  merged.push_back(ca);
  bool swapped = false;
  const size_t m = merged.size();
  // The crossings change places when the first and last pieces would cross, or when the first kept
  // vertex is nearer to the far crossing. With crossings at (0,5280) and (0,4320) and a first
  // vertex (0,0), the distances are 5280 and 4320, so they are swapped. ca and cb follow, so they
  // still name the back and front of merged.
  if (m >= 3 && (SegmentsCross(merged[0], merged[1], merged[m - 2], merged[m - 1]) ||
                 Distance(merged[1], merged[m - 1]) < Distance(merged[1], merged[0]))) {
    std::swap(merged.front(), merged.back());
    std::swap(ca, cb);
    swapped = true;
  }

  // Points of both band sides, base to tip.
  const UCPointD tip = p.back();
  std::vector<UCPointD> sideA, sideB;
  // Bends beyond the entry segment give the side points. A tail that crosses in its last segment
  // has none left and gets points at thirds instead.
  if (entry != n - 2 && n > 2) {
    for (int j = entry; j <= n - 3; ++j) {
      const int aj = Steps(p[static_cast<size_t>(j)], p[static_cast<size_t>(j) + 1]);
      const int an = Steps(p[static_cast<size_t>(j) + 1], p[static_cast<size_t>(j) + 2]);
      const double am = Degrees(ulRotAverageInteger(aj, an, 2));
      const int hj = bandWidth[static_cast<size_t>(j) + 1] / 2;
      double d = std::fabs(am - Degrees(aj));
      // Takes the smaller way round: directions of 350 and 10 degrees differ by 20, not 340.
      if (d >= 180) d = 360 - d;
      // Dividing by the cosine of half the turn keeps the band's width through the bend. The floor
      // of 0.3 limits sharp bends: a half width of 96 reaches at most 320 from the bend.
      const double mitre = std::max(std::fabs(std::sin(Rad(90 - d))), 0.3);
      const UCPointD &q = p[static_cast<size_t>(j) + 1];
      const double sx = hj * std::sin(Rad(am)) / mitre, sy = hj * std::cos(Rad(am)) / mitre;
      sideA.emplace_back(q.x - sx, q.y - sy);
      sideB.emplace_back(q.x + sx, q.y + sy);
    }
  } else {
    // Swapped crossings are the other side's: each side keeps its own.
    const UCPointD a0 = swapped ? cb : ca, b0 = swapped ? ca : cb;
    for (const UCPointD *c : {&a0, &b0}) {
      std::vector<UCPointD> &side = c == &a0 ? sideA : sideB;
      // From a crossing at (9600,4320) to a tip at (14400,4800) this gives (11200,4480) and
      // (12800,4640).
      side.emplace_back(c->x + (tip.x - c->x) / 3, c->y + (tip.y - c->y) / 3);
      side.emplace_back(c->x + (tip.x - c->x) / 1.5, c->y + (tip.y - c->y) / 1.5);
    }
  }
  // The first side must be the one whose crossing ends merged, or the two sides would run across
  // each other.
  const std::vector<UCPointD> &first = swapped ? sideB : sideA, &second = swapped ? sideA : sideB;
  // Each side point goes in twice for straight sides and once for smooth ones.
  const int repeat = straight == 1 ? 2 : 1;
  // Curve 1 leaves the outline where it ends, curve 2 comes back where it starts.
  std::vector<UCPointD> curve1{merged.back()}, curve2{tip};
  for (const UCPointD &q : first)
    for (int r = 0; r < repeat; ++r) curve1.push_back(q);
  curve1.push_back(tip);
  for (auto it = second.rbegin(); it != second.rend(); ++it)
    for (int r = 0; r < repeat; ++r) curve2.push_back(*it);
  curve2.push_back(merged.front());

  const std::vector<UCPointD> flat1 = Flattened(curve1), flat2 = Flattened(curve2);
  // The first point of flat1 and the last of flat2 are already in merged as its back and front.
  // The tip stays in both, so it appears twice in a row.
  merged.insert(merged.end(), flat1.begin() + 1, flat1.end());
  merged.insert(merged.end(), flat2.begin(), flat2.end() - 1);

  std::unique_ptr<QVRulerObject> made(QVRuler::CreateRulerObject(outline->GetType()));
  if (!made) return 0;
  for (const UCPointD &q : merged) made->AddVertex(q);
  made->CopyLineInfo(*outline);
  made->SetClosed(outline->IsClosed());
  made->SetDrawMode(outline->GetDrawMode());
  if (!outline->IsClosed()) made->ShiftVertexIndex(lowestAt);
  // The ruler takes over the new object. The old outline goes last, since its type, line settings
  // and flags are read above; the caller must not use it after a return of 1.
  AddRulerObject(made.release());
  DeleteRulerObject(outline);
  return 1;
}

int QVRulerFunction::AddTail(const UCPointD &base, const UCPointD &bend, const UCPointD &tip, const UCLength &width,
                             uint32_t unit) {
  if (!m_ruler) return 0;
  for (int i = 0; i < GetRulerCount(); ++i) {
    QVRulerObject *o = GetRulerObject(i);
    // Open objects are passed over here, unlike in AddTail2.
    if (o->IsClosed() && !o->IsTail() && AddTail(o, base, bend, tip, width, unit) == 1) return 1;
  }
  return 0;
}

int QVRulerFunction::AddTail(QVRulerObject *outline, const UCPointD &base, const UCPointD &bend, const UCPointD &tip,
                             const UCLength &width, uint32_t unit) {
  if (!outline || !outline->IsClosed() || outline->GetVertexCount() < 2) return 0;
  auto convert = [unit](const UCPointD &q) {
    // Only unit 2 is converted; other values are taken as pixels.
    return unit == 2 ? UCPointD(UCLength(q.x, 2, 9600).GetAsPixel(9600), UCLength(q.y, 2, 9600).GetAsPixel(9600)) : q;
  };
  const UCPointD p[3] = {convert(base), convert(bend), convert(tip)};
  const double l0 = Distance(p[0], p[1]), l1 = Distance(p[1], p[2]);
  // A tail whose points all coincide has no band to merge.
  if (l0 + l1 <= 0) return 0;
  // wb is the width left at the bend: with w 960, l0 7200 and l1 3394 it is 307.
  const int w = width.GetAsPixel(9600), wb = static_cast<int>(w * l1 / (l0 + l1)), h = w / 2;
  const int n = outline->GetVertexCount();
  int entry = -1, eA = -1, eB = -1;
  UCPointD ca, cb;
  for (int k = 0; k < 2 && entry < 0; ++k) {
    _CROSSPOINTINFO sides;
    Sides(p[k], Degrees(Steps(p[k], p[k + 1])), h, k ? l1 : l0, sides);
    int edge[2] = {-1, -1};
    UCPointD at[2];
    for (int side = 0; side < 2; ++side) {
      const UCPointD &s = side ? sides.start1 : sides.start0, &e = side ? sides.end1 : sides.end0;
      for (int j = 0; j < n; ++j) {
        const UCPointD a = outline->GetPoint(j), b = outline->GetPoint((j + 1) % n);
        double out[2];
        if (!ulCrossLinePoint(s.x, s.y, e.x, e.y, a.x, a.y, b.x, b.y, out)) continue;
        // A side that meets the outline twice leaves no single place to cut, so the whole merge is
        // given up.
        if (edge[side] >= 0) return 0;
        edge[side] = j;
        at[side] = UCPointD(out[0], out[1]);
      }
    }
    if (edge[0] >= 0 && edge[1] >= 0) {
      entry = k;
      eA = edge[0];
      eB = edge[1];
      ca = at[0];
      cb = at[1];
    }
  }
  if (entry < 0) return 0;
  std::vector<UCPointD> merged{cb};
  // With both crossings on edge 3 of four, from wraps to 0 and to is 3, so all four vertices are
  // kept.
  const int from = std::max(eB + 1, eA) % n, to = std::min(eB + 1, eA) % n;
  for (int i = from;; i = (i + 1) % n) {
    merged.push_back(outline->GetPoint(i));
    if (i == to) break;
  }
  merged.push_back(ca);
  bool swapped = false;
  const size_t m = merged.size();
  if (m >= 3 && (SegmentsCross(merged[0], merged[1], merged[m - 2], merged[m - 1]) ||
                 Distance(merged[1], merged[m - 1]) < Distance(merged[1], merged[0]))) {
    std::swap(merged.front(), merged.back());
    swapped = true;
  }
  const UCPointD first = merged.back(), last = merged.front();
  // Crossing in the first segment leaves the bend outside, so the sides curve past it. Otherwise
  // they run straight to the tip.
  if (entry == 0) {
    const double am = Degrees(ulRotAverageInteger(Steps(p[0], p[1]), Steps(p[1], p[2]), 2));
    const double sx = (wb / 2) * std::sin(Rad(am)), sy = (wb / 2) * std::cos(Rad(am));
    const UCPointD bendA(p[1].x - sx, p[1].y - sy), bendB(p[1].x + sx, p[1].y + sy);
    const std::vector<UCPointD> curve{first, swapped ? bendB : bendA, p[2], p[2], swapped ? bendA : bendB, last};
    const std::vector<UCPointD> flat = Flattened(curve);
    // Both ends of the curve are the crossings that merged already holds.
    merged.insert(merged.end(), flat.begin() + 1, flat.end() - 1);
  } else {
    merged.push_back(p[2]);
    merged.push_back(p[2]);
  }
  std::unique_ptr<QVRulerObject> made(QVRuler::CreateRulerObject(outline->GetType()));
  if (!made) return 0;
  for (const UCPointD &q : merged) made->AddVertex(q);
  made->CopyLineInfo(*outline);
  made->SetClosed(1);
  AddRulerObject(made.release());
  DeleteRulerObject(outline);
  return 1;
}
