/*
 * Runs pen samples through a chain of stages. Sampling() stamps each sample with its distance
 * along the stroke, InOutSampling() holds it until its taper is known, LineSampling() picks the
 * stroke points, PresSampling() thins the pressures and CurveSampling() joins the points into
 * quadratic segments. Distance ties the pressures to the points, so the pressure list must stay in
 * ascending distance. Init() comes first, then StartSampling(), one Sampling() call per sample and
 * EndSampling(). Each Sampling() call empties the stroke, curve and pressure tables, so its
 * results must be read before the next.
 */
#include "core/legacy/qvvectorsampling.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kBandAngle = 1.3962634015954636;  // 80 degrees
// A right angle in radians: the sine runs from 0 to 1 over it, which shapes the tapers.
constexpr double kQuarter = 90.0 * 2.0 * 3.141592653589793 / 360.0;
constexpr int kTableStep = 256;
constexpr int kMaxWaiting = 200;

// Capacity grows in steps of 256, so a need of 300 reserves 512. Growing moves the entries and
// invalidates references into the table.
template <class T>
void Grow(std::vector<T> &v, size_t need) {
  if (v.capacity() < need) v.reserve((need + kTableStep - 1) / kTableStep * kTableStep);
}

tagPOINT PointOf(const _VSTROKE &s) { return tagPOINT{s.x, s.y}; }

}  // namespace

template <class Node>
void QVVSampleList<Node>::Reset() {
  if (m_nodes.empty()) Grow(m_nodes, kTableStep);
  m_nodes.resize(1);
  m_head = m_tail = m_free = 0;
}

template <class Node>
void QVVSampleList<Node>::Realloc(int n) {
  if (m_nodes.empty()) Reset();
  Grow(m_nodes, static_cast<size_t>(std::max(n, 1)));
}

template <class Node>
int QVVSampleList<Node>::New() {
  // Without node 0 in place the first real node would get index 0, which reads as none.
  if (m_nodes.empty()) Reset();
  int i = m_free;
  if (i) {
    // The last free node names itself, which has to become 0 here or the same node would be handed
    // out again.
    const int next = At(i).recycle;
    m_free = next == i ? 0 : next;
  } else {
    Grow(m_nodes, m_nodes.size() + 1);
    m_nodes.emplace_back();
    i = GetCount() - 1;
  }
  At(i) = Node{};
  return i;
}

template <class Node>
void QVVSampleList<Node>::LinkTail(int i) {
  Node &n = At(i);
  n.next = i;
  if (!m_tail) {
    n.prev = i;
    m_head = i;
  } else {
    n.prev = m_tail;
    At(m_tail).next = i;
  }
  m_tail = i;
}

template <class Node>
void QVVSampleList<Node>::LinkAfter(int i, int after) {
  Node &n = At(i);
  if (!after) {
    n.prev = i;
    // In an empty list the node links to itself both ways and becomes head and tail at once.
    n.next = m_head ? m_head : i;
    if (m_head) At(m_head).prev = i;
    if (!m_tail) m_tail = i;
    m_head = i;
    return;
  }
  const int next = Next(after);
  n.prev = after;
  n.next = next ? next : i;
  At(after).next = i;
  if (next)
    At(next).prev = i;
  else
    m_tail = i;
}

template <class Node>
void QVVSampleList<Node>::Del(int i) {
  // Both neighbours are read before the links are zeroed below. A neighbour left at an end gets a
  // link to itself: deleting 3 from the list 2, 3 makes 2 name 2. Next() of a deleted node gives
  // 0, so a caller walking the list must read it before Del().
  const int prev = Prev(i), next = Next(i);
  if (prev)
    At(prev).next = next ? next : prev;
  else
    m_head = next;
  if (next)
    At(next).prev = prev ? prev : next;
  else
    m_tail = prev;
  At(i).recycle = m_free ? m_free : i;
  At(i).prev = At(i).next = 0;
  m_free = i;
}

template <int Capacity>
void QVVSampleRing<Capacity>::Put(const _VSTROKE &s) {
  // Read and write are equal in a full ring as well as in an empty one; only put and taken tell
  // the two apart.
  if (Waiting() == Capacity) Take(1);
  strokes[static_cast<size_t>(write)] = s;
  write = (write + 1) % Capacity;
  ++put;
}

