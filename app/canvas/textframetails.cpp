/*
 * Keeps a balloon's tail rulers and the control's records of their points in step, and draws and
 * edits through those records. Loading copies ruler vertices, stored at resolution 9600, into
 * m_tails as page pixels; dragging changes only the records, and committing writes them back.
 * Inserting, deleting, adding and restyling act on the balloon's rulers directly. A record finds
 * its ruler by index, so deleting rulers makes the records stale until they are loaded again.
 * After an outline change RefreshRulerImage runs first, then ImageChanged, and CalcFitRect last
 * where the extent may have changed.
 */
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "app/canvas/controlviews.h"
#include "app/canvas/textframecontrol.h"
#include "app/canvas/textframeprefs.h"
#include "app/view/pageview.h"
#include "common/geometry/ulgeometry.h"
#include "common/window/uccursor.h"
#include "core/documents/qvpagedocument.h"
#include "core/frames/qvrulerobject.h"
#include "core/legacy/qvvectormath.h"
#include "core/render/qvbitmap.h"
#include "core/text/qvtextframev4layer.h"
#include "core/text/qvtextlayer.h"
#include "platform/ulw/ulhooks.h"

namespace {

constexpr uint32_t kSelectedRed = 0xFF0000FFu;

// Half-open test: the left and top edges count, the right and bottom do not. With x = 100 and half
// = 5, 95 is in and 105 is out.
bool InSquare(const UCPointD &p, double x, double y, double half) {
  return p.x >= x - half && p.x < x + half && p.y >= y - half && p.y < y + half;
}

// Where a point lies against a balloon's closed frames: the nearest outline point, how far it is, and
// whether the point is inside the frame it belongs to (a frame holding it comes before one that does not).
struct OutlinePlace {
  // Negative until an outline has been measured, so a balloon without closed frames is told apart
  // from a point lying exactly on an outline, which gives 0.
  double distance = -1;
  UCPointD nearest;
  bool inside = false;
};

OutlinePlace PlaceOf(const UCPointD &p, QVTextFrameV4Layer &balloon) {
  const tagPOINT at{static_cast<int32_t>(p.x), static_cast<int32_t>(p.y)};
  OutlinePlace best;
  for (int i = 0; i < balloon.GetRulerCount(); ++i) {
    QVRulerObject *o = balloon.GetRulerObject(i);
    if (o->IsTail() || !o->IsClosed() || o->GetVertexCount() < 3) continue;
    // Distances are measured to straight segments, so the ruler is flattened first. A null result
    // means the ruler's own vertices are used. The flattened copy is owned here and freed on each
    // pass.
    std::unique_ptr<QVRulerObject> flat(o->RulerFreeToLine());
    const QVRulerObject &outline = flat ? *flat : *o;
    const int n = outline.GetVertexCount();
    std::vector<tagPOINT> polygon;
    // Runs to k == n, so the first vertex is repeated and the polygon handed to PtInPoly is
    // closed.
    for (int k = 0; k <= n; ++k) {
      const UCPointD v = outline.GetPoint(k % n);
      polygon.push_back(tagPOINT{static_cast<int32_t>(v.x), static_cast<int32_t>(v.y)});
    }
    OutlinePlace here;
    here.inside = QVVectorMath::PtInPoly(at, polygon.data(), static_cast<int>(polygon.size()));
    for (int k = 0; k < n; ++k) {
      const UCPointD a = outline.GetPoint(k), b = outline.GetPoint((k + 1) % n);
      const double dx = b.x - a.x, dy = b.y - a.y, length = dx * dx + dy * dy;
      // Projects p onto the edge and clamps to its ends; two equal vertices give t = 0 rather than
      // a division by zero. For a = (0,0), b = (10,0), p = (15,5), t is 1.5 clamped to 1, so q =
      // (10,0) and not a point beyond the edge.
      const double t = length > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length, 0.0, 1.0) : 0;
      const UCPointD q(a.x + t * dx, a.y + t * dy);
      const double d = std::hypot(q.x - p.x, q.y - p.y);
      if (here.distance < 0 || d < here.distance) here.distance = d, here.nearest = q;
    }
    // A frame holding the point wins over a nearer one that does not; distance decides only
    // between frames that agree on this.
    if (best.distance < 0 || (here.inside && !best.inside) ||
        (here.inside == best.inside && here.distance < best.distance))
      best = here;
  }
  return best;
}

