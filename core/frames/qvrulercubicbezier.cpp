/*
 * Keeps a path of cubic curve segments, edits it, stores it and turns it into pixels. An anchor
 * carries a control point on either side, and a segment runs from one anchor through its next
 * control and the following anchor's previous control. The path lives in a table of its own rather
 * than in the base class's vertex list, which is emptied after a copy or a read. Most editing
 * methods change that table and then refresh the bounding box. Drawing, line conversion and
 * sampling share one way of splitting a segment into steps by its estimated length.
 */
#include "core/frames/qvrulercubicbezier.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "common/archive/ucarchive.h"
#include "common/base/ucerror.h"
#include "common/base/ucexception.h"
#include "core/documents/qvpageview.h"
#include "core/frames/qvruler.h"
#include "core/render/qvbitmap.h"
#include "core/vector/qvvectorizev4.h"
#include "platform/ulw/ulmath.h"

namespace {

// Six doubles and four 32-bit values make 64 bytes per stored vertex; it must follow any change to
// the fields that are written and read.
constexpr uint32_t kRecordBytes = 6 * 8 + 4 * 4;

// Gives the point on the far side of the centre at equal distance: (80, 0) about (100, 0) becomes
// (120, 0).
UCPointD Mirror(const UCPointD &centre, const UCPointD &p) { return UCPointD(2 * centre.x - p.x, 2 * centre.y - p.y); }

bool Same(const UCPointD &a, const UCPointD &b) { return a.x == b.x && a.y == b.y; }

double Length(const UCPointD &a, const UCPointD &b) { return std::hypot(b.x - a.x, b.y - a.y); }

// Steps of a segment: the whole part of its length over the divisor, 1 to 32.
int Steps(const UCPointD p[4], double divisor) {
  // With a divisor of 16, a length of 100 gives 6 steps, 10 is raised from 0 to 1, and 1000 is
  // held at 32 instead of 62. The lower bound also keeps the callers from dividing by zero.
  const double s = std::floor(QVRulerCubicBezier::CalcBezierLengthFast(p) / divisor);
  return static_cast<int>(std::clamp(s, 1.0, 32.0));
}

}  // namespace

QVRulerCubicBezier::QVRulerCubicBezier() : QVRulerObject(10) {}

// The four weights add up to 1, so the curve starts at p[0] and ends at p[3]. At t = 0.5 they are
// 1/8, 3/8, 3/8 and 1/8.
UCPointD QVRulerCubicBezier::CalcBezierPoint(const UCPointD p[4], double t) {
  const double u = 1 - t, a = u * u * u, b = 3 * t * u * u, c = 3 * t * t * u, d = t * t * t;
  return UCPointD(a * p[0].x + b * p[1].x + c * p[2].x + d * p[3].x, a * p[0].y + b * p[1].y + c * p[2].y + d * p[3].y);
}

UCPointD QVRulerCubicBezier::CalcBezierPoint(const UCPoint p[4], double t) {
  const UCPointD d[4] = {{double(p[0].x), double(p[0].y)},
                         {double(p[1].x), double(p[1].y)},
                         {double(p[2].x), double(p[2].y)},
                         {double(p[3].x), double(p[3].y)}};
  return CalcBezierPoint(d, t);
}

// The segment number is checked when its points are fetched, and one outside the table throws.
UCPointD QVRulerCubicBezier::CalcBezierPoint(int segment, double t) const {
  UCPointD p[4];
  GetBezierPoints(segment, p);
  return CalcBezierPoint(p, t);
}

// Adds up four chords between points at quarter steps of t. The sum cannot exceed the true length,
// and it serves to choose step counts rather than to measure.
double QVRulerCubicBezier::CalcBezierLengthFast(const UCPointD p[4]) {
  const UCPointD q[5] = {p[0], CalcBezierPoint(p, 0.25), CalcBezierPoint(p, 0.5), CalcBezierPoint(p, 0.75), p[3]};
  double sum = 0;
  for (int i = 0; i < 4; ++i) sum += Length(q[i], q[i + 1]);
  return sum;
}

