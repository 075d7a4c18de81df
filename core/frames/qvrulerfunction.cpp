/*
 * Holds a list of ruler objects in an owned QVRuler, with an optional owned frame image, and
 * answers questions about their number, widths, boxes and shape. Objects enter through the Add
 * methods, which hand them to the ruler's database; adding, dropping or shifting objects here also
 * recomputes the cached extent, while setting widths leaves it as it was. Loops over the objects
 * treat a missing ruler as an empty list, but a ruler must exist before coordinates are converted
 * or an object is fetched by index. Boxes are gathered in ruler units and turned into page pixels
 * only as a last step.
 */
#include "core/frames/qvrulerfunction.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "common/base/ucexception.h"
#include "common/geometry/ulgeometry.h"
#include "common/image/ucvoffscreen.h"
#include "core/documents/qvmain.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvlayer.h"
#include "core/legacy/qvvectormath.h"
#include "platform/ulw/ulmath.h"

namespace {

// Gives a new object its starting gap in millimetres from the application's settings. Without a
// main object it falls back to 5 for the vertical and 3 for the horizontal gap, so construction
// works before or without QVMain.
double MainGap(int vertical) {
  const QVMain *main = QVMain::GetMain();
  if (!main) return vertical ? 5 : 3;
  return (vertical ? main->m_vertFrameGap : main->m_horzFrameGap).GetAs(2);
}

// The casts cut towards zero rather than round: an edge at 10.9 becomes 10 and one at -0.9 becomes
// 0.
UCRect Truncated(const UCRectD &r) {
  return UCRect(static_cast<int32_t>(r.left), static_cast<int32_t>(r.top), static_cast<int32_t>(r.right),
                static_cast<int32_t>(r.bottom));
}

// The flag marks whether the box holds anything yet. The first rectangle is copied whole; merging
// it with an empty start box would pull the origin into the result.
void Union(UCRect &into, const UCRect &r, bool &any) {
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

}  // namespace

QVRulerFunction::QVRulerFunction() : m_horzGap(MainGap(0)), m_vertGap(MainGap(1)) {}

QVRulerFunction::~QVRulerFunction() { Destroy(); }

void QVRulerFunction::CreateRulerObject(double pageResolution) {
  auto ruler = std::make_unique<QVRuler>();
  ruler->SetPageResolution(pageResolution);
  // The old ruler goes only once the new one is complete, so an exception above leaves the present
  // ruler in place. Its objects are not carried over.
  delete m_ruler;
  m_ruler = ruler.release();
}

void QVRulerFunction::Destroy() {
  delete m_ruler;
  m_ruler = nullptr;
  DeleteFrameImage();
}

void QVRulerFunction::SetFrameImage(UCVOffscreen *image) {
  // Without this test, setting the image already held would delete it and then keep the dangling
  // pointer. Any other image passes into this object's ownership.
  if (image == m_frameImage) return;
  UCVOffscreen::DeleteOffscreen(m_frameImage);
  m_frameImage = image;
}

// Both copies are made before Destroy, so an exception while copying the ruler or image leaves
// this object unchanged. The early return for self-copy matters because Destroy would otherwise
// throw away and rebuild the object's own data.
void QVRulerFunction::CopyMembers(const QVRulerFunction &source) {
  if (&source == this) return;
  std::unique_ptr<QVRuler> ruler;
  if (source.m_ruler) {
    ruler = std::make_unique<QVRuler>();
    ruler->SetPageResolution(source.m_ruler->GetPageResolution());
    ruler->CopyMembers(*source.m_ruler);
  }
  UCVOffscreen *image = source.m_frameImage ? source.m_frameImage->CreateAndCopyAll() : nullptr;
  Destroy();
  m_ruler = ruler.release();
  m_frameImage = image;
  m_rulerExtent = source.m_rulerExtent;
  m_nonCloseOK = source.m_nonCloseOK;
  m_frameEdit = source.m_frameEdit;
  m_secondSwitch = source.m_secondSwitch;
  m_horzGap = source.m_horzGap;
  m_vertGap = source.m_vertGap;
  m_imageState = source.m_imageState;
}

// Adds to what the target already holds. The clones pass through AddRulerObject, so they are
// normalised again and the target's extent follows.
void QVRulerFunction::CopyRuler(QVRulerFunction &target) const {
  for (int i = 0; i < GetRulerCount(); ++i)
    if (QVRulerObject *copy = GetRulerObject(i)->Clone()) target.AddRulerObject(copy);
}

void QVRulerFunction::SyncRuler(QVRulerFunction &target) const {
  // Runs from the last index down, so a deletion never shifts an object still to be visited.
  for (int i = target.GetRulerCount() - 1; i >= 0; --i) target.DeleteRulerObject(target.GetRulerObject(i));
  CopyRuler(target);
}

// Takes ownership once both tests pass; for a null object or a missing ruler it returns the
// argument untouched and stores nothing. The direction is normalised first, then a closed outline
// of at least three vertices may be replaced by the copy RulerLTAdjust returns. When that gives
// null, the original itself is stored.
QVRulerObject *QVRulerFunction::AddRulerObject(QVRulerObject *object) {
  if (!object || !m_ruler) return object;
  QVRulerDataBase *db = m_ruler->GetDataBase();
  object->RulerClockwise();
  QVRulerObject *stored = object;
  if (object->IsClosed() && object->GetVertexCount() > 2) {
    std::unique_ptr<QVRulerObject> adjusted;
    try {
      adjusted.reset(object->RulerLTAdjust());
    } catch (...) {
      // The object is not yet in the database and the caller has already given it up, as AddRuler
      // does with release(), so it must be freed here before the exception goes on.
      delete object;
      throw;
    }
    if (adjusted) {
      // Read before the original is deleted, and applied only after the replacement is in the
      // database, so a selected object stays selected through the swap.
      const int selected = object->IsSelected();
      delete object;
      stored = adjusted.release();
      db->AddObject(stored);
      if (selected) db->SelectObject(stored, 1);
      CalcRulerExtent();
      return stored;
    }
  }
  db->AddObject(stored);
  CalcRulerExtent();
  return stored;
}

// Stores the object exactly as given, with no change of direction and no replacement, so the
// caller's pointer stays the stored one.
QVRulerObject *QVRulerFunction::AddRulerObject2(QVRulerObject *object) {
  if (!object || !m_ruler) return object;
  m_ruler->GetDataBase()->AddObject(object);
  CalcRulerExtent();
  return object;
}

// The object belongs to the unique_ptr until AddRulerObject takes it, so an error while filling it
// leaks nothing. An unknown kind, for which no object is created, raises error 8.
QVRulerObject *QVRulerFunction::AddRuler(const UCPointD *points, int count, int closed, const UCLength &lineWidth,
                                         RulerObjectType kind) {
  std::unique_ptr<QVRulerObject> object(QVRuler::CreateRulerObject(kind));
  if (!object) ucThrowError(8, static_cast<unsigned>(-1));
  for (int i = 0; i < count; ++i) object->AddVertex(points[i]);
  object->SetClosed(closed);
  object->SetLineWidth(lineWidth);
  return AddRulerObject(object.release());
}

// Returns 1 only when the object was found in this ruler. A found object is destroyed, so the
// pointer must not be used afterwards.
int QVRulerFunction::DeleteRulerObject(QVRulerObject *object) {
  if (!m_ruler) return 0;
  QVRulerDataBase *db = m_ruler->GetDataBase();
  const int i = db->IndexOf(object);
  if (i >= 0) db->DeleteObject(i);
  CalcRulerExtent();
  return i >= 0;
}

int QVRulerFunction::RemoveRulerObject(QVRulerObject *object) {
  if (!m_ruler) return 0;
  QVRulerDataBase *db = m_ruler->GetDataBase();
  const int i = db->IndexOf(object);
  if (i >= 0) db->RemoveObject(i);
  CalcRulerExtent();
  return i >= 0;
}

int QVRulerFunction::IsContainThisRuler(const QVRulerObject *object) const {
  return object && m_ruler && m_ruler->GetDataBase()->IndexOf(object) >= 0;
}

int QVRulerFunction::GetRulerCount() const { return m_ruler ? m_ruler->GetDataBase()->GetObjectCount() : 0; }

// Counts only an IsClosed answer of exactly 1; GetNonCloseRulerCount is the remainder, so the two
// always add up to the total.
int QVRulerFunction::GetCloseRulerCount() const {
  int n = 0;
  for (int i = 0; i < GetRulerCount(); ++i) n += GetRulerObject(i)->IsClosed() == 1;
  return n;
}

int QVRulerFunction::GetNonCloseRulerCount() const { return GetRulerCount() - GetCloseRulerCount(); }

int QVRulerFunction::GetTypeRulerCount(RulerObjectType kind) const {
  int n = 0;
  for (int i = 0; i < GetRulerCount(); ++i) {
    const RulerObjectType t = GetRulerObject(i)->GetType();
    // For objects of types 0, 1, 1 and 4, asking for 0 or for 1 gives 3 and asking for 4 gives 1.
    // GetTypeRuler does not pool the two, so its list for type 0 would hold one object.
    n += (kind == 0 || kind == 1) ? (t == 0 || t == 1) : t == kind;
  }
  return n;
}

void QVRulerFunction::GetTypeRuler(UCTArray<QVRulerObject *> &out, RulerObjectType kind) const {
  for (int i = 0; i < GetRulerCount(); ++i)
    if (GetRulerObject(i)->GetType() == kind) out.Add(GetRulerObject(i));
}

// The array is not cleared first, so the answer includes entries it held before the call.
int QVRulerFunction::GetAllRulerObject(UCTArray<QVRulerObject *> &out, int selectedOnly) const {
  for (int i = 0; i < GetRulerCount(); ++i) {
    QVRulerObject *o = GetRulerObject(i);
    if (selectedOnly) {
      const RulerObjectType t = o->GetType();
      // These types count as chosen by their own selection flag. Others count as chosen as soon as
      // one vertex is selected, whatever the object's flag says.
      if (t == 4 || t == 5 || t == 8) {
        if (o->IsSelected() != 1) continue;
      } else {
        bool any = false;
        for (int v = 0; v < o->GetVertexCount() && !any; ++v) any = o->IsVertexSelected(v) != 0;
        if (!any) continue;
      }
    }
    out.Add(o);
  }
  return out.GetSize();
}

int QVRulerFunction::HorzRulerLine(QVPageView *view) {
  int any = 0;
  // The |= has no short cut, so each object receives the call even after one has answered 1.
  for (int i = 0; i < GetRulerCount(); ++i) any |= GetRulerObject(i)->HorzRulerLine(view) == 1;
  return any;
}

int QVRulerFunction::VertRulerLine(QVPageView *view) {
  int any = 0;
  for (int i = 0; i < GetRulerCount(); ++i) any |= GetRulerObject(i)->VertRulerLine(view) == 1;
  return any;
}

QVRulerObject *QVRulerFunction::RulerClockwise(QVRulerObject *object) {
  object->RulerClockwise();
  return object;
}

void QVRulerFunction::OffsetOffset(const UCPoint &delta, double offsetResolution) {
  if (offsetResolution <= 0) return;
  // Turns pixels into ruler units: 30 pixels at 300 per inch become 30 * 9600 / 300 = 960. A
  // resolution of zero or less was turned away above, which also avoids the division by zero.
  const UCPointD d(delta.x * 9600 / offsetResolution, delta.y * 9600 / offsetResolution);
  for (int i = 0; i < GetRulerCount(); ++i) GetRulerObject(i)->OffsetPosition(d);
  CalcRulerExtent();
}

void QVRulerFunction::SetRulerLineWidth(int index, const UCLength &width) { GetRulerObject(index)->SetLineWidth(width); }

void QVRulerFunction::SetRulerLineWidth(int index, const UCLength &width, const UCLength &ditch, int ditchOn) {
  QVRulerObject *o = GetRulerObject(index);
  o->SetLineWidth(width);
  o->SetLineDitch(ditchOn, ditch);
}

void QVRulerFunction::SetAllRulerLineWidth(const UCLength &width) {
  for (int i = 0; i < GetRulerCount(); ++i) GetRulerObject(i)->SetLineWidth(width);
}

int QVRulerFunction::SetAllRulerTailWidth(const UCLength &width) {
  int any = 0;
  for (int i = 0; i < GetRulerCount(); ++i) {
    QVRulerObject *o = GetRulerObject(i);
    if (!o->IsTail()) continue;
    o->SetTailWidth(width);
    any = 1;
  }
  return any;
}

// Tails, undrawn lines and types other than 0, 1, 6 and 10 are passed over. The average below uses
// a different filter: it leaves out type 6 and tests for draw mode 2 instead of IsLineDraw, so the
// two may cover different objects.
UCLength QVRulerFunction::GetLineWidthMax() const {
  double best = 0;
  for (int i = 0; i < GetRulerCount(); ++i) {
    const QVRulerObject *o = GetRulerObject(i);
    const RulerObjectType t = o->GetType();
    if (o->IsTail() || !(t == 0 || t == 1 || t == 6 || t == 10) || !o->IsLineDraw()) continue;
    best = std::max(best, o->GetLineWidth().GetAs(2));
  }
  return UCLength(best, 2, 9600);
}

UCLength QVRulerFunction::GetLineWidthAverage() const {
  double sum = 0;
  int n = 0;
  for (int i = 0; i < GetRulerCount(); ++i) {
    const QVRulerObject *o = GetRulerObject(i);
    const RulerObjectType t = o->GetType();
    if (o->IsTail() || !(t == 0 || t == 1 || t == 10) || o->GetDrawMode() == 2) continue;
    sum += o->GetLineWidth().GetAs(2);
    ++n;
  }
  return UCLength(n ? sum / n : 0, 2, 9600);
}

void QVRulerFunction::CalcRulerExtent() {
  UCRect r;
  bool any = false;
  for (int i = 0; i < GetRulerCount(); ++i) Union(r, Truncated(GetRulerObject(i)->GetBoundingBox()), any);
  m_rulerExtent = any ? r : UCRect();
}

// Recomputes before answering, so changes made directly on an object are seen even if nobody
// called CalcRulerExtent.
UCRect QVRulerFunction::GetRulerExtent() {
  CalcRulerExtent();
  return m_rulerExtent;
}

UCRect QVRulerFunction::GetRulerExtent(int index) const {
  UCRect r = Truncated(GetRulerObject(index)->GetBoundingBox());
  // Makes up for the truncation on the far sides: a box from 100.4 to 200.7 becomes 100 to 201.
  // The cached extent and GetExtentRect do without this extra unit and give 100 to 200.
  r.right += 1;
  r.bottom += 1;
  return r;
}

void QVRulerFunction::GetExtentRect(UCRect &out) const {
  UCRect r;
  bool any = false;
  for (int i = 0; i < GetRulerCount(); ++i) Union(r, Truncated(GetRulerObject(i)->GetBoundingBox()), any);
  if (!any || !m_ruler) {
    out = UCRect();
    return;
  }
  const UCPoint a = RulerToPage(UCPoint(r.left, r.top)), b = RulerToPage(UCPoint(r.right, r.bottom));
  out = UCRect(a.x, a.y, b.x, b.y);
}

// Goes through GetRulerExtent(index), so the far edges carry its extra unit before conversion to
// page pixels. With nothing but tails the result is an empty rectangle.
void QVRulerFunction::GetExtentRectExcludeTail(UCRect &out) const {
  UCRect r;
  bool any = false;
  for (int i = 0; i < GetRulerCount(); ++i)
    if (!GetRulerObject(i)->IsTail()) Union(r, GetRulerExtent(i), any);
  if (!any) {
    out = UCRect();
    return;
  }
  const UCPoint a = RulerToPage(UCPoint(r.left, r.top)), b = RulerToPage(UCPoint(r.right, r.bottom));
  out = UCRect(a.x, a.y, b.x, b.y);
}

// Type 1 objects are measured by points sampled on their curve instead of by their bounding box;
// the rest use GetRulerExtent(index).
UCRect QVRulerFunction::GetRulerTrueExtent() const {
  UCRect r;
  bool any = false;
  for (int i = 0; i < GetRulerCount(); ++i) {
    const QVRulerObject *o = GetRulerObject(i);
    if (o->GetType() != 1) {
      Union(r, GetRulerExtent(i), any);
      continue;
    }
    for (int j = 0; j < o->GetSplineCount(); ++j) {
      UCPointD p[3];
      o->GetSplinePoints(p, j);
      const int d = QVRulerObject::GetSplineDivideCount(p, 128, 8, 64);
      // Later segments skip k = 0, since their start is the end of the segment before. With d = 8
      // the first segment gives nine points, at 0, 0.125 and so on up to 1. The cast below keeps k
      // / d from being an integer division.
      for (int k = j == 0 ? 0 : 1; k <= d; ++k) {
        UCPointD s;
        QVRulerObject::SplineCalc(s, p, double(k) / d);
        const UCPoint q(static_cast<int32_t>(s.x), static_cast<int32_t>(s.y));
        Union(r, UCRect(q.x, q.y, q.x, q.y), any);
      }
    }
  }
  return any ? r : UCRect();
}

// The output point is written only when a crossing is found; otherwise it keeps its old value.
int QVRulerFunction::CrossLineJudge(const UCPointD &a, const UCPointD &b, const UCPointD &c, const UCPointD &d,
                                    UCPointD &out) {
  double p[2] = {0, 0};
  if (!ulCrossLinePoint2(a.x, a.y, b.x, b.y, c.x, c.y, d.x, d.y, p)) return 0;
  out = UCPointD(p[0], p[1]);
  return 1;
}

// Looks for an edge that meets another edge away from its own two end points, and reports the
// first such point if the caller wants it. Up to three vertices there are no edges without a
// common corner, so the answer is 1 at once.
int QVRulerFunction::IsRulerConvex(const QVRulerObject *object, UCPointD *crossing) {
  const int n = object->GetVertexCount();
  if (n <= 3) return 1;
  for (int i = 0; i < n; ++i) {
    const UCPointD a = object->GetPoint(i), b = object->GetPoint((i + 1) % n);
    // Starting at 2 and stopping at n - 2 leaves out the edge itself and both neighbours, which
    // share a corner with it. With four vertices, edge 0 is compared with edge 2 alone.
    for (int k = 2; k <= n - 2; ++k) {
      const int j = (i + k) % n;
      UCPointD x;
      if (!CrossLineJudge(a, b, object->GetPoint(j), object->GetPoint((j + 1) % n), x)) continue;
      if ((x.x == a.x && x.y == a.y) || (x.x == b.x && x.y == b.y)) continue;
      if (crossing) *crossing = x;
      return 0;
    }
  }
  return 1;
}

// Mode 1 asks for every vertex to be inside, any other mode for at least one. An object without
// vertices counts as inside in both.
int QVRulerFunction::IsInsidePage(QVPageDocument *page, const QVRulerObject *object, int mode) {
  const int n = object->GetVertexCount();
  if (n == 0) return 1;
  // The page size is taken in ruler units with one unit of slack: on a page 8 inches wide, x =
  // 76801 is still inside.
  const double w = page->GetWidth().GetAsPixelD(9600) + 1, h = page->GetHeight().GetAsPixelD(9600) + 1;
  auto inside = [&](int i) {
    const UCPointD p = object->GetPoint(i);
    return p.x >= 0 && p.y >= 0 && p.x <= w && p.y <= h;
  };
  if (mode == 1) {
    for (int i = 0; i < n; ++i)
      if (!inside(i)) return 0;
    return 1;
  }
  for (int i = 0; i < n; ++i)
    if (inside(i)) return 1;
  return 0;
}

// The point is in ruler units. Only closed objects of types 0 and 1 are tried, and the first hit
// ends the search.
int QVRulerFunction::IsInsideClosedRuler(const UCPoint &point) const {
  QVVectorMath math;
  for (int i = 0; i < GetRulerCount(); ++i) {
    const QVRulerObject *o = GetRulerObject(i);
    if (o->IsClosed() != 1 || (o->GetType() != 0 && o->GetType() != 1)) continue;
    std::unique_ptr<QVRulerObject> line;
    // A curve is tested as a polygon, through a temporary copy that lives for this pass of the
    // loop. If no copy comes back, the object's own vertices are used.
    if (o->GetType() == 1) line.reset(o->RulerFreeToLine());
    const QVRulerObject *poly = line ? line.get() : o;
    const int n = poly->GetVertexCount();
    if (n == 0) continue;
    std::vector<UCPoint> points;
    points.reserve(static_cast<size_t>(n) + 1);
    for (int v = 0; v < n; ++v) {
      const UCPointD p = poly->GetPoint(v);
      points.emplace_back(static_cast<int32_t>(p.x), static_cast<int32_t>(p.y));
    }
    // Closes the polygon by repeating its first point; the reserve above already counts it.
    points.push_back(points.front());
    if (math.PtInPoly(point, points.data(), static_cast<int>(points.size()))) return 1;
  }
  return 0;
}

// Returns the number of objects that fail, not of failed checks: one with three vertices that also
// lies off the page adds 1. Zero means that all examined objects passed. The page is used only
// when inside is 1.
int QVRulerFunction::CheckRulerForm(QVPageDocument *page, int selectedOnly, int convex, int four, int inside) const {
  int failed = 0;
  for (int i = 0; i < GetRulerCount(); ++i) {
    const QVRulerObject *o = GetRulerObject(i);
    if (selectedOnly && !o->IsSelected()) continue;
    if ((four == 1 && o->GetVertexCount() != 4) || (convex == 1 && !IsRulerConvex(o, nullptr)) ||
        (inside == 1 && !IsInsidePage(page, o, 1)))
      ++failed;
  }
  return failed;
}

// At 300 pixels per inch, 960 units become 30 pixels. The fraction is kept, unlike in RulerToPage,
// which yields whole pixels; PageToLayer is the inverse.
UCPointD QVRulerFunction::LayerToPage(const UCPointD &p) const {
  const double r = m_ruler->GetPageResolution();
  return UCPointD(p.x * r / 9600, p.y * r / 9600);
}

UCPointD QVRulerFunction::PageToLayer(const UCPointD &p) const {
  const double r = m_ruler->GetPageResolution();
  return UCPointD(p.x * 9600 / r, p.y * 9600 / r);
}

UCPointD QVRulerFunction::LayerToLayer(const UCPointD &p, const QVLayer *other) const {
  const double R = other->GetResolution();
  double O = other->GetOffsetResolution();
  // Zero means the layer has no offset resolution of its own, so the document's takes its place.
  if (O == 0) O = other->GetDocumentOffsetResolution();
  const UCPoint &off = other->GetOffset();
  // The offset is in pixels at O, so the point is first brought to that scale, then shifted, then
  // scaled to the other layer's resolution. With x = 9600, O = 300, an offset of 100 and R = 600,
  // the result is (300 - 100) * 600 / 300 = 400.
  return UCPointD((p.x * O / 9600 - off.x) * R / O, (p.y * O / 9600 - off.y) * R / O);
}

void QVRulerFunction::WriteSelf(UCArchive &ar) const {
  if (m_ruler) m_ruler->Serialize(ar);
}

void QVRulerFunction::ReadSelf(UCArchive &ar, double pageResolution) {
  if (!m_ruler) CreateRulerObject(pageResolution);
  m_ruler->Serialize(ar);
  CalcRulerExtent();
  // Set after reading, so the caller's resolution holds whatever Serialize leaves in the ruler.
  // The extent is in ruler units and does not depend on it.
  m_ruler->SetPageResolution(pageResolution);
}
