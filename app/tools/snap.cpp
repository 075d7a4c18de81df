/*
 * Pulls pointer positions onto rulers, guides, grid lines and vector strokes during a gesture.
 * Begin picks one mode and may move the first point, Track turns each later position into points
 * in m_output with break marks beside them in m_breaks, and End settles the last position and
 * resets. Three units meet here: page pixels, ruler units at 9600 to the inch and stroke units at
 * 16 to the pixel. In vanish mode the direction is still open at the press, so positions go
 * through CachePoint until one is chosen. CSnapSymmetry stands apart as a shared object that maps
 * a point to its mirrored or turned copies.
 */
#include "app/tools/snap.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "app/shell/apppreference.h"
#include "app/shell/baseapp.h"
#include "common/geometry/ulgeometry.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvpageview.h"
#include "core/layers/qvgridlayer.h"
#include "core/layers/qvguidelayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/frames/qvruler.h"
#include "core/frames/qvrulercubicbezier.h"
#include "core/frames/qvrulerguide.h"
#include "core/frames/qvrulervanish.h"
#include "core/layers/qvrulerlayer.h"
#include "core/layers/qvvectorv4layer.h"
#include "core/vector/qvvec4operation.h"
#include "platform/ulw/ulhooks.h"
#include "platform/win/winmsg.h"
#include "platform/win/winuser.h"

namespace {
constexpr double kPi = 3.14159265358979323846;

// fmod keeps the sign of its first operand, so a negative rest is lifted by a full turn: -30 gives
// 330.
double Degree360(double d) {
  d = std::fmod(d, 360.0);
  return d < 0 ? d + 360.0 : d;
}

// The result is above zero in every case, because callers divide by it. Without a view, a page or
// a positive resolution it is 600.
double PageResolution(QVPageView *view) {
  QVPageDocument *page = view ? view->GetPageDocument() : nullptr;
  const double res = page ? page->GetBaseResolution() : 0;
  return res > 0 ? res : 600.0;
}

UCPoint RoundPoint(double x, double y) {
  return UCPoint(static_cast<int32_t>(std::lround(x)), static_cast<int32_t>(std::lround(y)));
}

// The line nearer than any before it within the radius; h is updated when this one wins.
void HoldLine(int line, int value, int radius, int &best, int &held) {
  // Of two lines at one distance the first offered stays. The caller starts best at radius + 1,
  // which stands for nothing held.
  const int d = std::abs(line - value);
  if (d <= radius && d < best) {
    best = d;
    held = line;
  }
}
}  // namespace

CSnap::~CSnap() { Reset(); }

// A ruler built for the gesture has to be deleted before m_hit is overwritten, since m_hit holds
// the pointer to it. A ruler that belongs to a layer is not marked as owned and stays.
void CSnap::Reset() {
  m_mode = kNone;
  if (m_hit.owned) delete m_hit.ruler;
  m_hit = HIT();
  m_cache.SetSize(0);
  m_subState = 0;
  m_waitStart = 0;
  m_replaying = 0;
  m_held = nullptr;
  m_endsOnly = 0;
  m_output.SetSize(0);
  m_breaks.SetSize(0);
  m_guideFlags = 0;
}

// Adds to both arrays at once, so a point and its break mark share one index.
void CSnap::Produce(const UCPoint &p, int breakMark) {
  m_output.Add(p);
  m_breaks.Add(breakMark);
}

// Returns the mode, and moves point if the press itself is caught. The vector magnet gets its turn
// only if SnapAids left no mode. Its mode is taken even when no stroke is near, so a later
// position can still catch one.
int CSnap::Begin(QVPageView *view, int flags, UCPoint &point, QVLayer *layer, int magnetDistance, int strokeBegin) {
  Reset();
  m_view = view;
  m_start = point;
  // Stroke coordinates are sixteenths of a pixel: a magnet of 10 pixels is kept as 160.
  m_magnetDistance = magnetDistance * 16;
  m_layer = layer;
  // Ruler units per page pixel, for example 16 at 600 dpi and 32 at 300.
  m_rulerFactor = 9600.0 / PageResolution(view);
  CBaseApp *app = GetApp();
  m_reversalCheck = strokeBegin && app && app->GetPreferences() ? app->GetPreferences()->m_rulerEnableCancelVanish : 0;
  if (view && view->IsSnap()) SnapAids(flags, point);
  if (m_mode == kNone && (flags & (QVSNAPF_VECTOR | QVSNAPF_VECTOR_ENDS)) && layer &&
      layer->GetLayerType() == QVKIND_VECTOR_V4 && view) {
    m_mode = kVector;
    m_endsOnly = (flags & QVSNAPF_VECTOR_ENDS) != 0;
    UCPoint nearPage;
    if ((m_held = NearestStroke(point, m_magnetDistance, m_endsOnly, nearPage)) != nullptr) {
      point = nearPage;
      m_start = point;
    }
  }
  return m_mode;
}

