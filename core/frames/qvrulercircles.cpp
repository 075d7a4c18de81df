/*
 * Implements two ruler guides that are placed on the page and dragged by hand: a point with two
 * further vertices below it, and an ellipse with a centre and four handles. The ellipse is kept as
 * numbers (radius, scale, flatness, rotation), and drawing derives the handle positions from them
 * and stores them as vertices. Dragging goes the other way, from the stored handles back to the
 * numbers. A handle can therefore be dragged only after the guide has been drawn once, and the
 * next drawing recomputes the handles from the new numbers.
 */
#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "common/archive/ucarchive.h"
#include "common/base/ucerror.h"
#include "common/base/ucexception.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvpageview.h"
#include "core/frames/qvrulerguide.h"
#include "core/frames/qvrulerguide_p.h"
#include "core/frames/qvruler.h"
#include "core/render/qvbitmap.h"
#include "platform/ulw/ulmath.h"

namespace {
constexpr double kRad = std::numbers::pi / 180.0;
constexpr int kSteps = 32;

UCPoint Rounded(const UCPointD &p) { return UCPoint(ulDouble2Int(p.x), ulDouble2Int(p.y)); }

void Segment(QVBitmap *bitmap, const UCPointD &a, const UCPointD &b, uint32_t word) {
  const UCPoint p = Rounded(a), q = Rounded(b);
  bitmap->DrawSegment(p.x, p.y, q.x, q.y, 1, word, 1);
}

double Distance(const UCPointD &a, const UCPointD &b) { return std::hypot(a.x - b.x, a.y - b.y); }
}  // namespace

// Free-emit ruler.

QVRulerFreeEmit::QVRulerFreeEmit() : QVRulerObject(kType) {
  m_snapThis = 0;
  m_tail = 0;
}

void QVRulerFreeEmit::CopyMembers(const QVRulerObject &src) {
  // The check for self-copy has to come before the clear, which would otherwise empty the source
  // too.
  if (&src == this) return;
  Vertices().clear();
  QVRulerObject::CopyMembers(src);
}

void QVRulerFreeEmit::SelectOffset(QVPageView *view, const UCPointD &offset, int whole, UCPoint *point, int) {
  QVRulerObject::SelectOffset(view, offset, whole, point, 0);
}

// Puts the three vertices in a column under the centre of the area, spaced by q: a centre of (100,
// 200) with q 50 gives y 200, 250 and 300. When no centre can be found the old vertices stay.
void QVRulerFreeEmit::ResetPosition(QVPageView *view) {
  UCPointD c;
  int q = 0;
  if (!qvguide::AreaCentre(view, c, &q)) return;
  Vertices().clear();
  AddVertex(c);
  AddVertex(UCPointD(c.x, c.y + q));
  AddVertex(UCPointD(c.x, c.y + 2 * q));
}

void QVRulerFreeEmit::Write(UCArchive &ar) const {
  QVRulerObject::Write(ar);
  // The empty section is part of the stored layout, so the reader opens and closes one at the same
  // place.
  ar.BeginSection();
  ar.EndSection();
}

void QVRulerFreeEmit::Read(UCArchive &ar) {
  QVRulerObject::Read(ar);
  ar.BeginSection();
  ar.EndSection();
}

void QVRulerFreeEmit::DrawThisObject(QVPageView *view, QVRuler *ruler, QVBitmap *bitmap,
                                     const _RULERRENDERINFO &info) {
  if (!view || !ruler || !bitmap || GetVertexCount() < 3) return;
  QVRulerObject::DrawThisObject(view, ruler, bitmap, info);
  const uint32_t colour = IsVertexSelected(0) ? info.selectedColor : info.normalColor;
  // Follows the focus-line snapping state.
  const uint32_t opacity = qvguide::Opacity(view, info.alpha, QVSNAP_RULER_CONCENTRATE, 4, *this);
  DrawConcentratePoint(bitmap, qvguide::RulerToView(view, ruler, GetPoint(0)), qvguide::Word(opacity, colour));
}

// Concentric-circle ruler.

QVRulerCircles::QVRulerCircles() : QVRulerConcentrateV3(kType) {}

