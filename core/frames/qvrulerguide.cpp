/*
 * Draws, stores and answers direction queries for two guides: one whose lines run to a focus and
 * one whose lines share an angle. Positions are kept in ruler space and converted on demand,
 * through the page to the window for view drawing, or straight to pixels for snapping and
 * thumbnails. Both classes clear the inherited vertices when copied or read, because the focus
 * lives in m_centre and the direction in m_angle. Drawing a parallel guide also rebuilds
 * m_drawLines, so its stored lines match the last view drawn.
 */
#include "core/frames/qvrulerguide.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "common/archive/ucarchive.h"
#include "common/image/ucvoffscreenlock.h"
#include "core/documents/qvmain.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvpageinfo.h"
#include "core/documents/qvpageview.h"
#include "core/frames/qvrulerguide_p.h"
#include "core/layers/qvlayerarray.h"
#include "core/frames/qvruler.h"
#include "core/render/qvbitmap.h"
#include "platform/ulw/ulmath.h"

namespace qvguide {

// Returns false before touching either output, so callers can keep their old position. The page
// branch starts at zero, the layer branch at the area's origin. A 1000-pixel page at 600 dpi is
// 16000 units, giving a centre of 8000 and a quarter of 4000.
bool AreaCentre(QVPageView *view, UCPointD &centre, int *quarter) {
  if (!view) return false;
  int x = 0, y = 0, w = 0, h = 0;
  if (view->GetTargetLayer()) {
    UCPoint origin;
    UCSize size;
    view->GetPageOriginAt(origin, kRulerResolution, 1);
    view->GetPageSizeAt(size, kRulerResolution, 1);
    x = origin.x, y = origin.y, w = size.cx, h = size.cy;
  } else {
    QVPageDocument *page = view->GetPageDocument();
    if (!page) return false;
    w = page->GetWidth().GetAsPixel(kRulerResolution);
    h = page->GetHeight().GetAsPixel(kRulerResolution);
  }
  centre = UCPointD(x + w / 2, y + h / 2);
  if (quarter) *quarter = h / 4;
  return true;
}

// Fades only when the view snaps, this kind's bit is set, the ruler is not itself the snap target,
// and the layer array finds a ruler of the kind. Integer halving turns 255 into 127.
uint32_t Opacity(QVPageView *view, uint32_t alpha, uint32_t snapBit, int targetKind, const QVRulerObject &ruler) {
  if (!view || !view->IsSnap() || !(view->GetSnapMode() & snapBit) || ruler.GetSnapThis()) return alpha;
  QVPageDocument *page = view->GetPageDocument();
  if (!page || !page->GetLayerArray()->GetRulerObject(targetKind, 1, 1, 1, 0)) return alpha;
  return alpha / 2;
}

// Goes by way of page points: the ruler supplies the first step and the view the second.
// ViewToRuler runs the opposite steps in reverse order.
UCPointD RulerToView(QVPageView *view, QVRuler *ruler, const UCPointD &p) {
  const UCPointD page = ruler->RulerToPageD(p);
  UCPointD out;
  view->PageToWindowPointD(out, page.x, page.y);
  return out;
}

UCPointD ViewToRuler(QVPageView *view, QVRuler *ruler, const UCPointD &p) {
  UCPointD page;
  view->WindowToPagePointD(page, p.x, p.y);
  return ruler->PageToRuler(page);
}

// Adds or removes whole turns, so 370 becomes 10, -90 becomes 270 and exactly 360 becomes 0.
double Normalised(double degrees) {
  while (degrees < 0) degrees += 360;
  while (degrees >= 360) degrees -= 360;
  return degrees;
}

}  // namespace qvguide