// A tail begun outside the balloon, on its outline or just inside it starts a tail's width inside the
// outline, from the outline's point nearest to where it was begun: the merge takes only tails whose band
// leaves the outline on both sides, and a band begun closer to the outline than its half width misses it
// on one side. Near a corner both edges push it in.
void StartInside(QVRulerObject &tail, QVTextFrameV4Layer &balloon) {
  if (tail.GetVertexCount() < 2) return;
  const double inset = std::max(tail.GetTailWidth().GetAsPixel(9600), UCLength(1, 2).GetAsPixel(9600));
  // Stepping away from one edge can bring the point too close to another, so the place is measured
  // again after each move. Four rounds bound the work where a frame is too narrow to give the full
  // inset on both sides.
  for (int round = 0; round < 4; ++round) {
    const UCPointD p = tail.GetPoint(0);
    // The one unit of slack in the test below lets a point set at the inset by the last round pass
    // despite rounding.
    const OutlinePlace place = PlaceOf(p, balloon);
    // Deep inside a frame: the tail leaves it as it was drawn.
    if (place.distance < 0 || (place.inside && place.distance >= inset - 1)) return;
    // Inward: away from the outline when inside, towards it from outside; on the outline itself, back
    // along the tail's first segment.
    UCPointD way(p.x - place.nearest.x, p.y - place.nearest.y);
    if (!place.inside) way = UCPointD(-way.x, -way.y);
    double length = std::hypot(way.x, way.y);
    // On the outline there is no direction to the nearest point, so the first segment is extended
    // backwards past its start. If the first two points coincide as well, no direction exists and
    // the tail stays as it is.
    if (length <= 0) {
      const UCPointD next = tail.GetPoint(1);
      way = UCPointD(p.x - next.x, p.y - next.y);
      length = std::hypot(way.x, way.y);
      if (length <= 0) return;
    }
    // Measured from the outline and not from p. With the outline at x = 0, the frame to its right,
    // inset 100 and p at x = -30, the start lands at x = 100, not 70.
    tail.SetPoint(0, UCPointD(place.nearest.x + way.x / length * inset, place.nearest.y + way.y / length * inset));
  }
}

}  // namespace

void CTextFrameControl::ImageChanged(QVTextFrameV4Layer *b) {
  // The page draws the image's extent block, and below full size its reduced copies: both follow the
  // image the edit made.
  b->RefreshExtentBlock();
  b->GetLowOffscreen().Destroy();
}

// ---- loading and writing back

void CTextFrameControl::LoadTail(QVRulerObject *ruler, int rulerIndex, int target) {
  // A target within m_tails is refreshed in place and keeps its selection; any other value, such
  // as -1, appends a new record.
  _TAILCTRLINFO loaded{};
  // Vertices past kMaxTailPoints get no handle. CommitTails stops at the record's count, so it
  // leaves them untouched in the ruler.
  loaded.count = std::min(ruler->GetVertexCount(), kMaxTailPoints);
  loaded.rulerIndex = rulerIndex;
  // Ruler units to page pixels: at a base resolution of 600, k is 0.0625 and 1600 becomes 100.
  const double k = BaseResolution() / 9600.0;
  const int shown = textframe::ShowFrameGuide();
  for (int j = 0; j < loaded.count; ++j) {
    const UCPointD p = ruler->GetPoint(j);
    _HANDLEINFO &h = loaded.point[j];
    // Both start equal; ReleaseTails compares them to learn whether a pressed handle was really
    // moved.
    h.pos = h.saved = UCPointD(p.x * k, p.y * k);
    h.enabled = 1;
    h.visible = shown;
  }
  if (target < 0 || target >= m_tails.GetSize()) {
    m_tails.Add(loaded);
    return;
  }
  _TAILCTRLINFO &t = m_tails[target];
  t.count = loaded.count;
  t.rulerIndex = rulerIndex;
  for (int j = 0; j < loaded.count; ++j) {
    const int selected = t.point[j].selected;
    t.point[j] = loaded.point[j];
    t.point[j].selected = selected;
  }
}