// The centre is held apart from the vertex list, so it is tested first and the handles are then
// asked through the base class.
int QVRulerCircles::IsSelected() const {
  if (m_centre.selected) return 1;
  for (int i = 0; i < QVRulerObject::GetVertexCount(); ++i)
    if (QVRulerObject::IsVertexSelected(i) == 1) return 1;
  return 0;
}

void QVRulerCircles::CopyMembers(const QVRulerObject &src) {
  if (&src == this) return;
  Vertices().clear();
  QVRulerSpecialObject::CopyMembers(src);
  if (const auto *same = dynamic_cast<const QVRulerCircles *>(&src)) {
    m_flatness = same->m_flatness;
    m_scale = same->m_scale;
    m_radius = same->m_radius;
    m_rotation = same->m_rotation;
    m_circlesType = same->m_circlesType;
  }
}

// Index 0 is the centre and index 1 to 4 are the handles, stored in the base class at 0 to 3. The
// other point methods use the same shift by one, so mixing them with direct base class calls needs
// care.
UCPointD QVRulerCircles::GetPoint(int i) const {
  return i <= 0 ? m_centre.point : QVRulerObject::GetPoint(i - 1);
}

// An index past the handles gives null, which a caller has to check, while zero and negative
// indices give the centre.
UCPointD *QVRulerCircles::GetPointDirect(int i) {
  if (i <= 0) return &m_centre.point;
  return i - 1 < QVRulerObject::GetVertexCount() ? QVRulerObject::GetPointDirect(i - 1) : nullptr;
}

void QVRulerCircles::SetPoint(int i, const UCPointD &p) {
  if (i <= 0)
    m_centre.point = p;
  else if (i - 1 < QVRulerObject::GetVertexCount())
    VertexRecord(i - 1).point = p;
  // During a series of changes the bounding box is left stale; it is brought up to date only
  // outside such a series.
  if (!IsChanging()) UpdateBoundingBox();
}

int QVRulerCircles::IsVertexSelected(int i) const {
  return i <= 0 ? m_centre.selected : QVRulerObject::IsVertexSelected(i - 1);
}

void QVRulerCircles::SelectVertex(int i, int value) {
  if (i <= 0)
    m_centre.selected = value;
  else if (i - 1 < QVRulerObject::GetVertexCount())
    VertexRecord(i - 1).vertexSelected = value;
}

void QVRulerCircles::Write(UCArchive &ar) const {
  QVRulerConcentrateV3::Write(ar);
  ar.BeginSection();
  ar << m_flatness << m_scale << m_radius << m_rotation << m_circlesType;
  ar.EndSection();
}

void QVRulerCircles::Read(UCArchive &ar) {
  QVRulerConcentrateV3::Read(ar);
  ar.BeginSection();
  // The values go into locals first and reach the members only after the checks and the end of the
  // section, so a damaged block leaves the ellipse numbers as they were.
  double flatness = 0, scale = 0, radius = 0, rotation = 0;
  uint32_t type = 0;
  ar >> flatness >> scale >> radius >> rotation >> type;
  // Values that cannot place an ellipse come only from damaged data.
  for (double v : {flatness, scale, radius, rotation})
    if (!std::isfinite(v)) ucThrowError(UC_ERR_FILE_FORMAT);
  ar.EndSection();
  m_flatness = flatness;
  m_scale = scale;
  m_radius = radius;
  m_rotation = rotation;
  m_circlesType = type;
}

// Gives the point at angle a in degrees, first on an upright ellipse with half-axes r * flatness
// and r, then turned by the rotation. With r 100, flatness 2 and no rotation, 0 degrees lies 200
// to the right of the centre and 90 degrees lies 100 above it. The sample form mirrors x, so the
// walk starts on the left and runs the other way round.
UCPointD QVRulerCircles::EllipsePoint(double a, double r, int sampleForm) const {
  const double x = (sampleForm ? -r : r) * std::cos(a * kRad) * m_flatness, y = -r * std::sin(a * kRad);
  const double rho = -m_rotation * kRad, c = std::cos(rho), s = std::sin(rho);
  return UCPointD(m_centre.point.x + x * c + y * s, m_centre.point.y - x * s + y * c);
}

