// Sections: the selection's tests, the database operations, cutting, trimming, curve crossings, pressure
// division.
#include "core/legacy/qvvectorintersect.h"

#include <algorithm>
#include <cmath>

#include "common/geometry/ucrect.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "core/documents/qvselectarea.h"
#include "core/layers/qvlayer.h"

namespace {

// Splits strokes, chains of quadratic curves stored as records, against a selection and puts the
// pieces into an inside and an outside table. The entry points clear the previous results, set the
// selection and hand over to one main routine, which takes candidate packets from the database's
// search and runs the chosen operation on each. Cutting opens a new output packet where the
// selection state changes along the stroke. Trimming first gathers border and stroke-crossing
// marks for the whole packet, reduces them to cuts and then walks the packet again to write the
// pieces. Both share the append and close helpers and the pressure division, and both rely on the
// filter's mask, resolutions and offset being in place beforehand.
constexpr double kUnits = QVVECTOR_UNITS_PER_INCH;
// A curve or a piece of one this short or shorter is never cut.
constexpr double kShortest = 4;

double Length(const tagPOINT c[3]) { return QVVectorMath::BezierLength2D(c, 64); }

// The box of the curve's three points, right and bottom one larger.
tagRECT PointsBox(const tagPOINT c[3]) {
  // A quadratic curve stays within the hull of its three points, so this box can rule out contact
  // without solving anything. The extra unit gives a straight horizontal or vertical curve some
  // area: one lying at y = 10 gets top 10 and bottom 11.
  tagRECT r{c[0].x, c[0].y, c[0].x, c[0].y};
  for (int i = 1; i < 3; ++i) {
    r.left = std::min(r.left, c[i].x), r.top = std::min(r.top, c[i].y);
    r.right = std::max(r.right, c[i].x), r.bottom = std::max(r.bottom, c[i].y);
  }
  ++r.right, ++r.bottom;
  return r;
}

// The segment of record r: from the previous end (the packet's point for the first) through its points.
void RecCurve(const QVVectorPacket &t, const tagPOINT &start, int r, tagPOINT c[3]) {
  // A record stores two points and its start is the end of the record before it, so a caller has
  // to walk the chain from the head and carry c[2] forward as the next start.
  c[0] = start;
  c[1] = t.GetRecPoint(r, 0);
  c[2] = t.GetRecPoint(r, 1);
}

// The kind is left out of the order, so two marks of different kinds at the same place count as
// equal.
bool MarkLess(const QVVectorIntersect::INTERSECT_INFO &a, const QVVectorIntersect::INTERSECT_INFO &b) {
  return a.record != b.record ? a.record < b.record : a.t < b.t;
}

// Adds the mark unless one with its key is there already; the list stays ordered.
void AddMark(std::vector<QVVectorIntersect::INTERSECT_INFO> &marks, const QVVectorIntersect::INTERSECT_INFO &m) {
  // On a tie the mark already in the list wins. TrimPkt adds its border marks before the stroke
  // marks, so a stroke crossing exactly on a border mark is dropped.
  const auto at = std::lower_bound(marks.begin(), marks.end(), m, MarkLess);
  if (at != marks.end() && at->record == m.record && at->t == m.t) return;
  marks.insert(at, m);
}

}  // namespace

// ---- the selection ---------------------------------------------------------------------------------

void QVVectorFilter::Cleanup() {
  m_mask = nullptr;
  m_maskResolution = m_layerResolution = 0;
  m_maskOffset = {0, 0};
  m_rectMode = 0;
  m_rect = {0, 0, 0, 0};
}

// Turns rectangle mode off, so a rectangle meant to act as the selection has to be set after this
// call. The layer's resolution is read once, here; m_layer must already be set for the offset to
// count.
void QVVectorFilter::SetOffscreen(UCVOffscreen *mask, const tagPOINT &offset) {
  m_rectMode = 0;
  if (!mask) {
    m_mask = nullptr;
    m_maskResolution = m_layerResolution = 0;
    m_maskOffset = {0, 0};
    return;
  }
  m_mask = mask;
  m_maskResolution = mask->GetResolution();
  m_layerResolution = 0;
  if (m_layer) {
    const double d = m_layer->GetOffsetResolution();
    m_layerResolution = d == 0 ? m_layer->GetDocumentOffsetResolution() : d;
  }
  m_maskOffset = offset;
}

void QVVectorFilter::SetIntersectRect(const tagRECT &r) {
  m_rect = r;
  // With a mask set, the rectangle does not decide whether a point is selected; it remains as the
  // box by which IsRecInOut rejects distant curves.
  if (!m_mask) m_rectMode = 1;
}