namespace {
constexpr double kRad = std::numbers::pi / 180.0;

// The page's rectangle in image pixels; scale is image pixels per page pixel.
struct Thumb {
  int left, top, right, bottom;
  double scale;
};

// The page fitted into the image (grown so that a focus off the page shows), grey around, white inside.
Thumb PageThumb(UCVOffscreen *image, const QVPageInfo &info, uint32_t colour, const UCPointD *focus) {
  const double base = info.GetBaseResolution();
  // A minimum of one pixel keeps an empty page from causing a division by zero below.
  const int pw = std::max(1, info.GetWidthAsPixel()), ph = std::max(1, info.GetHeightAsPixel());
  const int iw = image->GetWidth(), ih = image->GetHeight();
  double s = std::min(static_cast<double>(iw) / pw, static_cast<double>(ih) / ph);
  if (focus) {
    // Truncation is toward zero, so a focus less than a pixel left of or above the page still
    // counts as on it.
    const int fx = static_cast<int>(focus->x * base / 9600), fy = static_cast<int>(focus->y * base / 9600);
    if (fx < 0 || fy < 0 || fx >= pw || fy >= ph) {
      const int hx = pw / 2, hy = ph / 2;
      // The visible square is centred on the page and reaches out to the focus, plus about five
      // image pixels at the old scale. For a 1000-pixel page at 600 dpi in a 200-pixel image, a
      // focus at x 60000 and mid height is pixel 3750: r is 3250, grow 25, side 6550, and the
      // scale drops from 0.2 to about 0.03.
      const double r = std::hypot(fx - hx, fy - hy);
      const double grow = static_cast<int>(5 / s);
      const double side = 2 * r + 2 * grow;
      if (side > 0) s = std::min(iw / side, ih / side);
    }
  }
  const int w = static_cast<int>(pw * s), h = static_cast<int>(ph * s);
  Thumb t{(iw - w) / 2, (ih - h) / 2, 0, 0, s};
  t.right = t.left + w;
  t.bottom = t.top + h;
  // The order matters: grey covers the whole image, the frame goes over it, and the white starts
  // one pixel inside the frame's lines.
  image->RectFill(UCRect(0, 0, iw, ih), 0, 0xFFC0C0C0u);
  image->DrawSegment(t.left, t.top, t.right, t.top, 2, colour, 0, 0);
  image->DrawSegment(t.right, t.top, t.right, t.bottom, 2, colour, 0, 0);
  image->DrawSegment(t.right, t.bottom, t.left, t.bottom, 2, colour, 0, 0);
  image->DrawSegment(t.left, t.bottom, t.left, t.top, 2, colour, 0, 0);
  image->RectFill(UCRect(t.left + 1, t.top + 1, t.right - 1, t.bottom - 1), 0, 0xFFFFFFFFu);
  return t;
}
}  // namespace

// Focus-line ruler.

QVRulerConcentrateV3::QVRulerConcentrateV3(RulerObjectType type) : QVRulerSpecialObject(type) {
  m_centre.point = UCPointD(0, 0);
  m_centre.selected = 0;
}

// The self check must come first, since clearing the vertices would also empty the source.
void QVRulerConcentrateV3::CopyMembers(const QVRulerObject &src) {
  if (&src == this) return;
  Vertices().clear();
  QVRulerSpecialObject::CopyMembers(src);
}

// The index is ignored: any value moves the focus. While a change is in progress the bounding box
// is left alone.
void QVRulerConcentrateV3::SetPoint(int, const UCPointD &p) {
  m_centre.point = p;
  if (!IsChanging()) UpdateBoundingBox();
}

void QVRulerConcentrateV3::ResetPosition(QVPageView *view) {
  UCPointD c;
  if (qvguide::AreaCentre(view, c)) SetPoint(0, c);
}

void QVRulerConcentrateV3::Write(UCArchive &ar) const {
  QVRulerSpecialObject::Write(ar);
  // The section is empty, but Read opens and closes its counterpart, so the two must change
  // together.
  ar.BeginSection();
  ar.EndSection();
}

