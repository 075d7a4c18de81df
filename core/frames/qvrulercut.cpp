// Cutting panels in two along a cut line, with the panel gap between the pieces.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "common/base/ucalert.h"
#include "common/geometry/ulgeometry.h"
#include "core/documents/qvmain.h"
#include "core/frames/qvrulercubicbezier.h"
#include "core/frames/qvrulerfunction.h"

namespace {

constexpr unsigned kAlertCutCrossesTwice = 0x408001F7u;

// One meeting point of an offset line with a frame edge: edgeFrom and edgeTo are the vertex
// numbers at the edge's ends, segment is the piece of the offset line that was hit.
struct Crossing {
  UCPointD point;
  int edgeFrom, edgeTo, segment;
};

bool Same(const UCPointD &a, const UCPointD &b) { return a.x == b.x && a.y == b.y; }

// A gap of zero or less becomes 0.01, so that the two offset lines do not coincide.
double Positive(double mm) { return mm <= 0 ? 0.01 : mm; }

void AddPoint(QVRulerObject *piece, const UCPointD &p) {
  // Both controls sit on the anchor and the corner is marked, so a piece cut from a curved frame
  // runs straight from anchor to anchor.
  if (piece->GetType() == 10) static_cast<QVRulerCubicBezier *>(piece)->AddVertex(p, p, p, 1);
  else piece->AddVertex(p);
}

void ShowCutAlert() {
  UCAlert alert;
  alert.SetAlertID(kAlertCutCrossesTwice, 0);
  QVMain *main = QVMain::GetMain();
  alert.doAlert(nullptr, main ? main->GetStringResource() : nullptr);
}

// The gaps a cut runs with, back to the old ones when it ends.
class GapScope {
 public:
  // The initialisers save the old values before the body overwrites them through the references;
  // the destructor then restores them on every way out of the scope.
  GapScope(double &horz, double &vert, double h, double v) : m_horz(horz), m_vert(vert), m_h(horz), m_v(vert) {
    horz = Positive(h);
    vert = Positive(v);
  }
  ~GapScope() {
    m_horz = m_h;
    m_vert = m_v;
  }

 private:
  double &m_horz, &m_vert;
  double m_h, m_v;
};

}  // namespace

int QVRulerFunction::CutRuler(const UCTArray<UCPointD> &line, const UCLength &horzGap, const UCLength &vertGap,
                              int setLineWidth, const UCLength &lineWidth, int refresh, int *alert, int index) {
  if (!m_ruler || line.GetSize() < 2) return 0;
  int result = 0;
  {
    GapScope gaps(m_horzGap, m_vertGap, horzGap.GetAs(2), vertGap.GetAs(2));
    std::vector<std::unique_ptr<QVRulerObject>> made;
    std::vector<QVRulerObject *> cut;
    const int count = GetRulerCount();
    // This loop just collects. Frames are swapped for their pieces afterwards, because changing
    // the list here would shift the indices being walked.
    for (int i = 0; i < count; ++i) {
      QVRulerObject *frame = GetRulerObject(i);
      if (!frame->IsClosed() || (index != -1 && i != index)) continue;
      QVRulerObject *a = nullptr, *b = nullptr;
      const int done = CutRulerMain(frame, line, &a, &b, 1, alert);
      // Ownership is taken before the result is looked at: when the second piece fails, the first
      // has already been handed out and is freed here.
      std::unique_ptr<QVRulerObject> first(a), second(b);
      if (done != 1) continue;
      if (setLineWidth == 1) {
        first->SetLineWidth(lineWidth);
        second->SetLineWidth(lineWidth);
      }
      made.push_back(std::move(first));
      made.push_back(std::move(second));
      cut.push_back(frame);
    }
    QVRulerDataBase *db = m_ruler->GetDataBase();
    for (QVRulerObject *frame : cut) {
      // The index is looked up afresh for each frame, since earlier removals may have moved it.
      db->RemoveObject(db->IndexOf(frame));
      CalcRulerExtent();
      delete frame;
    }
    for (auto &piece : made) AddRulerObject(piece.release());
    result = cut.empty() ? 0 : 1;
  }
  if (result && refresh == 1) RefreshRulerImage();
  return result;
}