// Scales the point to mask pixels and takes off the offset, each truncated on its own. With a mask
// at 300, an offset of 72 at layer resolution 144 and a point one inch across, x becomes 300 - 150
// = 150.
void QVVectorFilter::PosVectorToOffscr(const tagPOINT &in, tagPOINT &out) const {
  const double res = m_maskResolution, lres = m_layerResolution;
  // Without a layer resolution the offset has no scale; it is left out rather than divided by 0.
  const int ox = lres != 0 ? TruncInt(m_maskOffset.x * res / lres) : 0;
  const int oy = lres != 0 ? TruncInt(m_maskOffset.y * res / lres) : 0;
  out = {TruncInt(in.x * res / kUnits) - ox, TruncInt(in.y * res / kUnits) - oy};
}

void QVVectorFilter::RectVectorToOffscr(const tagRECT &in, tagRECT &out) const {
  tagPOINT a, b;
  PosVectorToOffscr({in.left, in.top}, a);
  PosVectorToOffscr({in.right, in.bottom}, b);
  out = {a.x, a.y, b.x, b.y};
}

// The reverse mapping, exact only up to the truncation of both terms. Without a mask resolution
// just the scaled offset remains.
void QVVectorFilter::PosOffscrToVector(const tagPOINT &in, tagPOINT &out) const {
  const double res = m_maskResolution, lres = m_layerResolution;
  const int ox = lres != 0 ? TruncInt(m_maskOffset.x * kUnits / lres) : 0;
  const int oy = lres != 0 ? TruncInt(m_maskOffset.y * kUnits / lres) : 0;
  out = {ox + (res != 0 ? TruncInt(in.x * kUnits / res) : 0), oy + (res != 0 ? TruncInt(in.y * kUnits / res) : 0)};
}

void QVVectorFilter::RectOffscrToVector(const tagRECT &in, tagRECT &out) const {
  tagPOINT a, b;
  PosOffscrToVector({in.left, in.top}, a);
  PosOffscrToVector({in.right, in.bottom}, b);
  out = {a.x, a.y, b.x, b.y};
}

// Gives the raw mask value, not 0 or 1. Callers that compare two results see a change between two
// different non-zero values as well; those that need a plain yes or no test against 0.
uint32_t QVVectorFilter::IsPointInOut(const tagPOINT &p) const {
  if (m_mask) {
    tagPOINT m;
    PosVectorToOffscr(p, m);
    m_mask->MoveCursor(m.x, m.y);
    return m_mask->Get32BitColor();
  }
  if (m_rectMode) return p.x >= m_rect.left && p.x <= m_rect.right && p.y >= m_rect.top && p.y <= m_rect.bottom;
  return 1;
}

int QVVectorFilter::IsRecInOut(const tagPOINT curve[3], int all) const {
  if (!m_mask && !m_rectMode) return 1;
  tagRECT box = PointsBox(curve), overlap;
  // Takes back the extra unit of PointsBox and then grows the box by one on all four sides, so a
  // curve just touching the rectangle's left or top edge still overlaps it.
  --box.right, --box.bottom;
  InflateRect(box, 1, 1);
  if (!IntersectRect(overlap, box, m_rect)) return 0;
  // Takes about one step for two mask pixels of length: a curve 40 pixels long gets 20 steps and
  // 21 samples. In rectangle mode the mask resolution is 0, so n is 1 and the two ends are tested.
  const int n = std::max(1, TruncInt(Length(curve) * m_maskResolution / kUnits * 0.5));
  for (int i = 0; i <= n; ++i) {
    tagPOINT p;
    BezierPoint2D(curve, static_cast<double>(i) / n, p);
    const int in = IsPointInOut(p) != 0;
    if (all && !in) return 0;
    if (!all && in) return 1;
  }
  return all ? 1 : 0;
}

int QVVectorFilter::IsPacketInOut(const QVVectorPacket *table, int packet, int all) const {
  int r = table->GetPacketRec(packet);
  // A packet without records counts as out, even when asked for wholly inside, where the loop
  // below would otherwise fall through to 1.
  if (!r) return 0;
  tagPOINT start = table->GetPacketPoint(packet), c[3];
  for (; r; r = table->GetNextRec(r)) {
    RecCurve(*table, start, r, c);
    start = c[2];
    const int in = IsRecInOut(c, all);
    if (all && !in) return 0;
    if (!all && in) return 1;
  }
  return all ? 1 : 0;
}

// ---- the database operations -------------------------------------------------------------------

QVVectorIntersect::QVVectorIntersect() {
  m_inside.Init();
  m_outside.Init();
}

// Swapping with empty vectors gives their memory back, whereas Cleanup's clear keeps the capacity
// for the next run.
void QVVectorIntersect::Release() {
  m_inside.Release();
  m_outside.Release();
  std::vector<int>().swap(m_org);
  std::vector<int>().swap(m_ext);
}