void QVRulerConcentrateV3::Read(UCArchive &ar) {
  QVRulerSpecialObject::Read(ar);
  // The base record's copy of the focus is not a vertex of this kind.
  Vertices().clear();
  ar.BeginSection();
  ar.EndSection();
}

// With y down, angles grow clockwise. A focus at (9600, 9600) is pixel (600, 600) at 600 dpi; from
// (600, 500) atan2 gives -90, so the results are 270 and 90. A point exactly on the focus gives 0
// and 180.
void QVRulerConcentrateV3::GetSnapDegree(const UCPoint &p, double out[2], double resolution) const {
  const double fx = m_centre.point.x * resolution / 9600, fy = m_centre.point.y * resolution / 9600;
  const double theta = qvguide::Normalised(std::atan2(p.y - fy, p.x - fx) / kRad);
  out[0] = theta;
  out[1] = qvguide::Normalised(theta + 180);
}

void QVRulerConcentrateV3::DrawThisObject(QVPageView *view, QVRuler *ruler, QVBitmap *bitmap,
                                          const _RULERRENDERINFO &info) {
  if (!view || !ruler || !bitmap) return;
  const uint32_t colour = m_centre.selected == 1 ? info.selectedColor : info.normalColor;
  const uint32_t opacity = qvguide::Opacity(view, info.alpha, QVSNAP_RULER_CONCENTRATE, kType, *this);
  DrawConcentratePoint(bitmap, qvguide::RulerToView(view, ruler, m_centre.point), qvguide::Word(opacity, colour));
}

void QVRulerConcentrateV3::RenderThisThumbnail(UCVOffscreen *image, QVPageInfo *info, uint32_t colour, int) {
  if (!image || !info) return;
  UCVOffscreenAutoLock lock(image, -1, -1, 1);
  const Thumb t = PageThumb(image, *info, colour, &m_centre.point);
  const double base = info->GetBaseResolution();
  // Ruler units become page pixels and then image pixels: 8000 at 600 dpi is page pixel 500, or
  // 100 from the left edge at scale 0.2.
  const int x = t.left + static_cast<int>(base * m_centre.point.x * t.scale / 9600);
  const int y = t.top + static_cast<int>(base * m_centre.point.y * t.scale / 9600);
  image->DrawSegment(x, y - 20, x, y + 20, 2, colour, 0, 0);
  image->DrawSegment(x - 20, y, x + 20, y, 2, colour, 0, 0);
  image->DrawSegment(x - 16, y - 16, x + 16, y + 16, 2, colour, 0, 0);
  image->DrawSegment(x + 16, y - 16, x - 16, y + 16, 2, colour, 0, 0);
  // Painted last, to clear the crossing of the four strokes around the focus.
  image->RectFill(UCRect(x - 5, y - 5, x + 5, y + 5), 0, 0xFFFFFFFFu);
}

// Parallel-line ruler.

QVRulerParallelV3::QVRulerParallelV3() : QVRulerSpecialObject(kType) {
  m_centre.point = UCPointD(0, 0);
  m_centre.selected = 0;
}

void QVRulerParallelV3::CopyMembers(const QVRulerObject &src) {
  if (&src == this) return;
  Vertices().clear();
  QVRulerSpecialObject::CopyMembers(src);
  // A source of another kind has no angle to give, so this ruler keeps its own.
  if (const auto *same = dynamic_cast<const QVRulerParallelV3 *>(&src)) m_angle = same->m_angle;
}

void QVRulerParallelV3::SetPoint(int, const UCPointD &p) {
  m_centre.point = p;
  if (!IsChanging()) UpdateBoundingBox();
}

// Returns 1 only if the angle was set; an unselected ruler is left as it is.
int QVRulerParallelV3::HorzRulerLine(QVPageView *) {
  if (!IsSelected()) return 0;
  m_angle = 0;
  return 1;
}

int QVRulerParallelV3::VertRulerLine(QVPageView *) {
  if (!IsSelected()) return 0;
  m_angle = 90;
  return 1;
}