void QVRulerCubicBezier::GetBezierPoints(int segment, UCPointD out[4]) const {
  const int n = GetVertexCount();
  const CUBIC_VERTEX &a = m_vertices.at(static_cast<size_t>(segment));
  // The following anchor wraps round, so on a closed path the last segment ends at vertex 0.
  const CUBIC_VERTEX &b = m_vertices.at(static_cast<size_t>((segment + 1) % n));
  out[0] = a.point;
  out[1] = a.ctrlNext;
  out[2] = b.ctrlPrev;
  out[3] = b.point;
}

int QVRulerCubicBezier::GetSegmentCount() const {
  const int n = GetVertexCount();
  // A single vertex has no segment even when the path is closed. Three vertices give two segments
  // open and three closed.
  if (n < 2) return 0;
  return IsClosed() ? n : n - 1;
}

// Grows the box without rebuilding it, which is enough when a vertex is added but could not shrink
// it after a move. Control points count as well, so the box may be larger than the visible curve.
void QVRulerCubicBezier::Widen(const CUBIC_VERTEX &v) {
  if (IsChanging()) return;
  for (const UCPointD *p : {&v.point, &v.ctrlPrev, &v.ctrlNext}) BoundingBoxRef().UnionRect(p);
}

void QVRulerCubicBezier::UpdateBoundingBox() {
  BoundingBoxRef().SetRectEmpty();
  for (const CUBIC_VERTEX &v : m_vertices)
    for (const UCPointD *p : {&v.point, &v.ctrlPrev, &v.ctrlNext}) BoundingBoxRef().UnionRect(p);
}

void QVRulerCubicBezier::AddVertex(const UCPointD &p, const UCPointD &ctrlPrev, const UCPointD &ctrlNext, int corner) {
  CUBIC_VERTEX v;
  v.point = p;
  v.ctrlPrev = ctrlPrev;
  v.ctrlNext = ctrlNext;
  v.corner = corner;
  AddVertex(v);
}

void QVRulerCubicBezier::AddVertex(const CUBIC_VERTEX &v) {
  m_vertices.push_back(v);
  Widen(v);
}

void QVRulerCubicBezier::InsertVertex(const UCPointD &p, const UCPointD &ctrlPrev, const UCPointD &ctrlNext,
                                      int corner, int index) {
  CUBIC_VERTEX v;
  v.point = p;
  v.ctrlPrev = ctrlPrev;
  v.ctrlNext = ctrlNext;
  v.corner = corner;
  // An index outside the table, such as the -1 used below, appends.
  if (index < 0 || index >= GetVertexCount()) m_vertices.push_back(v);
  else m_vertices.insert(m_vertices.begin() + index, v);
  Widen(v);
}

// Inserts an anchor and works out its controls from the neighbours, so that the path passes
// smoothly through the new point. Adding at an end also makes the former end vertex smooth.
void QVRulerCubicBezier::InsertVertex(const UCPointD &p, int index) {
  const int n = GetVertexCount();
  if (n == 0 || (index == 0 && n > 0)) {
    if (n == 0) {
      // The first vertex has no neighbour to take a direction from, so both controls lie on the
      // point.
      InsertVertex(p, p, p, 0, -1);
      return;
    }
    CUBIC_VERTEX &first = m_vertices.front();
    first.corner = 0;
    // The former first vertex had no segment before it, so its previous control is set opposite
    // its next one; the new anchor then takes that same position as its own next control.
    first.ctrlPrev = Mirror(first.point, first.ctrlNext);
    // The argument refers into the table that is about to grow. That works because the called
    // overload copies it into a local record before inserting.
    InsertVertex(p, p, first.ctrlPrev, 0, 0);
    return;
  }
  if (index < 0 || index >= n) {
    CUBIC_VERTEX &last = m_vertices.back();
    last.corner = 0;
    last.ctrlNext = Mirror(last.point, last.ctrlPrev);
    InsertVertex(p, last.ctrlNext, p, 0, -1);
    return;
  }
  // The new tangent runs parallel to the line between the two controls that faced each other
  // across the split segment.
  const UCPointD from = m_vertices[static_cast<size_t>(index - 1)].ctrlNext;
  const UCPointD to = m_vertices[static_cast<size_t>(index)].ctrlPrev;
  const double dx = to.x - from.x, dy = to.y - from.y, len = std::hypot(dx, dy);
  // When those two controls coincide there is no direction, and a horizontal one is used.
  // Otherwise, from (0, 0) to (300, 400) the unit vector is (0.6, 0.8) and the controls lie 576
  // and 768 units away on x and y.
  const double ux = len > 0 ? dx / len : 1, uy = len > 0 ? dy / len : 0;
  InsertVertex(p, UCPointD(p.x - 960 * ux, p.y - 960 * uy), UCPointD(p.x + 960 * ux, p.y + 960 * uy), 0, index);
}

