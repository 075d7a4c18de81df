// Speed lines: a stack of parallel tapering lines at an angle, placed along them by the lag table.
#include <algorithm>
#include <cmath>

#include "core/documents/qvpagedocument.h"
#include "core/documents/qvpageview.h"
#include "core/layers/qvbitmaplayer.h"
#include "core/legacy/qvvectormath.h"
#include "core/plugins/qvfilterlines.h"
#include "core/render/qvbitmap.h"
#include "platform/ulw/ulmath.h"

namespace {

// Wraps a position by masking, which needs the count to be a power of two. Negative positions wrap
// as well: -1 becomes the last entry.
constexpr int kLagMask = QVFILTER_LAG_COUNT - 1;
constexpr double kUnits = QVVECTOR_UNITS_PER_INCH;

// Drops the fraction towards zero (-2.7 gives -2). The clamp keeps the cast within int32 range,
// and infinities and NaN become 0.
int32_t Whole(double v) {
  v = std::trunc(v);
  return std::isfinite(v) ? static_cast<int32_t>(std::clamp(v, -2e9, 2e9)) : 0;
}

// The open page's own resolution wins; without a view, a page or a positive value, the filter's
// stored one is used.
double PageResolution(const QVFilter &f, QVPageView *view) {
  QVPageDocument *page = view ? view->GetPageDocument() : nullptr;
  const double r = page ? page->GetBaseResolution() : 0;
  return r > 0 ? r : f.GetPageResolution();
}

// Into [0, 360]: a negative angle is raised below 360, one above 360 comes down to (0, 360].
double ReduceAngle(double a) {
  if (!std::isfinite(a)) return 0;
  if (a < 0) {
    a = std::fmod(a, 360.0);
    // fmod keeps the sign of its input: -30 stays -30 and is raised to 330, while -720 gives zero
    // and needs nothing added.
    if (a < 0) a += 360;
  } else if (a > 360) {
    a = std::fmod(a, 360.0);
    // Whole turns above 360 end at 360 and not at 0, so 720 gives 360.
    if (a == 0) a = 360;
  }
  return a;
}

// A position relative to the page centre, measured in the direction of the lines and at right
// angles to it.
struct Local {
  double along, across;
};

// Page y grows downwards, so at 90 degrees a point above the centre has a positive along value.
// BitmapRender applies the inverse of this rotation.
Local ToLocal(double dx, double dy, double degrees) {
  const double A = degrees * M_PI / 180;
  return {dx * std::cos(A) - dy * std::sin(A), dx * std::sin(A) + dy * std::cos(A)};
}

}  // namespace

void QVFilterStreamLine::Copy(const QVFilter &source) {
  QVFilter::Copy(source);
  // A source of another filter type passes on the base settings and leaves the speed line data as
  // they are.
  if (const auto *o = dynamic_cast<const QVFilterStreamLine *>(&source)) {
    m_slData.Copy(o->m_slData, 1);
    m_random = o->m_random;
    m_tool = o->m_tool;
  }
}