// The caller owns the returned object. A nonzero mode hands over the curve itself; zero returns
// its conversion to a line ruler, and the curve is freed.
QVRulerObject *QVRulerCircles::CreateSampleCircle(QVPageView *, uint32_t mode) const {
  const double r = m_radius * m_scale;
  auto curve = std::make_unique<QVRulerObject>(1);
  // The angle is an integer division: step 1 is 11 degrees, not 11.25, while steps 8, 16 and 24
  // fall exactly on 90, 180 and 270.
  for (int k = 0; k < kSteps; ++k) curve->AddVertex(EllipsePoint((360 * k) / kSteps, r, 1));
  curve->SetClosed(1);
  if (mode) return curve.release();
  return curve->RulerFreeToLine();
}

void QVRulerCircles::DrawThisObject(QVPageView *view, QVRuler *ruler, QVBitmap *bitmap, const _RULERRENDERINFO &info) {
  if (!view || !ruler || !bitmap) return;
  const uint32_t colour = m_centre.selected ? info.selectedColor : info.normalColor;
  const uint32_t word =
      qvguide::Word(qvguide::Opacity(view, info.alpha, QVSNAP_RULER_CIRCLES, kType, *this), colour);

  const UCPointD cv = qvguide::RulerToView(view, ruler, m_centre.point);
  const int cx = static_cast<int>(cv.x), cy = static_cast<int>(cv.y);
  bitmap->DrawSegment(cx - 5, cy, cx + 5, cy, 1, word, 1);
  bitmap->DrawSegment(cx, cy - 5, cx, cy + 5, 1, word, 1);
  for (double m : {5.0, 8.0}) {
    auto ring = [&](int j) {
      const double b = ((360 * j) / 16) * kRad;
      // The pair cos + sin and cos - sin describes a circle of radius m times the square root of
      // 2, so the rings are about 7 and 11 pixels wide from the centre.
      return UCPoint(static_cast<int>(cx + m * (std::cos(b) + std::sin(b))),
                     static_cast<int>(cy + m * (std::cos(b) - std::sin(b))));
    };
    for (int j = 0; j < 16; ++j) {
      const UCPoint a = ring(j), b = ring(j + 1);
      bitmap->DrawSegment(a.x, a.y, b.x, b.y, 1, word, 1);
    }
  }

  QVPageDocument *page = view->GetPageDocument();
  const double resolution = page && page->GetBaseResolution() > 0 ? page->GetBaseResolution() : 600;
  // The spacing of neighbouring ellipses is fixed on the screen: it is the ruler length of 4
  // window units, so it shrinks as the view is enlarged. A page length of 4 at 600 dpi gives 4 *
  // 9600 / 600 = 64.
  const double d = static_cast<int>(view->WindowToPageLength(4) * 9600 / resolution);
  const double r1 = m_radius * m_scale;
  std::vector<double> radii;
  if (m_circlesType)
    radii = {r1};
  else
    radii = {(m_radius - d) * m_scale, r1, (m_radius + d) * m_scale};
  auto toView = [&](const UCPointD &p) { return qvguide::RulerToView(view, ruler, p); };
  UCPointD kept[kSteps];
  for (int k = 0; k < kSteps; ++k) {
    const double a1 = (360 * k) / kSteps, a2 = (360 * (k + 1)) / kSteps;
    for (double r : radii) Segment(bitmap, toView(EllipsePoint(a1, r, 0)), toView(EllipsePoint(a2, r, 0)), word);
    kept[k] = EllipsePoint(a1, r1, 0);
  }
  // Steps 0, 8, 16 and 24 are the ends of the two axes. This order, with opposite handles two
  // apart, is what dragging relies on.
  const UCPointD handles[4] = {kept[0], kept[8], kept[16], kept[24]};
  if (view->GetCurrentTool() == QVTOOL_SELECT_OBJECT)
    for (const UCPointD &h : handles) {
      const UCPoint p = Rounded(toView(h));
      bitmap->DrawRect(p.x - 2, p.y - 2, p.x + 2, p.y + 2, 1, word, 1);
    }

  // For type 1 the neighbours keep an even distance instead. Each point is moved inward and
  // outward along the line that halves the angle between its two adjoining sides.
  if (m_circlesType == 1) {
    UCPointD inner[kSteps], outer[kSteps];
    for (int i = 0; i < kSteps; ++i) {
      const UCPointD &p = kept[i], &prev = kept[(i + kSteps - 1) % kSteps], &next = kept[(i + 1) % kSteps];
      const double t1 = std::atan2(p.y - prev.y, p.x - prev.x) / kRad;
      double t2 = std::atan2(p.y - next.y, p.x - next.x) / kRad;
      // The second angle is raised by a full turn when it is smaller, so that the mean falls
      // between the two directions and not opposite them.
      if (t2 < t1) t2 += 360;
      const double m = (t1 + t2) / 2, h = std::fabs(m - t2);
      // Dividing by the sine of the half angle keeps the sides d apart: 90 degrees gives d, 30
      // degrees gives 2d. Close to 0 or 180 the sine would make the reach explode, so it is capped
      // at 20d.
      const double reach = h < 3 || h > 177 ? d * 20 : d / std::sin(h * kRad);
      const UCPointD off(std::cos(m * kRad) * reach, std::sin(m * kRad) * reach);
      inner[i] = UCPointD(p.x - off.x, p.y - off.y);
      outer[i] = UCPointD(p.x + off.x, p.y + off.y);
    }
    for (const UCPointD *band : {inner, outer})
      for (int i = 0; i < kSteps; ++i) Segment(bitmap, toView(band[i]), toView(band[(i + 1) % kSteps]), word);
  }

  std::vector<RULERVERTEX> &list = Vertices();
  // The list is rebuilt only when it does not hold four entries; otherwise just the positions are
  // replaced and the selection of a handle survives the redraw.
  if (list.size() != 4) list.assign(4, RULERVERTEX());
  for (int k = 0; k < 4; ++k) list[static_cast<size_t>(k)].point = handles[k];
}