void QVRulerCubicBezier::SetPoint(int i, const UCPointD &p) {
  CUBIC_VERTEX &v = m_vertices.at(static_cast<size_t>(i));
  const double dx = p.x - v.point.x, dy = p.y - v.point.y;
  v.point = p;
  // The controls travel with the anchor, so the shape of the bend at this vertex is kept.
  v.ctrlPrev = UCPointD(v.ctrlPrev.x + dx, v.ctrlPrev.y + dy);
  v.ctrlNext = UCPointD(v.ctrlNext.x + dx, v.ctrlNext.y + dy);
  Changed();
}

void QVRulerCubicBezier::DeleteVertex(int index) {
  // An index outside the table is ignored here, whereas SetPoint and SetSelectFlag throw for one.
  if (index < 0 || index >= GetVertexCount()) return;
  m_vertices.erase(m_vertices.begin() + index);
  Changed();
}

void QVRulerCubicBezier::ClearAllVertices() {
  m_vertices.clear();
  BoundingBoxRef().SetRectEmpty();
}

void QVRulerCubicBezier::ShiftVertexIndex(int shift) {
  const int n = GetVertexCount();
  if (n == 0) return;
  // Brings any shift, negative ones included, into 0 to n - 1. With five vertices, 7 becomes 2 and
  // -1 becomes 4, which puts the last vertex first.
  shift = ((shift % n) + n) % n;
  std::rotate(m_vertices.begin(), m_vertices.begin() + shift, m_vertices.end());
}

void QVRulerCubicBezier::SetSelectFlag(int i, uint32_t mask, int flag) {
  CUBIC_VERTEX &v = m_vertices.at(static_cast<size_t>(i));
  // Bit 1 marks the anchor, 2 the previous control and 4 the next control, as the moving and
  // drawing code reads them.
  v.flags = flag ? v.flags | mask : v.flags & ~mask;
}

void QVRulerCubicBezier::ClearSelectAll() {
  for (CUBIC_VERTEX &v : m_vertices) {
    v.flags = 0;
    v.lineSelectID = 0;
  }
}

// Turning a smooth vertex into a corner only changes the mark. The way back moves the anchor to
// the middle of its two controls, which puts all three on one line as a smooth vertex needs.
void QVRulerCubicBezier::ChangeCornerType(int index) {
  CUBIC_VERTEX &v = m_vertices.at(static_cast<size_t>(index));
  if (v.corner == 0) {
    v.corner = 1;
    return;
  }
  v.corner = 0;
  v.point = UCPointD((v.ctrlPrev.x + v.ctrlNext.x) / 2, (v.ctrlPrev.y + v.ctrlNext.y) / 2);
  Changed();
}