// Builds the lines horizontally around the page centre, shifts them by the lag table, then turns
// them by the angle and hands them to the pen. Geometry is in kUnits per inch. Returns the number
// of lines drawn, which is 0 if the pen cannot draw.
int QVFilterStreamLine::RenderStreamLine(int quick) {
  int drawn = 0;
  const QVFilterSLData &d = m_slData;
  const int colourIndex = d.Color >= 0 && d.Color <= 4 ? d.Color : 0;
  QVFilterLinePen pen(*this, colourIndex, d.OverSampling, quick, m_fullColor);
  // Lengths are read in millimetres, hence the division by 25.4 before scaling to units.
  const double LL = d.LineLength.GetAs(2) / 25.4 * kUnits, LW = d.LineWidth.GetAs(2) / 25.4 * kUnits;
  const double CL = d.CenterLength.GetAs(2) / 25.4 * kUnits, LG = d.LineLag.GetAs(2) / 25.4 * kUnits;
  const UCPoint centre = PageCentre();
  const double R = GetPageResolution() > 0 ? GetPageResolution() : 600.0;
  const double Cx = centre.x / R * kUnits, Cy = centre.y / R * kUnits;
  QVBitmapLayer *target = pen.GetLayer();
  const double layerResolution = target && target->GetResolution() > 0 ? target->GetResolution() : 600.0;
  // One layer pixel in units. The minimum of 1 matters because the snapping below divides by it.
  const int32_t grid = std::max<int32_t>(1, Whole(kUnits / layerResolution));
  _VPENHEAD head{};
  head.Set(1.0f, 0, static_cast<float>(LW / 2), 0, nullptr, 0);
  QVFilterLineProfile profile(d.UseInLine, d.UseOutLine, d.InLineRate, d.OutLineRate);
  const int32_t halfLength = Whole(LL / 2);
  // Selects one bending zone at a fixed place for all lines instead of a bend that follows each
  // line's own ends. A nonzero half length also makes h nonzero, which the tangent divisions by u
  // - xl and xr - u rely on.
  const bool adjust = d.UseAdjustCurve && d.Curve != 0 && halfLength != 0;
  int32_t u = Whole(Cx);
  // Type 1 lines start at the centre and type 2 lines end there, so the middle of the zone moves
  // half a length to match.
  if (d.ArrangeType == 1) u += halfLength;
  if (d.ArrangeType == 2) u -= halfLength;
  const int32_t h = Whole(0.75 * LL), xl = u - h, xr = u + h;
  // Height of the zone's control point. The curve itself rises half as far: h = 1500 and Curve =
  // 20 give 600 here and a peak of 300.
  const double B = 2.0 * h * d.Curve * 0.01;
  const POINT pivot{Whole(Cx), Whole(Cy)};

  Randomize(d.RandomBase);
  const int count = std::min(d.LineCount, QVFILTER_MAX_SPEED_LINES);
  // Integer halving: 5 lines start two pitches off the centre, and so do 4, which leaves the even
  // stack lopsided by one line. A negative offset lies lower on the page, so drawing runs upwards.
  double offset = (LW + CL) * (-(count / 2));
  std::vector<_VVPRESSURE> left, rest, middle, right;
  for (int line = 0; pen.IsDrawing() && line < count; ++line) {
    // Five random values are taken for each line whether or not their options are on, so switching
    // one disturbance does not change the numbers the others receive.
    const double r1 = RandomValue();
    if (d.UseDWidth && d.DisturbWidth != 0)
      head.Set(1.0f, 0, static_cast<float>((LW / 2 + r1 * d.DisturbWidth * LW / 4) * 0.5), 0, nullptr, 0);
    const double r2 = RandomValue();
    double A = d.Angle;
    // Symmetric around the set angle: a value of 0.5 changes nothing, and a DisturbAngle of 2
    // reaches 8 degrees either way.
    if (d.UseDAngle && d.DisturbAngle != 0) A += (2 * r2 - 1) * d.DisturbAngle * 4;
    A = ReduceAngle(A);
    const double r3 = RandomValue();
    const double c =
        d.UseDCenterLine && d.DisturbCenterLength != 0 ? CL + (r3 - 0.5) * d.DisturbCenterLength * CL : CL;
    const double r4 = RandomValue();
    const double l = d.UseDLength && d.DisturbLength != 0 ? LL + r4 * d.DisturbLength * LL / 4 : LL;
    const double r5 = RandomValue();
    // Distance of the line from the centre in 1/256 mm, wrapped at 512 mm. 10.5 mm gives 2688, so
    // index 10 and fraction 128; -0.5 mm gives index 511 and fraction 128, halfway to the entry
    // that follows.
    const int64_t q = static_cast<int64_t>(Whole((-offset - LW / 2) * 25.4 / kUnits * 256)) & 0x1FFFF;
    const int index = static_cast<int>(q >> 8), fraction = static_cast<int>(q & 255);
    const int32_t e0 = Whole(d.LineLagTable[index] / 25.4 * kUnits);
    const int32_t e1 = Whole(d.LineLagTable[(index + 1) & kLagMask] / 25.4 * kUnits);
    // Interpolates between two neighbouring millimetre entries, then shifts the line at random by
    // up to half of LG to either side for r5 from 0 to 1.
    const double lag = e0 + (double(e1) - e0) * fraction / 256 + LG / 2 - r5 * LG;

    const int32_t y = Whole(Whole(Cy) - offset - LW / 2);
    int32_t x0, x1;
    if (d.ArrangeType == 1) {
      x0 = Whole(Cx + lag), x1 = Whole(x0 + l);
    } else if (d.ArrangeType == 2) {
      x1 = Whole(Cx + lag), x0 = Whole(x1 - l);
    } else {
      x0 = Whole(Cx - l / 2 + lag), x1 = Whole(x0 + l);
    }
    // Turning about the page centre comes after the lag and the bend, so both follow the line's
    // direction.
    const auto turn = [&](int32_t x, int32_t yy) {
      POINT p{x, yy};
      if (A != 0) ulRotatePoint(&p, A, &pivot);
      return tagPOINT{p.x, p.y};
    };

    if (!adjust) {
      // The control point is raised by this share of the line's length: 1000 units and Curve = 20
      // give 200, and the curve peaks at 100.
      const double b = (double(x1) - x0) * d.Curve / 100;
      const double e = d.UseDCurve ? d.DisturbCurve * b * 0.25 * r5 : 0;
      tagPOINT P[3] = {turn(x0, y), turn((x0 + x1) / 2, Whole(y - b - e)), turn(x1, y)};
      // Straight lines along an axis are moved to the same place within a pixel, so they meet the
      // pixel rows alike. With a grid of 24, y = 100 becomes 96 + 6 = 102.
      if (d.Curve == 0 && (A == 0 || A == 180)) {
        const int32_t snapped = grid * (P[0].y / grid) + grid / 4;
        for (tagPOINT &p : P) p.y = snapped;
      } else if (d.Curve == 0 && (A == 90 || A == 270)) {
        const int32_t snapped = grid * (P[0].x / grid) + grid / 4;
        for (tagPOINT &p : P) p.x = snapped;
      }
      const double length = QVVectorMath::BezierLength2D(P, 64);
      pen.Draw(P[0], P[1], P[2], static_cast<float>(length), profile.Place(length), head);
    } else {
      const double cy = y - Whole(B) + (d.UseDCurve ? Whole(-0.25 * d.DisturbCurve * B * r5) : 0);
      const tagPOINTD zone[3] = {{double(xl), double(y)}, {double(u), cy}, {double(xr), double(y)}};
      // Height of the zone curve at x, with its parameter in t for cutting the curve later. Where
      // the curve has no point, the line's base height is used.
      const auto zoneY = [&](double x, double &t) {
        double ys[2] = {0, 0}, ts[2] = {0, 0};
        const int n = QVVectorMath::GetBezierY2D(zone, x, ys, ts);
        t = n > 0 ? ts[0] : 0;
        return n > 0 ? ys[0] : double(y);
      };
      // Lag and length may push a line partly or wholly out of the zone, so any of the three parts
      // can be absent; its length then stays 0.
      const bool hasLeft = x0 < xl, hasRight = xr < x1, hasMiddle = xl < x1 && x0 < xr;
      tagPOINT L0{}, L1{}, Lm{}, R0{}, R1{}, Rm{}, M0{}, M1{}, Mc{};
      double lenL = 0, lenM = 0, lenR = 0;
      const auto straightPart = [&](int32_t from, int32_t to, auto yOf, tagPOINT &a, tagPOINT &m, tagPOINT &b) {
        a = turn(from, yOf(from));
        b = turn(to, yOf(to));
        // The midpoint as control point makes the curve a straight line.
        m = tagPOINT{(a.x + b.x) >> 1, (a.y + b.y) >> 1};
        return std::hypot(double(b.x - a.x), double(b.y - a.y));
      };
      // Continues the curve's tangent outwards from xl. At x = xl the formula gives y, so the part
      // joins the curve without a kink.
      if (hasLeft)
        lenL = straightPart(x0, std::min(xl, x1),
                            [&](int32_t x) { return Whole(y - Whole((xl - x) * (cy - y) / double(u - xl))); }, L0,
                            Lm, L1);
      if (hasRight)
        lenR = straightPart(std::max(xr, x0), x1,
                            [&](int32_t x) { return Whole(y - Whole((x - xr) * (cy - y) / double(xr - u))); }, R0,
                            Rm, R1);
      if (hasMiddle) {
        double t1 = 0, t2 = 1, sx = xl, sy = y, ex = xr, ey = y;
        if (!hasLeft) sx = x0, sy = zoneY(x0, t1);
        if (!hasRight) ex = x1, ey = zoneY(x1, t2);
        // Cuts the curve to the stretch from t1 to t2 by splitting twice: first at t1, then at the
        // fraction k of what remains. For 0.25 to 0.75, k is 0.5 / 0.75 = 2/3. With the whole zone
        // covered, k is 1 and the control point stays (u, cy).
        const double k = 1 - t1 > 0 ? (t2 - t1) / (1 - t1) : 1;
        const double px = (1 - t1) * u + t1 * xr, py = (1 - t1) * cy + t1 * y;
        const double mx = (1 - k) * sx + k * px, my = (1 - k) * std::trunc(sy) + k * py;
        M0 = turn(Whole(sx), Whole(sy));
        Mc = turn(Whole(mx), Whole(my));
        M1 = turn(Whole(ex), Whole(ey));
        const tagPOINT pts[3] = {M0, Mc, M1};
        lenM = QVVectorMath::BezierLength2D(pts, 64);
      }
      // The taper is placed over the joint length and then split, so it runs once from end to end
      // instead of restarting in each part.
      const std::vector<_VVPRESSURE> &all = profile.Place(lenL + lenM + lenR);
      QVFilterLineProfile::Split(all, lenL, left, rest);
      QVFilterLineProfile::Split(rest, lenM, middle, right);
      if (hasLeft) pen.Draw(L0, Lm, L1, static_cast<float>(lenL), left, head);
      if (hasMiddle) pen.Draw(M0, Mc, M1, static_cast<float>(lenM), middle, head);
      if (hasRight) pen.Draw(R0, Rm, R1, static_cast<float>(lenR), right, head);
    }
    ++drawn;
    // Uses the disturbed gap, so irregular spacing adds up along the stack; the width added is the
    // undisturbed one.
    offset = offset + c + LW;
  }
  pen.Finish();
  return drawn;
}