void CTextFrameControl::LoadTails(QVLayer *layer) {
  auto *b = dynamic_cast<QVTextFrameV4Layer *>(layer);
  if (!b || b->IsUseRasterFrame()) {
    m_tails.SetSize(0);
    return;
  }
  std::vector<int> tails;
  for (int i = 0; i < b->GetRulerCount(); ++i)
    if (b->GetRulerObject(i)->IsTail() == 1) tails.push_back(i);
  // With an unchanged number of tails, records and rulers are paired in order, which preserves the
  // selection. With a different number that pairing no longer holds, so the records are rebuilt
  // and the selection is lost.
  if (static_cast<int>(tails.size()) == m_tails.GetSize()) {
    for (size_t t = 0; t < tails.size(); ++t) LoadTail(b->GetRulerObject(tails[t]), tails[t], static_cast<int>(t));
    return;
  }
  m_tails.SetSize(0);
  for (int i : tails) LoadTail(b->GetRulerObject(i), i, -1);
}

int CTextFrameControl::CommitTails() {
  QVTextFrameV4Layer *b = Balloon();
  if (!b) return 0;
  const double k = 9600.0 / BaseResolution();
  for (int t = 0; t < m_tails.GetSize(); ++t) {
    const _TAILCTRLINFO &tail = m_tails[t];
    // Skips a record whose ruler index no longer exists in the balloon.
    if (tail.rulerIndex < 0 || tail.rulerIndex >= b->GetRulerCount()) continue;
    QVRulerObject *ruler = b->GetRulerObject(tail.rulerIndex);
    for (int j = 0; j < tail.count && j < ruler->GetVertexCount(); ++j)
      ruler->SetPoint(j, UCPointD(tail.point[j].pos.x * k, tail.point[j].pos.y * k));
  }
  RefreshFrameHandles();
  UCWaitCursor wait;
  b->RefreshRulerImage();
  ImageChanged(b);
  b->CalcFitRect();
  return 1;
}

// ---- the pointer

int CTextFrameControl::TailDrag(int x, int y, const UCPoint &offset, CPageView *view) {
  // The offset comes in its own resolution, while x and y are already page pixels. It must be the
  // movement since the previous call, because it is added to the neighbouring points each time.
  const double k = BaseResolution() / OffsetResolution();
  const double dx = offset.x * k, dy = offset.y * k;
  for (int t = 0; t < m_tails.GetSize(); ++t) {
    _TAILCTRLINFO &tail = m_tails[t];
    // Searches from the tip backwards, so of several pressed handles the one furthest along the
    // tail is dragged.
    int j = tail.count - 1;
    while (j >= 0 && !tail.point[j].pressed) --j;
    if (j < 0) continue;
    tail.point[j].pressed = 2;
    tail.point[j].pos = UCPointD(x, y);
    // When Shift is reported as held, only the pressed handle moves. Otherwise dragging the start
    // carries the whole tail along, and dragging the tip moves the points between by half: a tip
    // moved by (10,4) shifts them by (5,2). A middle handle always moves alone.
    if (ulGetKeyState(VK_SHIFT) != 1) {
      if (j == 0 && tail.count > 1) {
        for (int i = 1; i < tail.count; ++i) tail.point[i].pos = UCPointD(tail.point[i].pos.x + dx, tail.point[i].pos.y + dy);
      } else if (j == tail.count - 1 && tail.count >= 3) {
        for (int i = 1; i < tail.count - 1; ++i)
          tail.point[i].pos = UCPointD(tail.point[i].pos.x + dx / 2, tail.point[i].pos.y + dy / 2);
      }
    }
    m_lastPoint = UCPoint(x, y);
    ControlUpdateView(view, PAGEVIEW_OVERLAY);
    return 1;
  }
  return 0;
}

