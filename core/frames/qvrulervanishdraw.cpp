/*
 * Draws the vanishing-point ruler in the page view, its assist-line fans into an image, and a
 * small thumbnail of it. DrawThisObject converts ruler positions to view coordinates, draws points
 * first and lines after them, and rebuilds m_drawLines with the guide and eye-level lines in ruler
 * coordinates. Both fan painters get their angle range from GetAssistLineAngle and share its
 * convention that an angle runs from the target towards the vanishing point, so they subtract the
 * cosine and sine to draw outwards. Stored positions count 9600 units for every r pixels, where r
 * is the resolution in use.
 */
#include <algorithm>
#include <cmath>
#include <numbers>

#include "common/geometry/ucrect.h"
#include "common/geometry/ulgeometry.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvpageinfo.h"
#include "core/documents/qvpageview.h"
#include "core/frames/qvruler.h"
#include "core/frames/qvrulerfunction.h"
#include "core/frames/qvrulerguide_p.h"
#include "core/frames/qvrulervanish.h"
#include "core/render/qvbitmap.h"
#include "platform/ulw/ulmath.h"

namespace {
constexpr double kRad = std::numbers::pi / 180.0;

double Ang(double x, double y) { return std::atan2(y, x) / kRad; }

void Segment(QVBitmap *bitmap, const UCPointD &a, const UCPointD &b, uint32_t colour) {
  bitmap->DrawSegment(static_cast<int>(a.x), static_cast<int>(a.y), static_cast<int>(b.x), static_cast<int>(b.y), 1,
                      colour, 1);
}

// A step that never advances would never end the fan.
bool UsableStep(double step) { return std::isfinite(step) && step > 0; }
}  // namespace

// Kind 0 marks a vanishing point, 1 a guide centre, and higher kinds the two handles. The object
// tool adds a circle to all but the centre.
void QVRulerVanishV3::DrawPoint(QVPageView *view, QVBitmap *bitmap, const UCPointD &p, uint32_t colour, int kind) {
  const int x = ulDouble2Int(p.x), y = ulDouble2Int(p.y);
  const bool objectTool = view && view->GetCurrentTool() == QVTOOL_SELECT_OBJECT;
  if (kind == 0) {
    bitmap->DrawSegment(x, y - 5, x, y + 5, 1, colour, 1);
    bitmap->DrawSegment(x - 5, y, x + 5, y, 1, colour, 1);
    if (objectTool) DrawCircle(bitmap, p, 10, 4.0, colour, 1);
  } else if (kind == 1) {
    bitmap->DrawSegment(x - 1, y - 4, x - 1, y + 2, 1, colour, 1);
    bitmap->DrawSegment(x - 4, y - 1, x + 2, y - 1, 1, colour, 1);
  } else {
    bitmap->DrawSegment(x, y - 3, x, y + 3, 1, colour, 1);
    bitmap->DrawSegment(x - 3, y, x + 3, y, 1, colour, 1);
    if (objectTool) DrawCircle(bitmap, p, 10, 3.0, colour, 1);
  }
}