template <int Capacity>
void QVVSampleRing<Capacity>::Take(int n) {
  // The clamp makes a negative count take nothing, which Sampling() relies on when its run is
  // already empty and it passes waiting - 1.
  n = std::clamp(n, 0, Waiting());
  read = (read + n) % Capacity;
  taken += n;
}

void QVVectorSampling::Init() {
  if (m_init) return;
  m_live.Clear();
  m_curveRing.Clear();
  m_flicker.Clear();
  ResetTables();
  m_active = 0;
  m_init = 1;
}

// Clears what belongs to one stroke. The flicker ring, the last pen position and the temporary
// curve are left as they are.
void QVVectorSampling::ResetTables() {
  m_live.Clear();
  m_curveRing.Clear();
  m_strokes.clear();
  m_out.clear();
  m_curves.clear();
  m_curveBuf.clear();
  m_pres.clear();
  m_inOut.Reset();
  m_presList.Reset();
  m_cash.Reset();
  m_length = 0;
  m_runClosed = 0;
  m_anchor = _VSTROKE{};
}

int QVVectorSampling::StartSampling(float lineTolerance, float taperIn, float taperOut, float presTolerance,
                                    float cornerTolerance) {
  if (m_active || !m_init) return 0;
  m_lineTolerance = lineTolerance;
  m_taperIn = taperIn;
  m_taperOut = taperOut;
  m_presTolerance = presTolerance;
  m_cornerTolerance = cornerTolerance;
  m_active = 1;
  ResetTables();
  return 1;
}

// The tables stay filled after the stroke is closed. The count covers the points of the last
// Sampling() call, since each call starts with an empty table.
int QVVectorSampling::EndSampling() {
  if (!m_active) return 0;
  m_active = 0;
  return GetStrokeCount();
}

// Drops the stroke but keeps the object initialized, so StartSampling() works again at once; after
// Release() Init() has to come first.
void QVVectorSampling::Cleanup() {
  if (!m_init) return;
  ResetTables();
  m_flicker.Clear();
  m_active = 0;
}

// The assigned temporary runs Release() in its own destructor, and the m_init test ends that call
// at once; without it the calls would never end. The layer is carried over because the assignment
// replaces the base class part too.
void QVVectorSampling::Release() {
  if (!m_init) return;
  QVLayer *layer = m_layer;
  *this = QVVectorSampling{};
  m_layer = layer;
}

int QVVectorSampling::Sampling(int x, int y, float scale, float direct, float flat, int index, int endKind) {
  if (!m_active) return 0;
  m_strokes.clear();
  m_curves.clear();
  m_pres.clear();
  // The first sample adds no length, because m_lastX and m_lastY may still hold the end of an
  // earlier stroke.
  if (endKind != 1) m_length += static_cast<float>(PointLength(m_lastX, m_lastY, x, y));
  m_lastX = x;
  m_lastY = y;
  const _VSTROKE sample{x, y, scale, direct, flat, m_length, index, endKind, 0};
  const int released = InOutSampling(sample);
  if (!released) return 0;
  const std::vector<_VSTROKE> out = m_out;
  for (const _VSTROKE &s : out) {
    m_live.Put(s);
    // Forcing a stroke point at 200 waiting samples keeps the run below the ring's 256 places,
    // where Put() would start to drop the oldest.
    if (m_live.Waiting() == kMaxWaiting) {
      PresSampling(m_presTolerance, 0, kMaxWaiting - 1);
      m_live.Take(kMaxWaiting);
      AddStroke(s);
    } else if (const int p = LineSampling(m_lineTolerance); p >= 0) {
      PresSampling(m_presTolerance, 0, p);
      AddStroke(m_live.At(p));
      // Sample p stays in the ring as the origin of the next run.
      m_live.Take(p);
    }
    if (s.endKind != 0) {
      // The stroke's last sample starts no later run, so its own pressure is taken now.
      const int waiting = m_live.Waiting();
      const int last = s.endKind == 2 ? waiting - 1 : waiting - 2;
      if (last >= 0) PresSampling(m_presTolerance, 0, last);
      // The point may have been added just above; AddStroke() drops the repeat.
      AddStroke(s);
      m_live.Take(waiting - 1);
    }
  }
  if (!m_strokes.empty()) CurveSampling(m_strokes.data(), GetStrokeCount());
  return GetCurveCount();
}

