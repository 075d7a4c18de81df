// The object selection tool's ruler edits: a vertex added on a clicked ruler line, a dragged vertex
// snapped to the neighbouring frames by the gutters, and the context menu that closes rulers, doubles
// curve vertices into corners, and joins and splits rulers.
#include <cfloat>
#include <cmath>
#include <memory>
#include <vector>

#include "app/controls/menu.h"
#include "app/controls/menumap.h"
#include "app/history/doitem.h"
#include "app/history/doitemruler.h"
#include "app/history/domanager.h"
#include "common/geometry/ulgeometry.h"
#include "app/shell/baseapp.h"
#include "app/tools/selectobjecttool.h"
#include "app/view/pageeditview.h"
#include "app/view/pageview.h"
#include "app/windows/pagedochandler.h"
#include "app/windows/pagewindow.h"
#include "core/documents/qvmain.h"
#include "core/documents/qvpagedocument.h"
#include "core/frames/qvrulercubicbezier.h"
#include "core/frames/qvrulerfunction.h"
#include "core/frames/qvrulerobject.h"
#include "core/layers/qvguidelayer.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"

namespace {

// Edits ruler objects in units of 1/9600 inch: it inserts vertices, snaps a moved vertex or side
// to other rulers, and closes, corners, joins and splits rulers from a context menu. Snapping
// saves the positions it is about to change in m_snapRuler, m_snapIndex and m_snapSaved, from
// which RestoreSnapped puts them back. The menu commands run twice through the same methods, first
// with test set to decide what is enabled, then for real. The real run goes through recordCommand,
// which gathers the changed layers in one undo group. Page pixels and window pixels must be
// converted before they are compared with ruler positions.
constexpr double kRulerUnits = 9600.0;
constexpr int kReachPixels = 20;
constexpr int kUpdateBoth = 0x30000;
constexpr int kCloseName = 5335, kEdgeName = 5336, kConnectName = 5323, kUnconnectName = 5324;

// Gives null for a null layer and for one that holds no rulers, so callers can pass a layer
// straight in and test the answer.
QVRulerFunction *holderOf(QVLayer *l) {
  return l && l->IsRulerFunction() == 1 ? dynamic_cast<QVRulerFunction *>(l) : nullptr;
}

double baseResolution(CPageView *view) {
  QVPageDocument *page = view ? view->GetPageDocument() : nullptr;
  return page && page->GetBaseResolution() > 0 ? page->GetBaseResolution() : 600.0;
}

// Ruler units (1/9600 inch) as window pixels.
double toWindow(CPageView *view) {
  // At 600 pixels per inch and scale 1 this is 600 / 9600 = 0.0625, so 320 units make 20 window
  // pixels. A missing or non-positive scale counts as 1.
  const double scale = view && view->GetScale() > 0 ? view->GetScale() : 1.0;
  return baseResolution(view) / kRulerUnits * scale;
}

// The layers a menu command works on: the target ruler layers of the current layer that show by their
// own switch and are not locked.
void commandLayers(CPageView *view, QVLayerPtrArray &out, bool rulerClassOnly) {
  QVPageDocument *page = view ? view->GetPageDocument() : nullptr;
  QVLayerArray *layers = page ? page->GetLayerArray() : nullptr;
  if (!layers) return;
  QVLayerPtrArray targets;
  layers->GetTargetRulerLayer(targets, layers->GetCurrentLayer());
  for (int i = 0; i < targets.GetSize(); ++i) {
    QVLayer *l = targets[i];
    // The holderOf test here is what lets the menu commands use the holder of each layer in the
    // list without checking for null.
    if (!l->IsVisibility() || l->IsEssentialLocked() == 1 || !holderOf(l)) continue;
    if (rulerClassOnly && l->GetLayerClass() != QVCATEGORY_RULER) continue;
    out.Add(l);
  }
}

// One undo group of the command over its layers: each layer's ruler item stays only when edit answers
// that the layer changed.
template <class Edit>
void recordCommand(CPageView *view, const QVLayerPtrArray &layers, int nameId, Edit edit) {
  // The view and its handler must exist; ShowContextMenu checks both before it offers a command.
  CPageDocHandler *handler = view->GetDocHandler();
  auto group = std::make_unique<CDoItemMulti>(handler);
  group->SetNameById(nameId);
  for (int i = 0; i < layers.GetSize(); ++i) {
    // The item is made before edit runs, because edits ask it through IsChanged whether the rulers
    // differ from what it started with.
    auto item = std::make_unique<CDoItemRuler>(handler, layers[i]);
    // The group takes the item over when edit answers true; otherwise the item is destroyed at the
    // end of this pass.
    if (edit(layers[i], holderOf(layers[i]), *item)) group->AddChild(item.release());
  }
  // An empty group is not handed on, so a command that changed nothing leaves no undo step.
  if (group->GetChildCount() > 0) handler->GetDoManager()->AddItem(group.release());
  handler->UpdateAllViews(0xFE, kUpdateBoth, nullptr);
}

int closable(const QVRulerObject *o) {
  // Two points joined by straight lines enclose nothing, so more than two are asked for; a ruler
  // of type 10, a cubic curve, may close with fewer.
  return o->IsSelected() && o->IsBasicRuler() && !o->IsClosed() && (o->GetVertexCount() > 2 || o->GetType() == 10);
}

// The vertices of a curve ruler that become corners: every selected one of a closed ruler, the selected
// inner ones of an open ruler.
int edgeVertex(const QVRulerObject *o, int i) {
  if (!o->IsVertexSelected(i)) return 0;
  // In an open ruler of four vertices, 1 and 2 qualify while 0 and 3 do not: an end has no second
  // side to form a corner with.
  return o->IsClosed() || (i > 0 && i < o->GetVertexCount() - 1);
}

void clearSelection(QVRulerObject *o) {
  for (int i = 0; i < o->GetVertexCount(); ++i) {
    o->SelectVertex(i, 0);
    o->SelectLine(i, 0);
  }
}

void appendFirstVertex(QVRulerObject *o) {
  // A cubic ruler needs its whole vertex record copied, not just the position. In the other
  // branch, index -1 appends.
  if (o->GetType() == 10) {
    auto *cubic = static_cast<QVRulerCubicBezier *>(o);
    const QVRulerCubicBezier::CUBIC_VERTEX first = cubic->GetVertex(0);
    cubic->AddVertex(first);
  } else {
    o->InsertVertex(o->GetPoint(0), -1);
  }
}

void deleteVertices(QVRulerObject *o, int from, int to) {
  // Runs from the back, so the indices still to be deleted stay valid. A range with to below from
  // deletes nothing.
  for (int i = to; i >= from; --i) o->DeleteVertex(i);
}

}  // namespace