// Searches in layer coordinates and hands the result back in page pixels. With endsOnly the stroke
// ends come first, but if none lies within r the search goes on along whole strokes, so a point in
// the middle can still be returned. Gives null, with nearPage left alone, if the layer is no
// vector layer, r is not positive or nothing is near.
QVVStroke *CSnap::NearestStroke(const UCPoint &page, int r, int endsOnly, UCPoint &nearPage) const {
  auto *vector = dynamic_cast<QVVectorV4Layer *>(m_layer);
  QVVec4DataBase *store = vector ? vector->GetDataBase() : nullptr;
  if (!store || r <= 0) return nullptr;
  UCPointD l;
  m_view->LayerWindowToPagePointD(l, page.x, page.y, m_layer);
  const UCPoint p(int32_t(std::lround(l.x * 16)), int32_t(std::lround(l.y * 16)));
  QVVStroke *found = nullptr;
  UCPoint nearest;
  // Squared in 64 bits, since an int would overflow for r above 46340.
  const int64_t limit = int64_t(r) * r;
  if (endsOnly) {
    // One more than the limit, so an end at exactly r still counts.
    int64_t best = limit + 1;
    for (QVVStroke *s = store->GetStroke().GetHead(); s; s = s->next) {
      if (!s->curves.GetHead()) continue;
      for (const UCPoint &q : {s->GetHeadPoint(), s->GetTailPoint()}) {
        const int64_t dx = q.x - p.x, dy = q.y - p.y, d = dx * dx + dy * dy;
        if (d <= limit && d < best) {
          best = d;
          found = s;
          nearest = q;
        }
      }
    }
  }
  if (!found) {
    int bestSq = static_cast<int>(std::min<int64_t>(limit, INT32_MAX));
    for (QVVStroke *s = store->GetStroke().GetHead(); s; s = s->next)
      if (QVVEC4OPERATION::FindNearestPoint(s, p, r, nearest, bestSq, nullptr, nullptr)) found = s;
  }
  if (!found) return nullptr;
  UCPointD back;
  // Adding half a pixel before dividing rounds to the nearest one: 2407 gives 150 and 2408 gives
  // 151.
  m_view->LayerPageToWindowPointD(back, (nearest.x + 8) / 16, (nearest.y + 8) / 16, m_layer);
  nearPage = RoundPoint(back.x, back.y);
  return found;
}

// Holds with a wide reach and catches with a narrow one, which keeps a position near the edge from
// flickering on and off. With 160 units a held pointer comes free beyond 10 pixels, and a free one
// is caught within 40 units, or 2.5 pixels. While it holds, another stroke in reach may supply the
// point; m_held only tells that the magnet has hold.
UCPoint CSnap::Magnet(const UCPoint &position) {
  UCPoint nearPage;
  if (m_held) {
    if (NearestStroke(position, m_magnetDistance, m_endsOnly, nearPage)) return nearPage;
    m_held = nullptr;
    return position;
  }
  if ((m_held = NearestStroke(position, m_magnetDistance / 4, m_endsOnly, nearPage)) != nullptr) return nearPage;
  return position;
}

// Tries ruler layers, then guides and grid, then the special rulers. A miss on the ruler layers
// lets the next aid try, but where guide or grid snapping applies the method returns even if no
// line was caught, and the special rulers are not reached.
int CSnap::SnapAids(int flags, UCPoint &point) {
  QVPageView *view = m_view;
  if ((flags & QVSNAPF_RULER) && view->IsSnapRulerLayer()) {
    HIT hit;
    if (BeginHit(view, nullptr, point, hit, 1)) {
      m_hit = hit;
      point = RulerToPage(HitPoint(hit, 1));
      m_start = point;
      m_mode = kRuler;
      return m_mode;
    }
  }
  if ((flags & QVSNAPF_GUIDE) && (view->IsSnapGuide() || view->IsSnapGrid())) {
    if (SnapGuide(point)) {
      m_mode = kGuide;
      point = m_lastGuide;
      m_start = point;
    }
    // SnapGuide also produces points, and at the press only the moved position is wanted.
    // m_guideFlags and m_lastGuide are kept, for Track to build on.
    m_output.SetSize(0);
    m_breaks.SetSize(0);
    return m_mode;
  }
  if (!(flags & QVSNAPF_SPECIAL)) return m_mode;
  QVLayerArray *layers = view->GetLayerArray();
  const double res = PageResolution(view);
  // Only the first special ruler switched on is considered. If its object is missing, the others
  // are not asked.
  if (view->IsSnapRulerVanish()) {
    if (auto *r = dynamic_cast<QVRulerVanishV3 *>(layers->GetRulerObject(QVRulerVanishV3::kType, 1, 1, 1, 0));
        r && r->GetSnapPointCount() > 0) {
      m_mode = kVanish;
      // Sub-state 2 means that the direction is still open. CachePoint ends it, by distance or by
      // the time counted from here.
      m_subState = 2;
      m_waitStart = timeGetTime();
    }
  } else if (view->IsSnapRulerConcentrate()) {
    if (auto *r = dynamic_cast<QVRulerConcentrateV3 *>(layers->GetRulerObject(QVRulerConcentrateV3::kType, 1, 1, 1, 0))) {
      r->GetSnapDegree(point, m_snapDegree, res);
      m_mode = kConcentrate;
    }
  } else if (view->IsSnapRulerFreeEmit()) {
    if (SetUpFreeEmit(point)) m_mode = kFreeEmit;
  } else if (view->IsSnapRulerParallel()) {
    if (auto *r = dynamic_cast<QVRulerParallelV3 *>(layers->GetRulerObject(QVRulerParallelV3::kType, 1, 1, 1, 0))) {
      r->GetSnapDegree(point, m_snapDegree, res);
      m_mode = kParallel;
    }
  } else if (view->IsSnapRulerCircles()) {
    if (SetUpCircle(point)) m_mode = kCircles;
  }
  return m_mode;
}

UCPoint CSnap::RulerToPage(const UCPointD &p) const { return RoundPoint(p.x / m_rulerFactor, p.y / m_rulerFactor); }

