// Focus lines: a ring of tapering lines radiating from a centre, beginning at the lag outline.
#include <algorithm>
#include <cmath>

#include "core/documents/qvpagedocument.h"
#include "core/documents/qvpageview.h"
#include "core/layers/qvbitmaplayer.h"
#include "core/legacy/qvvectormath.h"
#include "core/plugins/qvfilterlines.h"
#include "core/render/qvbitmap.h"
#include "platform/ulw/ulhooks.h"
#include "platform/win/winmsg.h"

namespace {

constexpr double kTwoPi = 2 * M_PI;
// Wraps an index only while the table size is a power of two. The literals 0x1FFFF, 384 and 128
// below also assume 512 entries, so the size can't change alone.
constexpr int kLagMask = QVFILTER_LAG_COUNT - 1;

// Whole vector units; a value no integer holds (a damaged table) becomes 0.
int32_t Whole(double v) {
  v = std::trunc(v);
  return std::isfinite(v) ? static_cast<int32_t>(std::clamp(v, -2e9, 2e9)) : 0;
}

tagPOINT Point(double x, double y) { return tagPOINT{Whole(x), Whole(y)}; }

double PageResolution(const QVFilter &f, QVPageView *view) {
  QVPageDocument *page = view ? view->GetPageDocument() : nullptr;
  const double r = page ? page->GetBaseResolution() : 0;
  return r > 0 ? r : f.GetPageResolution();
}

// Gives the table index nearest to the direction from c to p. Straight along +y is 0.25 * 512 =
// 128; a fraction just below 1 rounds up to 512, which the mask turns into 0.
int DirectionIndex(const UCPoint &p, const UCPoint &c) {
  double f = std::atan2(double(p.y - c.y), double(p.x - c.x)) / kTwoPi;
  if (f < 0) f += 1;
  return static_cast<int>(std::trunc(f * QVFILTER_LAG_COUNT + 0.5)) & kLagMask;
}

double ClampLength(double mm) {
  const DoubleRange &r = QVFilterCLRanges::LineLength().GetMMRange();
  return std::clamp(mm, r.minimum, r.maximum);
}

// Where the ray from the origin at angle theta crosses the line through a and b; false when parallel.
bool RayCrossing(double theta, double ax, double ay, double bx, double by, double &distance) {
  const double ux = std::cos(theta), uy = std::sin(theta);
  const double ex = bx - ax, ey = by - ay;
  // The line through a and b counts as endless, and distance is negative when it crosses behind
  // the origin. Theta 0, a (10,-5) and b (10,5) give denom 10 and distance 100 / 10 = 10.
  const double denom = ux * ey - uy * ex;
  if (std::fabs(denom) < 1e-12) return false;
  distance = (ax * ey - ay * ex) / denom;
  return true;
}

}  // namespace

void QVFilterConcentrateLine::Copy(const QVFilter &source) {
  QVFilter::Copy(source);
  if (const auto *o = dynamic_cast<const QVFilterConcentrateLine *>(&source)) {
    m_clData.Copy(o->m_clData, 1);
    m_random = o->m_random;
    m_tool = o->m_tool;
  }
}