// Drops the results together with the selection, so the pieces of one operation must be read
// before the next IntersectDB call. The layer is not touched.
void QVVectorIntersect::Cleanup() {
  m_inside.Cleanup();
  m_outside.Cleanup();
  m_org.clear();
  m_ext.clear();
  m_cross = 0;
  QVVectorFilter::Cleanup();
}

int QVVectorIntersect::IntersectDB(QVVectorDataBase *db, const tagRECT &rect, tagRECT &outRect, SELECT_TYPE type) {
  Cleanup();
  SetIntersectRect(rect);
  return IntersectMain(db, rect, outRect, type);
}

int QVVectorIntersect::IntersectDB(QVVectorDataBase *db, UCVOffscreen *mask, const tagPOINT &offset,
                                   const tagRECT &maskRect, tagRECT &outRect, SELECT_TYPE type) {
  Cleanup();
  // The placement has to be set before maskRect is converted, because RectOffscrToVector reads the
  // resolutions and offset stored by this call.
  SetOffscreen(mask, offset);
  // Held until the function returns, since IntersectMain reads mask pixels through IsPointInOut
  // the whole way.
  UCVOffscreenAutoLock lock(mask, 0);
  tagRECT rect;
  RectOffscrToVector(maskRect, rect);
  SetIntersectRect(rect);
  return IntersectMain(db, rect, outRect, type);
}

int QVVectorIntersect::IntersectDB(QVVectorDataBase *db, QVSelectArea *area, tagRECT &outRect, SELECT_TYPE type) {
  UCRect bounds;
  // Leaves before any Cleanup, so with no area or no bounds the tables still hold the results of
  // an earlier operation.
  if (!area || !area->GetRect(bounds, 0)) {
    outRect = {0, 0, 0, 0};
    return 0;
  }
  UCPoint o;
  area->GetOffset(o);
  return IntersectDB(db, area->GetOffscreen(0), tagPOINT{static_cast<LONG>(o.x), static_cast<LONG>(o.y)},
                     tagRECT{bounds.left, bounds.top, bounds.right, bounds.bottom}, outRect, type);
}

int QVVectorIntersect::IntersectMain(QVVectorDataBase *db, const tagRECT &rect, tagRECT &outRect, SELECT_TYPE type) {
  outRect = {0, 0, 0, 0};
  const int n = db->SearchVector(rect);
  if (!n) return 0;
  // The trim searches the tree again.
  std::vector<int> found;
  found.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) found.push_back(db->GetFindPacket(i));
  const QVVectorPacket &table = db->GetPacketTable();
  int any = 0;
  for (int p : found) {
    int r = 0;
    // Cutting and trimming write their own pieces as they go; the touch and enclose tests write
    // nothing, so their packets are cloned whole into one table or the other below.
    switch (type) {
      case SELECT_CUT: r = IntersectPkt(&table, p); break;
      case SELECT_TRIM: r = TrimPkt(db, &table, p); break;
      case SELECT_TOUCH: r = IsPacketInOut(&table, p, 0); break;
      case SELECT_ENCLOSE: r = IsPacketInOut(&table, p, 1); break;
      default: break;
    }
    const bool clone = type == SELECT_TOUCH || type == SELECT_ENCLOSE;
    if (r) {
      RegOrgPkt(p);
      if (clone) m_inside.CreateClonePacket(table, p);
      any = 1;
    } else {
      // A packet that was cut or trimmed with result 0 leaves no piece in either table; this list
      // is its one trace.
      RegExtPkt(p);
      if (clone) m_outside.CreateClonePacket(table, p);
    }
  }
  tagRECT extent;
  // Without a layer there is no scale to pixels, so outRect stays zero although 1 is returned.
  if (any && GetInsideExtent(extent) && m_layer) RectVectorToLayer(extent, outRect);
  return any;
}

int QVVectorIntersect::TableExtent(const QVVectorPacket &t, tagRECT &r) {
  r = {0, 0, 0, 0};
  if (!t.GetPacketHead()) return 0;
  // An inverted rectangle holds no point, so it serves as the seed of the union; {0, 0, 0, 0}
  // would stand for the origin.
  r = {1, 1, 0, 0};
  for (int p = t.GetPacketHead(); p; p = t.GetNextPacket(p)) UnionRect(r, r, t.GetPacketExtent(p));
  return 1;
}

int QVVectorIntersect::RegDBInside(QVVectorDataBase *db) const {
  // Runs before the check, so db ends up empty even when 0 is returned.
  db->Cleanup();
  if (!m_inside.GetPacketHead()) return 0;
  for (int q = m_inside.GetPacketHead(); q; q = m_inside.GetNextPacket(q)) db->RegPacketFromPacket(m_inside, q, 1, nullptr);
  return 1;
}

