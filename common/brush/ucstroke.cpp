/*
 * Turns recorded pen points into the vertices a brush follows, either as straight lines or as
 * cubic curves. FirstStore clears and starts a stroke, Store adds points, and CreateVertex appends
 * the vertices to an array it does not empty. With finish set it also drops the stored points and
 * keeps the last vertex, which the next call puts out first so that the pieces join. The static
 * helpers of UCStroke interpolate and measure between two points.
 */
#include "common/brush/ucstroke.h"

#include <algorithm>
#include <cmath>

#include "common/geometry/ulgeometry.h"
#include "platform/ulw/ulmath.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// Wobbles of the direction below this are ignored.
constexpr double kDirectionDeadZone = 0.08726646259971647;
// Flattened vertices lie about this far apart, in pixels.
constexpr double kVertexStep = 5.0;

}  // namespace

// ---- UCStroke

void UCStroke::GetInterlatePoint(UCStrokePoint &out, double t, const UCStrokePoint &a, const UCStrokePoint &b) {
  out.x = a.x + (b.x - a.x) * t;
  out.y = a.y + (b.y - a.y) * t;
  out.pressure = static_cast<float>(a.pressure + (b.pressure - a.pressure) * t);
  out.velocity = static_cast<float>(a.velocity + (b.velocity - a.velocity) * t);
  out.azimuth = static_cast<float>(a.azimuth + (b.azimuth - a.azimuth) * t);
  out.tilt = static_cast<float>(a.tilt + (b.tilt - a.tilt) * t);
  out.rotation = static_cast<float>(a.rotation + (b.rotation - a.rotation) * t);
}

double UCStroke::GetPointLength(const UCStrokePoint &a, const UCStrokePoint &b) {
  return ulPointLength(a.x, a.y, b.x, b.y);
}

double UCStroke::GetStrokeDirection(const UCStrokePoint &a, const UCStrokePoint &b, double current, int first) {
  if (a.x == b.x && a.y == b.y) return current;
  const double n = ulRotNormal(kPi / 2 - ulRotCalc(a.x, a.y, b.x, b.y));
  if (first) return n;
  const double c = ulRotOffCalc(current, n);
  const double m = std::fabs(c);
  if (m > kPi / 2) return n;  // a sharp turn is taken at once
  if (m <= kDirectionDeadZone) return current;
  // Turn at most one degree per pixel travelled, so a short jitter cannot swing the tip.
  const int degrees = static_cast<int>(m * 180.0 / kPi);
  const int travelled = std::max(static_cast<int>(GetPointLength(a, b)), 1);
  double step = std::min(degrees, travelled) * 2 * kPi / 360.0;
  if (c < 0) step = -step;
  return ulRotNormal(current + step);
}

double UCStroke::GetStrokeVelocity(double length, int scale) {
  // Guards the division; the result is kept within 0 to 1, so a length of 50 over a scale of 200
  // is 0.25 and one of 300 is 1.
  if (scale <= 0) return 0;
  const double v = length / scale;
  return v < 0 ? 0 : (v > 1 ? 1 : v);
}

// ---- UCLinerStroke

void UCLinerStroke::FirstStore(const UCStrokePoint &p) {
  Clear();
  m_points.Add(p);
}

void UCLinerStroke::Store(const UCStrokePoint &p) { m_points.Add(p); }

void UCLinerStroke::Clear() {
  m_points.SetSize(0);
  m_bCarry = 0;
}

void UCLinerStroke::CreateVertex(UCStrokePointArray &out, double *length, int finish) {
  if (m_bCarry) out.Add(m_carried);
  double total = 0;
  const int n = m_points.GetSize();
  for (int i = 0; i < n; ++i) {
    out.Add(m_points[i]);
    // Sums the steps between the stored points; the one from the carried vertex is not in it.
    if (i > 0) total += GetPointLength(m_points[i - 1], m_points[i]);
  }
  if (finish && n > 0) {
    m_carried = out[out.GetSize() - 1];
    m_bCarry = 1;
    m_points.SetSize(0);
  }
  if (length) *length = total;
}

// ---- UCBezierStroke

void UCBezierStroke::Channels(const UCStrokePoint &p, double *v) {
  v[kX] = p.x;
  v[kY] = p.y;
  v[kPressure] = p.pressure;
  v[kVelocity] = p.velocity;
  v[kAzimuth] = p.azimuth;
  v[kTilt] = p.tilt;
  v[kRotation] = p.rotation;
}

double UCBezierStroke::SegmentValue(const Segment &s, double t) {
  // Four equal values are returned as they are, free of rounding, so a segment that stays in place
  // measures exactly 0 and CreateVertex's len == 0 holds.
  if (s.c[0] == s.c[1] && s.c[1] == s.c[2] && s.c[2] == s.c[3]) return s.c[0];
  const double u = 1 - t;
  return u * u * u * s.c[0] + 3 * u * u * t * s.c[1] + 3 * u * t * t * s.c[2] + t * t * t * s.c[3];
}