// Ends any press, then treats a release without a drag as a click that may insert a vertex. The
// output flags are only ever raised here, so the caller must initialise them.
void CTextFrameControl::ReleaseTails(int x, int y, int &something, int &changed, int &shapeChanged, int &tailsChanged) {
  // Five window pixels expressed in page pixels: at scale 0.5 this is 10.
  const double half = 5 / Scale();
  QVTextFrameV4Layer *b = Balloon();
  for (int t = 0; t < m_tails.GetSize(); ++t) {
    _TAILCTRLINFO &tail = m_tails[t];
    for (int j = 0; j < tail.count; ++j) {
      _HANDLEINFO &p = tail.point[j];
      if (!p.pressed) continue;
      p.pressed = 0;
      something = 1;
      if (p.pos != p.saved) changed = shapeChanged = tailsChanged = 1;
    }
    if (m_dragCount != 0 || !b || tail.rulerIndex < 0 || tail.count >= kMaxTailPoints) continue;
    QVRulerObject *ruler = tail.rulerIndex < b->GetRulerCount() ? b->GetRulerObject(tail.rulerIndex) : nullptr;
    if (!ruler) continue;
    for (int i = 0; i + 1 < tail.count; ++i) {
      const UCPointD a = tail.point[i].pos, c = tail.point[i + 1].pos;
      // A click on an end of the segment belongs to that handle and must not add a second vertex
      // there.
      if (InSquare(a, x, y, half) || InSquare(c, x, y, half)) continue;
      double foot[2] = {0, 0}, at = 0;
      const double distance = ulPtPosOnLine(x, y, a.x, a.y, c.x, c.y, foot, &at);
      // Requires the foot to lie strictly within the segment; a click beyond either end is close
      // to the line but not to the tail.
      if (!(distance < half && at > 0 && at < 1)) continue;
      const double k = 9600.0 / BaseResolution();
      // Index i + 1 puts the vertex between the two ends of the segment hit.
      ruler->InsertVertex(UCPointD(foot[0] * k, foot[1] * k), i + 1);
      LoadTail(ruler, tail.rulerIndex, t);
      // The reload kept the old flags in place; the inserted point alone is chosen.
      const int shown = textframe::ShowFrameGuide();
      // Selection is kept by index, so after the insertion the flags past i would sit on the wrong
      // points.
      for (int j = 0; j < m_tails[t].count; ++j) {
        _HANDLEINFO &p = m_tails[t].point[j];
        p.enabled = 1;
        p.visible = shown;
        p.pressed = 0;
        p.selected = j == i + 1 ? 1 : 0;
      }
      b->RefreshRulerImage();
      ImageChanged(b);
      b->CalcFitRect();
      something = changed = 1;
      SetEdited(1);
      // One vertex per tail and click; the segment ends read above no longer describe this tail.
      // Other tails are still tested.
      break;
    }
  }
}

// ---- deleting and adding

