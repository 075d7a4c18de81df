/*
 * Draws vector strokes, filled outlines, flood fills and airbrush dots into one offscreen image,
 * optionally limited by a selection mask and a clip rectangle. BeginDraw locks the target and the
 * mask and stores the resolutions that the drawing calls share, and EndDraw releases it all, so
 * drawing belongs between the two. A stroke is cut into short steps; for each step the pen head is
 * built as a polygon at both ends, wrapped in a convex hull and scan-converted. Stroke and face
 * geometry stays in vector units until DrawPolygon turns it into target pixels. Flood fill works
 * directly on target pixels.
 */
#include "core/legacy/qvvectordraw.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <list>

#include "common/image/ucvoffscreen.h"
#include "common/window/uccursor.h"
#include "core/documents/qvselectarea.h"
#include "core/layers/qvlayer.h"
#include "common/vmem/ucvirtualmemory.h"
#include "platform/ulw/ulhooks.h"
#include "platform/ulw/ulrand.h"
#include "platform/win/winuser.h"

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr size_t kBufferStep = 512;
// Two pen-head polygons: a circle of 64 vertices closed, or 32 polygon vertices closed, each.
constexpr int kStepPoints = 2 * 66;

// Grows into so that it also covers r. The first rectangle is copied instead of merged, because
// merging with a zeroed start value would pull the point 0,0 into the result.
void Unite(tagRECT &into, const tagRECT &r, bool &any) {
  if (!any) {
    into = r;
    any = true;
    return;
  }
  into.left = std::min(into.left, r.left);
  into.top = std::min(into.top, r.top);
  into.right = std::max(into.right, r.right);
  into.bottom = std::max(into.bottom, r.bottom);
}

// Drops the fraction towards zero, so 2.9 gives 2 and -2.9 gives -2. Coordinates on either side of
// zero therefore both move towards it.
int32_t Trunc(double v) { return static_cast<int32_t>(v); }

// A one-pixel image of a depth, to learn how that depth stores a colour.
class Scratch {
 public:
  explicit Scratch(int bits) : m_image(UCVOffscreen::CreateOffscreen(bits)) {
    if (m_image) m_image->Create(ucGetVirtualMemory(), 1, 1, 600);
  }
  ~Scratch() {
    if (m_image) UCVOffscreen::DeleteOffscreen(m_image);
  }
  Scratch(const Scratch &) = delete;
  Scratch &operator=(const Scratch &) = delete;
  // Writes the colour into the pixel and reads it back, which gives the value this depth really
  // keeps. The colour is returned unchanged when there is no image or the pixel has no address.
  uint32_t Store(uint32_t colour) {
    if (!m_image) return colour;
    UCVOffscreenAutoLock lock(m_image, 1);
    // Black first, so that the pixel has a block whatever the colour leaves.
    for (uint32_t c : {0xFF000000u, colour}) {
      m_image->MoveCursor(0, 0);
      m_image->FillLineRowForPolygon(0, 0, c, 0, nullptr, 0, nullptr, 255);
    }
    m_image->MoveCursor(0, 0);
    return m_image->GetCurrentAddress() ? m_image->Get32BitColor() : colour;
  }

 private:
  UCVOffscreen *m_image;
};
}  // namespace

void QVVectorDraw::Init() {
  // The defaults are set once per object. Later BeginDraw calls pass straight through here, so
  // whatever must be fresh for each drawing has to be reset in BeginDraw or EndDraw.
  if (m_init) return;
  m_drawing = 0;
  m_target = nullptr;
  m_db = nullptr;
  m_area = nullptr;
  m_mask = nullptr;
  m_origin = tagPOINT{0, 0};
  m_points.clear();
  m_targetResolution = 600;
  m_originResolution = 1200;
  m_init = 1;
}

// Opens a drawing session and returns 1, or returns 0 when one is already open or there is no
// target. The target, database and area are kept as plain pointers until EndDraw, so they must
// outlive the session.
int QVVectorDraw::BeginDraw(UCVOffscreen *target, const tagPOINT &origin, double targetResolution,
                            double originResolution, QVVectorDataBase *db, QVSelectArea *area, const tagRECT *clip) {
  if (m_drawing || !target) return 0;
  Init();
  m_target = target;
  m_origin = origin;
  m_targetResolution = targetResolution;
  m_originResolution = originResolution;
  m_db = db;
  m_area = area;
  m_scan.Init();
  m_targetLock.Lock(target, 1);
  m_mask = area ? area->GetOffscreen(0) : nullptr;
  if (m_mask) m_maskLock.Lock(m_mask, 0);
  if (clip) {
    // The clip is in target pixels. Without one, the whole target rectangle takes its place, so
    // the fill and scan loops can test m_clip without a special case.
    m_clip = *clip;
  } else {
    const UCRect r = target->GetRect();
    m_clip = tagRECT{r.left, r.top, r.right, r.bottom};
  }
  m_points.reserve(kBufferStep);
  // Colour replacement and transparency go back to neutral here, so values set before BeginDraw do
  // not survive into the session. 256 is the neutral transparency, at which ColorCalc leaves the
  // colour alone.
  m_colorize = 0;
  m_colorBlack = m_colorWhite = 0;
  m_transparency = 256;
  m_drawing = 1;
  return 1;
}