// Returns the number of lines handed to the pen, including those the pen skips as outside the
// layer. After each line phi moves on by a fixed step or by a walk along the lag table.
int QVFilterConcentrateLine::RenderConcentrateLine(int quick) {
  int drawn = 0;
  const QVFilterCLData &d = m_clData;
  const int colourIndex = d.Color >= 0 && d.Color <= 4 ? d.Color : 0;
  QVFilterLinePen pen(*this, colourIndex, d.OverSampling, quick, m_fullColor);
  const double LL = d.LineLength.GetAs(2) / 25.4 * QVVECTOR_UNITS_PER_INCH;
  const double LW = d.LineWidth.GetAs(2) / 25.4 * QVVECTOR_UNITS_PER_INCH;
  const double G = d.Gap.GetAs(2) / 25.4 * QVVECTOR_UNITS_PER_INCH;
  const double D = d.Distance.GetAs(2) / 25.4 * QVVECTOR_UNITS_PER_INCH;
  const UCPoint c = PageCentre();
  const double R = GetPageResolution() > 0 ? GetPageResolution() : 600.0;
  const double Cx = c.x / R * QVVECTOR_UNITS_PER_INCH, Cy = c.y / R * QVVECTOR_UNITS_PER_INCH;
  _VPENHEAD head{};
  head.Set(1.0f, 0, static_cast<float>(LW / 2), 0, nullptr, 0);
  QVFilterLineProfile profile(d.UseInLine, d.UseOutLine, d.InLineRate, d.OutLineRate);
  const bool adjust = d.UseAdjustCurve && d.Curve != 0;
  // The bend is confined to a zone reaching A2 from the centre, with its control point pushed B
  // sideways. Ac 10 and Curve 50 give A2 20 and B 10.
  const double Ac = d.AdjustCurve.GetAs(2) / 25.4 * QVVECTOR_UNITS_PER_INCH, A2 = 2 * Ac, B = A2 * d.Curve * 0.01;

  // Each line takes r1 to r4 in the same order even when an option is off; skipping one would
  // shift the values of the lines after it.
  Randomize(d.RandomBase);
  double step = 0;
  const bool lagStepping = !d.UseIntervalAngle && !d.UseDDistance;
  if (d.UseIntervalAngle)
    step = d.Interval * kTwoPi / 360;
  else if (d.UseDDistance)
    step = D == 0 ? 0 : std::asin(ScalarMMToVector(d.IntervalDist.GetAs(2)) / D);
  // asin gives NaN when the interval exceeds D, and NaN fails step > 0, so such settings draw
  // nothing. D 100 with an interval of 50 gives a step of 30 degrees.
  const bool draws = pen.IsDrawing() && (lagStepping || step > 0);
  const double intervalMM = d.IntervalDist.GetAs(2);
  std::vector<_VVPRESSURE> curved, straight;
  int tableStep = 0;
  double phi = 0;
  for (int line = 0; draws && phi < kTwoPi && line < QVFILTER_MAX_FOCUS_LINES; ++line) {
    const double r1 = RandomValue();
    if (d.UseDWidth && d.DisturbWidth != 0)
      head.Set(1.0f, 0, static_cast<float>((LW / 2 + r1 * d.DisturbWidth * LW / 4) * 0.5), 0, nullptr, 0);
    const double r2 = RandomValue();
    double a = QVVectorMath::RotNormal(phi + M_PI / 2);
    // Only a is disturbed, not phi, so the scatter doesn't add up from line to line. It counts in
    // radians when stepping along the outline, otherwise in fractions of step.
    if (d.UseDInterval && d.DisturbInterval != 0)
      a = QVVectorMath::RotNormal(a + (2 * r2 - 1) * d.DisturbInterval * (lagStepping ? 1 : step));
    const double r3 = RandomValue();
    const double g = d.UseDGap && d.DisturbGap != 0 ? r3 * d.DisturbGap * G / 4 : G;
    double s;
    if (d.UseDDistance) {
      s = g + D;
    } else {
      // Fixed point with nine bits of index and eight of fraction; the mask wraps negative values.
      // For a = pi/2, -32768 masks to 98304: index 384, fraction 0.
      const int64_t p = static_cast<int64_t>(std::trunc(-a * QVFILTER_LAG_COUNT * 256 / kTwoPi)) & 0x1FFFF;
      const int index = static_cast<int>(p >> 8), fraction = static_cast<int>(p & 255);
      const int32_t e0 = Whole(d.LineLagTable[index] / 25.4 * QVVECTOR_UNITS_PER_INCH);
      const int32_t e1 = Whole(d.LineLagTable[(index + 1) & kLagMask] / 25.4 * QVVECTOR_UNITS_PER_INCH);
      s = e0 + (double(e1) - e0) * fraction / 256 + g;
    }
    const double r4 = RandomValue();
    const double l = d.UseDLength && d.DisturbLength != 0 ? LL + r4 * d.DisturbLength * LL / 4 : LL;
    const double E = s + l;

    if (!adjust) {
      const tagPOINT P0 = Point(Cx + std::cos(a) * s, Cy - std::sin(a) * s);
      const tagPOINT P1 = Point(Cx + std::cos(a) * (s + l / 2), Cy - std::sin(a) * (s + l / 2));
      // Curve 100 swings the end point a quarter turn round the centre, Curve 50 swings it 45
      // degrees; start and middle stay on the ray.
      double a2 = a + d.Curve * (M_PI / 2) / 100;
      if (d.UseDCurve) a2 += d.DisturbCurve * (M_PI / 12) * 0.25 * r4;
      if (a2 > kTwoPi) a2 -= kTwoPi;
      if (a2 < 0) a2 += kTwoPi;
      const tagPOINT P2 = Point(Cx + std::cos(a2) * E, Cy - std::sin(a2) * E);
      const tagPOINT pts[3] = {P0, P1, P2};
      const double length = QVVectorMath::BezierLength2D(pts, 64);
      pen.Draw(P0, P1, P2, static_cast<float>(length), profile.Place(length), head);
    } else {
      const double ca = std::cos(a), sa = std::sin(a);
      const auto map = [&](double x, double y) { return Point(Cx + x * ca + y * sa, Cy + y * ca - x * sa); };
      const double b = d.UseDCurve ? B - B * d.DisturbCurve * 0.25 * r4 : B;
      // Carries on the curve's end tangent, from (Ac, b) through (A2, 0), so bend and straight
      // part meet without a kink. Ac 10 and b 4 give -4 at x = 30. The b == 0 test also catches Ac
      // == 0, which would divide by zero.
      const auto lineY = [&](double x) { return b == 0 ? 0.0 : -(x - A2) * b / Ac; };
      const tagPOINTD zone[3] = {{0, 0}, {Ac, b}, {A2, 0}};
      const auto zoneY = [&](double x, double &t) {
        double ys[2] = {0, 0}, ts[2] = {0, 0};
        const int n = QVVectorMath::GetBezierY2D(zone, x, ys, ts);
        t = n > 0 ? ts[0] : 0;
        return n > 0 ? ys[0] : 0.0;
      };
      const bool hasStraight = E > A2, hasCurved = s < A2;
      tagPOINT S0{}, S1{}, Sm{}, Q1{}, Rm{}, Q2{};
      double Ls = 0, Lc = 0;
      if (hasStraight) {
        const double x1 = std::max(s, A2);
        S0 = map(x1, lineY(x1));
        S1 = map(E, lineY(E));
        Sm = tagPOINT{(S0.x + S1.x) >> 1, (S0.y + S1.y) >> 1};
        Ls = std::hypot(double(S1.x - S0.x), double(S1.y - S0.y));
      }
      if (hasCurved) {
        double t1 = 0, t2 = 1;
        const double y1 = zoneY(s, t1);
        double qx2 = A2, qy2 = 0;
        if (!hasStraight) qx2 = E, qy2 = zoneY(E, t2);
        // Cuts the piece from t1 to t2 out of the zone's Bezier: drop what lies before t1, then
        // keep the share u of the rest. t1 0.25 and t2 0.75 give u = 0.5 / 0.75 = 2/3. At t1 = 1
        // nothing is left to divide by.
        const double u = 1 - t1 > 0 ? (t2 - t1) / (1 - t1) : 1;
        const double rx = (1 - u) * s + u * ((1 - t1) * Ac + t1 * A2), ry = (1 - u) * y1 + u * ((1 - t1) * b);
        Q1 = map(s, y1);
        Rm = map(rx, ry);
        Q2 = map(qx2, qy2);
        const tagPOINT pts[3] = {Q1, Rm, Q2};
        Lc = QVVectorMath::BezierLength2D(pts, 64);
      }
      // Widths are placed over both pieces together and split at Lc, so the taper doesn't restart
      // at the join. The next Place overwrites what this reference shows.
      const std::vector<_VVPRESSURE> &all = profile.Place(Lc + Ls);
      if (hasCurved) {
        QVFilterLineProfile::Split(all, Lc, curved, straight);
        pen.Draw(Q1, Rm, Q2, static_cast<float>(Lc), curved, head);
      } else {
        straight.assign(1, all.front());
        straight.front().distance = 0;
        straight.insert(straight.end(), all.begin(), all.end());
      }
      if (hasStraight) pen.Draw(S0, Sm, S1, static_cast<float>(Ls), straight, head);
    }
    ++drawn;

    if (!lagStepping) {
      phi += step;
      continue;
    }
    const double R0 = d.LineLagTable[(384 - tableStep) & kLagMask];
    int next = -1;
    for (int j = tableStep + 1; j < QVFILTER_LAG_COUNT; ++j) {
      const double theta = (j - tableStep) * kTwoPi / QVFILTER_LAG_COUNT;
      const double Rj = d.LineLagTable[(384 - j) & kLagMask];
      // Chord in millimetres from the current outline point to candidate j; the first one at least
      // an interval away wins. With radius 50 and interval 5, one entry spans about 0.61, so the
      // next line sits 9 entries on, at a chord of about 5.5.
      const double dx = std::cos(theta) * Rj - R0, dy = std::sin(theta) * Rj;
      if (dx * dx + dy * dy >= intervalMM * intervalMM) {
        next = j;
        break;
      }
    }
    if (next < 0) break;
    tableStep = next;
    phi = next * kTwoPi / QVFILTER_LAG_COUNT;
  }
  pen.Finish();
  return drawn;
}