// Moves what is selected at one vertex by d. A zero flag or a selected anchor takes the whole
// vertex along; otherwise only the selected controls move, under the limits of an open end, a
// corner or a smooth vertex.
void QVRulerCubicBezier::OffsetVertex(int index, const UCPointD &d, int flag) {
  CUBIC_VERTEX &v = m_vertices.at(static_cast<size_t>(index));
  auto move = [&](UCPointD &p) { p = UCPointD(p.x + d.x, p.y + d.y); };
  if (flag == 0 || (v.flags & 1u)) {
    move(v.point);
    move(v.ctrlPrev);
    move(v.ctrlNext);
    Changed();
    return;
  }
  const bool prev = (v.flags & 2u) != 0, next = (v.flags & 4u) != 0;
  if (!prev && !next) return;
  const int last = GetVertexCount() - 1;
  const bool interior = IsClosed() || (index != 0 && index != last);
  if (!interior) {
    // At an open end only the control that has a segment moves.
    if (index == 0 && next) move(v.ctrlNext);
    else if (index == last && prev) move(v.ctrlPrev);
    else return;
  } else if (v.corner) {
    // A corner's controls are independent, so either or both may move without touching the other
    // side.
    if (prev) move(v.ctrlPrev);
    if (next) move(v.ctrlNext);
  } else {
    // With both controls selected on a smooth vertex neither could lead the other, so nothing
    // moves.
    if (prev == next) return;
    UCPointD &moved = prev ? v.ctrlPrev : v.ctrlNext;
    UCPointD &other = prev ? v.ctrlNext : v.ctrlPrev;
    move(moved);
    // The opposite control is turned into line but keeps its own length b. With the anchor at (0,
    // 0), the moved control at (30, 40) and b 100, it lands at (-60, -80). If either length is
    // zero there is no direction to follow and it stays.
    const double a = Length(v.point, moved), b = Length(v.point, other);
    if (a != 0 && b != 0)
      other = UCPointD(v.point.x - (moved.x - v.point.x) * b / a, v.point.y - (moved.y - v.point.y) * b / a);
  }
  Changed();
}

void QVRulerCubicBezier::OffsetPosition(const UCPointD &d) {
  for (CUBIC_VERTEX &v : m_vertices)
    for (UCPointD *p : {&v.point, &v.ctrlPrev, &v.ctrlNext}) *p = UCPointD(p->x + d.x, p->y + d.y);
  UpdateBoundingBox();
}

// Scales the distances from c, so c itself stays in place: with factor 2 a point 10 units away
// ends 20 away.
void QVRulerCubicBezier::OffsetZoom(double factor, const UCPointD &c) {
  for (CUBIC_VERTEX &v : m_vertices)
    for (UCPointD *p : {&v.point, &v.ctrlPrev, &v.ctrlNext})
      *p = UCPointD(c.x + (p->x - c.x) * factor, c.y + (p->y - c.y) * factor);
  UpdateBoundingBox();
}

// Positive degrees turn counter-clockwise on a page whose y grows downward: 90 degrees takes (10,
// 0) from the centre to (0, -10). A caller that passes 0 for update has to refresh the bounding
// box itself.
void QVRulerCubicBezier::OffsetRotate(double degrees, const UCPointD &c, int update) {
  const double r = degrees * 3.14159265358979323846 / 180, s = std::sin(r), k = std::cos(r);
  for (CUBIC_VERTEX &v : m_vertices)
    for (UCPointD *p : {&v.point, &v.ctrlNext, &v.ctrlPrev}) {
      const double x = c.x + (p->x - c.x) * k + (p->y - c.y) * s;
      const double y = c.y - (p->x - c.x) * s + (p->y - c.y) * k;
      *p = UCPointD(std::trunc(x), std::trunc(y));
    }
  if (update) UpdateBoundingBox();
  SetHandleAngle(GetHandleAngle() + degrees);
}