// The returned index is valid only in the table handed back through target. The packet is not
// complete until its records are appended and ClosePacket has made its extent.
int QVVectorIntersect::CreateIntersectPacket(int inside, const QVVectorPacket *table, int packet,
                                             const tagPOINT &start, QVVectorPacket *&target) {
  target = inside ? &m_inside : &m_outside;
  const int p = target->NewPacket();
  target->CopyPacketInfo(p, *table, packet);
  target->SetPacketPoint(p, start);
  // Clears the head link after the copied info, since a record index of the source table means
  // nothing in this one.
  target->SetPacketRec(p, 0);
  return p;
}

void QVVectorIntersect::PktRecConnect(QVVectorPacket *table, int packet, int record, int &first, int &last) {
  // The tail record is linked to itself; when another is appended, the last branch below redirects
  // that link. first stays 1 until the packet has its head, and a caller starting a new packet
  // must reset first and last together.
  table->SetRecConnect(record, record);
  if (first) {
    table->SetPacketRec(packet, record);
    first = 0;
  } else {
    table->SetRecConnect(last, record);
  }
  last = record;
}

int QVVectorIntersect::AppendRecord(QVVectorPacket *table, int packet, const tagPOINT curve[3],
                                    const UCTArray<_VVPRESSURE> &pres, int &first, int &last) {
  const int r = table->NewRec();
  // curve[0] is not stored: it is implied by the packet's point or the previous record's end.
  // Pieces must therefore be appended in order, each starting where the last one ended.
  table->SetRecPoint(r, 0, curve[1]);
  table->SetRecPoint(r, 1, curve[2]);
  table->SetRecPresArray(r, pres);
  PktRecConnect(table, packet, r, first, last);
  return r;
}

void QVVectorIntersect::ClosePacket(QVVectorPacket *table, int packet, int cut) {
  // Needs the finished chain, so it comes after the last append; TableExtent later unites these
  // extents.
  table->GeneratePacketExtent(packet);
  if (cut) m_cross = 1;
}

// ---- cutting at the border -----------------------------------------------------------------------

int QVVectorIntersect::IntersectCurve(const tagPOINT curve[3], tagPOINT first[3], tagPOINT second[3],
                                      double &t) const {
  if (Length(curve) <= kShortest) return 0;
  // Steps along the axis on which the ends lie further apart, for the finer sampling: from (0, 0)
  // to (10, 40) it takes 40 samples in y rather than 10 in x. When both ends are the same point
  // there are no samples and the result is 0.
  const bool alongY = Abs(curve[2].x - curve[0].x) < Abs(curve[2].y - curve[0].y);
  const int from = alongY ? curve[0].y : curve[0].x, to = alongY ? curve[2].y : curve[2].x;
  const int step = to > from ? 1 : -1;
  // A rectangle leaves every sample outside its band on the sampled axis outside, whatever the other
  // coordinate: those need no solving until a split is made there. Every sample from the start toward
  // the end has a solution, so none is passed over that the solving would keep.
  const bool band = !m_mask && m_rectMode;
  const int lo = alongY ? m_rect.top : m_rect.left, hi = alongY ? m_rect.bottom : m_rect.right;
  bool have = false;
  uint32_t reference = 0;
  // The end itself is not sampled. For a following record it is the start, which IntersectPkt and
  // TrimPkt test on their own.
  for (int v = from; v != to; v += step) {
    double values[2], ts[2];
    auto solve = [&] { return alongY ? GetBezierX2D(curve, v, values, ts) : GetBezierY2D(curve, v, values, ts); };
    uint32_t w = 0;
    bool solved = false;
    if (!band || (v >= lo && v <= hi)) {
      if (!solve()) continue;
      solved = true;
      w = IsPointInOut(alongY ? tagPOINT{TruncInt(values[0]), v} : tagPOINT{v, TruncInt(values[0])});
    }
    if (!have) {
      // The first solved sample sets the state that the later ones are compared with, and it does
      // not move on, so the search is for a difference from the start of the curve.
      reference = w, have = true;
      continue;
    }
    if (w == reference) continue;
    if (!solved && !solve()) continue;
    BezierDivide2D(curve, ts[0], first, second);
    // If one half is too short the walk goes on, which moves the cut away from the start. On a
    // straight curve from x = 0 that leaves the selection at 2, the samples at 2, 3 and 4 give too
    // short a first half and the cut falls near 5. Coming back to the first state before that
    // means no cut there.
    if (Length(first) > kShortest && Length(second) > kShortest) {
      t = ts[0];
      return 1;
    }
  }
  return 0;
}