// Finds the angles between which lines from p can reach the area, then aligns them to the guide g.
// A point inside the area needs the full circle.
void QVRulerVanishV3::GetAssistLineAngle(const UCRect &area, const UCPoint &p, const UCPoint &g, QVPageView *view,
                                         double step, double &start, double &end) {
  if (area.PtInRect(p)) {
    start = 0;
    end = 360;
    return;
  }
  {
    UCPoint corners[4] = {UCPoint(area.left, area.top), UCPoint(area.right, area.top),
                          UCPoint(area.right, area.bottom), UCPoint(area.left, area.bottom)};
    UCPoint c((area.left + area.right) / 2, (area.top + area.bottom) / 2), pp = p;
    if (view) {
      // Angles are measured in window space, because that is where the view's fan is drawn; a
      // rotated view would otherwise give wrong limits. Without a view the page coordinates serve
      // directly.
      for (UCPoint &k : corners) view->PageToWindowPoint(k, k.x, k.y);
      view->PageToWindowPoint(c, c.x, c.y);
      view->PageToWindowPoint(pp, pp.x, pp.y);
    }
    // Corner angles are compared with the direction from the area's centre and folded to within
    // 180 degrees, so the extremes come out right where atan2 jumps from 180 to -180.
    const double ref = Ang(pp.x - c.x, pp.y - c.y);
    int low = 0, high = 0;
    double dLow = 0, dHigh = 0, a[4];
    for (int k = 0; k < 4; ++k) {
      a[k] = Ang(pp.x - corners[k].x, pp.y - corners[k].y);
      double d = a[k] - ref;
      if (d > 180) d -= 360;
      if (d < -180) d += 360;
      if (k == 0 || d < dLow) low = k, dLow = d;
      if (k == 0 || d > dHigh) high = k, dHigh = d;
    }
    start = a[low];
    end = a[high];
    // Keeps the range ascending for the callers' loops: 170 to -170 becomes 170 to 190.
    if (end < start) end += 360;
    if (end - start > 180) {
      start = a[high];
      end = a[low];
      if (end < start) end += 360;
    }
  }
  UCPoint gg = g, pp = p;
  if (view) {
    view->PageToWindowPoint(gg, gg.x, gg.y);
    view->PageToWindowPoint(pp, pp.x, pp.y);
  }
  // Leaves the range unaligned, as the divisions below need a positive, finite step.
  if (!UsableStep(step)) return;
  const double grid = Ang(pp.x - gg.x, pp.y - gg.y);
  // Whole steps are counted from the guide's angle so the fan lines fall in with the guide. With
  // grid 10 and step 15, a start of 50 becomes 40. Without guides the callers pass the vanishing
  // point as g, and the grid starts at 0.
  start = grid + step * std::trunc((start - grid) / step);
  end = grid + step * std::trunc((end - grid) / step);
}