int QVVectorDraw::BeginDraw(QVLayer *layer, QVVectorDataBase *db, QVSelectArea *area, const tagRECT *clip) {
  if (!layer) return 0;
  double r = layer->GetOffsetResolution();
  // A layer without a positive offset resolution of its own uses the document's. A layer without
  // an image is refused by the other overload, which returns 0 for a null target.
  if (r <= 0) r = layer->GetDocumentOffsetResolution();
  const UCPoint &o = layer->GetOffset();
  return BeginDraw(layer->GetOffscreenImage(), tagPOINT{o.x, o.y}, layer->GetResolution(), r, db, area, clip);
}

void QVVectorDraw::EndDraw() {
  if (!m_drawing) return;
  m_points.clear();
  m_points.shrink_to_fit();
  m_hull.clear();
  m_hull.shrink_to_fit();
  m_targetLock.Unlock();
  // m_mask tells whether the mask was locked, so this test has to come before the pointer is
  // cleared below.
  if (m_mask) m_maskLock.Unlock();
  m_scan.Release();
  m_target = nullptr;
  m_origin = tagPOINT{0, 0};
  m_db = nullptr;
  m_area = nullptr;
  m_mask = nullptr;
  m_targetResolution = 600;
  m_drawing = 0;
}

// Converts the origin from its own resolution to whole target pixels: an origin of 1200 at 1200
// dots per inch becomes 600 on a 600 dpi target. A resolution of zero or less gives 0,0 and avoids
// the division.
tagPOINT QVVectorDraw::OriginPixels() const {
  if (m_originResolution <= 0) return tagPOINT{0, 0};
  return tagPOINT{Trunc(m_origin.x * m_targetResolution / m_originResolution),
                  Trunc(m_origin.y * m_targetResolution / m_originResolution)};
}

// The scaled point and the origin are truncated separately, so the origin shifts everything by a
// whole number of pixels and does not change how a point is rounded.
void QVVectorDraw::PosVectorToLayer(const tagPOINT &in, tagPOINT &out) const {
  const tagPOINT o = OriginPixels();
  out.x = Trunc(m_targetResolution * in.x / QVVECTOR_UNITS_PER_INCH) - o.x;
  out.y = Trunc(m_targetResolution * in.y / QVVECTOR_UNITS_PER_INCH) - o.y;
}

// Keeps the fraction of each point for the scan converter, but subtracts the same whole-pixel
// origin as the integer version, so both agree on where the layer starts.
void QVVectorDraw::PosVectorToLayer(const tagPOINTF *in, int n, tagPOINTF *out) const {
  const tagPOINT o = OriginPixels();
  for (int i = 0; i < n; ++i) {
    out[i].x = static_cast<float>(m_targetResolution * in[i].x / QVVECTOR_UNITS_PER_INCH - o.x);
    out[i].y = static_cast<float>(m_targetResolution * in[i].y / QVVECTOR_UNITS_PER_INCH - o.y);
  }
}

void QVVectorDraw::RectVectorToLayer(const tagRECT &in, tagRECT &out) const {
  tagPOINT a, b;
  PosVectorToLayer(tagPOINT{in.left, in.top}, a);
  PosVectorToLayer(tagPOINT{in.right, in.bottom}, b);
  out = tagRECT{a.x, a.y, b.x, b.y};
}

// Gives the amount to add to a target pixel to reach the matching place in the selection area.
// With the origin at 1200, the area at 600 and a change from 1200 to 600 dpi, target column 0
// belongs to column 300.
tagPOINT QVVectorDraw::GetLayerOffset() const {
  UCPoint area(0, 0);
  if (m_area) m_area->GetOffset(area);
  if (m_originResolution <= 0) return tagPOINT{0, 0};
  return tagPOINT{Trunc((m_origin.x - area.x) * m_targetResolution / m_originResolution),
                  Trunc((m_origin.y - area.y) * m_targetResolution / m_originResolution)};
}

// Swaps pure opaque black and white for the replacement colours when m_colorize is set, then fades
// the result towards white. Other colours skip the swap, even near-black ones.
uint32_t QVVectorDraw::ColorCalc(uint32_t c) const {
  if (m_colorize) {
    if (c == 0xFF000000u) {
      c = m_colorBlack;
    } else if (c == 0xFFFFFFFFu) {
      c = m_colorWhite;
    }
  }
  const int t = m_transparency;
  if (t >= 256) return c;
  uint32_t out = 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) {
    const int byte = static_cast<int>(c >> shift & 0xFF);
    // Scales the distance from white, so 256 would keep the byte and 0 gives 255. For a byte of 0
    // and t = 128, -32640 shifted right by 8 is -128, which leaves 127. The faded colour has its
    // top byte set to 255, whatever it held before.
    out |= static_cast<uint32_t>(255 + ((t * (byte - 255)) >> 8)) << shift;
  }
  return out;
}

int QVVectorDraw::CreatePenHeadPolygon(const _VPENHEAD &h, const tagPOINTF &centre, float scale, float angle,
                                       float flat, tagPOINTF *out) {
  return PenHeadPolygon(h, centre, scale, angle, flat, out);
}