int QVVectorIntersect::IntersectPkt(const QVVectorPacket *table, int packet) {
  tagPOINT start = table->GetPacketPoint(packet);
  uint32_t state = IsPointInOut(start);
  int result = state != 0;
  QVVectorPacket *target = nullptr;
  int out = CreateIntersectPacket(state != 0, table, packet, start, target);
  int first = 1, last = 0;
  UCTArray<_VVPRESSURE> pres, firstPres, secondPres;
  for (int r = table->GetPacketRec(packet); r; r = table->GetNextRec(r)) {
    tagPOINT curve[3];
    RecCurve(*table, start, r, curve);
    table->GetRecPresArray(r, pres);
    for (;;) {
      // Testing the start of what remains picks up the state after a split, and also a change at a
      // record join or one too near an end for IntersectCurve to cut.
      const uint32_t w = IsPointInOut(curve[0]);
      if (w != state) {
        // last is 0 while the output packet has no record yet; such a packet is deleted so that no
        // empty piece stays in the table.
        if (last)
          ClosePacket(target, out, 1);
        else
          target->DelPacket(out);
        result |= w != 0;
        state = w;
        out = CreateIntersectPacket(state != 0, table, packet, curve[0], target);
        first = 1, last = 0;
      }
      tagPOINT a[3], b[3];
      double t = 0;
      if (!IntersectCurve(curve, a, b, t)) break;
      // pres is a local array, so moving its last sample to the curve's length does not reach the
      // source table.
      DividePres({curve, &pres, a, &firstPres, b, &secondPres});
      AppendRecord(target, out, a, firstPres, first, last);
      std::copy(b, b + 3, curve);
      // secondPres comes back empty only if pres was empty, so skipping the copy loses nothing.
      if (secondPres.GetSize()) pres = secondPres;
      result = 1;
    }
    AppendRecord(target, out, curve, pres, first, last);
    start = curve[2];
  }
  ClosePacket(target, out, 0);
  // result is still 0 only if the packet began outside, was not cut and did not enter. Then there
  // is this single outside copy, and it is dropped because the packet stays as it is.
  if (!result) target->DelPacket(out);
  return result;
}

// ---- trimming ------------------------------------------------------------------------------------

int QVVectorIntersect::TrimPkt(QVVectorDataBase *db, const QVVectorPacket *table, int packet) {
  std::vector<INTERSECT_INFO> marks;
  const tagPOINT origin = table->GetPacketPoint(packet);
  uint32_t l = IsPointInOut(origin);
  int result = l != 0;
  // A stroke that begins inside gets an entry at its very start, so the first mark in the list
  // tells how the stroke begins.
  if (l) AddMark(marks, {INTERSECT_INFO::ENTER, 0, 0.0f});
  tagPOINT start = origin;
  int k = 0;
  for (int r = table->GetPacketRec(packet); r; r = table->GetNextRec(r), ++k) {
    tagPOINT curve[3];
    RecCurve(*table, start, r, curve);
    start = curve[2];
    double c = 0;
    for (;;) {
      const uint32_t w = IsPointInOut(curve[0]);
      if (w != l) {
        // The mark is set when the remaining piece's start is tested, and c is where that start
        // lies on the whole record. k counts records from the head and is not a table index; the
        // stroke marks count the same way.
        AddMark(marks, {l ? INTERSECT_INFO::LEAVE : INTERSECT_INFO::ENTER, k, static_cast<float>(c)});
        result |= w != 0;
      }
      l = w;
      tagPOINT a[3], b[3];
      double t = 0;
      if (!IntersectCurve(curve, a, b, t)) break;
      std::copy(b, b + 3, curve);
      // Carries the split from the remaining piece back to the whole record: after a split at 0.5,
      // another at 0.5 of the rest lies at 0.5 + 0.5 * 0.5 = 0.75.
      c = c + (1 - c) * t;
    }
  }
  if (!result) return 0;

  // This search replaces the hits of the one in IntersectMain. If the packet itself is among them,
  // its crossings with itself count as stroke marks too.
  const int found = db->SearchVector(table->GetPacketExtent(packet));
  std::vector<int> others;
  for (int i = 0; i < found; ++i) others.push_back(db->GetFindPacket(i));
  std::vector<INTERSECT_INFO> strokes;
  for (int q : others) {
    strokes.clear();
    FindPacketAndPacketIntersect(table, packet, q, strokes);
    // The crossings arrive in no order and may repeat; AddMark sorts them in and drops exact
    // repeats, which the scan below depends on.
    for (const INTERSECT_INFO &m : strokes) AddMark(marks, m);
  }

  // A stroke mark cuts where the stroke last left the selection before it, or first entered after it,
  // unless the stroke crosses the border again before the next stroke mark.
  std::vector<INTERSECT_INFO> cuts;
  int inside = 0, leaving = 0, firstInside = 0;
  for (size_t i = 0; i < marks.size(); ++i) {
    const INTERSECT_INFO &m = marks[i];
    if (i == 0) {
      // If the first mark is an entry, no crossing lies before it, so the piece reaches back to
      // the stroke's start and counts as inside from there, even when the origin is outside.
      inside = firstInside = m.kind == INTERSECT_INFO::ENTER;
      continue;
    }
    if (inside) {
      if (m.kind == INTERSECT_INFO::LEAVE) inside = 0, leaving = 1;
      continue;
    }
    if (leaving && m.kind == INTERSECT_INFO::STROKE) {
      // Take a stroke inside at 0, leaving at 0.3, crossed at 0.5 and 0.8 and entering at 0.9. The
      // crossing at 0.5 is followed by another, so it cuts; the entry at 0.9 then cuts at 0.8.
      // Inside are 0 to 0.5 and 0.8 to the end. With the crossing at 0.5 alone, both sides would
      // reach the same point, so nothing is cut and the stroke stays whole.
      if (i + 1 == marks.size() || marks[i + 1].kind == INTERSECT_INFO::STROKE) {
        cuts.push_back(m);
        leaving = 0;
      }
    } else if (m.kind == INTERSECT_INFO::ENTER) {
      if (!leaving && marks[i - 1].kind == INTERSECT_INFO::STROKE) cuts.push_back(marks[i - 1]);
      inside = 1, leaving = 0;
    }
  }

  QVVectorPacket *target = nullptr;
  int current = firstInside;
  int out = CreateIntersectPacket(current, table, packet, origin, target);
  int first = 1, last = 0;
  size_t next = 0;
  UCTArray<_VVPRESSURE> pres, firstPres, secondPres;
  start = origin;
  k = 0;
  for (int r = table->GetPacketRec(packet); r; r = table->GetNextRec(r), ++k) {
    tagPOINT curve[3];
    RecCurve(*table, start, r, curve);
    start = curve[2];
    table->GetRecPresArray(r, pres);
    double c = 0;
    // Cuts are in stroke order, so one index runs through them beside the records, and a record
    // may take several.
    for (; next < cuts.size() && cuts[next].record == k; ++next) {
      const double t = cuts[next].t;
      // At c = 1 nothing of the curve is left and 1 - c would be 0 in the division below. The
      // continue still advances next, so the cuts of later records keep their place.
      if (c >= 1) continue;
      tagPOINT a[3], b[3];
      // Cuts refer to the whole record while curve is the rest after c: with cuts at 0.5 and 0.75,
      // the second divides the rest at (0.75 - 0.5) / (1 - 0.5) = 0.5.
      BezierDivide2D(curve, (t - c) / (1 - c), a, b);
      DividePres({curve, &pres, a, &firstPres, b, &secondPres});
      AppendRecord(target, out, a, firstPres, first, last);
      ClosePacket(target, out, 1);
      // Cuts alternate between ending an inside stretch and starting one, so flipping is enough.
      // Adding or leaving out a single cut would swap the tables for the whole remainder.
      current = !current;
      out = CreateIntersectPacket(current, table, packet, a[2], target);
      first = 1, last = 0;
      std::copy(b, b + 3, curve);
      if (secondPres.GetSize()) pres = secondPres;
      c = t;
    }
    AppendRecord(target, out, curve, pres, first, last);
  }
  ClosePacket(target, out, 0);
  return 1;
}