// Looks for a waiting sample that leaves a band around the chord from the oldest to the newest
// one. The band reaches the tolerance d to each side and a little past both ends. Returns the
// sample's index, or -1 while the run still passes for straight.
int QVVectorSampling::LineSampling(float tolerance) {
  const int waiting = m_live.Waiting();
  if (waiting < 1) return -1;
  const double d = tolerance;
  const _VSTROKE &o = m_live.At(0), &n = m_live.At(waiting - 1);
  // A chord this short has no usable direction, and one of length zero has none at all.
  if (PointLength(o.x, o.y, n.x, n.y) <= d) return -1;
  const double theta = RotCalc(PointOf(o), PointOf(n));
  const double h = d / std::sin(kBandAngle);
  auto u = [](double phi) { return tagPOINTD{std::cos(phi), -std::sin(phi)}; };
  const tagPOINTD minus = u(RotNormal(theta - kBandAngle)), plus = u(RotNormal(theta + kBandAngle));
  const tagPOINTD c[4] = {{o.x - h * minus.x, o.y - h * minus.y},
                          {n.x + h * plus.x, n.y + h * plus.y},
                          {n.x + h * minus.x, n.y + h * minus.y},
                          {o.x - h * plus.x, o.y - h * plus.y}};
  const double a = PointLength(c[0], c[1]), b = PointLength(c[1], c[2]);
  // The scan goes from the newest sample back, so the latest one outside wins. Samples within 2 *
  // d of either end are passed over.
  for (int k = waiting - 2; k >= 1; --k) {
    const _VSTROKE &s = m_live.At(k);
    if (PointLength(s.x, s.y, n.x, n.y) <= 2 * d || PointLength(s.x, s.y, o.x, o.y) <= 2 * d) continue;
    double area = 0;
    for (int i = 0; i < 4; ++i) {
      const tagPOINTD &p = c[i], &q = c[(i + 1) % 4];
      // The four triangles from the sample to the band's sides add up to the band's area when it
      // lies inside and to more when outside. With d = 2 and a chord of 100 the band is about
      // 100.7 by 4, or 403; a sample 3 off the middle gives about 504 and is picked. The 1 added
      // in the test absorbs rounding.
      area += std::fabs((p.x - s.x) * (q.y - s.y) - (q.x - s.x) * (p.y - s.y)) / 2;
    }
    if (area > a * b + 1) return k;
  }
  return -1;
}

// Keeps the first and last sample of the range and those whose scale has moved by the tolerance
// since the last one kept. With tolerance 0.1, the scales 0.5, 0.55, 0.62, 0.65, 0.7 keep 0.5,
// 0.62 and, as the last, 0.7.
int QVVectorSampling::PresSampling(float tolerance, int first, int last) {
  if (first > last || last >= m_live.Waiting()) return 0;
  std::vector<char> marked(static_cast<size_t>(last - first + 1), 0);
  float reference = m_live.At(first).scale;
  for (int k = first; k <= last; ++k) {
    _VSTROKE &s = m_live.At(k);
    if (std::fabs(s.scale - reference) >= tolerance) {
      // Only a plain sample gets the mark 4; the start and end kinds must survive.
      if (s.endKind == 0) s.endKind = 4;
      marked[static_cast<size_t>(k - first)] = 1;
      reference = s.scale;
    }
  }
  int added = 0;
  for (int k = first; k <= last; ++k) {
    if (k != first && k != last && !marked[static_cast<size_t>(k - first)]) continue;
    const _VSTROKE &s = m_live.At(k);
    const int tail = m_presList.GetTail();
    // A run begins with the sample that ended the one before, so its pressure is often in the list
    // already. A second node at the same distance would leave a gap of zero to interpolate over.
    if (tail && m_presList.At(tail).pres.distance == s.distance) continue;
    AddPresList(_VVPRESSURE{s.scale, s.flat, s.direct, s.distance});
    added = 1;
  }
  return added;
}

