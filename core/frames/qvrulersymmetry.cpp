/*
 * Keeps a symmetry ruler as a centre and a fixed array of guide points, one for each ray, and
 * draws the rays. Point index 0 is the centre and index i is guide i - 1. An edit that turns the
 * rays places one guide and then calls SetGuide, which spreads the active guides evenly from that
 * guide's direction, so the centre and m_count must be right beforehand. Drawing spreads them
 * again from guide 0 and leaves the drawn rays in m_drawLines, in ruler coordinates.
 */
#include <algorithm>
#include <cmath>
#include <numbers>

#include "common/archive/ucarchive.h"
#include "common/base/ucerror.h"
#include "common/base/ucexception.h"
#include "common/image/ucvoffscreenlock.h"
#include "core/documents/qvpageview.h"
#include "core/frames/qvrulerguide.h"
#include "core/frames/qvrulerguide_p.h"
#include "core/frames/qvruler.h"
#include "core/render/qvbitmap.h"
#include "platform/ulw/ulmath.h"

namespace {
constexpr double kRad = std::numbers::pi / 180.0;
// Two 8-byte coordinates and a 4-byte selection flag, as Write stores a guide.
constexpr uint32_t kGuideBytes = 2 * 8 + 4;
}  // namespace

QVRulerSymmetry::QVRulerSymmetry() : QVRulerSpecialObject(kType) {
  m_centre.point = UCPointD(0, 0);
  m_centre.selected = 0;
}

void QVRulerSymmetry::CopyMembers(const QVRulerObject &src) {
  if (&src == this) return;
  Vertices().clear();
  QVRulerSpecialObject::CopyMembers(src);
  // A source of another kind gives only its base part; the count, mode and guides here stay as
  // they were.
  if (const auto *same = dynamic_cast<const QVRulerSymmetry *>(&src)) {
    m_count = same->m_count;
    m_mode = same->m_mode;
    std::copy(same->m_guides, same->m_guides + kMaxGuides, m_guides);
  }
}

UCPointD QVRulerSymmetry::GetPoint(int i) const {
  if (i <= 0) return m_centre.point;
  return i <= kMaxGuides ? m_guides[i - 1].point : UCPointD();
}

// Unlike GetPoint, an index past the last guide gives null. Writing through the pointer does not
// update the bounding box.
UCPointD *QVRulerSymmetry::GetPointDirect(int i) {
  if (i <= 0) return &m_centre.point;
  return i <= kMaxGuides ? &m_guides[i - 1].point : nullptr;
}

void QVRulerSymmetry::SetPoint(int i, const UCPointD &p) {
  if (i <= 0)
    m_centre.point = p;
  else if (i <= kMaxGuides)
    m_guides[i - 1].point = p;
  if (!IsChanging()) UpdateBoundingBox();
}

int QVRulerSymmetry::IsVertexSelected(int i) const {
  if (i <= 0) return m_centre.selected;
  return i <= kMaxGuides ? m_guides[i - 1].selected : 0;
}

int QVRulerSymmetry::IsLineSelected(int i) const { return i <= 0 || i > kMaxGuides ? 0 : m_guides[i - 1].selected; }

void QVRulerSymmetry::SelectVertex(int i, int value) {
  if (i <= 0)
    m_centre.selected = value;
  else if (i <= kMaxGuides)
    m_guides[i - 1].selected = value;
}

// Guide a keeps its direction and the others follow at steps of 360/n degrees. With the centre at
// (0,0), guide 0 at (0,-1000), four guides and scale 1, t is 90, so guide 0 stays put and guide 1
// lands at (1000,0).
void QVRulerSymmetry::SetGuide(QVPageView *view, int a) {
  const int n = m_count;
  if (n <= 0 || a < 0 || a >= kMaxGuides) return;
  const double s = view && view->GetScale() > 0 ? view->GetScale() : 1.0;
  // The distance shrinks as the view is enlarged: at scale 2 the guides sit 500 from the centre.
  const double g = 1000 / s;
  const UCPointD c = m_centre.point, at = m_guides[a].point;
  const double t = std::atan2(c.y - at.y, c.x - at.x) / kRad;
  for (int i = 0; i < n && i < kMaxGuides; ++i) {
    const double e = (t + 90 - a * 360.0 / n + i * 360.0 / n) * kRad;
    m_guides[i].point = UCPointD(c.x - g * std::sin(e), c.y + g * std::cos(e));
  }
}