void QVRulerCubicBezier::Reverse() {
  const int n = GetVertexCount();
  auto swapControls = [](CUBIC_VERTEX &v) {
    std::swap(v.ctrlPrev, v.ctrlNext);
    // The selection bits of the two controls trade places along with the controls: flags 5, anchor
    // and next, become 3, anchor and previous.
    const uint32_t b1 = (v.flags >> 1) & 1u, b2 = (v.flags >> 2) & 1u;
    v.flags = (v.flags & ~6u) | (b2 << 1) | (b1 << 2);
  };
  for (int i = 0, j = n - 1; i < j; ++i, --j) {
    CUBIC_VERTEX &a = m_vertices[static_cast<size_t>(i)], &b = m_vertices[static_cast<size_t>(j)];
    // The corner value and the selection numbers stay with the position.
    std::swap(a.point, b.point);
    std::swap(a.ctrlPrev, b.ctrlPrev);
    std::swap(a.ctrlNext, b.ctrlNext);
    std::swap(a.flags, b.flags);
    swapControls(a);
    swapControls(b);
  }
  // With an odd count the middle vertex keeps its place, but its two controls still have to change
  // sides.
  if (n % 2) swapControls(m_vertices[static_cast<size_t>(n / 2)]);
}

// Flattens selected lines to one height, or to one x when vertical is set, and returns whether
// anything was changed so the caller can tell.
int QVRulerCubicBezier::Level(int vertical) {
  const int n = GetVertexCount();
  int changed = 0;
  for (int i = 0; i < n; ++i) {
    if (!IsClosed() && i == n - 1) break;
    if (!m_vertices[static_cast<size_t>(i)].lineSelectID) continue;
    const int j = (i + 1) % n;
    // In a run of neighbouring selected lines only the last is handled, since they share anchors
    // and each would undo the one before. On an open path the last vertex starts no line, so its
    // mark does not count.
    if (m_vertices[static_cast<size_t>(j)].lineSelectID && (IsClosed() || j != n - 1)) continue;
    CUBIC_VERTEX &a = m_vertices[static_cast<size_t>(i)], &b = m_vertices[static_cast<size_t>(j)];
    auto at = [vertical](UCPointD &p) -> double & { return vertical ? p.x : p.y; };
    const double m = (at(a.point) + at(b.point)) / 2;
    // Both anchors and the two controls between them get the mean, which makes the segment
    // straight: anchors at y 100 and 140 both go to 120.
    at(a.point) = at(b.point) = at(a.ctrlNext) = at(b.ctrlPrev) = m;
    // A smooth vertex also has its outer control levelled, so that it stays in line with its
    // anchor and inner control.
    if (!a.corner) at(a.ctrlPrev) = m;
    if (!b.corner) at(b.ctrlNext) = m;
    changed = 1;
  }
  if (changed) Changed();
  return changed;
}

int QVRulerCubicBezier::HorzRulerLine(QVPageView *) { return Level(0); }

int QVRulerCubicBezier::VertRulerLine(QVPageView *) { return Level(1); }

void QVRulerCubicBezier::ConnectRuler(const QVRulerCubicBezier &other) {
  if (other.GetVertexCount() == 0) return;
  QVRulerCubicBezier b;
  // Working on a copy leaves the other ruler unchanged when it has to be reversed, and also allows
  // a path to be joined to itself.
  b.m_vertices = other.m_vertices;
  b.SetClosed(other.IsClosed());
  // The selected ends are the ones to be joined. If this path is joined at its start, the other
  // goes in front and must end at its selected end; otherwise it goes behind and must begin there.
  // It is reversed when it lies the wrong way round.
  if (GetVertexCount() > 0 && IsVertexSelected(0)) {
    if (b.IsVertexSelected(0)) b.Reverse();
    m_vertices.insert(m_vertices.begin(), b.m_vertices.begin(), b.m_vertices.end());
  } else {
    if (b.IsVertexSelected(b.GetVertexCount() - 1)) b.Reverse();
    m_vertices.insert(m_vertices.end(), b.m_vertices.begin(), b.m_vertices.end());
  }
  UpdateBoundingBox();
}