// Gives the mean of the last n positions and scales. The ring holds 16, so a larger n averages 16
// at most, and n below 1 counts as 1. StartSampling() does not empty the ring; without
// InitFlicker() the mean reaches back into the previous stroke.
void QVVectorSampling::FlickerReduction(int x, int y, float scale, int &outX, int &outY, float &outScale, int n) {
  m_flicker.Put(_VSTROKE{x, y, scale, 0, 0, 0, 0, 0, 0});
  const int waiting = m_flicker.Waiting();
  const int m = std::max(1, std::min(n, waiting));
  int64_t sx = 0, sy = 0;
  double ss = 0;
  for (int k = waiting - m; k < waiting; ++k) {
    sx += m_flicker.At(k).x;
    sy += m_flicker.At(k).y;
    ss += m_flicker.At(k).scale;
  }
  outX = static_cast<int>(sx / m);
  outY = static_cast<int>(sy / m);
  outScale = static_cast<float>(ss / m);
}

int QVVectorSampling::IsSharpCorner(const _VSTROKE &s0, const _VSTROKE &s1, const _VSTROKE &s2) const {
  return DistFromLine(PointOf(s0), PointOf(s2), PointOf(s1)) > m_cornerTolerance;
}

int QVVectorSampling::AddInOutBuf(const _VSTROKE &s) {
  const int i = m_inOut.New();
  m_inOut.At(i).stroke = s;
  m_inOut.LinkTail(i);
  return i;
}

void QVVectorSampling::ReleaseInOut(int node) {
  m_out.push_back(m_inOut.At(node).stroke);
  m_inOut.Del(node);
}

float QVVectorSampling::InsertInOut(float t) {
  for (int k = m_inOut.GetHead(); k; k = m_inOut.Next(k)) {
    const int next = m_inOut.Next(k);
    const _VSTROKE &a = m_inOut.At(k).stroke;
    // Of several nodes at the same distance the last one counts. A t outside the list gives 0 and
    // makes no node.
    if (a.distance == t && (!next || m_inOut.At(next).stroke.distance > t)) return a.scale;
    if (!next) return 0;
    const _VSTROKE b = m_inOut.At(next).stroke;
    if (a.distance < t && t < b.distance) {
      const _VSTROKE from = a;
      const float f = (t - from.distance) / (b.distance - from.distance);
      // The sample is worked out in full before New(), which may move the pool and leave the
      // reference a dangling.
      _VSTROKE s{};
      s.x = static_cast<int32_t>(from.x + (b.x - from.x) * static_cast<double>(f));
      s.y = static_cast<int32_t>(from.y + (b.y - from.y) * static_cast<double>(f));
      s.scale = from.scale + (b.scale - from.scale) * f;
      s.flat = from.flat + (b.flat - from.flat) * f;
      s.direct = static_cast<float>(RotNormal(from.direct + RotOffCalc(from.direct, b.direct) * f));
      s.distance = t;
      s.index = from.index;
      const int n = m_inOut.New();
      m_inOut.At(n).stroke = s;
      m_inOut.LinkAfter(n, k);
      return s.scale;
    }
  }
  return 0;
}

// Scales run from c at distance a to d at distance b along a quarter sine. For a taper in from 0
// to 40 towards scale 1, a node at 20 gets sin(45 degrees), about 0.71. When a equals b there is
// no span to divide by and the scales stay as they are.
void QVVectorSampling::SmoothInOut(int node, float a, float b, float c, float d, int in) {
  int last = 0;
  for (int k = node; k; k = m_inOut.Next(k)) {
    _VSTROKE s = m_inOut.At(k).stroke;
    if (a != b) {
      const double w = std::clamp((static_cast<double>(s.distance) - a) / (static_cast<double>(b) - a), 0.0, 1.0);
      s.scale = in ? static_cast<float>(c + std::sin(w * kQuarter) * (d - c))
                   : static_cast<float>(d + std::sin((1 - w) * kQuarter) * (c - d));
    }
    m_out.push_back(s);
    last = k;
    const int next = m_inOut.Next(k);
    if (!next || m_inOut.At(next).stroke.distance > b) break;
  }
  for (int k = node; k;) {
    const int next = m_inOut.Next(k);
    m_inOut.Del(k);
    if (k == last) break;
    k = next;
  }
}