void QVRulerSymmetry::ResetPosition(QVPageView *view, int mode, int count) {
  UCPointD c;
  if (!qvguide::AreaCentre(view, c)) return;
  SetPoint(0, c);
  m_mode = mode;
  // Mode 0 allows only 2 or 4 rays, so a count of 3 or 6 becomes 2. Other modes clamp the count to
  // 2 up to kMaxGuides.
  m_count = mode ? std::clamp(count, 2, kMaxGuides) : count == 4 ? 4 : 2;
  m_guides[0].point = UCPointD(c.x, c.y - 1000);
  SetGuide(view, 0);
}

int QVRulerSymmetry::HorzRulerLine(QVPageView *view) {
  if (m_count < 2) return 0;
  m_guides[0].point = UCPointD(m_centre.point.x + 1000, m_centre.point.y);
  SetGuide(view, 0);
  return 1;
}

int QVRulerSymmetry::VertRulerLine(QVPageView *view) {
  if (m_count < 2) return 0;
  m_guides[0].point = UCPointD(m_centre.point.x, m_centre.point.y - 1000);
  SetGuide(view, 0);
  return 1;
}

// Measured from guide 0: a guide straight above the centre gives 180, one to its right 270.
double QVRulerSymmetry::GetSymmetryAngle() const {
  return std::atan2(m_centre.point.y - m_guides[0].point.y, m_centre.point.x - m_guides[0].point.x) / kRad + 90;
}

void QVRulerSymmetry::SetSymmetricCount(QVPageView *view, int count) {
  count = std::clamp(count, 0, kMaxGuides);
  // Slots at or above the old count are never selected; letting them decide would turn every ray.
  const int old = m_count;
  for (int slot = 0; slot < old && slot < kMaxGuides; ++slot)
    if (m_guides[slot].selected == 0) {
      // SetGuide takes its spacing from m_count, so the new count must be stored first.
      m_count = count;
      SetGuide(view, slot);
    }
  // Cleared only now, because the loop above reads the selection.
  for (GUIDE &g : m_guides)
    if (g.selected == 1) g.selected = 0;
}

void QVRulerSymmetry::SelectOffset(QVPageView *view, const UCPointD &o, int, UCPoint *, int) {
  // Moving the centre carries the active guides along, so the directions of the rays do not
  // change.
  if (m_centre.selected) {
    m_centre.point += o;
    for (int i = 0; i < m_count && i < kMaxGuides; ++i) m_guides[i].point += o;
    return;
  }
  for (int i = 0; i < m_count && i < kMaxGuides; ++i)
    if (m_guides[i].selected) {
      // Only the first selected guide moves. SetGuide then keeps its new direction, puts it back
      // at the usual distance and turns the others with it.
      m_guides[i].point += o;
      SetGuide(view, i);
      return;
    }
}

void QVRulerSymmetry::Write(UCArchive &ar) const {
  QVRulerSpecialObject::Write(ar);
  ar.BeginSection();
  ar << m_mode << m_count;
  // All guides are written, also those past the count, so the section has a fixed size.
  for (const GUIDE &g : m_guides) ar << g.point.x << g.point.y << g.selected;
  ar.EndSection();
}