// Turns the path into a straight-line ruler that the caller owns, or returns null when none can be
// created. An open path of two segments, each about 640 units long, gives 1 + 10 + 10 = 21
// vertices.
QVRulerObject *QVRulerCubicBezier::RulerFreeToLine() const {
  std::unique_ptr<QVRulerObject> line(QVRuler::CreateRulerObject(0));
  if (!line) return nullptr;
  const int n = GetVertexCount();
  // A closed path gets its first anchor from the end of its last segment, so adding it here would
  // double it.
  if (!IsClosed() && n > 0) line->AddVertex(GetPoint(0));
  for (int s = 0; s < GetSegmentCount(); ++s) {
    UCPointD p[4];
    GetBezierPoints(s, p);
    const int steps = Steps(p, 64);
    for (int k = 1; k < steps; ++k) line->AddVertex(CalcBezierPoint(p, double(k) / steps));
    // The end anchor is taken as stored rather than computed, so neighbouring segments meet
    // exactly.
    line->AddVertex(p[3]);
  }
  line->SetClosed(IsClosed());
  line->CopyLineDrawInfo(*this);
  line->SetWRevision(0);
  line->SetEllipse(0);
  return line.release();
}

void QVRulerCubicBezier::CopyMembers(const QVRulerObject &src) {
  if (&src == this) return;
  QVRulerObject::CopyMembers(src);
  // The base copy took the anchors as plain points; this kind keeps them in its own table.
  Vertices().clear();
  if (const auto *cubic = dynamic_cast<const QVRulerCubicBezier *>(&src)) {
    m_vertices = cubic->m_vertices;
    m_sharpCorner = cubic->m_sharpCorner;
  }
  UpdateBoundingBox();
}

void QVRulerCubicBezier::Write(UCArchive &ar) const {
  // The base part is written first, then the count, the records and the corner setting in a
  // section. Read follows the same order field by field.
  QVRulerObject::Write(ar);
  ar.BeginSection();
  ar << static_cast<int32_t>(m_vertices.size());
  for (const CUBIC_VERTEX &v : m_vertices)
    ar << v.point.x << v.point.y << v.ctrlPrev.x << v.ctrlPrev.y << v.ctrlNext.x << v.ctrlNext.y << v.corner
       << v.flags << v.lineSelectID << v.vertexSelectID;
  ar << int32_t{m_sharpCorner};
  ar.EndSection();
}

void QVRulerCubicBezier::Read(UCArchive &ar) {
  QVRulerObject::Read(ar);
  ar.BeginSection();
  // The count is multiplied as a 64-bit number before it is compared with the bytes left, so a
  // huge value cannot wrap round to a small one.
  int32_t n = 0;
  ar >> n;
  // A damaged count is refused before anything grows.
  if (n < 0 || static_cast<uint64_t>(n) * kRecordBytes > BytesLeft(ar)) ucThrowError(UC_ERR_FILE_FORMAT);
  std::vector<CUBIC_VERTEX> path(static_cast<size_t>(n));
  for (CUBIC_VERTEX &v : path)
    ar >> v.point.x >> v.point.y >> v.ctrlPrev.x >> v.ctrlPrev.y >> v.ctrlNext.x >> v.ctrlNext.y >> v.corner >>
        v.flags >> v.lineSelectID >> v.vertexSelectID;
  int32_t sharp = 0;
  // Data that ends after the vertices is accepted and leaves this setting at 0.
  if (ar.GetRemainingSectionSize() > 0) ar >> sharp;
  ar.EndSection();
  // The members are replaced only once the whole section has been read, so an error on the way
  // leaves the former path in this table.
  m_vertices = std::move(path);
  m_sharpCorner = sharp;
  Vertices().clear();
  UpdateBoundingBox();
}