int QVVectorDraw::CreatePenHeadPolygon(const _VBIGPENHEAD &h, const tagPOINTF &centre, float scale, float angle,
                                       float flat, tagPOINTF *out) {
  return PenHeadPolygon(h, centre, scale, angle, flat, out);
}

// Builds the head around 0,0 at its own size and leaves scaling, flattening, turning and moving to
// TransformPenHeadPolygon. Returns the number of points written, or 0 for an unknown kind. The
// caller's flatness multiplies the head's own, while the two angles are added.
template <class Head>
int QVVectorDraw::PenHeadPolygon(const Head &h, const tagPOINTF &centre, float scale, float angle, float flat,
                                 tagPOINTF *out) {
  tagPOINTD shape[66];
  int n = 0;
  const double s = h.GetSize();
  switch (h.GetKind()) {
    case 0: {
      // Uses about one vertex per 24 units of circumference, rounded down to a multiple of 4 so
      // that the circle stays symmetric in both axes. A radius of 100 gives 628 / 24 = 26, then 24
      // vertices. The limit of 64 plus the closing point fits the array of 66.
      int k = std::clamp(Trunc(s * 2 * kPi / 24), 4, 64);
      k -= k % 4;
      for (int i = 0; i <= k; ++i) {
        const double a = std::floor(360.0 * i / k) * kPi / 180;
        shape[n++] = tagPOINTD{std::cos(a) * s, -std::sin(a) * s};
      }
      break;
    }
    case 1:
      for (const auto &[x, y] : {std::pair{-1, -1}, {-1, 1}, {1, 1}, {1, -1}, {-1, -1}})
        shape[n++] = tagPOINTD{x * s, y * s};
      break;
    case 2: {
      const int count = h.GetCount();
      for (int i = 0; i < count; ++i) {
        int16_t x = 0, y = 0;
        h.GetVertex(i, x, y);
        // Vertices are stored on a grid where 30 stands for the head size, so a vertex at x = 15
        // lands at half of s.
        shape[n++] = tagPOINTD{x * s / 30, y * s / 30};
      }
      // Closes the outline only when the stored vertices do not already end where they began, so
      // no doubled end point arises.
      if (n > 0 && (shape[n - 1].x != shape[0].x || shape[n - 1].y != shape[0].y)) shape[n++] = shape[0];
      break;
    }
    default:
      return 0;
  }
  return TransformPenHeadPolygon(shape, n, out, centre, scale, h.GetFlatness() * flat, h.GetAngle() + angle);
}

int QVVectorDraw::TransformPenHeadPolygon(const tagPOINTD *points, int n, tagPOINTF *out, const tagPOINTF &centre,
                                          float scale, float flatness, float angle) {
  double s = 0, c = 1;
  JustRadianSinCosF(angle, s, c);
  int written = 0;
  for (int i = 0; i < n; ++i) {
    // Flattening squeezes x before the rotation, so it works along the head's own axis and turns
    // with the head. Swapping the two steps would squeeze along the page instead.
    const double x = flatness * (scale * points[i].x), y = scale * points[i].y;
    const tagPOINTF p{static_cast<float>(centre.x + c * x + s * y), static_cast<float>(centre.y - s * x + c * y)};
    // Neighbouring points that coincide after rounding to float are dropped, which happens with
    // tiny or fully flattened heads. The returned count can therefore be smaller than n.
    if (written && out[written - 1].x == p.x && out[written - 1].y == p.y) continue;
    out[written++] = p;
  }
  return written;
}

// Writes the closed convex hull of the points to out and returns its length, with the first point
// repeated at the end. It starts from the point with the largest y, then the largest x, which is
// certain to be on the hull. Out needs room for one point more than there are distinct inputs. If
// all inputs coincide the result has 2 points, which DrawPolygon rejects.
int QVVectorDraw::GrahamScanWrap(const tagPOINTF *points, int n, tagPOINTF *out) {
  if (n < 3) return 0;
  int pivot = 0;
  for (int i = 1; i < n; ++i)
    if (points[i].y > points[pivot].y || (points[i].y == points[pivot].y && points[i].x > points[pivot].x)) pivot = i;
  const tagPOINTF p = points[pivot];
  struct Item {
    tagPOINTF pt;
    double angle, dist;
  };
  std::list<Item> sorted;
  int held = 1;
  for (int i = 0; i < n && held < 512; ++i) {
    const tagPOINTF q = points[i];
    if (q.x == p.x && q.y == p.y) continue;
    const auto same = [&](const Item &it) { return it.pt.x == q.x && it.pt.y == q.y; };
    // Repeated points, such as the closing vertices of both heads, are left out because a
    // direction between equal points has no meaning in the turn test below.
    if (std::any_of(sorted.begin(), sorted.end(), same)) continue;
    const double a = RotCalc(p, q), d = std::hypot(double(q.x) - p.x, double(q.y) - p.y);
    auto at = sorted.begin();
    while (at != sorted.end() && (at->angle < a || (at->angle == a && at->dist > d))) ++at;
    sorted.insert(at, Item{q, a, d});
    ++held;
  }
  std::vector<tagPOINTF> chain{p};
  for (const Item &it : sorted) {
    while (chain.size() >= 2) {
      const tagPOINTF &p1 = chain[chain.size() - 1], &p2 = chain[chain.size() - 2];
      // A point stays only if the path makes a positive turn there. Otherwise it lies inside the
      // hull or on a straight edge and is removed, and the test repeats with the point before it.
      if (RotOffCalc(RotCalc(p2, p1), RotCalc(p1, it.pt)) > 0) break;
      chain.pop_back();
    }
    chain.push_back(it.pt);
  }
  chain.push_back(p);
  std::copy(chain.begin(), chain.end(), out);
  return static_cast<int>(chain.size());
}