// ---- crossings of strokes ------------------------------------------------------------------------

int QVVectorIntersect::FindPacketAndPacketIntersect(const QVVectorPacket *table, int a, int b,
                                                    std::vector<INTERSECT_INFO> &marks) {
  // Marks are made for a alone: the record and t in them refer to a, and b is just what it is
  // crossed with.
  if (!table->GetPacketRec(a) || !table->GetPacketRec(b)) return 0;
  auto records = [table](int p) {
    std::vector<TEMP_REC_RECT> out;
    tagPOINT start = table->GetPacketPoint(p);
    for (int r = table->GetPacketRec(p); r; r = table->GetNextRec(r)) {
      TEMP_REC_RECT t{};
      t.record = r;
      RecCurve(*table, start, r, t.curve);
      start = t.curve[2];
      t.bounds = PointsBox(t.curve);
      out.push_back(t);
    }
    return out;
  };
  const std::vector<TEMP_REC_RECT> ra = records(a);
  const std::vector<TEMP_REC_RECT> rb = a == b ? ra : records(b);
  QVVectorMath math;
  std::vector<float> ts;
  int any = 0;
  for (size_t i = 0; i < ra.size(); ++i)
    for (size_t j = 0; j < rb.size(); ++j) {
      // A stroke meets itself wherever one record joins the next.
      if (a == b && (i == j || i + 1 == j || j + 1 == i)) continue;
      tagRECT overlap;
      if (!IntersectRect(overlap, ra[i].bounds, rb[j].bounds)) continue;
      ts.clear();
      if (!FindCurveAndCurveIntersect(&math, ra[i].curve, rb[j].curve, ts)) continue;
      // Stores the ordinal i rather than the table index kept in ra[i].record, because TrimPkt
      // matches marks by counting records.
      for (float t : ts) marks.push_back({INTERSECT_INFO::STROKE, static_cast<int32_t>(i), t});
      any = 1;
    }
  return any;
}