// Draws in three passes that overlap on purpose: the straight control lines, then the anchors and
// control handles, and the curve last so that it lies on top.
void QVRulerCubicBezier::DrawThisObject(QVPageView *view, QVRuler *ruler, QVBitmap *bitmap,
                                        const _RULERRENDERINFO &info) {
  const int n = GetVertexCount();
  if (n < 2 || !view || !ruler || !bitmap) return;
  const uint32_t alpha = info.alpha << 24;
  const uint32_t select = alpha | (info.selectedColor & 0xFFFFFFu);
  const uint32_t selectLine = alpha | (info.selectedLineColor & 0xFFFFFFu);
  const uint32_t locked = alpha | (info.lockedColor & 0xFFFFFFu);
  const uint32_t normal = alpha | (info.normalColor & 0xFFFFFFu);
  // Selection wins over the locked state when both apply.
  const uint32_t line = IsSelected() ? select : IsLocked() ? locked : normal;
  const int mode = static_cast<int>(info.mode);
  auto toView = [&](const UCPointD &p) {
    const UCPointD page = ruler->RulerToPageD(p);
    UCPointD out;
    view->PageToWindowPointD(out, page.x, page.y);
    return out;
  };
  // The window positions go into a copy, and the stored path stays in ruler units.
  std::vector<CUBIC_VERTEX> v(m_vertices);
  for (CUBIC_VERTEX &x : v) {
    x.point = toView(x.point);
    x.ctrlPrev = toView(x.ctrlPrev);
    x.ctrlNext = toView(x.ctrlNext);
  }
  auto pix = [](const UCPointD &p) { return UCPoint(ulDouble2Int(p.x) - 1, ulDouble2Int(p.y) - 1); };
  auto segment = [&](const UCPointD &a, const UCPointD &b, int size, uint32_t colour) {
    const UCPoint pa = pix(a), pb = pix(b);
    bitmap->DrawSegment(pa.x, pa.y, pb.x, pb.y, size, colour, mode);
  };
  const int segments = IsClosed() ? n : n - 1;
  for (int s = 0; s < segments; ++s) {
    const CUBIC_VERTEX &a = v[static_cast<size_t>(s)], &b = v[static_cast<size_t>((s + 1) % n)];
    // A selected line is drawn thick along its whole control polygon. Otherwise only the arm next
    // to a selected smooth anchor is emphasised.
    if (a.lineSelectID) {
      segment(a.point, a.ctrlNext, 2, selectLine);
      segment(a.ctrlNext, b.ctrlPrev, 2, selectLine);
      segment(b.ctrlPrev, b.point, 2, selectLine);
      continue;
    }
    const bool startSmooth = !a.corner && (a.flags & 1u), endSmooth = !b.corner && (b.flags & 1u);
    segment(a.point, a.ctrlNext, startSmooth ? 2 : 1, startSmooth ? selectLine : line);
    segment(a.ctrlNext, b.ctrlPrev, 1, line);
    segment(b.ctrlPrev, b.point, endSmooth ? 2 : 1, endSmooth ? selectLine : line);
  }
  for (int i = 0; i < n; ++i) {
    const CUBIC_VERTEX &x = v[static_cast<size_t>(i)];
    const UCPoint p(ulDouble2Int(x.point.x), ulDouble2Int(x.point.y));
    if (x.flags & 1u) bitmap->DrawRect(p.x - 3, p.y - 3, p.x + 1, p.y + 1, 2, select, mode);
    else bitmap->DrawRect(p.x - 3, p.y - 3, p.x + 2, p.y + 2, 1, normal, mode);
    auto handle = [&](const UCPointD &c, bool selected) {
      const UCPoint q(ulDouble2Int(c.x), ulDouble2Int(c.y));
      bitmap->RectFill(UCRect(q.x - 3, q.y - 3, q.x + 2, q.y + 2), selected ? select : normal, mode);
    };
    // The outer control at either end of an open path belongs to no segment, so it gets no handle.
    if (IsClosed() || i != n - 1) handle(x.ctrlNext, (x.flags & 4u) != 0);
    if (IsClosed() || i != 0) handle(x.ctrlPrev, (x.flags & 2u) != 0);
  }
  for (int s = 0; s < segments; ++s) {
    const CUBIC_VERTEX &a = v[static_cast<size_t>(s)], &b = v[static_cast<size_t>((s + 1) % n)];
    const UCPointD p[4] = {a.point, a.ctrlNext, b.ctrlPrev, b.point};
    // The divisor of 8 is applied to window lengths, so the curve gets finer as the view is
    // enlarged, up to the 32 steps allowed.
    const int steps = Steps(p, 8);
    UCPoint from = pix(p[0]);
    for (int k = 1; k <= steps; ++k) {
      const UCPoint to = pix(k == steps ? p[3] : CalcBezierPoint(p, double(k) / steps));
      bitmap->DrawSegment(from.x, from.y, to.x, to.y, 2, line, mode);
      from = to;
    }
  }
}

