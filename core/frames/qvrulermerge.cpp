// How rulers hang together: two panels merged across their gutter, open rulers joined or closed, a
// ruler opened at a vertex, curves turned into polylines, and the half of a spread that leaves a page.
#include <cmath>
#include <memory>
#include <vector>

#include "core/frames/qvrulercubicbezier.h"
#include "core/frames/qvrulerfunction.h"

namespace {

// A tiny negative angle plus 360 can round to exactly 360, which the second loop turns into 0. Two
// equal points also give 0.
double Direction(const UCPointD &v) {
  double d = std::atan2(v.y, v.x) * 180 / M_PI;
  while (d < 0) d += 360;
  while (d >= 360) d -= 360;
  return d;
}

// One direction may be turned by 180 on top of 0 ... 360, so the difference can pass a whole turn; only a
// difference within the tolerance of 0 or of one turn is the same direction.
bool SameDirection(double a, double b, double tolerance) {
  const double d = std::fabs(a - b);
  return d <= tolerance || (d >= 360 - tolerance && d <= 360 + tolerance);
}

UCPointD Diff(const UCPointD &a, const UCPointD &b) { return UCPointD(a.x - b.x, a.y - b.y); }

}  // namespace

// Needs exactly two selected rulers, both closed; a third ends the search with 0. The merged frame
// takes its type and line settings from the earlier one in the list.
int QVRulerFunction::FrameLineMerge() {
  QVRulerObject *a = nullptr, *b = nullptr;
  for (int i = 0; i < GetRulerCount(); ++i) {
    QVRulerObject *o = GetRulerObject(i);
    if (o->IsSelected() != 1) continue;
    if (!a) a = o;
    else if (!b) b = o;
    else return 0;
  }
  if (!b || !a->IsClosed() || !b->IsClosed()) return 0;
  // The new frame is complete before either source goes, so a refused merge leaves the list as it
  // was.
  std::unique_ptr<QVRulerObject> merged(FrameLineMergeMain(a, b));
  if (!merged) return 0;
  DeleteRulerObject(a);
  DeleteRulerObject(b);
  AddRulerObject(merged.release());
  RefreshRulerImage();
  return 1;
}

// Finds an edge of a and an edge of b that face each other, drops both and joins the rest into one
// outline. Both outlines must run the same way round: facing edges then have opposite directions,
// which the added 180 makes equal. The caller owns the result.
QVRulerObject *QVRulerFunction::FrameLineMergeMain(const QVRulerObject *a, const QVRulerObject *b) {
  const int n = a->GetVertexCount(), m = b->GetVertexCount();
  if (n < 3 || m < 3) return nullptr;
  auto A = [&](int i) { return a->GetPoint(((i % n) + n) % n); };
  auto B = [&](int j) { return b->GetPoint(((j % m) + m) % m); };
  const double gutter = UCLength(20, 2, 9600).GetAsPixel(9600);
  int takenI = -1, takenJ = -1;
  for (int i = 0; i < n && takenI < 0; ++i) {
    const double da = Direction(Diff(A(i), A(i + 1)));
    int best = -1;
    double bestGap = 0;
    for (int j = 0; j < m; ++j) {
      const double db = Direction(Diff(B(j), B(j + 1))) + 180;
      if (!SameDirection(da, db, 3)) continue;
      const UCPointD e1 = Diff(B(j + 1), A(i)), e2 = Diff(B(j), A(i + 1));
      const double g1 = std::hypot(e1.x, e1.y), g2 = std::hypot(e2.x, e2.y);
      // The cast drops the fraction, so a gap less than one unit over the limit still passes.
      if (static_cast<int64_t>(g1) > gutter || static_cast<int64_t>(g2) > gutter) continue;
      const double mean = (g1 + g2) / 2;
      if (best < 0 || mean < bestGap) {
        best = j;
        bestGap = mean;
      }
    }
    if (best < 0) continue;
    const int j = best;
    // The sides next to the gap must carry on across it. For upright rectangles side by side, f =
    // 180 and k = 0 + 180 at the top; d and e do the same at the bottom. On failure the search
    // moves to the next edge of a, not to the second-nearest edge of b.
    const double f = Direction(Diff(A(i - 1), A(i))), d = Direction(Diff(A(i + 2), A(i + 1)));
    const double e = Direction(Diff(B(j - 1), B(j))) + 180, k = Direction(Diff(B(j + 2), B(j + 1))) + 180;
    if (SameDirection(f, k, 8) && SameDirection(d, e, 8)) {
      takenI = i;
      takenJ = j;
    }
  }
  if (takenI < 0) return nullptr;
  std::unique_ptr<QVRulerObject> merged(QVRuler::CreateRulerObject(a->GetType()));
  if (!merged) return nullptr;
  // Starting at 2 skips both ends of the facing edge, which leaves n + m - 4 vertices. For
  // rectangles with takenI = 1 and takenJ = 3 the order is A3, A0, B1, B2.
  for (int k = 2; k <= n - 1; ++k) merged->AddVertex(A(takenI + k));
  for (int k = 2; k <= m - 1; ++k) merged->AddVertex(B(takenJ + k));
  merged->SetClosed(1);
  merged->CopyLineInfo(*a);
  return merged.release();
}