// Finds the pen state at distance d along the curve by interpolating between the two samples
// around it. The search resumes at pos, so calls for one curve must come with rising distances.
// Without samples it yields full size, no flattening and direction 0. A distance beyond the last
// sample returns that sample as it is.
void QVVectorDraw::GetDrawPres(const _VCURVE &curve, const _VVPRESSURE *pres, float d, int &pos, _VVPRESSURE &out) {
  if (!pres || curve.presCount <= 0) {
    out = _VVPRESSURE{1, 1, 0, d};
    return;
  }
  const int last = curve.firstPres + curve.presCount - 1;
  int i = std::max(pos, curve.firstPres);
  for (; i < last; ++i) {
    if (pres[i].distance <= d && d < pres[i + 1].distance) {
      const float span = pres[i + 1].distance - pres[i].distance;
      // The test above guarantees that d lies inside a non-empty interval, so span cannot be zero.
      // Samples at 100 and 200 with d = 125 give t = 0.25.
      const float t = (d - pres[i].distance) / span;
      out.scale = pres[i].scale + t * (pres[i + 1].scale - pres[i].scale);
      out.flat = pres[i].flat + t * (pres[i + 1].flat - pres[i].flat);
      out.direct = static_cast<float>(RotNormal(pres[i].direct + t * RotOffCalc(pres[i].direct, pres[i + 1].direct)));
      out.distance = d;
      pos = i;
      return;
    }
  }
  out = pres[i];
  pos = i;
}

int QVVectorDraw::DrawPolygon(const tagPOINTF *points, int n, uint32_t colour, uint32_t flags, tagRECT &rect) {
  rect = tagRECT{0, 0, 0, 0};
  if (!m_drawing || n < 3) return 0;
  // The buffer grows in blocks of 512 points and is reused by later polygons: 600 points make it
  // 1024 long.
  if (m_points.size() < static_cast<size_t>(n)) m_points.resize((n + kBufferStep - 1) / kBufferStep * kBufferStep);
  // The caller's points may be the buffer itself: convert through a copy when they are.
  std::vector<tagPOINTF> local;
  const tagPOINTF *from = points;
  if (points >= m_points.data() && points < m_points.data() + m_points.size()) {
    local.assign(points, points + n);
    from = local.data();
  }
  PosVectorToLayer(from, n, m_points.data());
  const tagPOINT maskOffset = m_mask ? GetLayerOffset() : tagPOINT{0, 0};
  const bool emptyClip = m_clip.left == m_clip.right || m_clip.top == m_clip.bottom;
  return m_scan.ScanConvPoint(m_target, m_points.data(), n, colour, flags, rect, m_mask, maskOffset,
                              emptyClip ? nullptr : &m_clip);
}

// Draws the area swept from one pen position to the next as the convex hull of both heads. A pen
// shape with notches is therefore filled out to its hull. Both polygons share one array, the
// second following directly after the first.
template <class Head>
int QVVectorDraw::DrawStep(const Head &head, const tagPOINTF &p0, float size0, float angle0, float flat0,
                           const tagPOINTF &p1, float size1, float angle1, float flat1, uint32_t colour,
                           uint32_t flags, tagRECT &rect) {
  tagPOINTF two[kStepPoints];
  int n = PenHeadPolygon(head, p0, size0, angle0, flat0, two);
  n += PenHeadPolygon(head, p1, size1, angle1, flat1, two + n);
  m_hull.resize(kStepPoints + 1);
  const int h = GrahamScanWrap(two, n, m_hull.data());
  return DrawPolygon(m_hull.data(), h, colour, flags, rect);
}

int QVVectorDraw::DrawPenHeadCurve(const _VCURVE &curve, const _VVPRESSURE *pressures, const _VPENHEAD &head,
                                   uint32_t colour, uint32_t flags, tagRECT &rect) {
  return PenHeadCurve(curve, pressures, head, colour, flags, rect);
}

int QVVectorDraw::DrawPenHeadCurve(const _VCURVE &curve, const _VVPRESSURE *pressures, const _VBIGPENHEAD &head,
                                   uint32_t colour, uint32_t flags, tagRECT &rect) {
  return PenHeadCurve(curve, pressures, head, colour, flags, rect);
}