// ---- adding a vertex

int CSelectObjectTool::CanAddPoint(CPageView *view, const UCPoint &page, CSnap::HIT &hit) {
  // A point can be added where a ruler line is less than 20 window pixels away but no vertex of
  // that ruler is that near. hit is written on success alone, so a refusal leaves the caller's
  // value as it was.
  if (!view || !IsAddPointMode()) return 0;
  const CSelectObjectToolParam *p = Param();
  QVLayerPtrArray all, layers;
  CollectTargetLayers(view->GetPageDocument(), p ? p->m_allLayers : 1, all);
  for (int i = 0; i < all.GetSize(); ++i)
    if (all[i]->IsVisibility() && all[i]->IsEssentialLocked() != 1) layers.Add(all[i]);
  CSnap snap;
  CSnap::HIT found;
  if (!snap.BeginHit(view, &layers, page, found, 2) || !found.ruler) return 0;
  const double w = toWindow(view);
  // The snap distance is in ruler units while the reach is in window pixels, so the same reach
  // covers more of the page when zoomed out.
  if (found.distance * w >= kReachPixels) return 0;
  // Page pixels to ruler units: at 600 per inch the factor is 16, so page pixel 100 lies at 1600.
  const double f = kRulerUnits / baseResolution(view);
  const UCPointD at(page.x * f, page.y * f);
  for (int i = 0; i < found.ruler->GetVertexCount(); ++i) {
    const UCPointD v = found.ruler->GetPoint(i);
    // Near an existing vertex the click is refused, which avoids two vertices almost on top of
    // each other.
    if (std::hypot(v.x - at.x, v.y - at.y) * w < kReachPixels) return 0;
  }
  hit = found;
  return 1;
}

void CSelectObjectTool::AddPoint(CPageView *view, const UCPoint &page, const CSnap::HIT &hit) {
  QVRulerObject *ruler = hit.ruler;
  if (!ruler) return;
  const double f = kRulerUnits / baseResolution(view);
  const int n = ruler->GetVertexCount();
  // The closing line of a closed ruler puts the new vertex first.
  const int at = ruler->IsClosed() && hit.segment == n - 1 ? 0 : hit.segment + 1;
  // With four vertices, segment 1 puts the new one at index 2, and segment 3 of a closed ruler
  // gives index 0. An index past the last vertex is passed as -1, which appends.
  ruler->InsertVertex(UCPointD(page.x * f, page.y * f), at >= n ? -1 : at);
  ruler->SetSelectAll(0);
  ruler->SelectVertex(at, 1);
  // With another vertex the outline is no longer the ellipse it may have been marked as.
  ruler->SetEllipse(0);
  ruler->UpdateBoundingBox();
}

// ---- snapping a moved vertex

void CSelectObjectTool::RestoreSnapped() {
  // Puts back the positions saved before the last snap. Slots holding -1 are skipped, as are
  // indices the ruler no longer has.
  for (int k = 0; k < 2; ++k)
    if (m_snapRuler && m_snapIndex[k] >= 0 && m_snapIndex[k] < m_snapRuler->GetVertexCount())
      m_snapRuler->SetPoint(m_snapIndex[k], m_snapSaved[k]);
  // Clearing the record makes a second call harmless: it finds no ruler and moves nothing.
  m_snapRuler = nullptr;
  m_snapIndex[0] = m_snapIndex[1] = -1;
}

void CSelectObjectTool::SlideEdgeEnds(const QVRulerObject *ruler, int line, UCPointD &start, UCPointD &end,
                                      const UCPointD &t1, const UCPointD &t2) {
  const int n = ruler->GetVertexCount();
  const bool closed = ruler->IsClosed() != 0;
  // The vertices next to the moved side, or -1 where an open ruler ends. In a closed ruler of
  // four, side 3 runs from vertex 3 to 0, so before is 2 and after is 5 % 4 = 1.
  const int before = line - 1 >= 0 ? line - 1 : closed ? n - 1 : -1;
  const int after = line + 2 < n ? line + 2 : closed ? (line + 2) % n : -1;
  // Each end runs along the ruler's side beyond it until it meets the target line.
  auto slide = [&](UCPointD &p, int along) {
    double out[2];
    if (along >= 0) {
      const UCPointD q = ruler->GetPoint(along);
      if (ulCrossLinePoint3(q.x, q.y, p.x, p.y, t1.x, t1.y, t2.x, t2.y, out)) {
        p = UCPointD(out[0], out[1]);
        return;
      }
    }
    double t = 0;
    // Reached when there is no neighbouring side or it does not cross the target. The end then
    // takes the position found on the target line, and a negative answer leaves it where it is.
    if (ulPtPosOnLine2(p.x, p.y, t1.x, t1.y, t2.x, t2.y, out, &t) >= 0) p = UCPointD(out[0], out[1]);
  };
  slide(start, before);
  slide(end, after);
}