int QVRulerFunction::ConnectRuler() {
  std::vector<std::pair<QVRulerObject *, int>> ends;
  for (int i = 0; i < GetRulerCount(); ++i) {
    QVRulerObject *o = GetRulerObject(i);
    if (!o->IsConnectable() || o->GetVertexCount() == 0) continue;
    if (o->IsVertexSelected(0)) ends.emplace_back(o, 0);
    if (o->GetVertexCount() > 1 && o->IsVertexSelected(o->GetVertexCount() - 1)) ends.emplace_back(o, 1);
  }
  if (ends.size() != 2) return 0;
  return ConnectRuler(ends[0].first, ends[1].first);
}

int QVRulerFunction::ConnectRuler(QVRulerObject *a, QVRulerObject *b) {
  if (a == b) {
    a->SetClosed(1);
    return 1;
  }
  if (a->GetType() == 10 && b->GetType() == 10) {
    static_cast<QVRulerCubicBezier *>(a)->ConnectRuler(*static_cast<QVRulerCubicBezier *>(b));
  } else {
    const int m = b->GetVertexCount();
    // The selected end of b must land next to the selected end of a, so it comes first in points.
    // Inserting each at 0 turns the order round: 20, 30 put before 10, 0 gives 30, 20, 10, 0.
    const bool bStart = b->IsVertexSelected(0) != 0;
    std::vector<UCPointD> points;
    for (int k = 0; k < m; ++k) points.push_back(b->GetPoint(bStart ? k : m - 1 - k));
    if (a->IsVertexSelected(0))
      for (const UCPointD &p : points) a->InsertVertex(p, 0);
    else
      for (const UCPointD &p : points) a->InsertVertex(p, -1);
    a->UpdateBoundingBox();
  }
  DeleteRulerObject(b);
  CalcRulerExtent();
  return 1;
}

int QVRulerFunction::UnlinkRuler() {
  if (!m_nonCloseOK) return 0;
  QVRulerObject *r = nullptr;
  int at = -1;
  for (int i = 0; i < GetRulerCount(); ++i) {
    QVRulerObject *o = GetRulerObject(i);
    if (o->GetType() != 0 && o->GetType() != 1) continue;
    for (int j = 0; j < o->GetVertexCount(); ++j) {
      if (o->IsVertexSelected(j) != 1) continue;
      if (r) return 0;
      r = o;
      at = j;
    }
  }
  if (!r) return 0;
  const int n = r->GetVertexCount();
  std::vector<std::unique_ptr<QVRulerObject>> made;
  if (r->IsClosed()) {
    made.emplace_back(QVRuler::CreateRulerObject(r->GetType()));
    // k runs up to n, so the chosen point stands at both ends: a square opened at 2 becomes 2, 3,
    // 0, 1, 2.
    for (int k = 0; k <= n; ++k) made.back()->AddVertex(r->GetPoint((at + k) % n));
  } else {
    made.emplace_back(QVRuler::CreateRulerObject(r->GetType()));
    for (int k = at; k >= 0; --k) made.back()->AddVertex(r->GetPoint(k));
    made.emplace_back(QVRuler::CreateRulerObject(r->GetType()));
    for (int k = at; k < n; ++k) made.back()->AddVertex(r->GetPoint(k));
  }
  DeleteRulerObject(r);
  // Opening at an end vertex leaves one half with a single point; it is not added and is freed
  // with made.
  for (auto &o : made)
    if (o->GetVertexCount() > 1) AddRulerObject(o.release());
  return 1;
}

QVRulerObject *QVRulerFunction::RulerFreeToLine(const QVRulerObject *object) const {
  const int t = object->GetType();
  return t == 1 || t == 10 ? object->RulerFreeToLine() : nullptr;
}

// Converts type 1 alone, while the overload above also takes type 10. Deleting waits until the
// scan is over, as it would shift the indices; a curve that yields no polyline stays.
void QVRulerFunction::RulerFreeToLine() {
  std::vector<QVRulerObject *> curves;
  std::vector<std::unique_ptr<QVRulerObject>> lines;
  for (int i = 0; i < GetRulerCount(); ++i) {
    QVRulerObject *o = GetRulerObject(i);
    if (o->GetType() != 1) continue;
    std::unique_ptr<QVRulerObject> line(o->RulerFreeToLine());
    if (!line) continue;
    curves.push_back(o);
    lines.push_back(std::move(line));
  }
  QVRulerDataBase *db = m_ruler->GetDataBase();
  for (QVRulerObject *o : curves) {
    db->DeleteObject(db->IndexOf(o));
    CalcRulerExtent();
  }
  for (auto &line : lines) AddRulerObject(line.release());
}

// Returns 1 when no ruler is left. A box that straddles x stays for both sides; one starting
// exactly at x goes for side 4. The loop runs backwards so that deletions do not move indices
// still to be visited.
int QVRulerFunction::DeleteFlew(uint32_t side, int x) {
  if (!m_ruler) return 1;
  for (int i = GetRulerCount() - 1; i >= 0; --i) {
    QVRulerObject *o = GetRulerObject(i);
    const UCRectD page = m_ruler->RulerToPage(o->GetBoundingBox());
    if ((side == 8 && page.right < x) || (side == 4 && page.left >= x)) DeleteRulerObject(o);
  }
  return GetRulerCount() == 0;
}