// Moves the whole guide when the centre is selected; otherwise drags the first selected handle and
// derives rotation and flatness from where it ends up. Without four stored handles or a selected
// one nothing changes.
void QVRulerCircles::SelectOffset(QVPageView *, const UCPointD &o, int, UCPoint *, int) {
  std::vector<RULERVERTEX> &h = Vertices();
  if (m_centre.selected) {
    m_centre.point += o;
    for (RULERVERTEX &v : h) v.point += o;
    return;
  }
  if (h.size() != 4) return;
  int i = 0;
  while (i < 4 && h[static_cast<size_t>(i)].vertexSelected != 1) ++i;
  if (i == 4) return;
  const UCPointD c = m_centre.point;
  // Handles 1 and 3 lie on the axis that flatness does not scale, so the axes trade roles first
  // and the dragged handle becomes 0 or 2. With radius 100, scale 1 and flatness 2, the scale
  // becomes 200 / 100 = 2 and flatness 0.5: the same ellipse, described from the other axis.
  if (i % 2 == 1) {
    // A zero divisor would store inf or NaN: the previous value stays.
    if (m_radius != 0) m_scale = Distance(c, h[0].point) / m_radius;
    // The new scale needs the old handle 0, so this shift of the list must come after it.
    std::rotate(h.begin(), h.begin() + 1, h.end());
    for (RULERVERTEX &v : h) v.vertexSelected = 0;
    i = i == 1 ? 0 : 2;
    h[static_cast<size_t>(i)].vertexSelected = 1;
    if (m_flatness != 0) m_flatness = 1 / m_flatness;
  }
  RULERVERTEX &moved = h[static_cast<size_t>(i)];
  moved.point += o;
  // The opposite handle moves by the same amount the other way, which keeps the centre in the
  // middle.
  h[static_cast<size_t>((i + 2) % 4)].point -= o;
  // The angle runs from the moved handle to the centre. For handle 2 that is already the direction
  // of handle 0; for handle 0 it points backwards and half a turn is added.
  m_rotation = std::atan2(c.y - moved.point.y, c.x - moved.point.x) * 57.29577951308232 + (i == 0 ? 180 : 0);
  const double across = Distance(c, h[static_cast<size_t>((i + 1) % 4)].point);
  // The crossing half-axis keeps its length, so flatness alone takes up the change: 300 along the
  // drag over 100 across gives 3.
  if (across != 0) m_flatness = Distance(c, moved.point) / across;
}