// Answers 1 for a single selected vertex, 2 for a single selected line and 0 for no snapping. The
// vertex is tested first, so it wins when both counts are one.
int CSelectObjectTool::MoveModeOf(const UCTArray<QVRulerObject *> &objects) {
  if (objects.GetSize() != 1 || !objects[0]->IsBasicRuler()) return 0;
  if (objects[0]->GetSelectedVertexCount() == 1) return 1;
  if (objects[0]->GetSelectedLineCount() == 1) return 2;
  return 0;
}

void CSelectObjectTool::SnapMovedRuler(QVRulerFunction *holder, const QVLayerPtrArray &layers, int moveMode) {
  const QVMain *main = QVMain::GetMain();
  if (!holder || !main) return;
  // The frame gaps as ruler units: a gap of a quarter inch gives 2400. G is used for horizontal
  // distances and H for vertical ones.
  const double G = main->m_horzFrameGap.GetAsPixelD(kRulerUnits), H = main->m_vertFrameGap.GetAsPixelD(kRulerUnits);
  if (moveMode == 2) {
    SnapMovedLine(holder, layers, G, H);
    return;
  }
  if (moveMode != 1) return;
  QVRulerObject *ruler = nullptr;
  int index = -1;
  // The inner break leaves the vertex loop and the test on ruler ends the outer one, so the first
  // selected vertex is taken.
  for (int r = 0; r < holder->GetRulerCount() && !ruler; ++r) {
    QVRulerObject *o = holder->GetRulerObject(r);
    for (int i = 0; i < o->GetVertexCount(); ++i)
      if (o->IsVertexSelected(i) == 1) {
        ruler = o;
        index = i;
        break;
      }
  }
  const int n = ruler ? ruler->GetVertexCount() : 0;
  // Also covers the case where no vertex is selected, since n is then 0.
  if (n < 2) return;
  UCPointD P = ruler->GetPoint(index);
  // Saved before anything moves, so RestoreSnapped can undo the snap. A vertex uses slot 0 alone.
  m_snapRuler = ruler;
  m_snapIndex[0] = index;
  m_snapSaved[0] = P;
  int prev, next;
  // A closed ruler wraps round: index 0 of 5 has neighbours 4 and 1. An end of an open ruler has
  // one neighbour, which then serves as both.
  if (ruler->IsClosed()) {
    prev = (index + n - 1) % n;
    next = (index + 1) % n;
  } else if (index == 0) {
    prev = next = 1;
  } else if (index == n - 1) {
    prev = next = n - 2;
  } else {
    prev = index - 1;
    next = index + 1;
  }
  // Each axis is pulled separately, which makes a nearly upright or nearly level side of the same
  // ruler exactly so.
  for (int k : {prev, next}) {
    const UCPointD v = ruler->GetPoint(k);
    if (std::fabs(P.x - v.x) < G) P.x = v.x;
    if (std::fabs(P.y - v.y) < H) P.y = v.y;
  }
  for (int l = 0; l < layers.GetSize(); ++l) {
    QVRulerFunction *other = holderOf(layers[l]);
    for (int r = 0; other && r < other->GetRulerCount(); ++r) {
      QVRulerObject *o = other->GetRulerObject(r);
      // The comparison is by object, so other rulers in the same layer still count as neighbours.
      if (o == ruler) continue;
      for (int i = 0; i < o->GetVertexCount(); ++i) {
        const UCPointD v = o->GetPoint(i);
        // Measured once per vertex, so a change of x does not affect the y tests below. With G and
        // H at 100, dx 150 and dy 60, x ends 100 away from v and y stays; with dx 30 and dy 60, x
        // becomes v.x and y goes 100 away. Later vertices are compared with the point as already
        // moved.
        const double dx = std::fabs(P.x - v.x), dy = std::fabs(P.y - v.y);
        // Within half a gutter it lines up; up to two gutters it keeps one gutter away.
        if (dx < 2 * G && dx > G / 2 && dy <= H) P.x = P.x > v.x ? v.x + G : v.x - G;
        if (dx <= G / 2 && dy <= H) P.x = v.x;
        if (dy < 2 * H && dy > H / 2 && dx <= G) P.y = v.y < P.y ? v.y + H : v.y - H;
        if (dy <= H / 2 && dx <= G) P.y = v.y;
      }
    }
  }
  ruler->SetPoint(index, P);
  ruler->UpdateBoundingBox();
}

namespace {

// One side of a neighbouring ruler. index is its first vertex, which SlideEdgeEnds needs to find
// the sides next to it.
struct CheckLine {
  UCPointD start, end;
  int index;
  const QVRulerObject *ruler;
};

double angleOf(const UCPointD &a, const UCPointD &b) { return std::atan2(b.y - a.y, b.x - a.x) * 180 / M_PI; }
double distance(const UCPointD &a, const UCPointD &b) { return std::hypot(a.x - b.x, a.y - b.y); }

}  // namespace