namespace {
// How a ruler's line runs for the kind set: 0 it is not followed, else as its polygon, as a spline
// through its vertices or as its Bezier segments.
enum Path { kNoPath, kPolygon, kSpline, kBezier };

// Shape 1 is a spline in set 1, where it needs three vertices, and a plain polygon in set 2. Shape
// 10 counts as a Bezier only if the object really is of that class, because the helpers below cast
// to it without asking again.
Path PathOf(QVRulerObject *ruler, int kindSet) {
  const int shape = ruler->GetType();
  if (shape == 0) return kPolygon;
  if (kindSet == 1 && shape == 1) return ruler->GetVertexCount() >= 3 ? kSpline : kNoPath;
  if (kindSet == 2 && (shape == 1 || shape == 7)) return kPolygon;
  if ((kindSet == 1 || kindSet == 2) && shape == 10 && dynamic_cast<QVRulerCubicBezier *>(ruler)) return kBezier;
  return kNoPath;
}

int SegmentCount(QVRulerObject *ruler, Path path) {
  const int n = ruler->GetVertexCount();
  switch (path) {
    // A closed polygon also runs from its last vertex back to the first: 4 vertices give 4
    // segments closed and 3 open.
    case kPolygon: return ruler->IsClosed() ? n : n - 1;
    case kSpline: return ruler->GetSplineCount();
    case kBezier: return static_cast<QVRulerCubicBezier *>(ruler)->GetSegmentCount();
    default: return 0;
  }
}

// The control points of one curve segment (3 of a spline, 4 of a Bezier); their count.
int ControlPoints(QVRulerObject *ruler, Path path, int segment, UCPointD out[4]) {
  if (path == kSpline) {
    ruler->GetSplinePoints(out, segment);
    return 3;
  }
  static_cast<QVRulerCubicBezier *>(ruler)->GetBezierPoints(segment, out);
  return 4;
}

UCPointD PointOf(QVRulerObject *ruler, Path path, int segment, double t) {
  if (path == kPolygon) {
    const int n = ruler->GetVertexCount();
    const UCPointD a = ruler->GetPoint(segment), b = ruler->GetPoint((segment + 1) % n);
    return UCPointD(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t);
  }
  UCPointD c[4], out;
  if (ControlPoints(ruler, path, segment, c) == 3)
    QVRulerObject::SplineCalc(out, c, t);
  else
    out = QVRulerCubicBezier::CalcBezierPoint(c, t);
  return out;
}

double ControlLength(const UCPointD *c, int count) {
  double length = 0;
  for (int k = 1; k < count; ++k) length += std::hypot(c[k].x - c[k - 1].x, c[k].y - c[k - 1].y);
  return length;
}

// Samples of one curve segment, spaced about a step apart by its control polygon.
int SampleCount(QVRulerObject *ruler, Path path, int segment, double step) {
  UCPointD c[4];
  const int count = ControlPoints(ruler, path, segment, c);
  // At 600 dpi a step is 512 units, so a control polygon of 5120 gives 10 samples. Short curves
  // still get 4 and long ones stop at 64.
  return std::clamp(static_cast<int>(ControlLength(c, count) / step), 4, 64);
}

// Distances along one segment from its start at the parameters 0, 1/n, ..., 1 (one step for a straight one).
std::vector<double> SegmentLengths(QVRulerObject *ruler, Path path, int segment, double step) {
  const int n = path == kPolygon ? 1 : SampleCount(ruler, path, segment, step);
  std::vector<double> out(size_t(n) + 1, 0.0);
  UCPointD last = PointOf(ruler, path, segment, 0);
  for (int k = 1; k <= n; ++k) {
    const UCPointD p = PointOf(ruler, path, segment, double(k) / n);
    out[size_t(k)] = out[size_t(k) - 1] + std::hypot(p.x - last.x, p.y - last.y);
    last = p;
  }
  return out;
}

// Parameter to distance along a segment, and back, through its table.
double LengthAt(const std::vector<double> &lengths, double t) {
  // Interpolates between two entries: with lengths 0, 10, 30 a t of 0.75 lies halfway along the
  // second piece and gives 20. k stops at n - 1, so t = 1 reads the end of the last piece and not
  // past the table.
  const int n = static_cast<int>(lengths.size()) - 1;
  const double at = std::clamp(t, 0.0, 1.0) * n;
  const int k = std::min(n - 1, static_cast<int>(at));
  return lengths[size_t(k)] + (at - k) * (lengths[size_t(k) + 1] - lengths[size_t(k)]);
}

// The inverse of LengthAt: 20 in the table 0, 10, 30 gives 0.75 again. A piece of no length counts
// as its start, which avoids a division by zero.
double ParameterAt(const std::vector<double> &lengths, double length) {
  const int n = static_cast<int>(lengths.size()) - 1;
  int k = 0;
  while (k < n - 1 && length > lengths[size_t(k) + 1]) ++k;
  const double piece = lengths[size_t(k) + 1] - lengths[size_t(k)];
  const double within = piece > 0 ? std::clamp((length - lengths[size_t(k)]) / piece, 0.0, 1.0) : 0.0;
  return (k + within) / n;
}
}  // namespace

// kindSet has to be the one the hit was found with, since another set may divide the same ruler
// into different segments.
UCPointD CSnap::HitPoint(const HIT &hit, int kindSet) {
  return hit.ruler ? PointOf(hit.ruler, PathOf(hit.ruler, kindSet), hit.segment, hit.t) : UCPointD();
}