// A sample can leave only when it is known to lie before the taper out, whose start moves on with
// the pen. Samples therefore wait in m_inOut until the stroke is longer than both tapers together,
// or ends.
int QVVectorSampling::InOutSampling(const _VSTROKE &s) {
  m_out.clear();
  const float in = m_taperIn, out = m_taperOut, length = s.distance;
  if (in + out == 0) {
    m_out.push_back(s);
    return 1;
  }
  AddInOutBuf(s);
  const auto releaseAll = [this] {
    while (const int h = m_inOut.GetHead()) ReleaseInOut(h);
  };
  const auto releaseBelow = [this](float t) {
    while (const int h = m_inOut.GetHead()) {
      if (!(m_inOut.At(h).stroke.distance < t)) break;
      ReleaseInOut(h);
    }
  };
  // Makes a node where the taper begins, lets everything before it out unchanged and brings the
  // rest down to 0. With a length of 100 and a taper of 20 it begins at 80.
  const auto taperOut = [&] {
    const float t = length - out;
    const float g = InsertInOut(t);
    releaseBelow(t);
    if (m_inOut.GetHead()) SmoothInOut(m_inOut.GetHead(), t, length, g, 0, 0);
  };
  const int head = m_inOut.GetHead();
  if (s.endKind == 2) {
    // The first sample is still waiting, so nothing has been let out yet and the taper in has to
    // be done here too.
    if (m_inOut.At(head).stroke.endKind == 1) {
      if (in != 0 && out == 0) {
        if (length < in) {
          SmoothInOut(head, 0, length, 0, s.scale, 1);
        } else {
          const float g = InsertInOut(in);
          SmoothInOut(m_inOut.GetHead(), 0, in, 0, g, 1);
          releaseAll();
        }
      } else if (in != 0) {
        // The length is shared in proportion to the tapers: 30 in and 10 out over a length of 20
        // split at 15. The first call deletes its nodes, so the second starts from the new head.
        const float split = length * in / (in + out);
        const float g = InsertInOut(split);
        SmoothInOut(m_inOut.GetHead(), 0, split, 0, g, 1);
        if (m_inOut.GetHead()) SmoothInOut(m_inOut.GetHead(), split, length, g, 0, 0);
      } else if (length < out) {
        SmoothInOut(head, 0, length, m_inOut.At(head).stroke.scale, 0, 0);
      } else {
        taperOut();
      }
    } else if (out == 0) {
      releaseAll();
    } else {
      taperOut();
    }
  } else if (in + out < length) {
    // Done once per stroke: the start sample leaves with this taper and later heads do not carry
    // its kind.
    if (m_inOut.At(head).stroke.endKind == 1 && in != 0) {
      const float g = InsertInOut(in);
      SmoothInOut(m_inOut.GetHead(), 0, in, 0, g, 1);
    }
    while (const int h = m_inOut.GetHead()) {
      const int next = m_inOut.Next(h);
      // The last node before length - out is held back, because InsertInOut() needs a neighbour on
      // each side when the stroke ends there.
      if (!next || !(m_inOut.At(next).stroke.distance < length - out)) break;
      ReleaseInOut(h);
    }
  }
  return GetTmpStrokeCount();
}

int QVVectorSampling::AddPresList(const _VVPRESSURE &p) {
  const int i = m_presList.New();
  m_presList.At(i).pres = p;
  m_presList.LinkTail(i);
  return i;
}

// The division needs p and q at different distances; the callers check that at lies strictly
// between them.
_VVPRESSURE QVVectorSampling::Between(const _VVPRESSURE &p, const _VVPRESSURE &q, float at) {
  const float f = (at - p.distance) / (q.distance - p.distance);
  return _VVPRESSURE{p.scale + (q.scale - p.scale) * f, p.flat + (q.flat - p.flat) * f,
                     static_cast<float>(RotNormal(p.direct + RotOffCalc(p.direct, q.direct) * f)), at};
}