void QVRulerVanishV3::DrawThisObject(QVPageView *view, QVRuler *ruler, QVBitmap *bitmap,
                                     const _RULERRENDERINFO &info) {
  if (!view || !ruler || !bitmap) return;
  uint32_t alpha = std::min<uint32_t>(info.alpha, 255);
  // Halving comes before the colours are built, so it fades the whole ruler, assist lines
  // included.
  if (view->IsSnap() && (GetSnapPointCount() == 0 ||
                         qvguide::Opacity(view, alpha, QVSNAP_RULER_VANISH, kType, *this) != alpha))
    alpha /= 2;
  const uint32_t selected = qvguide::Word(alpha, info.selectedColor);
  const uint32_t selectedLine = qvguide::Word(alpha, info.selectedLineColor);
  const uint32_t snapColour = qvguide::Word(alpha, info.normalColor);
  // A point with snapping off is drawn at half the remaining strength: 255 gives 127 here, or 63
  // if alpha was already halved.
  const uint32_t noSnap = qvguide::Word(alpha / 2, 0xC00000u);
  const uint32_t eyeLevel = qvguide::Word(alpha, 0xFF0000u);
  const uint32_t vertical = qvguide::Word(alpha, 0x00FF00u);
  // The list describes the latest drawing only; without clearing, lines from earlier positions
  // would pile up.
  m_drawLines.clear();
  UCRect rv;
  view->GetViewRect(rv, 1);
  // Twice the longer view side, used as a reach for the parallel guides.
  const double longest = 2.0 * std::max(rv.Width(), rv.Height());
  const bool objectTool = view->GetCurrentTool() == QVTOOL_SELECT_OBJECT;
  auto toView = [&](const UCPointD &p) { return qvguide::RulerToView(view, ruler, p); };
  // Key1 is the vanishing point's index and key2 the guide's. Kind 0 is a guide, 1 the
  // perpendicular from point 0, and 2 the eye level, which has no indices of its own.
  auto entry = [&](int kind, int key1, int key2, const UCPointD &a, const UCPointD &b) {
    _DRAWLINEINFO line;
    line.kind = kind;
    line.key1 = key1;
    line.key2 = key2;
    line.start = qvguide::ViewToRuler(view, ruler, a);
    line.end = qvguide::ViewToRuler(view, ruler, b);
    m_drawLines.push_back(line);
  };

  UCPointD at[kMaxPoints];
  for (int i = 0; i < m_vanishCount; ++i) {
    _POINT &p = m_points[i];
    at[i] = toView(p.position);
    const uint32_t own = p.snap == 1 ? snapColour : noSnap;
    DrawPoint(view, bitmap, at[i], p.selected == 1 ? selected : own, 0);
    if (!objectTool) continue;
    for (size_t j = 0; j < p.guides.size(); ++j) {
      // Drawing also updates the ruler here: handle distances depend on the scale, so they are
      // recomputed before being shown.
      if (view->IsTopView() == 1) RevisionMidPoint(view, i, static_cast<int>(j));
      const _GUIDE &g = p.guides[j];
      // A locked point shows only its guide centres, as its handles cannot be dragged.
      for (int k = 0; k < (p.lock ? 1 : 3); ++k)
        DrawPoint(view, bitmap, toView(g.points[k]), g.pointSelected[k] == 1 ? selected : own, k + 1);
    }
  }

  for (int i = 0; i < m_vanishCount; ++i) {
    const _POINT &p = m_points[i];
    if (p.guides.empty()) continue;
    const UCPointD v = at[i];
    const uint32_t own = p.snap == 1 ? snapColour : noSnap;
    if (p.vanishType == 1) {
      const UCPointD g0 = toView(p.guides[0].points[0]);
      // Theta points from guide 0 to the vanishing point, so subtracting along it runs from the
      // point through the guide.
      const double theta = qvguide::Normalised(Ang(v.x - g0.x, v.y - g0.y));
      const double c = std::cos(theta * kRad), s = std::sin(theta * kRad);
      UCPointD a = v, b(v.x - longest * c, v.y - longest * s);
      ThroughSegmentPoint(a, b, rv);
      Segment(bitmap, a, b, p.guides[0].pointSelected[0] == 1 ? selectedLine : own);
      entry(0, i, 0, a, b);
      for (size_t j = 1; j < p.guides.size(); ++j) {
        const UCPointD gj = toView(p.guides[j].points[0]);
        // Cos(phi) is the sine of the angle between the two directions, so e is the signed
        // sideways distance of guide j from the first line. With v at the origin, guide 0 at
        // (-100, 0) and guide j at (-60, 40), e is -40 and the line starts at (0, 40), parallel to
        // the first.
        const double phi = qvguide::Normalised(90 - (Ang(v.x - gj.x, v.y - gj.y) - theta));
        const int whole = static_cast<int>(phi);
        // Near these angles e is about 0 and the guide lies on the first line, so it is neither
        // drawn nor listed again.
        if (whole == 90 || whole == 270) continue;
        const double e = std::hypot(gj.x - v.x, gj.y - v.y) * std::cos(phi * kRad);
        UCPointD from(v.x + e * s, v.y - e * c), to(v.x - longest * c + e * s, v.y - longest * s - e * c);
        ThroughSegmentPoint(from, to, rv);
        Segment(bitmap, from, to, p.guides[j].pointSelected[0] == 1 ? selectedLine : own);
        entry(0, i, static_cast<int>(j), from, to);
      }
    } else {
      for (size_t j = 0; j < p.guides.size(); ++j) {
        const _GUIDE &g = p.guides[j];
        UCPointD a = v, b = toView(g.points[0]);
        ThroughSegmentPoint(a, b, rv);
        // Selecting a handle highlights a type 0 guide as well, whereas type 1 looks at the centre
        // alone.
        const bool any = g.pointSelected[0] == 1 || g.pointSelected[1] == 1 || g.pointSelected[2] == 1;
        Segment(bitmap, a, b, any ? selectedLine : own);
        entry(0, i, static_cast<int>(j), a, b);
      }
    }
  }

  // Coincident points give no direction for a line, so nothing is drawn then.
  if (m_showHorzLine == 1 && (at[1].x != at[2].x || at[1].y != at[2].y)) {
    // Stretched from point 2's side to point 1's.
    UCPointD a = at[1], b = at[2];
    ThroughLinePoint(a, b, rv);
    Segment(bitmap, a, b, eyeLevel);
    entry(2, 0, 0, a, b);
    // Foot of the perpendicular from point 0 to the eye level, starting from a in case the call
    // writes nothing.
    double f[2] = {a.x, a.y};
    ulPtPosOnLine(at[0].x, at[0].y, a.x, a.y, b.x, b.y, f, nullptr);
    const UCPointD foot(f[0], f[1]);
    Segment(bitmap, at[0], foot, vertical);
    entry(1, 0, 0, at[0], foot);
  }

  QVPageDocument *page = view->GetPageDocument();
  const double r = page ? page->GetBaseResolution() : 0;
  for (int i = 0; i < m_vanishCount; ++i) {
    const _POINT &p = m_points[i];
    if (p.vanishType != 0 || p.assistVisible != 1 || p.assistHidden != 0 || !page) continue;
    if (!UsableStep(p.assistStep)) continue;
    UCRect area;
    // The fan is limited to the target layer's page rectangle if there is one, otherwise to the
    // whole page, both in pixels at resolution r.
    if (view->GetTargetLayer()) {
      UCPoint origin;
      UCSize size;
      view->GetPageOriginAt(origin, r, 0);
      view->GetPageSizeAt(size, r, 0);
      area.SetRect(origin.x, origin.y, origin.x + size.cx, origin.y + size.cy);
    } else {
      area.SetRect(0, 0, page->GetWidth().GetAsPixel(r), page->GetHeight().GetAsPixel(r));
    }
    const UCPointD g0 = p.guides.empty() ? p.position : p.guides[0].points[0];
    // Converts to the same pixels as the area: 4800 units at r = 600 give 300.
    const UCPoint pp(static_cast<int>(p.position.x * r / 9600), static_cast<int>(p.position.y * r / 9600));
    const UCPoint gp(static_cast<int>(g0.x * r / 9600), static_cast<int>(g0.y * r / 9600));
    double a0 = 0, a1 = 360;
    GetAssistLineAngle(area, pp, gp, view, p.assistStep, a0, a1);
    const uint32_t assist = qvguide::Word(alpha, p.assistColor);
    for (double a = a0; a <= a1; a += p.assistStep) {
      // The length of 100 only sets a direction; ThroughSegmentPoint fits the line to the view.
      UCPointD from = at[i], to(at[i].x - 100 * std::cos(a * kRad), at[i].y - 100 * std::sin(a * kRad));
      ThroughSegmentPoint(from, to, rv);
      Segment(bitmap, from, to, assist);
    }
  }
}