// Splits the curve into n steps and draws each with DrawStep, carrying the end state of one step
// over as the start of the next so that no gaps appear. The returned rectangle covers the steps
// that drew something.
template <class Head>
int QVVectorDraw::PenHeadCurve(const _VCURVE &curve, const _VVPRESSURE *pressures, const Head &head, uint32_t colour,
                               uint32_t flags, tagRECT &rect) {
  rect = tagRECT{0, 0, 0, 0};
  if (!m_db || !m_drawing) return 0;
  // One step per 96 units, but at least as many as there are pressure samples: a length of 1000
  // with 4 samples gives 10 steps. The ceiling of 32 keeps the n + 1 parameters within t[33].
  int n = Trunc(curve.length / 96);
  if (n < curve.presCount) n = curve.presCount;
  n = std::clamp(n, 1, 32);
  const tagPOINT seg[3] = {curve.start, curve.control, curve.end};
  double t[33];
  Bezier2DDivideCalc(seg, n, t);
  const uint32_t base = flags & QVVDRAW_ERASE ? 0xFFFFFFFFu : ColorCalc(colour);
  const uint32_t channels = flags & QVVDRAW_ERASE ? 0x00FFFFFFu : colour & 0x00FFFFFFu;
  const uint32_t density = flags & QVVDRAW_ERASE ? 255 : colour >> 24;
  const auto at = [&](int e) {
    tagPOINTD p;
    const tagPOINTD s[3] = {{double(seg[0].x), double(seg[0].y)},
                            {double(seg[1].x), double(seg[1].y)},
                            {double(seg[2].x), double(seg[2].y)}};
    BezierPoint2D(s, t[e], p);
    return tagPOINTF{static_cast<float>(Trunc(p.x)), static_cast<float>(Trunc(p.y))};
  };
  const bool follow = flags & QVVDRAW_FOLLOW;
  const auto normalAngle = [](const tagPOINTF &a, const tagPOINTF &b) {
    // The head stands at right angles to the direction of travel. Coinciding points have no
    // direction, so they give 0.
    return a.x == b.x && a.y == b.y ? 0.0 : RotNormal(RotCalc(a, b) - kPi / 2);
  };
  const tagPOINTF start{float(curve.start.x), float(curve.start.y)}, control{float(curve.control.x), float(curve.control.y)},
      end{float(curve.end.x), float(curve.end.y)};
  int pos = curve.firstPres;
  _VVPRESSURE prev{}, cur{};
  GetDrawPres(curve, pressures, 0, pos, prev);
  tagPOINTF prevPoint = at(0);
  double prevAngle = 0;
  if (follow) prevAngle = n == 1 ? normalAngle(start, end) : normalAngle(start, control);
  bool any = false;
  for (int e = 1; e <= n; ++e) {
    const tagPOINTF point = at(e);
    GetDrawPres(curve, pressures, static_cast<float>(e * static_cast<double>(curve.length) / n), pos, cur);
    // With pressure density, the top byte of the colour is scaled by the pressure at the end of
    // the step: 200 at a scale of 0.5 becomes 100. The whole step then has that one density.
    const uint32_t c = flags & QVVDRAW_PRES_DENSITY
                           ? static_cast<uint32_t>(Trunc(density * cur.scale)) << 24 | channels
                           : base;
    const float size0 = flags & QVVDRAW_PRES_SIZE ? prev.scale : 1, size1 = flags & QVVDRAW_PRES_SIZE ? cur.scale : 1;
    double a0 = prev.direct, a1 = cur.direct;
    if (follow) {
      a0 = prevAngle;
      if (n == 1) {
        a1 = prevAngle;
      } else if (e < n) {
        // Inner joints take the mean of the directions before and after the point, so the head
        // turns gradually. The ends use the tangents towards the control point, and a single step
        // uses the chord for both.
        a1 = RotNormal(RotAverage(RotCalc(prevPoint, point), RotCalc(point, at(e + 1)), 0.5) - kPi / 2);
      } else {
        a1 = normalAngle(control, end);
      }
    }
    tagRECT r{};
    if (DrawStep(head, prevPoint, size0, static_cast<float>(a0), prev.flat, point, size1, static_cast<float>(a1),
                 cur.flat, c, flags, r))
      Unite(rect, r, any);
    prev = cur;
    prevPoint = point;
    if (follow) prevAngle = a1;
    if (m_keep) m_kept.push_back(tagPOINT{Trunc(point.x), Trunc(point.y)});
  }
  return any ? 1 : 0;
}