// Both sequences are walked together in ascending distance. With nodes at 10 and 20, a sample at
// 15 gets a node halfway between their values. A sample before the first node or past the last
// gets none.
void QVVectorSampling::PresStrokeSync(const _VSTROKE *samples, int n) {
  int node = m_presList.GetHead();
  int i = 0;
  while (node && i < n) {
    const float e = m_presList.At(node).pres.distance, f = samples[i].distance;
    if (e == f) {
      node = m_presList.Next(node);
      ++i;
    } else if (e < f) {
      node = m_presList.Next(node);
    } else {
      const int prev = m_presList.Prev(node);
      if (prev && m_presList.At(prev).pres.distance < f) {
        const _VVPRESSURE between = Between(m_presList.At(prev).pres, m_presList.At(node).pres, f);
        const int k = m_presList.New();
        m_presList.At(k).pres = between;
        m_presList.LinkAfter(k, prev);
      }
      ++i;
    }
  }
}

// Hands out the pressures between distances a and b, with positions rescaled to the curve's own
// length. For nodes at 90, 150 and 210, a = 100, b = 200 and length 120, the positions are 0, 60
// and 120, the outer two interpolated; the node at 150 is returned. Fewer than two nodes hand out
// nothing and return 0.
template <class Out>
int QVVectorSampling::WalkPres(float length, float a, float b, Out out) const {
  const auto mapped = [&](const _VVPRESSURE &p) {
    _VVPRESSURE q = p;
    q.distance = b == a ? 0 : (p.distance - a) * length / (b - a);
    return q;
  };
  const auto at = [](_VVPRESSURE p, float position) {
    p.distance = position;
    return p;
  };
  int consumed = 0;
  bool started = false;
  int prev = m_presList.GetHead();
  for (int k = prev ? m_presList.Next(prev) : 0; k; prev = k, k = m_presList.Next(k)) {
    const _VVPRESSURE &p = m_presList.At(prev).pres, &q = m_presList.At(k).pres;
    if (!started) {
      if (p.distance == a) {
        out(at(p, 0));
      } else if (p.distance < a && a < q.distance) {
        out(at(Between(p, q, a), 0));
      } else {
        consumed = k;
        continue;
      }
      started = true;
      // A range without extent gets a single sample, the one with the larger scale.
      if (a == b) {
        out(at(q.scale > p.scale ? q : p, 0));
        break;
      }
    }
    // A node past the end gives the sample at the end instead, also right after the start.
    if (q.distance == b) {
      out(at(q, length));
      consumed = k;
      break;
    }
    if (p.distance < b && b < q.distance) {
      out(at(Between(p, q, b), length));
      break;
    }
    out(mapped(q));
    consumed = k;
  }
  return consumed;
}

// Stores the pressures in m_pres and frees the nodes the curve has passed. Segments must therefore
// be made in stroke order, as an earlier range can no longer be read afterwards.
void QVVectorSampling::SetCurvePres(_VCURVE &curve, float a, float b) {
  const int before = GetPresCount();
  curve.firstPres = before;
  const int consumed = WalkPres(curve.length, a, b, [this](const _VVPRESSURE &p) { m_pres.push_back(p); });
  curve.presCount = GetPresCount() - before;
  if (!consumed) return;
  // The last node read is kept, since the next curve starts at it or interpolates from it.
  for (int k = m_presList.GetHead(); k && k != consumed;) {
    const int next = m_presList.Next(k);
    m_presList.Del(k);
    k = next;
  }
}

void QVVectorSampling::SetTempCurvePres(float length, float a, float b) {
  WalkPres(length, a, b, [this](const _VVPRESSURE &p) { AddTempPres(p); });
}

// When the table is full the newest sample replaces the last one, so the curve's end pressure is
// still kept.
void QVVectorSampling::AddTempPres(const _VVPRESSURE &p) {
  if (m_tempPresCount == static_cast<int>(m_tempPres.size())) {
    m_tempPres.back() = p;
    return;
  }
  m_tempPres[static_cast<size_t>(m_tempPresCount++)] = p;
  ++m_tempCurve.presCount;
}