// Shows the lag table as a polyline across the page while tool 3 is active. It returns 0 whether
// or not it drew.
int QVFilterStreamLine::BitmapRender(QVBitmap *display, QVPageView *view, const UCRect &) {
  if (m_tool != 3 || !display || !view) return 0;
  const double rho = PageResolution(*this, view);
  const UCPoint c = PageCentre();
  UCRect extent = GetPageRect();
  if (QVLayer *layer = view->GetCurrentLayer()) {
    const UCRect frame = layer->GetFrameArea();
    if (!frame.IsRectEmpty() && layer->GetResolution() > 0) {
      const double s = rho / layer->GetResolution();
      const double q = layer->GetOffsetResolution() > 0 ? layer->GetOffsetResolution() : rho;
      // Frame and offset may have different resolutions, so each is scaled to page pixels by its
      // own factor.
      const int ox = Whole(layer->GetOffset().x * rho / q), oy = Whole(layer->GetOffset().y * rho / q);
      extent = UCRect(Whole(frame.left * s) + ox, Whole(frame.top * s) + oy, Whole(frame.right * s) + ox,
                      Whole(frame.bottom * s) + oy);
    }
  }
  double lo = 1e300, hi = -1e300;
  // At any angle a rectangle's extremes lie at its corners, so four points give the full range in
  // millimetres.
  for (const UCPoint &p : {UCPoint(extent.left, extent.top), UCPoint(extent.right, extent.top),
                           UCPoint(extent.left, extent.bottom), UCPoint(extent.right, extent.bottom)}) {
    const double across = ToLocal(p.x - c.x, p.y - c.y, m_slData.Angle).across / rho * 25.4;
    lo = std::min(lo, across), hi = std::max(hi, across);
  }
  const int m = Whole(lo), M = Whole(hi);
  const double A = m_slData.Angle * M_PI / 180;
  UCPoint previous;
  // Starts one step early to fill previous before the first segment is drawn. The step limit
  // bounds the loop for huge extents.
  for (int pos = m - 1; pos <= M && pos - m < 100000; ++pos) {
    const double along = m_slData.LineLagTable[pos & kLagMask] / 25.4 * rho, across = pos / 25.4 * rho;
    UCPoint at;
    view->PageToWindowPoint(at, Whole(c.x + along * std::cos(A) + across * std::sin(A)),
                            Whole(c.y + across * std::cos(A) - along * std::sin(A)));
    if (pos >= m) display->DrawSegment(previous.x, previous.y, at.x, at.y, 2, 0xFF0000FFu, 0);
    previous = at;
  }
  return 0;
}