void CSelectObjectTool::SnapMovedLine(QVRulerFunction *holder, const QVLayerPtrArray &layers, double G, double H) {
  QVRulerObject *ruler = nullptr;
  int line = -1;
  for (int r = 0; r < holder->GetRulerCount() && !ruler; ++r) {
    QVRulerObject *o = holder->GetRulerObject(r);
    // Cubic rulers are left out, since the steps below treat the moved side as straight.
    if (o->GetType() == 10) continue;
    // A closed ruler has one side more than an open one with as many vertices: the one back to
    // vertex 0.
    const int lines = o->IsClosed() ? o->GetVertexCount() : o->GetVertexCount() - 1;
    for (int i = 0; i < lines; ++i)
      if (o->IsLineSelected(i)) {
        ruler = o;
        line = i;
        break;
      }
  }
  if (!ruler) return;
  const int n = ruler->GetVertexCount();
  const int ia = line, ib = (line + 1) % n;
  const UCPointD A = ruler->GetPoint(ia), B = ruler->GetPoint(ib);
  // Both ends are recorded even if no target is found; restoring them is then without effect.
  m_snapRuler = ruler;
  m_snapIndex[0] = ia;
  m_snapIndex[1] = ib;
  m_snapSaved[0] = A;
  m_snapSaved[1] = B;

  // The searches below keep pointers into this vector, so it must be complete before they start
  // and must not grow afterwards.
  std::vector<CheckLine> others;
  for (int l = 0; l < layers.GetSize(); ++l) {
    QVRulerFunction *other = holderOf(layers[l]);
    for (int r = 0; other && r < other->GetRulerCount(); ++r) {
      const QVRulerObject *o = other->GetRulerObject(r);
      if (o == ruler) continue;
      const int m = o->GetVertexCount(), lines = o->IsClosed() ? m : m - 1;
      for (int i = 0; i < lines; ++i) others.push_back({o->GetPoint(i), o->GetPoint((i + 1) % m), i, o});
    }
  }
  // Three probes across the moved line: its middle, first and third quarter points.
  const UCPointD dir(B.x - A.x, B.y - A.y), across(-dir.y, dir.x);
  // For a side from (0, 0) to (400, 0) the probes are at x 200, 100 and 300, and across is (0,
  // 400), at right angles to it.
  const UCPointD probes[3] = {UCPointD(A.x + dir.x / 2, A.y + dir.y / 2), UCPointD(A.x + dir.x / 4, A.y + dir.y / 4),
                              UCPointD(A.x + dir.x * 3 / 4, A.y + dir.y * 3 / 4)};
  const double a = angleOf(A, B);
  // Decides which gutter applies: a side at 90 degrees is measured with G across and H along, one
  // at 20 degrees the other way round.
  const bool vertical = std::fabs(a) >= 45 && std::fabs(a) <= 130;
  auto nearlyParallel = [&](const CheckLine &c) {
    // Sides drawn in opposite directions count as parallel too. Angles 170 and -170 differ by 340,
    // which becomes 160 and passes as at least 150; the lines really differ by 20.
    double d = std::fabs(a - angleOf(c.start, c.end));
    if (d >= 180) d -= 180;
    return d <= 30 || d >= 150;
  };
  // First search: the nearest nearly parallel side, taking the shortest distance from any of the
  // three probes.
  double best = DBL_MAX;
  const CheckLine *candidate = nullptr;
  UCPointD probe, meet;
  for (const CheckLine &c : others) {
    if (!nearlyParallel(c)) continue;
    for (const UCPointD &p : probes) {
      double out[2];
      if (!ulCrossLinePoint2(p.x, p.y, p.x + across.x, p.y + across.y, c.start.x, c.start.y, c.end.x, c.end.y, out))
        continue;
      const double d = distance(p, UCPointD(out[0], out[1]));
      if (d < best) {
        best = d;
        candidate = &c;
        probe = p;
        meet = UCPointD(out[0], out[1]);
      }
    }
  }
  // A facing side counts within two gutters, as the moved one is then set exactly one gutter away.
  const CheckLine *parallel = candidate && best < (vertical ? 2 * G : 2 * H) ? candidate : nullptr;
  const UCPointD parallelProbe = probe, parallelMeet = meet;
  // How near two ends must lie to be matched, in either direction, hence the larger gutter.
  const double W = 2 * std::max(G, H);
  // Second search: a side the moved one could line up with. It carries on with best from the first
  // search, so it must be strictly nearer, and it tests the middle probe alone.
  const CheckLine *collinear = nullptr;
  for (const CheckLine &c : others) {
    if (!nearlyParallel(c)) continue;
    double out[2];
    const UCPointD &p = probes[0];
    if (!ulCrossLinePoint3(p.x, p.y, p.x + across.x, p.y + across.y, c.start.x, c.start.y, c.end.x, c.end.y, out))
      continue;
    const double d = distance(p, UCPointD(out[0], out[1]));
    // One end of the moved side must be near an end of the other, or a side far along the same
    // line would attract it.
    const bool endsNear = distance(A, c.start) < W || distance(A, c.end) < W || distance(B, c.start) < W ||
                          distance(B, c.end) < W;
    if (d < best && endsNear) {
      best = d;
      collinear = &c;
    }
  }
  // Lining up needs less than one gutter. When it is dropped here, a parallel side found earlier
  // can still be used.
  if (collinear && best >= (vertical ? G : H)) collinear = nullptr;
  // The ruler has not been touched so far, so leaving here keeps the side where it was moved to.
  if (!collinear && !parallel) return;

  UCPointD t1, t2;
  if (collinear) {
    // Lined up with the neighbour's side, lengthened by a gutter at each end.
    const double gutter = vertical ? H : G;
    const double len = distance(collinear->start, collinear->end);
    const UCPointD u = len > 0 ? UCPointD((collinear->end.x - collinear->start.x) / len,
                                          (collinear->end.y - collinear->start.y) / len)
                               : UCPointD(0, 0);
    t1 = UCPointD(collinear->start.x - u.x * gutter, collinear->start.y - u.y * gutter);
    t2 = UCPointD(collinear->end.x + u.x * gutter, collinear->end.y + u.y * gutter);
  } else {
    // One gutter from the neighbour's side, toward the moved line, bounded by the neighbour's own sides.
    const double t = angleOf(parallel->start, parallel->end) * M_PI / 180;
    const double gutter = vertical ? G : H;
    UCPointD shift(gutter * std::fabs(std::sin(t)), gutter * std::fabs(std::cos(t)));
    // The shift starts out positive and is turned round when the neighbour lies on the greater
    // side. With G at 100, an upright neighbour at x 500 and the moved side at 350, it becomes
    // -100 and the target lies at x 400.
    if (vertical ? parallelMeet.x > parallelProbe.x : parallelMeet.y > parallelProbe.y) shift = UCPointD(-shift.x, -shift.y);
    const UCPointD s1(parallel->start.x + shift.x, parallel->start.y + shift.y);
    const UCPointD s2(parallel->end.x + shift.x, parallel->end.y + shift.y);
    t1 = parallel->start;
    t2 = parallel->end;
    // The neighbour's own ends run along its adjoining sides onto the shifted line, so the target
    // is as long as the neighbour would be there.
    SlideEdgeEnds(parallel->ruler, parallel->index, t1, t2, s1, s2);
  }
  UCPointD a2 = A, b2 = B;
  // The moved ends run along their own adjoining sides onto the target. Work is done on copies,
  // because SlideEdgeEnds reads the ruler's vertices and they must not change before both ends are
  // known.
  SlideEdgeEnds(ruler, line, a2, b2, t1, t2);
  // An end near both target ends matches neither, since the choice would be ambiguous.
  auto nearOnly = [&](const UCPointD &p, const UCPointD &to, const UCPointD &other) {
    return distance(p, to) < W && !(distance(p, other) < W);
  };
  if (collinear) {
    // The whole line shifts so that one of its ends meets one end of the target.
    UCPointD from, to;
    bool found = true;
    // The first match wins, with a2 tried before b2 and t1 before t2, so one shift is applied at
    // most.
    if (nearOnly(a2, t1, t2)) from = a2, to = t1;
    else if (nearOnly(a2, t2, t1)) from = a2, to = t2;
    else if (nearOnly(b2, t1, t2)) from = b2, to = t1;
    else if (nearOnly(b2, t2, t1)) from = b2, to = t2;
    else found = false;
    if (found) {
      // The same shift goes to both ends, which keeps the length of the side.
      const UCPointD d(to.x - from.x, to.y - from.y);
      a2 = UCPointD(a2.x + d.x, a2.y + d.y);
      b2 = UCPointD(b2.x + d.x, b2.y + d.y);
    }
  } else {
    // Here the ends are matched one by one, so the side can take on the length of the target.
    for (UCPointD *e : {&a2, &b2}) {
      if (nearOnly(*e, t1, t2)) *e = t1;
      else if (nearOnly(*e, t2, t1)) *e = t2;
    }
  }
  ruler->SetPoint(ia, a2);
  ruler->SetPoint(ib, b2);
  ruler->UpdateBoundingBox();
}