int QVFilterConcentrateLine::BitmapRender(QVBitmap *display, QVPageView *view, const UCRect &) {
  if (!IsSelectLagTool() || m_clData.UseDDistance || !display || !view) return 0;
  const double rho = PageResolution(*this, view);
  const UCPoint c = PageCentre();
  UCPoint previous;
  // Starting at -1, which masks to the last entry, sets previous before the first segment and
  // closes the outline.
  for (int k = -1; k < QVFILTER_LAG_COUNT; ++k) {
    const int i = k & kLagMask;
    const double theta = i * kTwoPi / QVFILTER_LAG_COUNT, r = m_clData.LineLagTable[i] / 25.4 * rho;
    UCPoint at;
    view->PageToWindowPoint(at, Whole(c.x + std::cos(theta) * r), Whole(c.y + std::sin(theta) * r));
    if (k >= 0) display->DrawSegment(previous.x, previous.y, at.x, at.y, 2, 0xFF0000FFu, 0);
    previous = at;
  }
  return 0;
}

void QVFilterConcentrateLine::DoLineLagTool(const UCPoint &from, const UCPoint &to, QVPageView *view) {
  const double rho = PageResolution(*this, view);
  const UCPoint c = PageCentre();
  QVFilterLagTable &table = m_clData.LineLagTable;
  const int i0 = DirectionIndex(from, c), i1 = DirectionIndex(to, c);
  const auto distanceMM = [&](const UCPoint &p) { return std::hypot(double(p.x - c.x), double(p.y - c.y)) / rho * 25.4; };
  table[i0] = ClampLength(distanceMM(from));
  table[i1] = ClampLength(distanceMM(to));
  if (i0 == i1) return;
  int first = i0, last = i1;
  // Takes the shorter way round. From 10 to 500 is 490 steps, more than 256, so the ends swap and
  // the loop runs 501 to 511, then 0 to 9.
  if (((i1 - i0) & kLagMask) > QVFILTER_LAG_COUNT / 2) std::swap(first, last);
  for (int i = (first + 1) & kLagMask; i != last; i = (i + 1) & kLagMask) {
    double distance;
    if (RayCrossing(i * kTwoPi / QVFILTER_LAG_COUNT, from.x - c.x, from.y - c.y, to.x - c.x, to.y - c.y, distance))
      table[i] = ClampLength(distance / rho * 25.4);
  }
}