// Draws a straight stroke between two samples. Size, flatness and angle change smoothly within one
// hull, so a single step is enough unless density follows pressure. As a hull has one colour, that
// case is cut into 4 to 32 steps.
int QVVectorDraw::DrawPenHeadLine(const _VSTROKE &s0, const _VSTROKE &s1, const _VPENHEAD &head, uint32_t colour,
                                  uint32_t flags, tagRECT &rect) {
  rect = tagRECT{0, 0, 0, 0};
  if (!m_db || !m_drawing) return 0;
  const tagPOINTF p0{float(s0.x), float(s0.y)}, p1{float(s1.x), float(s1.y)};
  const bool follow = flags & QVVDRAW_FOLLOW;
  const double fixed = p0.x == p1.x && p0.y == p1.y ? 0.0 : RotNormal(RotCalc(p0, p1) - kPi / 2);
  const uint32_t c = flags & QVVDRAW_ERASE ? 0xFFFFFFFFu : ColorCalc(colour);
  const float size0 = flags & QVVDRAW_PRES_SIZE ? s0.scale : 1, size1 = flags & QVVDRAW_PRES_SIZE ? s1.scale : 1;
  if (!(flags & QVVDRAW_PRES_DENSITY))
    return DrawStep(head, p0, size0, static_cast<float>(follow ? fixed : s0.direct), s0.flat, p1, size1,
                    static_cast<float>(follow ? fixed : s1.direct), s1.flat, c, flags, rect);
  const double length = std::hypot(double(s1.x) - s0.x, double(s1.y) - s0.y);
  // One step per 64 units: a length of 1000 gives 15 steps, while a very short line still gets 4
  // shades.
  const int m = std::clamp(Trunc(length / 64), 4, 32);
  const uint32_t density = c >> 24;
  bool any = false;
  tagPOINTF prevPoint = p0;
  float prevSize = size0, prevFlat = s0.flat;
  double prevAngle = follow ? fixed : s0.direct;
  for (int i = 1; i <= m; ++i) {
    const double t = static_cast<double>(i) / m;
    const tagPOINTF point{float(s0.x + Trunc((s1.x - s0.x) * t)), float(s0.y + Trunc((s1.y - s0.y) * t))};
    const float size = static_cast<float>(size0 + t * (size1 - size0));
    const float flat = static_cast<float>(s0.flat + t * (s1.flat - s0.flat));
    // The angle moves by a share of the turn that RotOffCalc reports and is then normalised.
    // Mixing the two raw angles would swing the wrong way round where they lie on either side of
    // the wrap.
    const double angle = follow ? fixed : RotNormal(s0.direct + t * RotOffCalc(s0.direct, s1.direct));
    const uint32_t d = static_cast<uint32_t>(Trunc(density * (s0.scale + t * (s1.scale - s0.scale))));
    tagRECT r{};
    if (DrawStep(head, prevPoint, prevSize, static_cast<float>(prevAngle), prevFlat, point, size,
                 static_cast<float>(angle), flat, d << 24 | (c & 0x00FFFFFFu), flags, r))
      Unite(rect, r, any);
    prevPoint = point;
    prevSize = size;
    prevFlat = flat;
    prevAngle = angle;
  }
  return any ? 1 : 0;
}

// Flattens the packet's chain of quadratic curves into one outline and fills it. Each record holds
// a control point and an end point; its start is the end of the record before, or the packet's own
// point for the first.
int QVVectorDraw::DrawPacketFace(int p, tagRECT &rect) {
  rect = tagRECT{0, 0, 0, 0};
  if (!m_db || !m_drawing) return 0;
  const QVVectorPacket &table = m_db->GetPacketTable();
  std::vector<tagPOINTF> outline;
  tagPOINT from = table.GetPacketPoint(p);
  bool first = true;
  for (int r = table.GetPacketRec(p); r > 0 && r < table.GetRecHigh(); r = table.GetNextRec(r)) {
    const tagPOINT seg[3] = {from, table.GetRecPoint(r, 0), table.GetRecPoint(r, 1)};
    const int n = std::clamp(Trunc(BezierLength2D(seg, 64) / 96), 1, 32);
    double t[33];
    Bezier2DDivideCalc(seg, n, t);
    const tagPOINTF fs[3] = {{float(seg[0].x), float(seg[0].y)},
                             {float(seg[1].x), float(seg[1].y)},
                             {float(seg[2].x), float(seg[2].y)}};
    // Later segments skip their parameter 0, because that point is already in the outline as the
    // end of the previous segment.
    for (int e = first ? 0 : 1; e <= n; ++e) {
      tagPOINTF q;
      BezierPoint2D(fs, t[e], q);
      outline.push_back(q);
    }
    first = false;
    from = seg[2];
  }
  return DrawPolygon(outline.data(), static_cast<int>(outline.size()), table.GetPacketColor(p),
                     table.GetPacketDrawFlg(p), rect);
}

// Strokes the packet's records one by one with its pen head, passing over those outside the clip.
// The wait cursor appears at most once, when the work has run longer than delay.
int QVVectorDraw::DrawPacketSpline(int p, tagRECT &rect, UCWaitCursor *cursor, uint32_t start, uint32_t delay) {
  rect = tagRECT{0, 0, 0, 0};
  if (!m_db || !m_drawing) return 0;
  const QVVectorPacket &table = m_db->GetPacketTable();
  const _VPENHEAD &head = table.GetPacketPenHead(p);
  bool any = false, shown = false;
  tagPOINT from = table.GetPacketPoint(p);
  UCTArray<_VVPRESSURE> chain;
  for (int r = table.GetPacketRec(p); r > 0 && r < table.GetRecHigh(); r = table.GetNextRec(r)) {
    // The unsigned difference stays correct even when the millisecond timer wraps round to zero
    // between start and now.
    if (cursor && !shown && timeGetTime() - start > delay) {
      cursor->Show();
      shown = true;
    }
    const tagPOINT seg[3] = {from, table.GetRecPoint(r, 0), table.GetRecPoint(r, 1)};
    // Advanced before the clip test, since a skipped record must still hand its end point to the
    // next one.
    from = seg[2];
    // A quadratic curve never leaves the triangle of its three points, so their bounding box
    // covers it without evaluating the curve. The packet then widens the box before the clip test.
    tagRECT box{std::min({seg[0].x, seg[1].x, seg[2].x}), std::min({seg[0].y, seg[1].y, seg[2].y}),
                std::max({seg[0].x, seg[1].x, seg[2].x}), std::max({seg[0].y, seg[1].y, seg[2].y})};
    box = table.InflateRectPacket(p, box);
    tagRECT px;
    RectVectorToLayer(box, px);
    if (px.right <= m_clip.left || px.left >= m_clip.right || px.bottom <= m_clip.top || px.top >= m_clip.bottom)
      continue;
    table.GetRecPresArray(r, chain);
    const int count = std::min(chain.GetSize(), 256);
    _VCURVE curve{seg[0], seg[1], seg[2], static_cast<float>(BezierLength2D(seg, 64)), 0, count, 0};
    tagRECT drawn{};
    if (DrawPenHeadCurve(curve, count ? chain.GetData() : nullptr, head, table.GetPacketColor(p),
                         table.GetPacketDrawFlg(p), drawn))
      Unite(rect, drawn, any);
  }
  return any ? 1 : 0;
}