void QVRulerParallelV3::Write(UCArchive &ar) const {
  QVRulerSpecialObject::Write(ar);
  ar.BeginSection();
  ar << m_angle;
  ar.EndSection();
}

void QVRulerParallelV3::Read(UCArchive &ar) {
  QVRulerSpecialObject::Read(ar);
  Vertices().clear();
  ar.BeginSection();
  // Read into a local, so m_angle changes only once the section has been closed.
  double angle = 0;
  ar >> angle;
  ar.EndSection();
  m_angle = angle;
}

// SetAngle stores any value unwrapped, so wrapping happens here: 370 gives 10 and 190.
void QVRulerParallelV3::GetSnapDegree(const UCPoint &, double out[2], double) const {
  out[0] = qvguide::Normalised(m_angle);
  out[1] = qvguide::Normalised(m_angle + 180);
}

void QVRulerParallelV3::DrawThisObject(QVPageView *view, QVRuler *ruler, QVBitmap *bitmap,
                                       const _RULERRENDERINFO &info) {
  if (!view || !ruler || !bitmap) return;
  const uint32_t colour = IsSelected() ? info.selectedColor : info.normalColor;
  const uint32_t word =
      qvguide::Word(qvguide::Opacity(view, info.alpha, QVSNAP_RULER_PARALLEL, kType, *this), colour);
  UCRect v;
  view->GetViewRect(v, 1);
  const double s = std::sin(m_angle * kRad), c = std::cos(m_angle * kRad);
  const UCPoint mid = v.CenterPoint();
  UCPointD start(mid.x, mid.y);
  const QVMain *main = QVMain::GetMain();
  if (main && main->m_parallelRulerMode == 1) {
    // In this mode the lines start off-centre, 20 pixels short of half the view's smaller side. At
    // angle 0 an 800 x 600 view has k = 280, moving the start from y 300 to 580.
    const int k = std::min(v.Width(), v.Height()) / 2 - 20;
    start = UCPointD(mid.x - k * s, mid.y + k * c);
  }
  m_drawLines.clear();
  // Steps run at right angles to the lines: 10 pixels to one side, back to the start, then 10 to
  // the other. At angle 0 from y 300 this gives 310, 300 and 290.
  for (int i = 0; i < 3; ++i) {
    if (i == 0)
      start += UCPointD(-10 * s, 10 * c);
    else
      start += UCPointD(10 * s, -10 * c);
    UCPointD a, b;
    ThroughLinePoint(start, m_angle, a, b, view);
    // Only the drawn segment is rounded; the stored ends keep their fractions and go back to ruler
    // space.
    bitmap->DrawSegment(ulDouble2Int(a.x), ulDouble2Int(a.y), ulDouble2Int(b.x), ulDouble2Int(b.y), 1, word, 1);
    _DRAWLINEINFO line;
    line.key2 = i;
    line.start = qvguide::ViewToRuler(view, ruler, a);
    line.end = qvguide::ViewToRuler(view, ruler, b);
    m_drawLines.push_back(line);
  }
}

void QVRulerParallelV3::RenderThisThumbnail(UCVOffscreen *image, QVPageInfo *info, uint32_t colour, int) {
  if (!image || !info) return;
  UCVOffscreenAutoLock lock(image, -1, -1, 1);
  const Thumb t = PageThumb(image, *info, colour, nullptr);
  // The line runs one image width each way from the page's centre, so a horizontal guide passes
  // both sides of the image.
  const double cx = t.left + (t.right - t.left) / 2, cy = t.top + (t.bottom - t.top) / 2;
  const double w = image->GetWidth(), c = std::cos(m_angle * kRad), s = std::sin(m_angle * kRad);
  image->DrawSegment(static_cast<int>(cx - w * c), static_cast<int>(cy - w * s), static_cast<int>(cx + w * c),
                     static_cast<int>(cy + w * s), 2, colour, 0, 0);
}