// Shifts the cut line half a gap to either side, finds where each shifted line meets the frame,
// and builds one piece per side from the frame vertices beyond that line plus the stretch of line
// between its two crossings. Without exactly two crossings on both sides nothing is cut.
int QVRulerFunction::CutRulerMain(const QVRulerObject *frame, const UCTArray<UCPointD> &line, QVRulerObject **first,
                                  QVRulerObject **second, int segmentMode, int *alert) const {
  if (first) *first = nullptr;
  if (second) *second = nullptr;
  const int points = line.GetSize(), n = frame->GetVertexCount();
  if (points < 2 || n < 1) return 0;
  const double horz = Positive(m_horzGap), vert = Positive(m_vertGap);

  // Two lines parallel to the cut, half a gap to either side.
  std::vector<UCPointD> offset[2];
  for (int i = 0; i + 1 < points; ++i) {
    const UCPointD &p = line[i], &q = line[i + 1];
    const double dx = p.x - q.x, dy = p.y - q.y;
    // A mostly horizontal cut parts the pieces vertically and so takes the vertical gap. The
    // factor 1.01 gives exact diagonals to the other case: for dx = dy = 100, 100 > 101 is false
    // and the horizontal gap is used.
    const bool horizontal = std::abs(static_cast<int>(dx)) > std::abs(static_cast<int>(dy * 1.01));
    const double g = UCLength(horizontal ? vert : horz, 2, 9600).GetAsPixel(9600);
    const double l = static_cast<int>(std::hypot(dx, dy));
    double hx, hy;
    // The length is truncated, so a segment shorter than one unit arrives here as 0 and is scaled
    // by |dx| + |dy| instead. A segment of no length gets no shift.
    if (l != 0) {
      hx = g * dx / l * 0.5;
      hy = g * dy / l * 0.5;
    } else {
      const double sum = std::fabs(dx) + std::fabs(dy);
      hx = sum ? g * dx / sum * 0.5 : 0;
      hy = sum ? g * dy / sum * 0.5 : 0;
    }
    if (i == 0) {
      // (-hy, hx) is perpendicular to the segment. For a cut from (0, 0) to (1000, 0) and g = 20,
      // hx is -10 and hy 0, which puts the lines at y = -10 and y = 10.
      offset[0].emplace_back(p.x - hy, p.y + hx);
      offset[1].emplace_back(p.x + hy, p.y - hx);
    }
    offset[0].emplace_back(q.x - hy, q.y + hx);
    offset[1].emplace_back(q.x + hy, q.y - hx);
  }

  std::vector<Crossing> crossings[2];
  const int edges = frame->IsClosed() ? n : n - 1;
  for (int s = 0; s < 2; ++s) {
    crossings[s].reserve(256);
    for (int j = 0; j < edges; ++j) {
      const UCPointD a = frame->GetPoint(j), b = frame->GetPoint((j + 1) % n);
      for (int m = 0; m + 1 < static_cast<int>(offset[s].size()); ++m) {
        const UCPointD &c = offset[s][static_cast<size_t>(m)], &d = offset[s][static_cast<size_t>(m) + 1];
        UCPointD x;
        int hit = 0;
        if (segmentMode == 1) {
          double out[2];
          hit = ulCrossLinePoint(c.x, c.y, d.x, d.y, a.x, a.y, b.x, b.y, out);
          x = UCPointD(out[0], out[1]);
        } else {
          hit = CrossLineJudge(c, d, a, b, x);
        }
        if (!hit) continue;
        bool known = false;
        // A line through a corner meets both adjoining edges at one point, which must count once
        // or the test for two crossings would fail.
        for (const Crossing &k : crossings[s]) known = known || Same(k.point, x);
        if (!known) crossings[s].push_back(Crossing{x, j, (j + 1) % n, m});
      }
    }
  }
  if (crossings[0].size() != 2 || crossings[1].size() != 2) {
    // Too few crossings, as when the cut ends inside the frame, pass silently. The caller's flag
    // is cleared after the alert, so one cut over many frames shows it once.
    if (alert && *alert == 1 && (crossings[0].size() > 2 || crossings[1].size() > 2)) {
      ShowCutAlert();
      *alert = 0;
    }
    return 0;
  }

  QVRulerObject **out[2] = {first, second};
  for (int s = 0; s < 2; ++s) {
    const Crossing &c0 = crossings[s][0], &c1 = crossings[s][1];
    const Crossing &d0 = crossings[1 - s][0], &d1 = crossings[1 - s][1];
    std::vector<char> listed(static_cast<size_t>(n), 0);
    int any = 0;
    for (int k = 0; k < n; ++k) {
      const UCPointD v = frame->GetPoint(k);
      if (Same(v, c0.point) || Same(v, c1.point)) continue;
      UCPointD x;
      // A vertex belongs to this piece when the way from it to a crossing of the other side passes
      // over this side's line. With lines at y = 490 and y = 510, a vertex at y = 0 has to pass
      // 490 to reach 510, one at y = 1000 does not. Both crossings are tried, as one way may miss
      // the stretch c0 to c1.
      if (CrossLineJudge(c0.point, c1.point, v, d0.point, x) || CrossLineJudge(c0.point, c1.point, v, d1.point, x)) {
        listed[static_cast<size_t>(k)] = 1;
        any = 1;
      }
    }
    std::unique_ptr<QVRulerObject> piece(QVRuler::CreateRulerObject(frame->GetType()));
    if (!any || !piece) return 0;
    int a = -1, b = -1;
    for (int k = 0; k < n; ++k) {
      if (!listed[static_cast<size_t>(k)]) continue;
      if (k == c0.edgeFrom || k == c0.edgeTo) a = k;
      if (k == c1.edgeFrom || k == c1.edgeTo) b = k;
    }
    if (a < 0 || b < 0) return 0;
    const int lo = std::min(a, b), hi = std::max(a, b);
    bool allInside = true, between = false;
    for (int k = 0; k < n; ++k) {
      if (!listed[static_cast<size_t>(k)]) continue;
      allInside = allInside && k >= lo && k <= hi;
      between = between || (k > lo && k < hi);
    }
    std::vector<int> order;
    // Vertices are taken from lo up to hi unless the piece runs over the end of the numbering.
    // With n = 5 and vertices 4, 0 and 1 listed, lo is 1 and hi is 4; 0 lies outside and 2 and 3
    // are not listed, so the walk is 4, 0, 1.
    if (allInside || between) {
      for (int k = lo; k <= hi; ++k) order.push_back(k);
    } else {
      for (int k = hi; k != lo; k = (k + 1) % n) order.push_back(k);
      order.push_back(lo);
    }
    for (int k : order)
      if (listed[static_cast<size_t>(k)] || k == order.back()) AddPoint(piece.get(), frame->GetPoint(k));

    const int count = piece->GetVertexCount();
    const UCPointD f = piece->GetPoint(0), e = piece->GetPoint(count - 1);
    double hit[2];
    const std::vector<UCPointD> &path = offset[s];
    // If f to c0 and e to c1 cross, closing the outline by way of c1 first would twist it, so c0
    // comes first. A square of side 1000 cut at y = 490 has f = (0, 0), e = (1000, 0), c0 = (1000,
    // 490) and c1 = (0, 490): the two cross, and the piece ends with c0, c1. Bends of the cut
    // between the crossings are added in the same direction.
    if (ulCrossLinePoint(f.x, f.y, c0.point.x, c0.point.y, e.x, e.y, c1.point.x, c1.point.y, hit)) {
      AddPoint(piece.get(), c0.point);
      for (int m = c0.segment + 1; m <= c1.segment; ++m) AddPoint(piece.get(), path[static_cast<size_t>(m)]);
      AddPoint(piece.get(), c1.point);
    } else {
      AddPoint(piece.get(), c1.point);
      for (int m = c1.segment; m >= c0.segment + 1; --m) AddPoint(piece.get(), path[static_cast<size_t>(m)]);
      AddPoint(piece.get(), c0.point);
    }
    piece->SetClosed(1);
    piece->CopyLineInfo(*frame);
    if (out[s]) *out[s] = piece.release();
  }
  return 1;
}