int QVVectorDraw::DrawPacket(int p, tagRECT &rect, UCWaitCursor *cursor, uint32_t start, uint32_t delay) {
  if (m_db && m_db->GetPacketTable().GetPacketFlg(p) & 1) return DrawPacketFace(p, rect);
  return DrawPacketSpline(p, rect, cursor, start, delay);
}

// Tells whether a pixel still has the seed colour and, when there is a mask, is selected there. It
// moves the cursors of both images, so callers must position them again before drawing.
bool QVVectorDraw::Fillable(int x, int y, uint32_t seedColour, const tagPOINT &maskOffset) const {
  m_target->MoveCursor(x, y);
  if (!m_target->GetCurrentAddress() || m_target->Get32BitColor() != seedColour) return false;
  if (!m_mask) return true;
  m_mask->MoveCursor(m_mask->ConvertPointX(m_target, x + maskOffset.x), m_mask->ConvertPointY(m_target, y + maskOffset.y));
  return m_mask->GetCurrentAddress() && m_mask->Get1BitColor() == UCVOffscreen::cbNotTransmit1Bit;
}

// Walks left from x and returns the last fillable column, or -1 when x itself cannot be filled.
// The left clip edge is included, whereas RightScan stops before the right one.
int QVVectorDraw::LeftScan(int x, int y, uint32_t seedColour, const tagPOINT &maskOffset) const {
  int last = -1;
  for (; x >= m_clip.left && Fillable(x, y, seedColour, maskOffset); --x) last = x;
  return last;
}

int QVVectorDraw::RightScan(int x, int y, uint32_t seedColour, const tagPOINT &maskOffset) const {
  int last = -1;
  for (; x < m_clip.right && Fillable(x, y, seedColour, maskOffset); ++x) last = x;
  return last;
}

uint32_t QVVectorDraw::StoredColour(uint32_t colour) const {
  Scratch scratch(m_target->GetBitCount());
  return scratch.Store(colour);
}

// Fills the connected area around the seed span by span, using a stack of its own instead of
// recursion. Filled pixels no longer match the seed colour, which is what brings the search to an
// end. An abort leaves the part already filled in place, and rect covers it.
int QVVectorDraw::SeedScanFill(const tagPOINT &seed, uint32_t colour, tagRECT &rect) {
  rect = tagRECT{0, 0, 0, 0};
  if (!m_drawing) return 0;
  if (seed.x < m_clip.left || seed.x > m_clip.right || seed.y < m_clip.top || seed.y > m_clip.bottom) return 0;
  const tagPOINT maskOffset = m_mask ? GetLayerOffset() : tagPOINT{0, 0};
  m_target->MoveCursor(seed.x, seed.y);
  if (!m_target->GetCurrentAddress()) return 0;
  const uint32_t seedColour = m_target->Get32BitColor();
  // Compared as stored: a fill the target's depth turns into the seed's colour would find its own spans
  // again without end.
  if (StoredColour(colour) == seedColour) return 0;
  if (!Fillable(seed.x, seed.y, seedColour, maskOffset)) return 0;
  struct Span {
    int y, l, r, dir;
  };
  std::vector<Span> stack;
  const int l0 = LeftScan(seed.x, seed.y, seedColour, maskOffset), r0 = RightScan(seed.x, seed.y, seedColour, maskOffset);
  // The seed's span goes on twice so that the search runs both ways from it: dir 0 leads to the
  // next row down, dir 1 to the next row up.
  stack.push_back({seed.y, l0, r0, 1});
  stack.push_back({seed.y, l0, r0, 0});
  bool any = false;
  while (!stack.empty() && !ulAbort()) {
    const Span s = stack.back();
    stack.pop_back();
    // The scans have left the cursors elsewhere, so target and mask are both set to this row
    // before filling.
    m_target->MoveCursor(s.l, s.y);
    if (m_mask) m_mask->MoveCursor(0, m_mask->ConvertPointY(m_target, s.y + maskOffset.y));
    m_target->FillLineRowForPolygon(s.l, s.r, colour, 0, m_mask, maskOffset.x, nullptr, 255);
    Unite(rect, tagRECT{s.l, s.y, s.r, s.y}, any);
    const int ny = s.dir == 0 ? s.y + 1 : s.y - 1;
    if (ny < m_clip.top || ny >= m_clip.bottom) continue;
    for (int x = s.l; x <= s.r; ++x) {
      const int t = LeftScan(x, ny, seedColour, maskOffset);
      if (t < 0) continue;
      const int o = RightScan(x, ny, seedColour, maskOffset);
      stack.push_back({ny, t, o, s.dir});
      // Where the new span reaches past its parent, the overhang may open into unvisited pixels on
      // the parent's row, so it is also searched backwards. With a parent of 10 to 20 and a new
      // span of 5 to 25, the pieces 5 to 9 and 21 to 25 go back.
      if (t < s.l) stack.push_back({ny, t, s.l - 1, 1 - s.dir});
      if (o > s.r) stack.push_back({ny, s.r + 1, o, 1 - s.dir});
      x = o;
    }
  }
  return any ? 1 : 0;
}