// Works in image pixels, with origin subtracted from each position, and passes no view, so angles
// are taken in the image itself. Lines are opaque black whatever the assist colour.
void QVRulerVanishV3::DrawVanishLine(QVRuler *, UCVOffscreen *image, const UCPoint &origin, int32_t width) const {
  if (!image) return;
  const UCRect area(0, 0, image->GetWidth(), image->GetHeight());
  const double r = image->GetResolution();
  for (int i = 0; i < m_vanishCount; ++i) {
    const _POINT &p = m_points[i];
    if (p.vanishType != 0 || p.assistVisible != 1 || !UsableStep(p.assistStep)) continue;
    const UCPointD v(p.position.x * r / 9600 - origin.x, p.position.y * r / 9600 - origin.y);
    const UCPointD g0 = p.guides.empty() ? p.position : p.guides[0].points[0];
    const UCPoint pp(static_cast<int>(p.position.x * r / 9600) - origin.x,
                     static_cast<int>(p.position.y * r / 9600) - origin.y);
    const UCPoint gp(static_cast<int>(g0.x * r / 9600) - origin.x, static_cast<int>(g0.y * r / 9600) - origin.y);
    double a0 = 0, a1 = 360;
    GetAssistLineAngle(area, pp, gp, nullptr, p.assistStep, a0, a1);
    for (double a = a0; a <= a1; a += p.assistStep) {
      UCPointD from = v, to(v.x - 100 * std::cos(a * kRad), v.y - 100 * std::sin(a * kRad));
      ThroughSegmentPoint(from, to, area);
      image->DrawSegment2(static_cast<int>(from.x), static_cast<int>(from.y), static_cast<int>(to.x),
                          static_cast<int>(to.y), width, 0xFF000000u, 0, 1);
    }
  }
}