// ---- the snap targets of the view

void UpdateViewBarOf(CPageView *view) {
  // Stops at the first page window that shows this view; a view without one changes nothing.
  for (CPageWindow *w = GetActivePageWindow(); w; w = GetNextPageWindow(w))
    if (static_cast<CPageView *>(w->GetPageView()) == view) {
      w->UpdateViewControls();
      return;
    }
}

void CSelectObjectTool::UpdateSnapSettings(CPageView *view) {
  QVPageDocument *page = view ? view->GetPageDocument() : nullptr;
  QVLayerArray *array = page ? page->GetLayerArray() : nullptr;
  if (!array) return;
  // Perspective, focus-line, general (with guides), symmetry, concentric, free-emit, parallel-line.
  enum { kPerspective, kFocus, kGeneral, kSymmetry, kCircles, kFreeEmit, kParallel, kCategories };
  // How many objects of each category are shown, and how many of those are selected.
  int present[kCategories] = {}, selected[kCategories] = {};
  int rulersSelected = 0, guidesSelected = 0, rulersPresent = 0, guidesPresent = 0;
  QVLayerPtrArray shown;
  array->GetObjectLayer(shown);
  for (int l = 0; l < shown.GetSize(); ++l) {
    QVLayer *layer = shown[l];
    if (!layer->IsVisibility()) continue;
    if (QVRulerFunction *holder = holderOf(layer)) {
      for (int r = 0; r < holder->GetRulerCount(); ++r) {
        const QVRulerObject *o = holder->GetRulerObject(r);
        const int type = o->GetType();
        // Any type not listed here is counted as general.
        const int c = type == 6 ? kPerspective : type == 4 ? kFocus : type == 9 ? kSymmetry : type == 8 ? kCircles
                      : type == 7 ? kFreeEmit : type == 5 ? kParallel : kGeneral;
        int on = o->IsSelected();
        // A perspective ruler also counts as selected when just a vertex or line of it is; a
        // general one when its bounding handle is.
        if (c == kPerspective) on |= o->GetSelectedVertexCount() > 0 || o->GetSelectedLineCount() > 0;
        if (c == kGeneral) on |= o->IsBoundHandleSelected();
        ++present[c];
        if (on) ++selected[c];
        // Rulers and guides share the general category but have separate snap switches, so they
        // are also counted apart.
        if (c == kGeneral) {
          ++rulersPresent;
          rulersSelected += on ? 1 : 0;
        }
      }
    } else if (layer->GetLayerClass() == QVKIND_GUIDE) {
      if (auto *guides = dynamic_cast<QVGuideLayer *>(layer)) {
        guidesPresent += guides->GetGuideCount();
        guidesSelected += guides->GetSelectedGuideCount();
        // Guides count singly, not by layer: a layer with three guides, one of them selected, adds
        // 3 here and 1 to selected.
        present[kGeneral] += guides->GetGuideCount();
        selected[kGeneral] += guides->GetSelectedGuideCount();
      }
    }
  }
  int withSelection = 0, existing = 0;
  for (int c = 0; c < kCategories; ++c) {
    withSelection += selected[c] > 0;
    existing += present[c] > 0;
  }
  // Only the choice of snap targets changes; whether the view snaps at all stays as it was.
  const int snapping = view->IsSnap();
  // A selection within one category decides. With none or a mixed one, the objects shown decide,
  // provided they are all of one category. A general ruler and a guide selected together are still
  // one category, so both targets are switched on.
  if (withSelection == 1) {
    if (rulersSelected) view->SetSnapRulerLayer(1);
    if (guidesSelected) view->SetSnapGuide(1);
  } else if (existing == 1) {
    if (rulersPresent) view->SetSnapRulerLayer(1);
    if (guidesPresent) view->SetSnapGuide(1);
  }
  view->SetSnap(snapping);
  UpdateViewBarOf(view);
  if (CPageDocHandler *handler = view->GetDocHandler()) handler->UpdateAllViews(0xFE, 0x10000, nullptr);
}