UCStrokePoint UCBezierStroke::PointAt(int segment, double t) const {
  UCStrokePoint p;
  p.x = SegmentValue(m_tracks[kX].segments[segment], t);
  p.y = SegmentValue(m_tracks[kY].segments[segment], t);
  p.pressure = static_cast<float>(SegmentValue(m_tracks[kPressure].segments[segment], t));
  p.velocity = static_cast<float>(SegmentValue(m_tracks[kVelocity].segments[segment], t));
  p.azimuth = static_cast<float>(SegmentValue(m_tracks[kAzimuth].segments[segment], t));
  p.tilt = static_cast<float>(SegmentValue(m_tracks[kTilt].segments[segment], t));
  p.rotation = static_cast<float>(SegmentValue(m_tracks[kRotation].segments[segment], t));
  return p;
}

// Adds up eight chords over x and y, so a bent curve comes out slightly short. A change of
// pressure alone has no length.
double UCBezierStroke::SegmentLength(int segment) const {
  const Segment &sx = m_tracks[kX].segments[segment];
  const Segment &sy = m_tracks[kY].segments[segment];
  double total = 0;
  double px = SegmentValue(sx, 0), py = SegmentValue(sy, 0);
  for (int k = 1; k <= 8; ++k) {
    const double t = k / 8.0;
    const double x = SegmentValue(sx, t), y = SegmentValue(sy, t);
    total += ulPointLength(px, py, x, y);
    px = x;
    py = y;
  }
  return total;
}

// All tracks grow together, so the segment count of one is valid for all; each new segment starts
// where the last one ended.
void UCBezierStroke::AppendSegment(const double *c1, const double *c2, const double *end) {
  for (int i = 0; i < kTracks; ++i) {
    Track &track = m_tracks[i];
    track.segments.Add(Segment{{track.current, c1[i], c2[i], end[i]}});
    track.current = end[i];
  }
}

void UCBezierStroke::FirstStore(const UCStrokePoint &p) {
  Clear();
  double v[kTracks];
  Channels(p, v);
  for (int i = 0; i < kTracks; ++i) m_tracks[i].current = v[i];
  // A first segment that stays at the point, so a lone tap still yields its vertex.
  AppendSegment(v, v, v);
}

void UCBezierStroke::Store(const UCStrokePoint &p) {
  // Points come in threes, two controls and an end: after a first point p0, p1 to p6 make the
  // segments p0 p1 p2 p3 and p3 p4 p5 p6. Until the third arrives no segment is added.
  if (m_nPending < 2) {
    m_pending[m_nPending++] = p;
    return;
  }
  double c1[kTracks], c2[kTracks], end[kTracks];
  Channels(m_pending[0], c1);
  Channels(m_pending[1], c2);
  Channels(p, end);
  AppendSegment(c1, c2, end);
  m_nPending = 0;
}

void UCBezierStroke::Clear() {
  for (Track &track : m_tracks) track.segments.SetSize(0);
  m_nPending = 0;
  m_bCarry = 0;
}

void UCBezierStroke::CreateVertex(UCStrokePointArray &out, double *length, int finish) {
  if (m_bCarry) out.Add(m_carried);
  double total = 0;
  const int n = m_tracks[kX].segments.GetSize();
  for (int i = 0; i < n; ++i) {
    // A length of 12 steps t by 5 / 12 and gives vertices at 0, 0.417 and 0.833. Steps are even in
    // t, so the spacing on the curve is approximate.
    const double len = SegmentLength(i);
    if (len == 0) {
      out.Add(PointAt(i, 0));
      continue;
    }
    // The end (t = 1) is the next segment's start, so it is left out here.
    for (double t = 0; t < 1; t += kVertexStep / len) out.Add(PointAt(i, t));
    total += len;
  }
  if (finish && n > 0) {
    if (out.GetSize() > 0) {
      m_carried = out[out.GetSize() - 1];
      m_bCarry = 1;
    }
    // The tracks' current values are kept, so the next segment starts at the end of the last one.
    for (Track &track : m_tracks) track.segments.SetSize(0);
    m_nPending = 0;
  }
  if (length) *length = total;
}

void UCBezierStroke::CreatePreview(const UCRect &rect) {
  const int l = rect.left + (rect.right - rect.left) / 16;
  const int r = rect.right - (rect.right - rect.left) / 16;
  const int f = std::min((rect.bottom - rect.top) / 4, 20);
  const int cx = (l + r) / 2;
  const int cy = (rect.top + rect.bottom) / 2;
  struct Row {
    double x, y;
    float pressure;
  };
  // The points on either side of the middle one mirror each other around it, up to rounding, so
  // the two curves meet without a kink. Pressure climbs to 1 there and falls back.
  const Row rows[7] = {
      {double(l), double(int(cy + f * 0.5)), 0.01f},
      {double(int(cx * 0.4)), double(int(cy - f * 0.5)), 0.4f},
      {double(int(cx * 0.7)), double(cy - f), 0.8f},
      {double(cx), double(cy), 1.0f},
      {double(int(cx * 1.3)), double(cy + f), 0.8f},
      {double(int(cx * 1.6)), double(int(cy + f * 0.5)), 0.4f},
      {double(r), double(int(cy - f * 0.5)), 0.01f},
  };
  // One start and two groups of three make two segments, with no point left pending.
  for (int i = 0; i < 7; ++i) {
    UCStrokePoint p;
    p.x = rows[i].x;
    p.y = rows[i].y;
    p.pressure = rows[i].pressure;
    if (i == 0)
      FirstStore(p);
    else
      Store(p);
  }
}