namespace {

_VCURVE CurveOf(const _VSTROKE &s0, const tagPOINT &control, const _VSTROKE &s2, double length) {
  _VCURVE c{};
  c.start = PointOf(s0);
  c.control = control;
  c.end = PointOf(s2);
  c.length = static_cast<float>(length);
  c.endIndex = s2.index;
  return c;
}

_VCURVE BezierOf(const _VSTROKE &s0, const _VSTROKE &s1, const _VSTROKE &s2) {
  const tagPOINT p[3] = {PointOf(s0), PointOf(s1), PointOf(s2)};
  return CurveOf(s0, p[1], s2, QVVectorMath::BezierLength2D(p, 64));
}

// A straight line is stored as a quadratic whose control point is the middle of its ends.
_VCURVE LineOf(const _VSTROKE &s0, const _VSTROKE &s1) {
  return CurveOf(s0, tagPOINT{(s0.x + s1.x) / 2, (s0.y + s1.y) / 2}, s1,
                 QVVectorMath::PointLength(PointOf(s0), PointOf(s1)));
}

}  // namespace

void QVVectorSampling::CreateBezierCurve(const _VSTROKE &s0, const _VSTROKE &s1, const _VSTROKE &s2) {
  _VCURVE c = BezierOf(s0, s1, s2);
  // This fills in the curve's pressure range, so it has to come before the curve is copied into
  // the table.
  SetCurvePres(c, s0.distance, s2.distance);
  m_curves.push_back(c);
}

void QVVectorSampling::CreateBezierLine(const _VSTROKE &s0, const _VSTROKE &s1) {
  _VCURVE c = LineOf(s0, s1);
  SetCurvePres(c, s0.distance, s1.distance);
  m_curves.push_back(c);
}

void QVVectorSampling::MakeTempCurve(const _VSTROKE &s0, const _VSTROKE &s1, const _VSTROKE &s2) {
  m_tempCurve = BezierOf(s0, s1, s2);
  m_tempPresCount = 0;
  SetTempCurvePres(m_tempCurve.length, s0.distance, s2.distance);
}

void QVVectorSampling::MakeTempLine(const _VSTROKE &s0, const _VSTROKE &s1) {
  m_tempCurve = LineOf(s0, s1);
  m_tempPresCount = 0;
  SetTempCurvePres(m_tempCurve.length, s0.distance, s1.distance);
}

// The preview is made before the segment, whose pressures consume the list's nodes.
int QVVectorSampling::CurveSampling(const _VSTROKE *samples, int n) {
  // Each waiting point becomes a control point, and the curves meet halfway between neighbours.
  // The points 0, 10, 20, 30 on a straight line, the last one closing, give a curve from 0 by 10
  // to 15 and one from 15 by 20 to 30. A point farther than the corner tolerance from the line
  // through its neighbours ends a segment instead.
  m_curves.clear();
  const double t = m_cornerTolerance;
  for (int i = 0; i < n; ++i) {
    const _VSTROKE &s = samples[i];
    const int before = m_curveRing.Waiting();
    if (before && m_curveRing.At(before - 1).x == s.x && m_curveRing.At(before - 1).y == s.y) continue;
    m_curveRing.Put(s);
    const bool closes = s.index == QVVSAMPLE_LAST_INDEX || (s.corner & 1);
    const int k = m_curveRing.Waiting();
    // A lone sample waits for a second. Leaving here keeps m_runClosed set, so the next round
    // still knows that a new run has begun.
    if (!closes && k < 2) continue;
    std::vector<_VSTROKE> l(static_cast<size_t>(k));
    for (int j = 0; j < k; ++j) l[static_cast<size_t>(j)] = m_curveRing.At(j);
    // r follows the number of samples left in the ring, while l and k keep the state from before
    // any were taken.
    int r = k;
    const bool fresh = m_runClosed || l[0].index == 0;
    if (l[0].index == 0) {
      m_anchor = l[0];
      m_curveRing.Take(1);
      r = k - 1;
    }
    bool corner = false;
    // l[0] is a corner seen from the anchor, so a line ends exactly on it and the anchor moves
    // there.
    if (!fresh && k > 1 && DistFromLine(PointOf(m_anchor), PointOf(l[1]), PointOf(l[0])) > t) {
      MakeTempLine(m_anchor, l[0]);
      CreateBezierLine(m_anchor, l[0]);
      m_anchor = l[0];
      m_curveRing.Take(1);
      --r;
      corner = true;
    }
    if ((closes || k > 2) && r != 0) {
      if (k == 3) {
        const double v = DistFromLine(PointOf(l[0]), PointOf(l[2]), PointOf(l[1]));
        if (v <= t && !fresh && !corner) {
          _VSTROKE m = l[1];
          m.x = (l[0].x + l[1].x) / 2;
          m.y = (l[0].y + l[1].y) / 2;
          m.distance = (l[0].distance + l[1].distance) * 0.5f;
          // The preview reaches the sample l[1] itself, while the lasting curve stops at the
          // midpoint m, where the next one will start.
          MakeTempCurve(m_anchor, l[0], l[1]);
          CreateBezierCurve(m_anchor, l[0], m);
          m_anchor = m;
          m_curveRing.Take(1);
          --r;
        } else if (v > t && !fresh && !corner) {
          // l[1] is the corner, so the curve ends on it instead of at a midpoint, and both points
          // are used up.
          MakeTempCurve(m_anchor, l[0], l[1]);
          CreateBezierCurve(m_anchor, l[0], l[1]);
          m_anchor = l[1];
          m_curveRing.Take(2);
          r -= 2;
        } else if (v > t) {
          MakeTempLine(l[0], l[1]);
          CreateBezierLine(l[0], l[1]);
          m_anchor = l[1];
          m_curveRing.Take(1);
          --r;
        }
      }
      if (closes) {
        // Two points left make a last curve, the first as control point and the second as end; a
        // single one is reached by a line.
        if (r == 2) {
          const _VSTROKE &c = k == 3 ? l[1] : l[0];
          const _VSTROKE &e = k == 3 ? l[2] : l[1];
          MakeTempCurve(m_anchor, c, e);
          CreateBezierCurve(m_anchor, c, e);
          m_anchor = e;
          m_curveRing.Take(2);
        } else if (r == 1) {
          const _VSTROKE e = l[static_cast<size_t>(k - 1)];
          MakeTempLine(m_anchor, e);
          CreateBezierLine(m_anchor, e);
          m_anchor = e;
          m_curveRing.Take(1);
        }
      }
    }
    m_runClosed = closes;
  }
  return GetCurveCount();
}