// Finds the spot on one ruler nearest to point, in ruler units. A limit of zero or less means
// none; otherwise only a distance strictly below it counts. hit is written only on success and
// then marked as not owned, so a caller that built the ruler has to set that flag itself.
int CSnap::HitTest(QVRulerObject *ruler, const UCPointD &point, double limit, int kindSet, double factor, HIT &hit) {
  if (!ruler) return 0;
  const Path path = PathOf(ruler, kindSet);
  if (path == kNoPath) return 0;
  const int segments = SegmentCount(ruler, path);
  double best = limit > 0 ? limit : 1e300;
  int found = 0;
  const auto offer = [&](int segment, double t, double d) {
    if (d >= best) return;
    best = d;
    hit.segment = segment;
    hit.t = t;
    hit.distance = d;
    hit.ruler = ruler;
    hit.owned = 0;
    found = 1;
  };
  const double step = 32.0 * factor;
  for (int i = 0; i < segments; ++i) {
    if (path == kPolygon) {
      const UCPointD a = PointOf(ruler, path, i, 0), b = PointOf(ruler, path, i, 1);
      double foot[2], t = 0;
      const double d = ulPtPosOnLine(point.x, point.y, a.x, a.y, b.x, b.y, foot, &t);
      offer(i, t, d);
      continue;
    }
    // The nearest sample, then the chords either side of it.
    const int n = SampleCount(ruler, path, i, step);
    std::vector<UCPointD> samples(size_t(n) + 1);
    // Once there is a hit, a curve with no sample within one and a half times its distance is
    // passed over. The margin is needed because a chord can run nearer to the point than its ends
    // do.
    const double gate = found ? 1.5 * best : 1e300;
    int nearest = -1;
    // The square of 1e300 would overflow, so an open gate is used as it is.
    double nearestSq = gate < 1e150 ? gate * gate : 1e300;
    for (int k = 0; k <= n; ++k) {
      samples[size_t(k)] = PointOf(ruler, path, i, double(k) / n);
      const double dx = samples[size_t(k)].x - point.x, dy = samples[size_t(k)].y - point.y;
      if (dx * dx + dy * dy <= nearestSq) {
        nearestSq = dx * dx + dy * dy;
        nearest = k;
      }
    }
    if (nearest < 0) continue;
    for (int k = std::max(0, nearest - 1); k < std::min(n, nearest + 1); ++k) {
      const UCPointD &a = samples[size_t(k)], &b = samples[size_t(k) + 1];
      double foot[2], t = 0;
      const double d = ulPtPosOnLine(point.x, point.y, a.x, a.y, b.x, b.y, foot, &t);
      // Turns a place on chord k into a parameter of the whole segment: halfway along chord 3 of 8
      // is 0.4375.
      offer(i, (k + t) / n, d);
    }
  }
  return found;
}

// Picks the nearest ruler among the given layers or, with null, among the target ruler layers of
// the current one. Returns 0 and leaves hit alone if none is in reach.
int CSnap::BeginHit(QVPageView *view, const UCTArray<QVLayer *> *layers, const UCPoint &point, HIT &hit, int kindSet) {
  QVLayerArray *array = view ? view->GetLayerArray() : nullptr;
  if (!array) return 0;
  const double factor = 9600.0 / PageResolution(view);
  const double scale = view->GetScale() > 0 ? view->GetScale() : 1.0;
  // The reach is 32 window pixels at any zoom: at 600 dpi and scale 2 that is 256 ruler units, or
  // 16 page pixels.
  const double limit = 32.0 * factor / scale;
  QVLayerPtrArray targets;
  if (layers)
    for (int i = 0; i < layers->GetSize(); ++i) targets.Add(layers->GetAt(i));
  else
    array->GetTargetRulerLayer(targets, array->GetCurrentLayer());
  const UCPointD p(point.x * factor, point.y * factor);
  int found = 0;
  for (int i = 0; i < targets.GetSize(); ++i) {
    QVLayer *layer = targets[i];
    if (!layer || !layer->IsRulerFunction() || layer->GetLayerType() == 0x800001 || !layer->IsVisibility()) continue;
    for (int r = 0; r < layer->GetRulerCount(); ++r) {
      // Nothing lies nearer than a ruler under the point; a limit of 0 would let any ruler win.
      if (found && hit.distance <= 0) return found;
      HIT candidate;
      // Strictly nearer only: of two at one distance the first found stays.
      if (HitTest(layer->GetRulerObject(r), p, found ? std::min(limit, hit.distance) : limit, kindSet, factor, candidate)) {
        hit = candidate;
        found = 1;
      }
    }
  }
  return found;
}

