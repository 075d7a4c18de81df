#include <cmath>
#include <cstdio>
#include <numbers>

#include "common/geometry/ulgeometry.h"
#include "core/documents/qvmain.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvpageview.h"
#include "core/frames/qvrulerobject.h"
#include "core/frames/qvruler.h"
#include "core/render/qvbitmap.h"
#include "platform/ulw/ulmath.h"

namespace {
constexpr double kRulerPerMillimetre = 9600 / 25.4;

uint32_t WithAlpha(uint32_t colour, uint32_t alpha) { return (alpha << 24) | (colour & 0xFFFFFFu); }

UCPointD PageToView(QVPageView *view, QVRuler *ruler, const UCPointD &p) {
  const UCPointD page = ruler->RulerToPageD(p);
  UCPointD out;
  view->PageToWindowPointD(out, page.x, page.y);
  return out;
}

// Graduation positions are truncated, not rounded.
UCPoint Truncated(QVPageView *view, QVRuler *ruler, const UCPointD &p) {
  const UCPointD v = PageToView(view, ruler, p);
  return UCPoint(static_cast<int32_t>(v.x), static_cast<int32_t>(v.y));
}

int GraduationsShown() {
  QVMain *main = QVMain::GetMain();
  return !main || main->m_showRulerDivision;
}
}  // namespace

UCPoint QVRulerObject::ToView(QVPageView *view, QVRuler *ruler, const UCPointD &p, int offset) const {
  const UCPointD v = PageToView(view, ruler, p);
  return UCPoint(ulDouble2Int(v.x) + offset, ulDouble2Int(v.y) + offset);
}

void QVRulerObject::DrawThisObject(QVPageView *view, QVRuler *ruler, QVBitmap *bitmap, const _RULERRENDERINFO &info) {
  const int n = GetVertexCount();
  if (n < 2 || !view || !ruler || !bitmap) return;
  const int tool = view->GetCurrentTool() == QVTOOL_SELECT_OBJECT;
  const int emphasised = info.flags & 1;
  const int mode = static_cast<int>(info.mode);
  const int width = emphasised ? 5 : m_type == 0 ? 2 : 1;
  const int offset = emphasised ? -3 : m_type == 0 ? -2 : -1;
  const uint32_t selected = WithAlpha(info.selectedColor, info.alpha);
  const uint32_t selectedLine = WithAlpha(info.selectedLineColor, info.alpha);
  const uint32_t locked = WithAlpha(info.lockedColor, info.alpha);
  const uint32_t normal = WithAlpha(info.normalColor, info.alpha);
  const uint32_t rulerColour = emphasised || IsSelected() ? selected : m_locked ? locked : normal;
  const int lines = m_closed ? n : n - 1;
  uint32_t colour = rulerColour;

  if (m_type == 0 || tool)
    for (int i = 0; i < lines; ++i) {
      colour = IsLineSelected(i) == 1 ? selectedLine : rulerColour;
      const int j = (i + 1) % n;
      const UCPoint a = ToView(view, ruler, GetPoint(i), offset), b = ToView(view, ruler, GetPoint(j), offset);
      if (m_type == 0 && n == 2)
        DrawRulerDivision(bitmap, view, ruler, a, b, GetPoint(i), GetPoint(j), width, colour, mode);
      else
        bitmap->DrawSegment(a.x, a.y, b.x, b.y, width, colour, mode);
    }

  if (m_boundHandles && tool)
    for (int k = 0; k < 4; ++k) {
      const UCPoint a = ToView(view, ruler, m_boundHandles[k].point, -1);
      const UCPoint b = ToView(view, ruler, m_boundHandles[(k + 1) % 4].point, -1);
      bitmap->DrawSegment(a.x, a.y, b.x, b.y, 1, normal, mode);
    }

  auto marker = [&](const UCPointD &p, int on) {
    const UCPoint v = ToView(view, ruler, p, offset);
    if (on)
      bitmap->DrawRect(v.x - 2, v.y - 2, v.x + 2, v.y + 2, 2, selected, mode);
    else
      bitmap->DrawRect(v.x - 2, v.y - 2, v.x + 3, v.y + 3, 1, normal, mode);
  };
  if (tool && !emphasised) {
    // The free-emit ruler's first vertex is its origin, not a point of its line.
    for (int i = m_type == 7 ? 1 : 0; i < n; ++i) marker(GetPoint(i), IsVertexSelected(i) != 0);
    if (m_boundHandles)
      for (int k = 0; k < 4; ++k) marker(m_boundHandles[k].point, m_boundHandles[k].vertexSelected != 0);
  }

  if (m_type == 1 && m_ellipseAxis != -1) {
    UCPointD axis[4];
    if (!CalcEllipseAxis(axis)) {
      m_ellipseAxis = -1;
    } else {
      colour = IsSelected() ? selected : m_locked ? locked : normal;
      UCPoint v[4];
      for (int k = 0; k < 4; ++k) v[k] = ToView(view, ruler, axis[k], offset);
      double xy[2];
      if (ulCrossLinePoint(axis[0].x, axis[0].y, axis[1].x, axis[1].y, axis[2].x, axis[2].y, axis[3].x, axis[3].y,
                           xy)) {
        const UCPointD c(xy[0], xy[1]);
        const UCPoint cv = ToView(view, ruler, c, offset);
        for (int k = 0; k < 4; ++k) DrawRulerDivision(bitmap, view, ruler, cv, v[k], c, axis[k], 2, colour, mode);
      } else {
        DrawRulerDivision(bitmap, view, ruler, v[0], v[1], axis[0], axis[1], 2, colour, mode);
        DrawRulerDivision(bitmap, view, ruler, v[2], v[3], axis[2], axis[3], 2, colour, mode);
      }
    }
  }

  if ((m_type == 1 || m_type == 7) && n > 2)
    for (int s = 0; s < GetSplineCount(); ++s) {
      UCPointD p[3];
      GetSplinePoints(p, s, view);
      UCPoint q[3];
      for (int k = 0; k < 3; ++k) q[k] = ToView(view, ruler, p[k], 0);
      const int steps = GetSplineDivideCount(q, 8.0, 1, 32);
      UCPoint last;
      for (int j = 0; j <= steps; ++j) {
        UCPoint at;
        SplineCalc(at, q, double(j) / steps);
        if (j > 0) bitmap->DrawSegment(last.x - 1, last.y - 1, at.x - 1, at.y - 1, 2, colour, mode);
        last = at;
      }
    }
}