namespace {

using ShortCurve = QVVectorIntersect::TEMP_SHORT_CURVE;

ShortCurve MakePiece(const tagPOINT c[3], float t0, float t1) {
  ShortCurve s{};
  std::copy(c, c + 3, s.curve);
  s.t0 = t0, s.t1 = t1;
  // The ends alone give the box because MonotonePieces has split the curve at its turns, so no
  // piece runs beyond its ends. For a piece that still turned, the box would be too small and
  // crossings would be missed.
  s.bounds = {std::min(c[0].x, c[2].x), std::min(c[0].y, c[2].y), std::max(c[0].x, c[2].x) + 1,
              std::max(c[0].y, c[2].y) + 1};
  // A flat piece is treated as its chord from here on, so this threshold decides how far curves
  // are halved and how closely crossings are found.
  s.flat = QVVectorMath::DistFromLine(c[0], c[2], c[1]) < 8;
  return s;
}

// Where the coordinate turns, (v0 - v1) / (v0 - 2 v1 + v2), when inside the curve.
bool Turn(double v0, double v1, double v2, float &t) {
  const float d = static_cast<float>(v0 - 2 * v1 + v2);
  // A zero divisor means the coordinate is linear in t and has no turn. For 0, 10, 0 the turn is
  // at -10 / -20 = 0.5; for 0, 10, 30 it comes out at -1, outside the curve, so no split is
  // needed.
  if (d == 0) return false;
  t = static_cast<float>(v0 - v1) / d;
  return t > 0 && t < 1;
}

void SplitPiece(const ShortCurve &p, float at, ShortCurve &a, ShortCurve &b) {
  tagPOINT l[3], r[3];
  QVVectorMath::BezierDivide2D(p.curve, at, l, r);
  // Keeps t in terms of the original curve through repeated splits: halving the piece from 0.5 to
  // 1 gives 0.5 to 0.75 and 0.75 to 1.
  const float mid = p.t0 + (p.t1 - p.t0) * at;
  a = MakePiece(l, p.t0, mid);
  b = MakePiece(r, mid, p.t1);
}

std::vector<ShortCurve> MonotonePieces(const tagPOINT c[3]) {
  std::vector<ShortCurve> byX, out;
  const ShortCurve whole = MakePiece(c, 0, 1);
  float t = 0;
  if (Turn(c[0].x, c[1].x, c[2].x, t)) {
    ShortCurve a, b;
    SplitPiece(whole, t, a, b);
    byX = {a, b};
  } else {
    byX = {whole};
  }
  // The pieces stay in order of t, and each keeps its direction in x, since part of a monotone
  // piece is monotone too.
  for (const ShortCurve &p : byX) {
    if (Turn(p.curve[0].y, p.curve[1].y, p.curve[2].y, t)) {
      ShortCurve a, b;
      SplitPiece(p, t, a, b);
      out.push_back(a);
      out.push_back(b);
    } else {
      out.push_back(p);
    }
  }
  return out;
}

bool WithinBounds(const tagRECT &r, double x, double y) {
  return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

}  // namespace

int QVVectorIntersect::FindCurveAndCurveIntersect(QVVectorMath *math, const tagPOINT a[3], const tagPOINT b[3],
                                                  std::vector<float> &ts) {
  std::vector<ShortCurve> stack = MonotonePieces(a);
  std::reverse(stack.begin(), stack.end());  // the first piece on top
  std::vector<ShortCurve> list = MonotonePieces(b);
  int any = 0;
  while (!stack.empty()) {
    const ShortCurve p = stack.back();
    stack.pop_back();
    bool divide = false, again = false;
    for (size_t j = 0; j < list.size(); ++j) {
      // A copy, because the branches below erase this element from the list and then still use it.
      const ShortCurve q = list[j];
      tagRECT overlap;
      if (!math->IntersectRect(overlap, p.bounds, q.bounds)) continue;
      if (p.flat && q.flat) {
        double x = 0, y = 0;
        if (!math->CrossLinePoint(p.curve[0].x, p.curve[0].y, p.curve[2].x, p.curve[2].y, q.curve[0].x, q.curve[0].y,
                                  q.curve[2].x, q.curve[2].y, x, y))
          continue;
        // The crossing is that of two chords, so it counts only if it lies in the boxes of both
        // pieces.
        if (!WithinBounds(p.bounds, x, y) || !WithinBounds(q.bounds, x, y)) continue;
        // Solves for t on the whole curve a, using the coordinate in which this piece travels
        // further, where a small error in the position shifts t least.
        const bool alongX = Abs(p.curve[2].y - p.curve[0].y) < Abs(p.curve[2].x - p.curve[0].x);
        const float c0 = static_cast<float>(alongX ? a[0].x : a[0].y), c1 = static_cast<float>(alongX ? a[1].x : a[1].y);
        const float c2 = static_cast<float>(alongX ? a[2].x : a[2].y), at = static_cast<float>(alongX ? x : y);
        const float d = c0 - c1, e = c0 - 2 * c1 + c2, f = c0 - at;
        float roots[2];
        int n = 0;
        if (e == 0) {
          // The coordinate is c0 - 2 d t + e t * t, linear when e is 0: for 0, 10, 20 and a
          // position of 5, d is -10, f is -5 and t is -5 / -20 = 0.25.
          roots[n++] = f / (2 * d);
        } else {
          // The position comes from the chord and may lie just past the curve's turn. The root of
          // a negative value is then NaN, which fails both range comparisons below, so nothing is
          // added.
          const float s = std::sqrt(d * d - e * f);
          roots[n++] = (d + s) / e;
          roots[n++] = (d - s) / e;
        }
        for (int i = 0; i < n; ++i)
          if (roots[i] >= p.t0 && roots[i] <= p.t1) {
            ts.push_back(roots[i]);
            any = 1;
            break;
          }
      } else if (p.flat) {
        ShortCurve h1, h2;
        SplitPiece(q, 0.5f, h1, h2);
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(j));
        list.push_back(h1);
        list.push_back(h2);
        // The halves replace q for good, so later pieces of a meet the finer list. p is tried
        // again from the beginning, which can add the crossings already found a second time with
        // the same t.
        again = true;
        break;
      } else {
        // A curved p is divided in any case. If q is flat the scan goes on, so that the first
        // curved q that overlaps is halved in the same pass.
        divide = true;
        if (!q.flat) {
          ShortCurve h1, h2;
          SplitPiece(q, 0.5f, h1, h2);
          list.erase(list.begin() + static_cast<std::ptrdiff_t>(j));
          list.push_back(h1);
          list.push_back(h2);
          break;
        }
      }
    }
    if (divide) {
      ShortCurve h1, h2;
      SplitPiece(p, 0.5f, h1, h2);
      // The later half ends up on top and is handled first, so ts is not in rising order.
      stack.push_back(h1);
      stack.push_back(h2);
    } else if (again) {
      stack.push_back(p);
    }
  }
  return any;
}