// Walks along the held ruler from the last hit to the spot nearest to position and produces the
// points between, so a quick move follows the line instead of cutting across. The search has no
// limit: the pointer stays on the ruler however far it strays.
void CSnap::FollowRuler(const UCPoint &position) {
  QVRulerObject *ruler = m_hit.ruler;
  HIT next;
  if (!HitTest(ruler, UCPointD(position.x * m_rulerFactor, position.y * m_rulerFactor), 0, 1, m_rulerFactor, next))
    return;
  const Path path = PathOf(ruler, 1);
  const int closed = ruler->IsClosed();
  const int segments = SegmentCount(ruler, path);
  const double step = 32.0 * m_rulerFactor;
  // Distances along the line, so that the positions produced lie evenly along curves too.
  std::vector<std::vector<double>> lengths;
  std::vector<double> starts(size_t(segments) + 1, 0.0);
  for (int i = 0; i < segments; ++i) {
    lengths.push_back(SegmentLengths(ruler, path, i, step));
    starts[size_t(i) + 1] = starts[size_t(i)] + lengths.back().back();
  }
  const double total = starts.back();
  auto arc = [&](const HIT &h) { return starts[size_t(h.segment)] + LengthAt(lengths[size_t(h.segment)], h.t); };
  auto at = [&](double s) {
    // The double fmod also brings negative distances onto the loop: with a total of 1000, -50
    // becomes 950.
    if (closed && total > 0) s = std::fmod(std::fmod(s, total) + total, total);
    int i = 0;
    while (i < segments - 1 && s > starts[size_t(i) + 1]) ++i;
    return PointOf(ruler, path, i, ParameterAt(lengths[size_t(i)], s - starts[size_t(i)]));
  };
  const double s0 = arc(m_hit);
  double s1 = arc(next);
  // A closed ruler is followed the shorter way round. From 950 to 50 on a loop of 1000 the gap is
  // 900, so s1 becomes 1050 and the walk goes 100 forward across the seam.
  if (closed && std::fabs(s1 - s0) > total / 2) s1 += s1 > s0 ? -total : total;
  const int dir = s1 >= s0 ? 1 : -1;
  const int straight = path == kPolygon;
  // Pieces end at each vertex crossed; on a straight ruler a vertex carries a break mark.
  double from = s0;
  while (dir * (s1 - from) > 1e-9) {
    double vertex = s1;
    // Looks for the nearest vertex ahead. s1 may lie outside the loop's own range, so vertices of
    // the laps before and after are tried too: with four sides of 250, k = 4 is vertex 0 at 1000,
    // which splits the walk from 950 to 1050.
    for (int k = -segments - 1; k <= 2 * segments + 1; ++k) {
      const double base = closed ? std::floor(k / double(segments)) * total : 0.0;
      const int idx = closed ? ((k % segments) + segments) % segments : k;
      if (idx < 0 || idx > segments) continue;
      const double v = base + starts[size_t(idx)];
      if (dir * (v - from) > 1e-9 && dir * (vertex - v) > 1e-9) vertex = v;
    }
    const double piece = std::fabs(vertex - from);
    const int count = straight ? std::max(2, static_cast<int>(piece / step))
                               : std::clamp(static_cast<int>(std::ceil(piece / step)), 1, 64);
    for (int k = 1; k <= count; ++k) {
      const UCPointD p = at(from + (vertex - from) * k / count);
      Produce(RulerToPage(p), straight && m_mode == kRuler && k == count && vertex != s1);
    }
    from = vertex;
  }
  // A pointer that did not advance along the ruler still gets its point, so the output is not
  // empty.
  if (m_output.GetSize() == 0) Produce(RulerToPage(at(s1)), 0);
  // The loop marks only vertices it passes; one that the pointer stops on exactly is marked here.
  if (straight && m_mode == kRuler && (next.t == 0 || next.t == 1) && m_output.GetSize())
    m_breaks[m_output.GetSize() - 1] = 1;
  // HitTest clears this flag in its result. If it were not carried over, Reset would not delete a
  // ruler built for the gesture.
  next.owned = m_hit.owned;
  m_hit = next;
}

namespace {
// Adds a vertex on the line of the last segment so that the line reaches far from the first vertex.
void Extend(std::vector<UCPointD> &v, double far) {
  if (v.size() < 2) return;
  const UCPointD o = v.front(), last = v.back();
  if (std::hypot(last.x - o.x, last.y - o.y) >= far) return;
  // Repeated end vertices give no direction, so the search goes back to one that differs. If all
  // coincide, nothing is added.
  size_t i = v.size() - 2;
  while (i > 0 && v[i].x == last.x && v[i].y == last.y) --i;
  const double dx = last.x - v[i].x, dy = last.y - v[i].y, len = std::hypot(dx, dy);
  if (len <= 0) return;
  const double ux = dx / len, uy = dy / len;
  // |last + s u - o| = far, the root ahead.
  const double bx = last.x - o.x, by = last.y - o.y;
  const double b = bx * ux + by * uy, cc = bx * bx + by * by - far * far;
  // With o at 0, last at 30 on a line running straight away from it and far = 100, b is 30, cc is
  // -9100 and s is -30 + 100 = 70. last lies within far of o here, so cc is negative and s
  // positive.
  const double s = -b + std::sqrt(std::max(0.0, b * b - cc));
  v.emplace_back(last.x + s * ux, last.y + s * uy);
}
}  // namespace

// Turns a copy of the ruler's path about its first vertex until it passes through the press, and
// follows that copy; the layer's own ruler is not changed. Returns 0 with fewer than two vertices
// or if the copy is out of reach of the press.
int CSnap::SetUpFreeEmit(const UCPoint &point) {
  auto *emit = dynamic_cast<QVRulerFreeEmit *>(m_view->GetLayerArray()->GetRulerObject(QVRulerFreeEmit::kType, 1, 1, 1, 0));
  if (!emit || emit->GetVertexCount() < 2) return 0;
  std::vector<UCPointD> v;
  for (int i = 0; i < emit->GetVertexCount(); ++i) v.push_back(emit->GetPoint(i));
  UCSize size;
  m_view->GetPageSize(size);
  const UCPointD o = v.front();
  double far = 0;
  for (UCPointD c : {UCPointD(0, 0), UCPointD(size.cx, 0), UCPointD(0, size.cy), UCPointD(size.cx, size.cy)})
    far = std::max(far, std::hypot(c.x * m_rulerFactor - o.x, c.y * m_rulerFactor - o.y));
  // Half as far again as the farthest page corner, so the extended path ends off the page
  // whichever way it is turned.
  far *= 1.5;
  Extend(v, far);
  const UCPointD press(point.x * m_rulerFactor, point.y * m_rulerFactor);
  const double d = std::hypot(press.x - o.x, press.y - o.y);
  for (size_t i = 1; i < v.size(); ++i) {
    // Stops at the first vertex farther out than the press. The vertex before it is then no
    // farther than d, so the segment reaches that distance, which the halving below relies on.
    if (std::hypot(v[i].x - o.x, v[i].y - o.y) <= d) continue;
    // The point at distance d on the segment before this vertex.
    double t = 0;
    const UCPointD a = v[i - 1], b = v[i];
    double lo = 0, hi = 1;
    for (int k = 0; k < 40; ++k) {
      t = (lo + hi) / 2;
      const double x = a.x + (b.x - a.x) * t - o.x, y = a.y + (b.y - a.y) * t - o.y;
      (std::hypot(x, y) < d ? lo : hi) = t;
    }
    const UCPointD q(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t);
    const double turn = std::atan2(press.y - o.y, press.x - o.x) - std::atan2(q.y - o.y, q.x - o.x);
    const double cs = std::cos(turn), sn = std::sin(turn);
    for (size_t k = 1; k < v.size(); ++k) {
      const double x = v[k].x - o.x, y = v[k].y - o.y;
      v[k] = UCPointD(o.x + x * cs - y * sn, o.y + x * sn + y * cs);
    }
    break;
  }
  Extend(v, far);
  auto ruler = std::make_unique<QVRulerObject>(0);
  ruler->AddVertices(v.data(), static_cast<int>(v.size()));
  const double scale = m_view->GetScale() > 0 ? m_view->GetScale() : 1.0;
  HIT hit;
  if (!HitTest(ruler.get(), press, 32 * m_rulerFactor / scale, 1, m_rulerFactor, hit)) return 0;
  // m_hit takes the ruler over and Reset deletes it. On the return above, the unique_ptr does so
  // instead.
  hit.ruler = ruler.release();
  hit.owned = 1;
  m_hit = hit;
  return 1;
}