void QVVectorSampling::AddStroke(const _VSTROKE &s) {
  // Only a repeat of the position just added is dropped; a stroke may cross an older point again.
  if (!m_strokes.empty() && m_strokes.back().x == s.x && m_strokes.back().y == s.y) return;
  Grow(m_strokes, m_strokes.size() + 1);
  m_strokes.push_back(s);
}

void QVVectorSampling::AddStroke(const _VSTROKE *s, int n) {
  for (int i = 0; i < n; ++i) AddStroke(s[i]);
}

int QVVectorSampling::AddCash(const _VSMPCASH &record) {
  // The record overwrites the new node's links, so linking has to follow the copy.
  const int i = m_cash.New();
  m_cash.At(i) = record;
  m_cash.LinkTail(i);
  return i;
}

int QVVectorSampling::InsCash(int node, const _VSMPCASH &record) {
  const int i = m_cash.New();
  m_cash.At(i) = record;
  m_cash.LinkAfter(i, node);
  return i;
}

// The links are put back after clearing, so the node keeps its place in the list.
void QVVectorSampling::ClrCash(int i) {
  _VSMPCASH &c = m_cash.At(i);
  const int32_t next = c.next, prev = c.prev, recycle = c.recycle;
  c = _VSMPCASH{};
  c.next = next;
  c.prev = prev;
  c.recycle = recycle;
}

// Only the coordinates change; scale, direction and distance of both end samples are kept.
void QVVectorSampling::SetCashPoint(int i, const tagPOINT &p0, const tagPOINT &p1) {
  m_cash.At(i).point[0].x = p0.x;
  m_cash.At(i).point[0].y = p0.y;
  m_cash.At(i).point[1].x = p1.x;
  m_cash.At(i).point[1].y = p1.y;
}

void QVVectorSampling::GetCashPoint(int i, tagPOINT &p0, tagPOINT &p1) const {
  p0 = PointOf(m_cash.At(i).point[0]);
  p1 = PointOf(m_cash.At(i).point[1]);
}

// The list's members are defined in this file and not in the header, so other files can link only
// the node types named here.
template class QVVSampleList<_VSTROKELIST>;
template class QVVSampleList<_VPRESLIST>;
template class QVVSampleList<_VSMPCASH>;