// ---- pressure division ---------------------------------------------------------------------------

void QVVectorIntersect::DividePres(const _VDIVPRESINFO &info) {
  UCTArray<_VVPRESSURE> &src = *info.pres, &one = *info.firstPres, &two = *info.secondPres;
  // Both results are emptied before src is read, so neither may be the same array as the source.
  one.SetSize(0);
  two.SetSize(0);
  const int n = src.GetSize();
  if (!n) return;
  const float L = static_cast<float>(Length(info.curve));
  // The division below relies on the last sample marking the curve's end, as the split point is
  // placed on a scale that runs to L.
  if (src[n - 1].distance != L) src[n - 1].distance = L;
  const float M = static_cast<float>(Length(info.first)), O = static_cast<float>(Length(info.second));
  // A curve of no length has nowhere to divide but its start.
  const float Q = M + O > 0 ? L * M / (M + O) : 0.0f;
  int resume = 0;
  bool split = false;
  for (int k = 0; k < n && !split; ++k) {
    const _VVPRESSURE &s = src[k];
    // A sample exactly at the split ends the first half and starts the second, and copying resumes
    // after it.
    if (s.distance == Q) {
      one.Add({s.scale, s.flat, s.direct, M});
      two.Add({s.scale, s.flat, s.direct, 0.0f});
      resume = k + 1, split = true;
    } else if (k > 0 && src[k - 1].distance < Q && Q < s.distance) {
      const _VVPRESSURE &b = src[k - 1];
      // With samples at 0, 50 and 100 and Q = 30, w is 0.6, so a scale going from 1 to 2 is 1.6 at
      // the split. That value closes the first half at M and opens the second at 0.
      const float w = (Q - b.distance) / (s.distance - b.distance);
      const _VVPRESSURE at{b.scale + (s.scale - b.scale) * w, b.flat + (s.flat - b.flat) * w,
                           b.direct + (s.direct - b.direct) * w, 0.0f};
      one.Add({at.scale, at.flat, at.direct, M});
      two.Add(at);
      resume = k, split = true;
    } else {
      one.Add(s);
    }
  }
  if (!split) resume = 0;
  for (int k = resume; k < n; ++k) {
    _VVPRESSURE s = src[k];
    // Stretches what lies past Q onto the second half: the sample at 50 goes to 70 * 20 / 70 = 20.
    // The last one is set to O directly, free of rounding, and L == Q is kept out of the division.
    s.distance = k == n - 1 || L == Q ? O : O * (s.distance - Q) / (L - Q);
    two.Add(s);
  }
}