// Recomputes from m_savedLag, the copy taken when the drag began, so repeated moves don't pile up.
// Control turns the outline, Alt scales it evenly; otherwise it is stretched along the drag
// direction and turned with the pointer.
void QVFilterConcentrateLine::DoTransLineLagTool(const UCPoint &anchor, const UCPoint &current, QVPageView *) {
  // Shared by every focus-line filter: the pointer belongs to one of them at a time.
  static double X[QVFILTER_LAG_COUNT], Y[QVFILTER_LAG_COUNT];
  static int dir[QVFILTER_LAG_COUNT];
  const UCPoint c = PageCentre();
  const QVFilterLagTable &s0 = m_savedLag;
  QVFilterLagTable &out = m_clData.LineLagTable;
  int u = DirectionIndex(anchor, c), v = DirectionIndex(current, c);
  const double da = std::hypot(double(anchor.x - c.x), double(anchor.y - c.y));
  const double dc = std::hypot(double(current.x - c.x), double(current.y - c.y));
  const double k = da > 1 && dc > 1 ? dc / da : 1;
  if (ulGetKeyState(VK_SHIFT)) u = v = std::abs(current.x - anchor.x) < std::abs(current.y - anchor.y) ? 128 : 0;
  if (ulGetKeyState(VK_CONTROL)) {
    for (int i = 0; i < QVFILTER_LAG_COUNT; ++i) out[(i + v - u) & kLagMask] = ClampLength(s0[i]);
    return;
  }
  if (ulGetKeyState(VK_MENU)) {
    for (int i = 0; i < QVFILTER_LAG_COUNT; ++i) out[i] = ClampLength(k * s0[i]);
    return;
  }
  const double psi = v * kTwoPi / QVFILTER_LAG_COUNT;
  for (int i = 0; i < QVFILTER_LAG_COUNT; ++i) {
    const double theta = (i - u) * kTwoPi / QVFILTER_LAG_COUNT;
    // Each saved point is turned so that the anchor direction lies on x, scaled by k along x only,
    // then turned to the current direction.
    X[i] = k * s0[i] * std::cos(theta) * std::cos(psi) - s0[i] * std::sin(theta) * std::sin(psi);
    Y[i] = k * s0[i] * std::cos(theta) * std::sin(psi) + s0[i] * std::sin(theta) * std::cos(psi);
    const double a = std::atan2(Y[i], X[i]) * QVFILTER_LAG_COUNT / kTwoPi;
    dir[i] = (std::isfinite(a) ? static_cast<int>(std::trunc(a)) : 0) & kLagMask;
  }
  for (int I = 0; I < QVFILTER_LAG_COUNT; ++I) {
    const double theta = I * kTwoPi / QVFILTER_LAG_COUNT;
    const double ux = std::cos(theta), uy = std::sin(theta);
    for (int j = 0; j < QVFILTER_LAG_COUNT; ++j) {
      const int p = (j - 1) & kLagMask;
      // Finds the outline edge whose directions enclose I, wrapping at the table's end: dir[p] 510
      // and dir[j] 2 span 4, and entry 0 is 2 in, so it matches. An edge with both ends in one
      // direction spans 0 and is skipped.
      if (((I - dir[p]) & kLagMask) >= ((dir[j] - dir[p]) & kLagMask)) continue;
      const double acrossP = ux * Y[p] - uy * X[p], acrossJ = ux * Y[j] - uy * X[j];
      double distance;
      // An edge running nearly along the ray has no stable crossing, so the farther end is used.
      if (std::fabs(acrossP - acrossJ) < 1 || !RayCrossing(theta, X[p], Y[p], X[j], Y[j], distance))
        distance = std::max(std::hypot(X[p], Y[p]), std::hypot(X[j], Y[j]));
      out[I] = ClampLength(distance);
    }
  }
}