// Feeds the path point by point to the sampler, which does the actual stroke. Calls follow a fixed
// order: one init with the start point, one sampling call per step, then the end. The caller may
// pass a list to receive the same points rounded to pixels, or null.
void QVRulerCubicBezier::DrawSingleLine(const UCPoint &origin, double resolution, int, QVVectorizeV4 *sampler,
                                        UCRect &touched, std::vector<UCPoint> *samples) const {
  const int n = GetVertexCount();
  if (!sampler || n < 1) return;
  // Ruler units are 9600 to the inch, so at 600 dpi a coordinate of 1600 becomes pixel 100 before
  // the origin is subtracted.
  const double scale = resolution / 9600;
  auto px = [&](const UCPointD &p) { return UCPointD(p.x * scale - origin.x, p.y * scale - origin.y); };
  std::vector<CUBIC_VERTEX> v(m_vertices);
  for (CUBIC_VERTEX &x : v) {
    x.point = px(x.point);
    x.ctrlPrev = px(x.ctrlPrev);
    x.ctrlNext = px(x.ctrlNext);
  }
  const double width = GetLineWidth().GetAsPixelD(resolution);
  float in = 0, out = 0;
  // A closed path has no ends to taper, so both lengths stay 0.
  if (!IsClosed()) {
    if (IsIn()) in = static_cast<float>(GetInLength().GetAsPixelD(resolution * 16));
    if (IsOut()) out = static_cast<float>(GetOutLength().GetAsPixelD(resolution * 16));
  }
  auto keep = [&](const UCPointD &p) {
    if (samples) samples->emplace_back(static_cast<int32_t>(ulDouble2Int(p.x)), static_cast<int32_t>(ulDouble2Int(p.y)));
  };
  sampler->InitSamplingForRuler(width, in, out, 0, m_sharpCorner, v[0].point);
  keep(v[0].point);
  // The end call needs the final position, and a path with a single vertex never enters the loop;
  // the start point then serves as both.
  UCPointD last = v[0].point;
  try {
    const int segments = IsClosed() ? n : n - 1;
    for (int s = 0; s < segments; ++s) {
      const CUBIC_VERTEX &a = v[static_cast<size_t>(s)], &b = v[static_cast<size_t>((s + 1) % n)];
      const UCPointD p[4] = {a.point, a.ctrlNext, b.ctrlPrev, b.point};
      const int steps = Steps(p, 16);
      // A segment whose next control lies on its start anchor, or whose far control does, counts
      // as starting at a corner even when the vertex is marked smooth.
      const int corner = (Same(a.ctrlNext, a.point) || Same(b.ctrlPrev, a.point)) ? 1 : a.corner;
      for (int k = 1; k <= steps; ++k) {
        last = k == steps ? p[3] : CalcBezierPoint(p, double(k) / steps);
        // The corner applies to the joint alone, so it is passed with the first step of a segment
        // and is 0 for the rest.
        sampler->DoSamplingForRuler(last, k == 1 ? corner : 0);
        keep(last);
      }
    }
    sampler->EndSamplingForRuler(last, in, out, m_sharpCorner ? IsClosed() : 0, touched);
  } catch (...) {
    // If a step or the end throws, the sampler is told to drop the stroke begun above before the
    // exception goes on to the caller.
    sampler->CancelSamplingForRuler();
    throw;
  }
}