// Builds the ellipse through the press from the ruler's centre, rotation and flatness, as a closed
// spline of 64 vertices that FollowRuler can walk like any other ruler.
int CSnap::SetUpCircle(const UCPoint &point) {
  auto *circles =
      dynamic_cast<QVRulerCircles *>(m_view->GetLayerArray()->GetRulerObject(QVRulerCircles::kType, 1, 1, 1, 0));
  if (!circles) return 0;
  const UCPointD c = circles->GetPoint(0);
  const double a = circles->GetRotation() * kPi / 180.0, cs = std::cos(a), sn = std::sin(a);
  // The ruler's flatness is its first axis over its second; here the second is squeezed.
  const double flat = circles->GetFlatness() > 0 ? 1.0 / circles->GetFlatness() : 1.0;
  const double px = point.x * m_rulerFactor - c.x, py = point.y * m_rulerFactor - c.y;
  // Turns the press into the ellipse's own axes and undoes the squeeze, so its distance from the
  // centre is the radius. With a flatness of 2, flat is 0.5: a press at 30 and 20 along the axes
  // gives u = 30, v = 40 and a radius of 50.
  const double u = px * cs + py * sn, v = (-px * sn + py * cs) / flat;
  const double radius = std::hypot(u, v);
  std::vector<UCPointD> vertices;
  for (int k = 0; k < 64; ++k) {
    const double phi = (k * 360.0 / 64 + 90) * kPi / 180.0;
    const double x = radius * std::cos(phi), y = radius * std::sin(phi) * flat;
    vertices.emplace_back(c.x + x * cs - y * sn, c.y + x * sn + y * cs);
  }
  auto ruler = std::make_unique<QVRulerObject>(1);
  ruler->AddVertices(vertices.data(), static_cast<int>(vertices.size()));
  ruler->SetClosed(1);
  const double scale = m_view->GetScale() > 0 ? m_view->GetScale() : 1.0;
  HIT hit;
  if (!HitTest(ruler.get(), UCPointD(point.x * m_rulerFactor, point.y * m_rulerFactor), 32 * m_rulerFactor / scale, 1, m_rulerFactor, hit))
    return 0;
  hit.ruler = ruler.release();
  hit.owned = 1;
  m_hit = hit;
  return 1;
}

// Snaps x and y separately, each to the nearest line within 16 window pixels, and produces a point
// even if neither is caught. m_guideFlags remembers the outcome for the next call: 2 for x, 1 for
// y, 3 for a crossing.
int CSnap::SnapGuide(const UCPoint &position) {
  const int radius = std::max(1, m_view->WindowToPageLength(16));
  const double res = PageResolution(m_view);
  QVLayerArray *layers = m_view->GetLayerArray();
  int bestX = radius + 1, bestY = radius + 1, heldX = 0, heldY = 0;
  for (int i = 0; layers && i < layers->GetCount(); ++i) {
    QVLayer *layer = layers->GetLayer(i);
    if (!layer || !layer->IsVisibility()) continue;
    if (m_view->IsSnapGuide() && layer->IsGuideLayer()) {
      auto *guides = static_cast<QVGuideLayer *>(layer);
      for (int g = 0; g < guides->GetGuideCount(); ++g) {
        QVGuideLayer::_tagGUIDEDATA data;
        guides->GetGuideData(data, g);
        const int h = data.position.GetAsPixel(res);
        if (data.orientation == 1) {
          if (h > position.x - radius && h < position.x + radius) HoldLine(h, position.x, radius, bestX, heldX);
        } else if (h > position.y - radius && h < position.y + radius) {
          // A horizontal line holds y one pixel past its own position, and the distance is
          // measured to that pixel. The grid below does the same.
          HoldLine(h + 1, position.y, radius, bestY, heldY);
        }
      }
    } else if (m_view->IsSnapGrid() && layer->GetLayerType() == QVKIND_GRID) {
      auto *grid = static_cast<QVGridLayer *>(layer);
      double spacing = 0;
      int divisions = 0;
      if (!grid->GetGridInfo(m_view->GetScale(), 0, spacing, divisions) || divisions <= 0) continue;
      const double step = spacing / divisions;
      if (step <= 0) continue;
      UCSize size;
      m_view->GetPageSize(size);
      const double ox = grid->GetOriginX().GetAsPixelD(res), oy = grid->GetOriginY().GetAsPixelD(res);
      // Only the two lines either side of the position can be near enough.
      for (double k = std::floor((position.x - ox) / step); k <= std::floor((position.x - ox) / step) + 1; ++k) {
        const int h = static_cast<int>(std::lround(ox + k * step));
        if (h >= 0 && h <= size.cx) HoldLine(h, position.x, radius, bestX, heldX);
      }
      for (double k = std::floor((position.y - oy) / step); k <= std::floor((position.y - oy) / step) + 1; ++k) {
        const int h = static_cast<int>(std::lround(oy + k * step));
        if (h >= 0 && h <= size.cy) HoldLine(h + 1, position.y, radius, bestY, heldY);
      }
    }
  }
  int flags = 0;
  UCPoint p = position;
  if (bestX <= radius) {
    p.x = heldX;
    flags |= 2;
  }
  if (bestY <= radius) {
    p.y = heldY;
    flags |= 1;
  }
  // Going from a horizontal line straight to a vertical one, or back, adds the corner where they
  // cross. From (120, 200) on the one to (300, 260) on the other, (300, 200) comes first, with a
  // break mark.
  if (m_guideFlags == 1 && flags == 2 && p.x != m_lastGuide.x && p.y != m_lastGuide.y)
    Produce(UCPoint(p.x, m_lastGuide.y), 1);
  else if (m_guideFlags == 2 && flags == 1 && p.x != m_lastGuide.x && p.y != m_lastGuide.y)
    Produce(UCPoint(m_lastGuide.x, p.y), 1);
  Produce(p, flags == 3);
  m_guideFlags = flags;
  m_lastGuide = p;
  return flags != 0;
}