// Finds where two guide lines meet the object's edges and keeps one crossing for each in info.
// Nothing is reset here: edge0 and edge1 must be -1 on entry to mean not found yet.
void QVRulerFunction::GetCrossPointInfo(const QVRulerObject *object, int segmentMode, const UCPointD &reference,
                                        _CROSSPOINTINFO *info) {
  const int n = object->GetVertexCount();
  const int edges = object->IsClosed() ? n : n - 1;
  for (int e = 0; e < edges; ++e) {
    const UCPointD a = object->GetPoint(e), b = object->GetPoint((e + 1) % n);
    for (int k = 0; k < 2; ++k) {
      const UCPointD &s = k ? info->start1 : info->start0, &t = k ? info->end1 : info->end0;
      double out[2];
      int hit = 0;
      if (segmentMode == 1) {
        hit = ulCrossLinePoint(s.x, s.y, t.x, t.y, a.x, a.y, b.x, b.y, out);
      } else if (ulCrossLinePoint2(s.x, s.y, t.x, t.y, a.x, a.y, b.x, b.y, out)) {
        // The guide is tried at twice its length from the start: one from (0, 0) to (100, 0)
        // reaches (200, 0).
        hit = ulCrossLinePoint(s.x, s.y, s.x + 2 * (t.x - s.x), s.y + 2 * (t.y - s.y), a.x, a.y, b.x, b.y, out);
      }
      if (!hit) continue;
      const double d = ulPointLengthInteger(static_cast<int>(out[0]), static_cast<int>(out[1]),
                                            static_cast<int>(reference.x), static_cast<int>(reference.y));
      int32_t &edge = k ? info->edge1 : info->edge0;
      const int32_t other = k ? info->edge0 : info->edge1;
      UCPointD &point = k ? info->point1 : info->point0;
      double &distance = k ? info->distance1 : info->distance0;
      // Once the other guide has its edge, the first crossing found stays.
      if (edge == -1 || (other == -1 && d < distance)) {
        edge = e;
        point = UCPointD(out[0], out[1]);
        distance = d;
      }
    }
  }
}