// ---- the context menu

CRulerConnectMenuMap::CRulerConnectMenuMap() {
  // The map owns this tree and deletes it in the destructor. The command numbers matter elsewhere:
  // ShowContextMenu enables entries by them, and RunMenuCommand receives the chosen one.
  m_root = new CMenuItem;
  m_root->AddItem(CMenuItem::COMMAND, nullptr, 41320, 31420, 51320, 56320, "RULER_CLOSED");
  m_root->AddItem(CMenuItem::COMMAND, nullptr, 41321, 31421, 51321, 56321, "RULER_EDGE");
  m_root->AddItem(CMenuItem::COMMAND, nullptr, 41322, 31422, 51322, 56322, "RULER_CONNECT");
  m_root->AddItem(CMenuItem::COMMAND, nullptr, 41323, 31423, 51323, 56323, "RULER_UNCONNECT");
  m_root->AddItem(CMenuItem::COMMAND, nullptr, 40603, 30604, 50603, 55603, "RULER_DELETE_RULERPOINT");
  m_root->AddItem(CMenuItem::SEPARATOR, nullptr, 0, 0);
  m_root->AddItem(CMenuItem::COMMAND, nullptr, 40633, 30636, 50626, 55626, "RULER_SELECT_AREA");
  m_root->AddItem(CMenuItem::SEPARATOR, nullptr, 0, 0);
  m_root->AddItem(CMenuItem::COMMAND, nullptr, 40600, 30601, 50600, 55600, "RULER_CUT");
  m_root->AddItem(CMenuItem::COMMAND, nullptr, 40601, 30602, 50601, 55601, "RULER_COPY");
  m_root->AddItem(CMenuItem::COMMAND, nullptr, 40602, 30603, 50602, 55602, "RULER_PASTE");
}

CRulerConnectMenuMap::~CRulerConnectMenuMap() { delete m_root; }

int CSelectObjectTool::OnContextMenu(const TOOL_EVENT &e) { return ShowContextMenu(e); }

int CSelectObjectTool::ShowContextMenu(const TOOL_EVENT &e) {
  CPageView *view = e.view;
  if (!view || !view->GetDocHandler()) return 1;
  CBaseApp *app = GetApp();
  // The four ruler commands are asked with test set to 1, which changes nothing. For the others,
  // bit 0 of the application's answer says whether they are available, and without an application
  // they are disabled.
  const struct {
    int id, on;
  } states[] = {{kRulerClosed, CloseRulers(view, 1)},
                {kRulerEdge, MakeEdges(view, 1)},
                {kRulerConnect, ConnectCommand(view, 0, 1)},
                {kRulerUnconnect, ConnectCommand(view, 1, 1)},
                {40600, app && (app->QueryCommandState(40600) & 1)},
                {40601, app && (app->QueryCommandState(40601) & 1)},
                {40602, app && (app->QueryCommandState(40602) & 1)},
                {40603, app && (app->QueryCommandState(40603) & 1)}};
  CRulerConnectMenuMap map;
  CMenu menu;
  if (!menu.CreateFromMenuMap(map)) return 1;
  for (const auto &s : states) menu.EnableMenuItem(static_cast<unsigned>(s.id), 1, s.on ? 1 : 0, 0);
  // The menu is placed in screen coordinates; without an owner window the point stays as it came.
  POINT screen{e.window.x, e.window.y};
  const HWND owner = *view;
  if (owner) ::ClientToScreen(owner, &screen);
  RunMenuCommand(view, menu.TrackPopupMenu(screen, owner, 2, 1, 0));
  return 1;
}