// Takes the listed direction nearest in angle and measures along it by the cosine of the
// difference. A pointer 100 pixels away at 50 degrees, with 30 the nearest, gives a length of 94
// and lands 81 across and 47 down from the start.
UCPoint CSnap::ProjectSpecial(const UCPoint &position) const {
  const double dx = position.x - m_start.x, dy = position.y - m_start.y;
  const double theta = Degree360(std::atan2(dy, dx) * 180.0 / kPi);
  double best = 0, bestDiff = 1e9;
  for (double candidate : m_snapDegree) {
    const double d = Degree360(candidate - theta);
    const double diff = std::min(d, 360.0 - d);
    if (diff < bestDiff) {
      bestDiff = diff;
      best = candidate;
    }
  }
  const double length = std::hypot(dx, dy) * std::fabs(std::cos(bestDiff * kPi / 180.0));
  const double a = best * kPi / 180.0;
  return RoundPoint(m_start.x + length * std::cos(a), m_start.y + length * std::sin(a));
}

// Fixes the target for the angle from the start to position and enters sub-state 1, in which Track
// follows it. With no ruler the target is the start itself, and ProjectVanish then returns the
// start for every position.
void CSnap::ChooseDirection(const UCPoint &position) {
  const double angle = Degree360(std::atan2(position.y - m_start.y, position.x - m_start.x) * 180.0 / kPi);
  QVLayerArray *layers = m_view ? m_view->GetLayerArray() : nullptr;
  auto *r = layers ? dynamic_cast<QVRulerVanishV3 *>(layers->GetRulerObject(QVRulerVanishV3::kType, 1, 1, 1, 0)) : nullptr;
  int index = 0;
  m_target = r ? r->GetSnapVanishPoint(UCPointD(m_start.x, m_start.y), angle, PageResolution(m_view), index)
               : UCPointD(m_start.x, m_start.y);
  m_subState = 1;
}

// Stores positions while the vanish direction is open and returns 1 once it is chosen. In
// sub-state 3, after Tab, a position is taken only when the pointer has moved and Tab is up,
// unless it is the final one.
int CSnap::CachePoint(const UCPoint &position, float size, float angle, float rate, int final) {
  if (m_mode != kVanish) return 0;
  if (m_subState == 3) {
    if (position == m_start && !final) return 0;
    // While Tab is held the stroke only aims.
    if (ulGetKeyState(VK_TAB) && !final) return 0;
  } else if (m_subState != 2) {
    return 0;
  }
  m_cache.Add(POINT_CACHE{position.x, position.y, size, angle, rate});
  UCPointD a, b;
  m_view->PageToWindowPointD(a, m_start.x, m_start.y);
  m_view->PageToWindowPointD(b, position.x, position.y);
  const double dx = b.x - a.x, dy = b.y - a.y;
  // Measured in window pixels, so the zoom does not matter; 1024 is 32 squared. A move of 30 by 10
  // gives 1000 and waits on, up to 200 milliseconds, while 24 by 24 gives 1152 and decides at
  // once.
  if (final || m_subState == 3 || dx * dx + dy * dy > 1024 || timeGetTime() - m_waitStart > 200) {
    ChooseDirection(position);
    return 1;
  }
  return 0;
}

void CSnap::SetReplaying(int on) {
  m_replaying = on;
  if (!on) {
    // The direction is taken from the last replayed point, so the replay has to end before another
    // Track empties m_output.
    if (m_output.GetSize()) SetDirection(m_output.GetAt(m_output.GetSize() - 1));
    m_cache.SetSize(0);
  }
}

UCPoint CSnap::ProjectVanish(const UCPoint &position) const {
  double foot[2], t = 0;
  if (m_target.x == m_start.x && m_target.y == m_start.y) return m_start;
  ulPtPosOnLine2(position.x, position.y, m_start.x, m_start.y, m_target.x, m_target.y, foot, &t);
  return RoundPoint(foot[0], foot[1]);
}