const tagPOINTF *QVVectorDraw::AirbrushTable() {
  // The first four as the engine has always scattered them; the rest spread on a sunflower spiral out to
  // a radius of 0.998.
  static const auto table = [] {
    std::array<tagPOINTF, 256> t{};
    t[0] = {0.05989f, -0.03296f};
    t[1] = {-0.52254f, -0.54884f};
    t[2] = {-0.66011f, -0.26398f};
    t[3] = {-0.29569f, -0.16751f};
    const double golden = kPi * (3 - std::sqrt(5.0));
    for (int i = 4; i < 256; ++i) {
      // The square root spreads the dots evenly by area instead of crowding the centre: i = 67,
      // about a quarter of the way through, lies at a radius of about 0.5.
      const double r = 0.998 * std::sqrt((i - 3.5) / 252.5), a = i * golden;
      t[static_cast<size_t>(i)] = {static_cast<float>(r * std::cos(a)), static_cast<float>(r * std::sin(a))};
    }
    return t;
  }();
  return table.data();
}

// Scatters up to 256 dots within radius around the centre, both in vector units. One random turn
// is applied to the whole table per call, so repeated dabs do not show the same pattern.
int QVVectorDraw::DrawAirbrushCircle(const tagPOINT &centre, int32_t radius, int32_t dotRadius, uint32_t colour,
                                     int count, int randomSize, uint32_t flags, tagRECT &rect) {
  rect = tagRECT{0, 0, 0, 0};
  if (!m_db || !m_drawing) return 0;
  const double pixels = m_targetResolution / QVVECTOR_UNITS_PER_INCH;
  const int diameter = Trunc(Trunc(dotRadius * 2.0) * pixels);
  // Twelve random bits are scaled to a whole degree from 0 to 359 before the change to radians.
  const double theta = ((ulRand() & 0xFFF) * 360 >> 12) * kPi / 180;
  count = std::min(count, 256);
  uint32_t c = ColorCalc(colour);
  // Ordered-dither masks: in mask L a cell is set when its Bayer index is below L.
  static constexpr unsigned char kBayer[16] = {0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5};
  unsigned char dither[16];
  const unsigned char *ditherMask = nullptr;
  if (flags & 0x10) {
    // Maps the top byte of the colour to 0 to 16 set cells: 255 gives 16, 128 gives 8, and
    // anything up to 15 gives none. The pattern now carries the density, so the colour itself is
    // made opaque below.
    const int level = static_cast<int>(((c >> 24) * 17) >> 8);
    for (int i = 0; i < 16; ++i) dither[i] = kBayer[i] < level ? 1 : 0;
    ditherMask = dither;
    c |= 0xFF000000u;
  }
  const tagPOINT maskOffset = m_mask ? GetLayerOffset() : tagPOINT{0, 0};
  const tagPOINTF *table = AirbrushTable();
  const double cs = std::cos(theta), sn = std::sin(theta);
  bool any = false;
  tagRECT dots{};
  for (int i = 0; i < count; ++i) {
    const double px = table[i].x * radius, py = table[i].y * radius;
    const tagPOINT v{centre.x + Trunc(-cs * px - sn * py), centre.y + Trunc(sn * px - cs * py)};
    tagPOINT at;
    PosVectorToLayer(v, at);
    // A random size is always smaller than the full diameter: with 20 the largest result is 19,
    // and 0 can occur.
    const int d = randomSize ? (diameter * (ulRand() & 0xFFF)) >> 12 : diameter;
    const int left = at.x - d / 2, top = at.y - d / 2;
    m_target->CircleFill(left, top, d, c, 0, m_mask, maskOffset, &m_clip, ditherMask, 255);
    Unite(dots, tagRECT{left, top, left + d, top + d}, any);
  }
  if (!any) return 0;
  const UCRect bounds = m_target->GetRect();
  // Dots near the border may reach outside the image, so the reported area is cut to the target.
  // If nothing remains, the call returns 0 with an empty rectangle.
  rect = tagRECT{std::max<int>(dots.left, bounds.left), std::max<int>(dots.top, bounds.top),
                 std::min<int>(dots.right, bounds.right), std::min<int>(dots.bottom, bounds.bottom)};
  if (rect.left >= rect.right || rect.top >= rect.bottom) {
    rect = tagRECT{0, 0, 0, 0};
    return 0;
  }
  return 1;
}