void CSelectObjectTool::RunMenuCommand(CPageView *view, int id) {
  switch (id) {
    // The menu answers 0 when nothing was chosen.
    case 0: return;
    case kRulerClosed: CloseRulers(view, 0); return;
    case kRulerEdge: MakeEdges(view, 0); return;
    case kRulerConnect: ConnectCommand(view, 0, 0); return;
    case kRulerUnconnect: ConnectCommand(view, 1, 0); return;
    default:
      // Commands that are not this tool's own, such as copy and paste, go to the application.
      if (CBaseApp *app = GetApp()) app->DispatchCommand(id);
      return;
  }
}

int CSelectObjectTool::CloseRulers(CPageView *view, int test) {
  QVLayerPtrArray layers;
  commandLayers(view, layers, true);
  // Test mode answers as soon as one ruler qualifies and leaves all of them unchanged.
  if (test) {
    for (int l = 0; l < layers.GetSize(); ++l)
      for (int r = 0; r < holderOf(layers[l])->GetRulerCount(); ++r)
        if (closable(holderOf(layers[l])->GetRulerObject(r))) return 1;
    return 0;
  }
  recordCommand(view, layers, kCloseName, [](QVLayer *, QVRulerFunction *holder, CDoItemRuler &item) {
    for (int r = 0; r < holder->GetRulerCount(); ++r)
      if (QVRulerObject *o = holder->GetRulerObject(r); closable(o)) o->SetClosed(1);
    // The item decides whether the layer changed; if not, its image is not rebuilt and the item is
    // discarded.
    if (!item.IsChanged()) return false;
    holder->RefreshRulerImage();
    return true;
  });
  return 1;
}

int CSelectObjectTool::MakeEdges(CPageView *view, int test) {
  QVLayerPtrArray layers;
  commandLayers(view, layers, true);
  if (test) {
    for (int l = 0; l < layers.GetSize(); ++l)
      for (int r = 0; r < holderOf(layers[l])->GetRulerCount(); ++r) {
        const QVRulerObject *o = holderOf(layers[l])->GetRulerObject(r);
        // The type test in the loop condition skips rulers that are not of type 1 without looking
        // at their vertices.
        for (int i = 0; o->GetType() == 1 && i < o->GetVertexCount(); ++i)
          if (edgeVertex(o, i)) return 1;
      }
    return 0;
  }
  recordCommand(view, layers, kEdgeName, [](QVLayer *, QVRulerFunction *holder, CDoItemRuler &item) {
    for (int r = 0; r < holder->GetRulerCount(); ++r) {
      QVRulerObject *o = holder->GetRulerObject(r);
      // The loop below runs from the last vertex down, so an insertion does not move those still
      // to be visited. With vertex 1 of four selected, its copy goes to index 2 and the ruler has
      // five. After the last vertex the copy is appended.
      if (o->GetType() != 1) continue;
      // A doubled vertex is a corner of the curve.
      for (int i = o->GetVertexCount() - 1; i >= 0; --i)
        if (edgeVertex(o, i)) o->InsertVertex(o->GetPoint(i), i + 1 < o->GetVertexCount() ? i + 1 : -1);
      o->UpdateBoundingBox();
    }
    holder->RefreshRulerImage();
    return item.IsChanged() != 0;
  });
  return 1;
}

int CSelectObjectTool::ConnectCommand(CPageView *view, int unconnect, int test) {
  QVLayerPtrArray layers;
  // Unlike closing and making corners, joining and splitting also work on ruler holders outside
  // the ruler category.
  commandLayers(view, layers, false);
  auto apply = [unconnect](QVRulerFunction *holder, int t) {
    return unconnect ? UnconnectRuler(holder, t) : ConnectRulers(holder, t);
  };
  int applies = 0;
  // Asks whether any layer can take the command before an undo group is started; the first that
  // can ends the search.
  for (int l = 0; l < layers.GetSize() && !applies; ++l) applies = apply(holderOf(layers[l]), 1);
  if (test || !applies) return applies;
  recordCommand(view, layers, unconnect ? kUnconnectName : kConnectName,
                [&](QVLayer *layer, QVRulerFunction *holder, CDoItemRuler &) {
                  // The command may fit some of the layers alone; the others answer false here and
                  // get no undo item.
                  if (!apply(holder, 0)) return false;
                  layer->PushModify();
                  holder->RefreshRulerImage();
                  return true;
                });
  return 1;
}