void QVRulerObject::DrawRulerDivision(QVBitmap *bitmap, QVPageView *view, QVRuler *ruler, const UCPoint &a,
                                      const UCPoint &b, const UCPointD &from, const UCPointD &to, int width,
                                      uint32_t colour, int mode) const {
  bitmap->DrawSegment(a.x, a.y, b.x, b.y, width, colour, mode);
  if (m_drawDivision != 1 || !GraduationsShown()) return;
  const double d = std::hypot(to.x - from.x, to.y - from.y);
  if (d <= 0) return;
  const UCLength length(d, 0, 9600);
  QVPageDocument *page = view->GetPageDocument();
  const int unit = page ? page->GetPageInfo()->GetUnit() : 2;
  const double resolution = ruler->GetPageResolution();
  double spacing = 0;  // ruler units between ticks
  int ticks = 0, divisor = 1, factor = 1;
  // A length of whole units stays whole through the unit conversions' rounding.
  auto count = [](double units) { return static_cast<int>(units + 1e-7); };
  switch (unit) {
    case 0:
      spacing = 96000 / resolution;
      ticks = count(d / spacing);
      factor = 10;
      break;
    case 1:
      spacing = kRulerPerMillimetre;
      ticks = count(d / kRulerPerMillimetre);
      divisor = 10;
      break;
    case 3:
      spacing = 960;
      ticks = count(d / 960);
      divisor = 10;
      break;
    default:
      spacing = UCLength(1, unit, resolution).GetAsPixelD(9600);
      ticks = count(length.GetAs(unit));
      break;
  }
  if (spacing <= 0) return;
  const double ux = (to.x - from.x) / d, uy = (to.y - from.y) / d;
  // Across the line, 1 mm long.
  const UCPointD across(-uy * kRulerPerMillimetre, ux * kRulerPerMillimetre);
  const double scale = view->GetScale();
  const double threshold = unit == 0 ? 300 : unit == 5 ? 150 : 75;
  const int numbered = resolution * scale >= threshold;
  const double push = scale * resolution > 0 ? 600 / (2 * scale * resolution) : 0;
  for (int m = 0; m <= ticks; ++m) {
    const UCPointD c(from.x + m * spacing * ux, from.y + m * spacing * uy);
    const int major = m > 0 && m % 10 == 0;
    const UCPoint p0 = Truncated(view, ruler, UCPointD(c.x + across.x / 2, c.y + across.y / 2));
    const UCPoint p1 = Truncated(view, ruler, UCPointD(c.x - across.x / 2, c.y - across.y / 2));
    bitmap->DrawSegment(p0.x, p0.y, p1.x, p1.y, major ? 2 : 1, colour, mode);
    if (!major || !numbered) continue;
    char text[16];
    std::snprintf(text, sizeof text, "%d", m * factor / divisor);
    for (int side : {1, -1}) {
      const double k = side * (0.5 + push);
      const UCPoint at = Truncated(view, ruler, UCPointD(c.x + across.x * k, c.y + across.y * k));
      bitmap->DrawString(text, at.x, at.y, colour, 1, 2, mode, nullptr);
    }
  }
}

void QVRulerObject::DrawConcentratePoint(QVBitmap *bitmap, const UCPointD &centre, uint32_t colour) {
  for (int k = 0; k < 16; ++k) {
    const double a = static_cast<int>(k * 22.5) * std::numbers::pi / 180;
    const double length = k % 2 == 0 ? 25 : 20;
    const double s = std::sin(a), c = std::cos(a);
    bitmap->DrawSegment(static_cast<int>(centre.x + 10 * s), static_cast<int>(centre.y + 10 * c),
                        static_cast<int>(centre.x + length * s), static_cast<int>(centre.y + length * c), 1, colour,
                        1);
  }
}

void QVRulerObject::DrawCircle(QVBitmap *bitmap, const UCPointD &centre, int, double radius, uint32_t colour,
                               int width) {
  UCPoint last;
  for (int k = 0; k <= 9; ++k) {
    const double t = k * 40 * std::numbers::pi / 180;
    const UCPoint at(ulDouble2Int(centre.x + 0.5 + radius * std::cos(t)),
                     ulDouble2Int(centre.y + 0.5 + radius * std::sin(t)));
    if (k > 0) bitmap->DrawSegment(last.x, last.y, at.x, at.y, width, colour, 1);
    last = at;
  }
}