int CTextFrameControl::DeleteTails() {
  QVTextFrameV4Layer *b = Balloon();
  int any = 0;
  // Goes backwards because records are loaded in ascending ruler order: with tails at rulers 1 and
  // 3, deleting 3 first leaves index 1 valid.
  for (int t = m_tails.GetSize() - 1; t >= 0; --t) {
    _TAILCTRLINFO &tail = m_tails[t];
    if (tail.rulerIndex < 0) continue;
    QVRulerObject *ruler = b && tail.rulerIndex < b->GetRulerCount() ? b->GetRulerObject(tail.rulerIndex) : nullptr;
    // A selected start point stands for the whole tail, so its other selections no longer matter.
    if (tail.point[0].selected) {
      if (ruler) b->DeleteRulerObject(ruler);
      m_tails.RemoveAt(t);
      any = 1;
      continue;
    }
    int deleted = 0;
    // Inner points go from the highest index down, so that each deletion leaves the remaining
    // indices correct.
    for (int j = tail.count - 2; j >= 1; --j)
      if (tail.point[j].selected && ruler) {
        ruler->DeleteVertex(j);
        deleted = 1;
      }
    // The tip is removed only if no inner point was. A two-point tail keeps its tip, since a tail
    // needs both ends, yet still counts as handled, which stops the branch below from deleting
    // every tail.
    if (!deleted && tail.count > 0 && tail.point[tail.count - 1].selected) {
      if (tail.count >= 3 && ruler) ruler->DeleteVertex(tail.count - 1);
      deleted = 1;
    }
    any |= deleted;
  }
  // With nothing selected, the command applies to all tails.
  if (!any) {
    for (int t = m_tails.GetSize() - 1; t >= 0; --t) {
      const _TAILCTRLINFO &tail = m_tails[t];
      if (tail.rulerIndex >= 0 && b && tail.rulerIndex < b->GetRulerCount())
        b->DeleteRulerObject(b->GetRulerObject(tail.rulerIndex));
      any = 1;
    }
    m_tails.SetSize(0);
  }
  // Record indices follow the ruler order, which the deletions changed.
  m_tails.SetSize(0);
  RefreshFrameHandles();
  if (b) {
    b->RefreshRulerImage();
    ImageChanged(b);
    b->CalcFitRect();
  }
  return any;
}

// Takes ownership of the ruler: it is freed when there is no balloon and handed to the balloon
// otherwise.
int CTextFrameControl::AddTail(QVRulerObject *ruler) {
  QVTextFrameV4Layer *b = Balloon();
  if (!b || !ruler) {
    delete ruler;
    return 0;
  }
  // A width never set through the control keeps the drawing tool's.
  if (m_tailWidth.GetData() > 0) ruler->SetTailWidth(m_tailWidth);
  // Must follow the width, since the inset is derived from it.
  StartInside(*ruler, *b);
  b->AddRulerObject(ruler);
  b->RefreshRulerImage();
  ImageChanged(b);
  b->CalcFitRect();
  RefreshFrameHandles();
  SetEdited(1);
  return 1;
}

// ---- styles

void CTextFrameControl::SetFrameStyle(const UCLength &lineWidth, uint32_t lineColor, uint32_t insideColor) {
  // Only remembers the values; the balloon is not redrawn. ApplyBalloonShape later uses the stored
  // line width.
  m_lineColor = lineColor;
  m_insideColor = insideColor;
  if (!(lineWidth == m_lineWidth)) m_lineWidth = lineWidth;
}

void CTextFrameControl::SetLineColor(uint32_t colour) {
  m_lineColor = colour;
  // A colour does not move the outline, so the fit rectangle is left alone, unlike in
  // SetLineWidth.
  if (QVTextFrameV4Layer *b = Balloon()) {
    b->SetLineColor(colour);
    b->RefreshRulerImage();
    ImageChanged(b);
  }
}

void CTextFrameControl::SetInsideColor(uint32_t colour) {
  m_insideColor = colour;
  if (QVTextFrameV4Layer *b = Balloon()) {
    b->SetInsideColor(colour);
    b->RefreshRulerImage();
    ImageChanged(b);
  }
}

void CTextFrameControl::SetLineWidth(const UCLength &width) {
  m_lineWidth = width;
  if (QVTextFrameV4Layer *b = Balloon()) {
    b->SetAllRulerLineWidth(width);
    b->RefreshRulerImage();
    ImageChanged(b);
    b->CalcFitRect();
  }
  SetEdited(1);
}