// Each call empties the arrays first, so the points of the last one must be taken before it. In
// vanish mode nothing is produced outside sub-state 1.
int CSnap::Track(const UCPoint &position) {
  m_output.SetSize(0);
  m_breaks.SetSize(0);
  switch (m_mode) {
    case kGuide:
      SnapGuide(position);
      break;
    case kRuler:
    case kFreeEmit:
    case kCircles:
      FollowRuler(position);
      break;
    case kVector:
      Produce(Magnet(position), 0);
      break;
    case kConcentrate:
    case kParallel:
      Produce(ProjectSpecial(position), 0);
      break;
    case kVanish: {
      if (m_subState != 1) break;
      const UCPoint p = ProjectVanish(position);
      // Tab begins a new leg: the point reached becomes the start, with a break mark, and
      // sub-state 3 waits for the next direction. Replayed points skip this and the test for
      // turning back, so a replay cannot reopen the choice it follows.
      if (!m_replaying && ulGetKeyState(VK_TAB)) {
        m_start = p;
        m_subState = 3;
        m_reversalCheck = 0;
        Produce(p, 1);
      } else if (!m_replaying && m_reversalCheck &&
                 double(p.x - m_start.x) * m_direction.x + double(p.y - m_start.y) * m_direction.y < 0) {
        // Turned back past the start: the direction is chosen again.
        Produce(m_start, 0);
        // Positions are collected afresh from here. The result is 0 although m_output holds the
        // start point.
        m_cache.SetSize(0);
        m_subState = 2;
        m_waitStart = timeGetTime();
        return 0;
      } else {
        Produce(p, 0);
      }
      break;
    }
    default:
      break;
  }
  return m_output.GetSize() != 0;
}

// Applies the mode to the last position. Reset has to come at the end, because it empties the
// output the position is read from and deletes an owned ruler. A vanish gesture with its direction
// still open leaves position as given.
void CSnap::End(UCPoint &position) {
  if (m_mode == kGuide) {
    m_output.SetSize(0);
    m_breaks.SetSize(0);
    SnapGuide(position);
    position = m_lastGuide;
  } else if (m_mode == kConcentrate || m_mode == kParallel) {
    position = ProjectSpecial(position);
  } else if (m_mode == kVector) {
    position = Magnet(position);
  } else if (m_mode == kVanish && m_subState == 1) {
    position = ProjectVanish(position);
  } else if (m_mode == kRuler || m_mode == kFreeEmit || m_mode == kCircles) {
    FollowRuler(position);
    if (m_output.GetSize()) position = m_output.GetAt(m_output.GetSize() - 1);
  }
  Reset();
}

CSnapSymmetry &CSnapSymmetry::Get() {
  static CSnapSymmetry instance;
  return instance;
}

void CSnapSymmetry::Reset() { *this = CSnapSymmetry(); }

// Copies the settings of the symmetry ruler. Each early return leaves the defaults set by Reset,
// so nothing of an earlier view remains.
void CSnapSymmetry::Update(QVPageView *view) {
  Reset();
  if (!view || !view->IsSnap() || !view->GetLayerArray()) return;
  auto *ruler = dynamic_cast<QVRulerSymmetry *>(view->GetLayerArray()->GetRulerObject(QVRulerSymmetry::kType, 1, 1, 1, 0));
  if (!ruler) return;
  const double res = PageResolution(view);
  const UCPointD *first = ruler->GetPointDirect(0);
  m_count = ruler->GetSymmetricCount();
  m_point = ruler->GetSymmetryMode() != 0;
  m_angle = ruler->GetSymmetryAngle();
  // Ruler units to page pixels: at 600 dpi 4800 becomes 300.
  m_centre = UCPointD(first->x * res / 9600.0, first->y * res / 9600.0);
}

UCPointD CSnapSymmetry::TransformPointD(const UCPointD &point, int copy) const {
  return TransformPointD(point, copy, m_centre);
}

// Copy 0 is the point itself. Otherwise the point is turned about the centre or mirrored at axes
// through it, as m_point tells.
UCPointD CSnapSymmetry::TransformPointD(const UCPointD &point, int copy, const UCPointD &centre) const {
  if (copy <= 0) return point;
  if (m_point) {
    if (m_count <= 1) return point;
    const double a = copy * 2.0 * kPi / m_count;
    // Turning is done about the middle of the centre pixel. With a count of 4 and the centre at
    // (100, 100), copy 1 takes (110.5, 100.5) to (100.5, 110.5).
    const double cx = centre.x + 0.5, cy = centre.y + 0.5;
    const double x = point.x - cx, y = point.y - cy;
    return UCPointD(cx + x * std::cos(a) - y * std::sin(a), cy + x * std::sin(a) + y * std::cos(a));
  }
  const double a = m_angle * kPi / 180.0, c = std::cos(a), s = std::sin(a);
  const double rx = point.x - centre.x, ry = point.y - centre.y;
  // Turns the offset into the axes' frame, where a mirror is a change of sign. At angle 0 with the
  // centre at 100, copy 1 takes x from 110 to 90.
  double x = rx * c + ry * s, y = -rx * s + ry * c;
  if (m_count == 2 && copy == 1) {
    x = -x;
  } else if (m_count == 4) {
    // With four copies, 1 mirrors x, 2 both and 3 only y, so they go round the quarters in order.
    if (copy == 1 || copy == 2) x = -x;
    if (copy == 2 || copy == 3) y = -y;
  }
  return UCPointD(centre.x + x * c - y * s, centre.y + x * s + y * c);
}

UCPoint CSnapSymmetry::TransformPoint(const UCPoint &point, int copy) const {
  return TransformPoint(point, copy, m_centre);
}

UCPoint CSnapSymmetry::TransformPoint(const UCPoint &point, int copy, const UCPointD &centre) const {
  const UCPointD p = TransformPointD(UCPointD(point.x, point.y), copy, centre);
  return RoundPoint(p.x, p.y);
}