int CSelectObjectTool::ConnectRulers(QVRulerFunction *holder, int test) {
  if (!holder) return 0;
  const int count = holder->GetRulerCount();
  // Two selected vertices are the ends to join, either of one ruler or of two. With any other
  // number, whole selected rulers are joined.
  if (holder->GetSelectedVertexCount(0, 0) == 2) {
    for (int r = 0; r < count; ++r) {
      QVRulerObject *o = holder->GetRulerObject(r);
      const int n = o->GetVertexCount();
      // Both selected vertices are the ends of this ruler, so it is joined to itself.
      if (!o->IsConnectable() || n == 0 || !o->IsVertexSelected(0) || !o->IsVertexSelected(n - 1)) continue;
      // Two vertices cannot form a closed outline, except in a cubic ruler.
      if (n <= 2 && o->GetType() != 10) return 0;
      if (!test) holder->ConnectRuler(o, o);
      return 1;
    }
    int ends = 0;
    for (int r = 0; r < count; ++r) {
      const QVRulerObject *o = holder->GetRulerObject(r);
      const int n = o->GetVertexCount();
      // Counts rulers whose one selected vertex is an end. Two are needed, so an inner vertex
      // among the two selected refuses the command.
      if (o->IsConnectable() && n > 0 && (o->IsVertexSelected(0) || o->IsVertexSelected(n - 1)) &&
          o->GetSelectedVertexCount() == 1)
        ++ends;
    }
    if (ends != 2) return 0;
    return test ? 1 : holder->ConnectRuler();
  }
  if (holder->GetSelectedRulerCount() < 2) return 0;
  std::vector<QVRulerObject *> rulers;
  for (int r = 0; r < count; ++r)
    if (QVRulerObject *o = holder->GetRulerObject(r); o->IsSelected() && o->IsConnectable()) rulers.push_back(o);
  if (rulers.size() <= 1) return 0;
  if (test) return 1;
  // Each pass joins two rulers and shortens the list by one, so three rulers take two passes.
  // Distances are measured afresh, since a join changes which ends are free.
  while (rulers.size() > 1) {
    // The pair whose ends lie closest, a later one only when strictly closer.
    double best = HUGE_VAL;
    size_t a = 0, b = 1;
    int endA = 0, endB = 0;
    for (size_t i = 0; i < rulers.size(); ++i)
      for (size_t j = i + 1; j < rulers.size(); ++j) {
        const int ni = rulers[i]->GetVertexCount(), nj = rulers[j]->GetVertexCount();
        // The four ways to pair the ends: first with first, last with first, first with last, last
        // with last.
        const int pairs[4][2] = {{0, 0}, {ni - 1, 0}, {0, nj - 1}, {ni - 1, nj - 1}};
        for (const auto &p : pairs) {
          const UCPointD u = rulers[i]->GetPoint(p[0]), v = rulers[j]->GetPoint(p[1]);
          const double d = std::hypot(u.x - v.x, u.y - v.y);
          if (d < best) {
            best = d;
            a = i;
            b = j;
            endA = p[0];
            endB = p[1];
          }
        }
      }
    // Leaves the two ends to be joined as the only selected vertices of both rulers when
    // ConnectRuler is called.
    clearSelection(rulers[a]);
    clearSelection(rulers[b]);
    rulers[a]->SelectVertex(endA, 1);
    rulers[b]->SelectVertex(endB, 1);
    holder->ConnectRuler(rulers[a], rulers[b]);
    // The joined ruler goes on as rulers[a], so ConnectRuler must keep its first argument. b is
    // greater than a, so erasing it does not move that entry.
    rulers.erase(rulers.begin() + static_cast<long>(b));
  }
  // The one ruler left is selected as a whole and closed, which joins its two remaining ends.
  rulers[0]->SetSelectAll(1);
  rulers[0]->SetClosed(1);
  rulers[0]->UpdateBoundingBox();
  return 1;
}

int CSelectObjectTool::UnconnectRuler(QVRulerFunction *holder, int test) {
  if (!holder || holder->IsNonCloseOK() == 0) return 0;
  const int vertices = holder->GetSelectedVertexCount(0, 0), lines = holder->GetSelectedLineCount();
  // Exactly one vertex or one line marks the place to split; if both counts are one, the vertex is
  // used.
  if (vertices != 1 && lines != 1) return 0;
  const bool byVertex = vertices == 1;
  for (int r = 0; r < holder->GetRulerCount(); ++r) {
    QVRulerObject *o = holder->GetRulerObject(r);
    if (!o->IsUnconnectable()) continue;
    const int selected = byVertex ? o->GetSelectedVertexCount() : o->GetSelectedLineCount();
    if (selected >= 2) return 0;
    if (selected != 1) continue;
    const int n = o->GetVertexCount();
    int c = 0;
    while (c < n && !(byVertex ? o->IsVertexSelected(c) : o->IsLineSelected(c))) ++c;
    // An open ruler is not split at its ends.
    if (!o->IsClosed() && (byVertex ? (c == 0 || c == n - 1) : (c == 0 || c == n - 2))) return 0;
    // All refusals come before this point and all changes after it, so the test answers as the
    // real run would.
    if (test) return 1;
    o->DeleteBoundHandle();
    o->SetEllipse(0);
    if (o->IsClosed()) {
      o->ShiftVertexIndex(byVertex ? c : c + 1);
      o->SetClosed(0);
      // Split at a vertex, the ruler starts and ends there.
      if (byVertex) appendFirstVertex(o);
      o->SetSelectAll(0);
      if (byVertex) o->SelectVertex(0, 1);
      o->UpdateBoundingBox();
      return 1;
    }
    // Cloned before any vertex is deleted, because the clone keeps the rear part and the ruler
    // itself the front part.
    std::unique_ptr<QVRulerObject> clone(o->Clone());
    if (!clone) return 0;
    const int keep = byVertex ? c : c + 1;
    deleteVertices(clone.get(), 0, keep - 1);
    deleteVertices(o, c + 1, n - 1);
    clone->UpdateBoundingBox();
    o->UpdateBoundingBox();
    o->SetSelectAll(0);
    // The holder takes the clone over, so from here on the pointer it returns is used.
    QVRulerObject *stored = holder->AddRulerObject(clone.release());
    if (stored) {
      stored->SetSelectAll(0);
      // The split point stays selected on the rear part alone, so one vertex is selected after the
      // command.
      if (byVertex) stored->SelectVertex(0, 1);
    }
    return 1;
  }
  return 0;
}