void CTextFrameControl::SetTailWidth(const UCLength &width) {
  // Kept even without a balloon, because AddTail gives this width to tails added later.
  m_tailWidth = width;
  if (QVTextFrameV4Layer *b = Balloon())
    if (b->SetAllRulerTailWidth(width) == 1) {
      b->RefreshRulerImage();
      ImageChanged(b);
      b->CalcFitRect();
    }
  SetEdited(1);
}

// ---- a sample's shape

int CTextFrameControl::ApplyBalloonShape(QVLayer *sampleLayer) {
  // Changes the sample itself, removing its tails and possibly transforming its frames, so pass a
  // copy that can be spent. The balloon keeps its own tails. Returns 0 for unsuitable layers and
  // when anything throws.
  auto *s = dynamic_cast<QVTextFrameV4Layer *>(sampleLayer);
  QVTextFrameV4Layer *b = Balloon();
  if (!s || s->IsBalloonLayer() != 1 || !b) return 0;
  try {
    for (int i = s->GetRulerCount() - 1; i >= 0; --i)
      if (s->GetRulerObject(i)->IsTail() == 1) s->DeleteRulerObject(s->GetRulerObject(i));
    // The target outline is in ruler units, as both transforms take it; the extents are page pixels.
    UCRect target;
    if (b->IsFrameVisible()) {
      RECT e{0, 0, 0, 0};
      if (b->IsUseRasterFrame()) {
        b->GetFrameExtent(e);
      } else {
        UCRect x;
        b->GetExtentRectExcludeTail(x);
        e = RECT{x.left, x.top, x.right, x.bottom};
      }
      const double k = 9600.0 / BaseResolution();
      target = UCRect(static_cast<int>(e.left * k), static_cast<int>(e.top * k), static_cast<int>(e.right * k),
                      static_cast<int>(e.bottom * k));
    }
    // The new shape is stretched over the old frame only when automatic fitting is off and a
    // visible frame gave a non-empty target. Otherwise the shape keeps its size here and the text
    // is fitted below.
    const bool toTarget = m_autoFit == 0 && !target.IsRectEmpty();
    const UCPointD outline[5] = {{double(target.left), double(target.top)},
                                 {double(target.left), double(target.bottom)},
                                 {double(target.right), double(target.bottom)},
                                 {double(target.right), double(target.top)},
                                 {double(target.left), double(target.top)}};
    // Takes over a fit rectangle the user set on the sample, moved between the layers' origins.
    // With sample offset 30 and balloon offset 10, a left edge of 5 becomes 25, which is page
    // position 35 in both. False means the caller must calculate one.
    auto followFit = [&]() {
      b->SetUserFit(s->GetUserFit());
      if (s->GetUserFit() != 1) return false;
      auto offsetOf = [](QVTextFrameV4Layer *l) {
        // Without a positive offset resolution the layer's own is used, making the scale 1.
        const double res = l->GetResolution(), off = l->GetOffsetResolution() > 0 ? l->GetOffsetResolution() : res;
        const UCPoint o = l->GetOffset();
        return UCPointD(o.x * res / off, o.y * res / off);
      };
      const UCPointD so = offsetOf(s), bo = offsetOf(b);
      UCRectD fit = s->GetFitRect();
      fit.left += so.x - bo.x;
      fit.right += so.x - bo.x;
      fit.top += so.y - bo.y;
      fit.bottom += so.y - bo.y;
      b->SetFitRect(fit);
      return true;
    };
    bool fitted = false;
    if (s->IsUseRasterFrame()) {
      b->CopyRasterFrame(*s);
      b->SetUseRasterFrame(1);
      if (toTarget) {
        b->TransformRasterFrame(outline);
        fitted = true;
      } else if (!followFit()) {
        b->CalcFitRect();
      }
    } else {
      if (toTarget) {
        s->TransformRulerFix(outline, -1, 0);
        fitted = true;
      }
      // The sample's frames are cloned aside first, so that a failure leaves the balloon's frame whole.
      std::vector<std::unique_ptr<QVRulerObject>> clones;
      for (int i = 0; i < s->GetRulerCount(); ++i)
        if (s->GetRulerObject(i)->IsTail() != 1) clones.emplace_back(s->GetRulerObject(i)->Clone());
      // Runs after cloning and before the first deletion, the point where a throw must still find
      // the balloon's frame intact.
      if (applyShapeProbe) applyShapeProbe();
      // Collected before deleting, since each deletion shifts the indices being walked.
      std::vector<QVRulerObject *> old;
      for (int i = 0; i < b->GetRulerCount(); ++i)
        if (b->GetRulerObject(i)->IsTail() != 1) old.push_back(b->GetRulerObject(i));
      for (QVRulerObject *o : old) b->DeleteRulerObject(o);
      // Ownership passes from the clone list to the balloon.
      for (auto &c : clones) b->AddRulerObject(c.release());
      b->SetUseRasterFrame(0);
      // A width never set through the control keeps the sample's.
      if (m_lineWidth.GetData() > 0) b->SetAllRulerLineWidth(m_lineWidth);
      // The frame is switched on just while its image is drawn, then put back so that the fitting
      // below sees the earlier state; it is finally shown at the end.
      const int visible = b->IsFrameVisible();
      b->SetFrameVisible(1);
      b->RefreshRulerImage();
      ImageChanged(b);
      b->SetFrameVisible(visible);
      if (!followFit()) b->CalcFitRect();
    }
    // Skipped when the shape was transformed onto the old frame, whose place and size are then
    // kept.
    if (!fitted) {
      if (m_autoFit == 1) {
        FitToText(*b);
      } else {
        b->FitPosWork(0, 1);
      }
    }
    RefreshFrameHandles();
    b->SetFrameVisible(1);
    SetBalloon(b, m_view, 0);
    return 1;
  } catch (...) {
    return 0;
  }
}