void QVRulerVanishV3::RenderThisThumbnail(UCVOffscreen *image, QVPageInfo *page, uint32_t colour, int) {
  if (!image || !page) return;
  UCVOffscreenAutoLock lock(image, -1, -1, 1);
  const double r = page->GetBaseResolution();
  // At least one pixel each way, so the scale below never divides by zero.
  const int pw = std::max(1, page->GetWidthAsPixel()), ph = std::max(1, page->GetHeightAsPixel());
  const int tw = image->GetWidth(), th = image->GetHeight();
  double k = std::min(static_cast<double>(tw) / pw, static_cast<double>(th) / ph);
  UCPoint at[kMaxPoints];
  for (int i = 0; i < kMaxPoints; ++i)
    at[i] = UCPoint(static_cast<int>(r * m_points[i].position.x / 9600), static_cast<int>(r * m_points[i].position.y / 9600));
  bool outside = false;
  for (int i = 0; i < 3; ++i) outside = outside || at[i].x < 0 || at[i].y < 0 || at[i].x >= pw || at[i].y >= ph;
  // If one of the first three points is off the page, the page shrinks about its centre until the
  // farthest fits with a margin. For a 1000 by 1000 page in a 100 by 100 image with a point at
  // (2500, 500), rho is 2000 and side 4100, so k falls from 0.1 to about 0.024 and the point lands
  // at x = 98.
  if (outside) {
    const int cx = pw / 2, cy = ph / 2;
    double rho = 0;
    for (int i = 0; i < 3; ++i) rho = std::max(rho, std::hypot(at[i].x - cx, at[i].y - cy));
    const double side = 2 * rho + 2 * std::floor(5 / k);
    if (side > 0) k = std::min(tw / side, th / side);
  }
  const int w = static_cast<int>(pw * k), h = static_cast<int>(ph * k);
  const int left = (tw - w) / 2, top = (th - h) / 2, right = left + w, bottom = top + h;
  // Grey goes down first, then the frame, the white page and last the crosses, since each would be
  // covered by an earlier layer painted later.
  image->RectFill(UCRect(0, 0, tw, th), 0, 0xFFC0C0C0u);
  image->DrawSegment(left, top, right, top, 2, colour, 0, 0);
  image->DrawSegment(right, top, right, bottom, 2, colour, 0, 0);
  image->DrawSegment(right, bottom, left, bottom, 2, colour, 0, 0);
  image->DrawSegment(left, bottom, left, top, 2, colour, 0, 0);
  image->RectFill(UCRect(left + 1, top + 1, right - 1, bottom - 1), 0, 0xFFFFFFFFu);
  for (int i = 0; i < m_vanishCount; ++i) {
    const int x = left + static_cast<int>(r * m_points[i].position.x * k / 9600);
    const int y = top + static_cast<int>(r * m_points[i].position.y * k / 9600);
    image->DrawSegment(x, y - 10, x, y + 10, 2, colour, 0, 0);
    image->DrawSegment(x - 10, y, x + 10, y, 2, colour, 0, 0);
  }
}

void QVRulerFunction::DrawVanishLine(const QVRulerObject *object, UCVOffscreen *image, const UCPoint &origin,
                                     int32_t width) const {
  // The cast gives null for other ruler kinds and for a null object, and then nothing is drawn.
  if (const auto *vanish = dynamic_cast<const QVRulerVanishV3 *>(object))
    vanish->DrawVanishLine(GetRuler(), image, origin, width);
}