// Writes a straight stroke into the lag table: each millimetre row it crosses stores the stroke's
// position along the line direction, in millimetres.
void QVFilterStreamLine::DoLineLagTool(const UCPoint &from, const UCPoint &to, QVPageView *view) {
  const double rho = PageResolution(*this, view);
  const UCPoint c = PageCentre();
  const Local a = ToLocal(from.x - c.x, from.y - c.y, m_slData.Angle), b = ToLocal(to.x - c.x, to.y - c.y, m_slData.Angle);
  const double alongA = a.along / rho * 25.4, alongB = b.along / rho * 25.4;
  const int pa = static_cast<int>(std::lround(a.across / rho * 25.4)), pb = static_cast<int>(std::lround(b.across / rho * 25.4));
  QVFilterLagTable &table = m_slData.LineLagTable;
  // A stroke within one row stores its end point; this also avoids dividing by zero below.
  if (pa == pb) {
    table[pa & kLagMask] = alongB;
    return;
  }
  const int lo = std::min(pa, pb), hi = std::max(pa, pb);
  // Stops after one full round of the table, so no entry is written twice. From row 10 at 0 mm to
  // row 14 at 8 mm, row 12 gets 4; a stroke drawn the other way gives the same values.
  for (int p = lo; p <= hi && p - lo < QVFILTER_LAG_COUNT; ++p)
    table[p & kLagMask] = alongA + (alongB - alongA) * (p - pa) / double(pb - pa);
}