// ---- drawing

void CTextFrameControl::DrawTails(QVBitmap *bitmap, CPageView *view, uint32_t colour) {
  for (int t = 0; t < m_tails.GetSize(); ++t) {
    const _TAILCTRLINFO &tail = m_tails[t];
    if (tail.count <= 0) continue;
    // Red over the whole tail mirrors DeleteTails, where a selected start removes all of it.
    const bool whole = tail.point[0].selected != 0;
    UCPoint w[kMaxTailPoints];
    for (int j = 0; j < tail.count; ++j) {
      UCPointD d;
      view->PageToWindowPointD(d, tail.point[j].pos.x, tail.point[j].pos.y);
      w[j] = UCPoint(static_cast<int>(d.x), static_cast<int>(d.y));
    }
    const uint32_t line = whole ? kSelectedRed : colour;
    // Segments come before handles so that the white squares cover the line ends.
    for (int j = 0; j + 1 < tail.count; ++j) bitmap->DrawSegment(w[j].x, w[j].y, w[j + 1].x, w[j + 1].y, 1, line, 1);
    for (int j = 0; j < tail.count; ++j) {
      if (!tail.point[j].visible) continue;
      const int x = w[j].x, y = w[j].y;
      const uint32_t c = whole || tail.point[j].selected ? kSelectedRed : colour;
      // Sized in window pixels after the mapping, so handles look the same at each zoom.
      const UCPoint square[4] = {{x - 4, y - 4}, {x - 4, y + 4}, {x + 4, y + 4}, {x + 4, y - 4}};
      bitmap->FillPolygonConvex(square, 4, 0xFFFFFFFFu, 1);
      bitmap->DrawRect(x - 4, y - 4, x + 4, y + 4, 1, c, 1);
      // The inner square marks the start, the handle that moves and deletes the whole tail.
      if (j == 0) bitmap->DrawRect(x - 2, y - 2, x + 2, y + 2, 1, c, 1);
    }
  }
}