void QVRulerSymmetry::Read(UCArchive &ar) {
  QVRulerSpecialObject::Read(ar);
  Vertices().clear();
  ar.BeginSection();
  const uint32_t at = ar.GetPosition(), length = ar.GetLength();
  // The bytes left in the section or in the archive, whichever is less. The comparison keeps the
  // unsigned subtraction from wrapping.
  const uint32_t left = std::min(ar.GetRemainingSectionSize(), at < length ? length - at : 0u);
  if (left < 8 + kMaxGuides * kGuideBytes) ucThrowError(UC_ERR_FILE_FORMAT);
  int32_t mode = 0, count = 0;
  ar >> mode >> count;
  // The count indexes the twelve guides.
  if (count < 0 || count > kMaxGuides) ucThrowError(UC_ERR_FILE_FORMAT);
  // Read into a local array, so the mode, count and guides change only after the whole section has
  // been read.
  GUIDE guides[kMaxGuides];
  for (GUIDE &g : guides) ar >> g.point.x >> g.point.y >> g.selected;
  ar.EndSection();
  m_mode = mode;
  m_count = count;
  std::copy(guides, guides + kMaxGuides, m_guides);
}

void QVRulerSymmetry::DrawThisObject(QVPageView *view, QVRuler *ruler, QVBitmap *bitmap,
                                     const _RULERRENDERINFO &info) {
  if (!view || !ruler || !bitmap) return;
  const uint32_t colour = m_centre.selected ? info.selectedColor : info.normalColor;
  // Follows the focus-line snapping state.
  const uint32_t w =
      qvguide::Word(qvguide::Opacity(view, info.alpha, QVSNAP_RULER_CONCENTRATE, 4, *this), colour);
  const UCPointD c = qvguide::RulerToView(view, ruler, m_centre.point);
  DrawCircle(bitmap, c, 10, 3.0, w, 1);
  DrawCircle(bitmap, c, 10, 4.0, w, 1);
  // Emptied before the early return, so a ruler without rays keeps no lines from an earlier
  // drawing.
  m_drawLines.clear();
  if (m_count <= 0) return;
  const int tool = view->GetCurrentTool() == QVTOOL_SELECT_OBJECT;
  UCRect v;
  view->GetViewRect(v, 1);
  const double g = std::max(v.Width(), v.Height());
  // The guide distance depends on the scale, so it is renewed at each drawing.
  SetGuide(view, 0);
  for (int i = 0; i < m_count && i < kMaxGuides; ++i) {
    const UCPointD p = qvguide::RulerToView(view, ruler, m_guides[i].point);
    const uint32_t guideColour = m_guides[i].selected ? info.selectedColor : w;
    if (tool) DrawCircle(bitmap, p, 10, 3.0, guideColour, 1);
    const double length = std::hypot(p.x - c.x, p.y - c.y);
    // A guide that falls on the centre has no direction, and the next line would divide by zero.
    if (length == 0) continue;
    UCPointD from = c, e(c.x + (p.x - c.x) * g / length, c.y + (p.y - c.y) * g / length);
    UCRect r = v;
    // Widens the view rectangle to take in the whole ray, even with the centre outside the view;
    // the 1 makes up for truncation.
    const UCRect ends(static_cast<int>(std::min(from.x, e.x)), static_cast<int>(std::min(from.y, e.y)),
                      static_cast<int>(std::max(from.x, e.x)) + 1, static_cast<int>(std::max(from.y, e.y)) + 1);
    r.UnionRect(&ends);
    ThroughSegmentPoint(from, e, r);
    bitmap->DrawSegment(ulDouble2Int(e.x), ulDouble2Int(e.y), ulDouble2Int(from.x + 0.5), ulDouble2Int(from.y + 0.5),
                        1, guideColour, 1);
    _DRAWLINEINFO line;
    // Rays can be skipped above, so the guide number is stored and not implied by the position in
    // the list.
    line.key2 = i;
    line.start = qvguide::ViewToRuler(view, ruler, from);
    line.end = qvguide::ViewToRuler(view, ruler, e);
    m_drawLines.push_back(line);
  }
}

void QVRulerSymmetry::RenderThisThumbnail(UCVOffscreen *image, QVPageInfo *, uint32_t, int) {
  if (image) UCVOffscreenAutoLock lock(image, -1, -1, 1);
}
