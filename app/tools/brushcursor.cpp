/*
 * Draws a brush tip's outline in such a way that drawing it again at the same place takes it off.
 * That works only while m_info still describes the outline on the window, so DrawAt fetches a new
 * description for drawing but not for erasing, and NeedsRedraw asks for one without storing it.
 * MoveTo pairs each new outline with the removal of the last.
 */
#include "app/tools/brushcursor.h"

#include <cmath>

#include "common/brush/ucpattern.h"
#include "common/window/ucgdi.h"

namespace {
// SetPixel and the band fills of FrameRect ignore the mix, so the lone pixels and the 2 x 2 frame (all of
// whose pixels are frame) go down as inversions that a second drawing undoes.
void invertPixel(UCGdi *gdi, int x, int y) { gdi->InvertRect(x, y, x + 1, y + 1); }

int roundAway(double v) { return static_cast<int>(std::lround(v)); }
}  // namespace

void DrawBrushOutline(UCGdi *gdi, int x, int y, const BRUSHSIZEINFO &info) {
  const int s = info.viewSize;
  if (s <= 1) {
    invertPixel(gdi, x, y);
  } else if (s == 2) {
    const int l = roundAway(x - s / 2.0), t = roundAway(y - s / 2.0);
    gdi->InvertRect(l, t, l + s, t + s);
  } else {
    const tagPOINT centre{x, y};
    auto draw = [&](UCPattern &pattern) {
      pattern.SetParameter(static_cast<float>(info.aspect), 1.0f, static_cast<float>(info.angle));
      pattern.DrawGDI(*gdi, 0, centre, static_cast<float>(s), 0);
    };
    switch (info.shapeKind) {
      case 0:
      case 3: {
        UCCirclePattern circle;
        draw(circle);
        break;
      }
      case 1: {
        UCRectPattern rect;
        draw(rect);
        break;
      }
      case 2: {
        UCPolygonPattern polygon(info.polygon, info.polygonCount, 1.0f / 30.0f);
        draw(polygon);
        break;
      }
      default:
        break;
    }
  }
  if (s <= 5) {
    invertPixel(gdi, x - 8, y);
    invertPixel(gdi, x + 8, y);
    invertPixel(gdi, x, y - 8);
    invertPixel(gdi, x, y + 8);
  }
}

int CGdiBrushCursorDraw::DrawAt(UCGdi *gdi, int x, int y, int erase) {
  // An erase must repeat the old size and shape exactly, or parts of the outline would stay
  // behind.
  if (!erase) refresh(m_info);
  return CGdiCursorDraw::DrawAt(gdi, x, y, erase);
}

void CGdiBrushCursorDraw::MoveTo(UCGdi *gdi, int x, int y) {
  if (!m_draw) return;
  if (UseCompositedOrder()) {
    const int wasDrawn = m_drawn;
    const UCPoint old = m_last;
    // The DrawAt below overwrites m_info, so the old outline's description is copied first and
    // lent to the drawing routine through m_drawInfo for the erase.
    const BRUSHSIZEINFO saved = m_info;
    DrawAt(gdi, x, y, 0);
    if (wasDrawn) {
      m_drawInfo = &saved;
      DrawAt(gdi, old.x, old.y, 1);
    }
    m_drawInfo = nullptr;
  } else {
    if (m_drawn) {
      DrawAt(gdi, m_last.x, m_last.y, 1);
      m_drawn = 0;
    }
    DrawAt(gdi, x, y, 0);
  }
  m_last = UCPoint(x, y);
  m_drawn = 1;
}

int CGdiBrushCursorDraw::NeedsRedraw(int x, int y) {
  if (!m_drawn || m_last.x != x || m_last.y != y) return 1;
  // Refreshed in a copy: m_info is still needed to erase what is on the window.
  BRUSHSIZEINFO now = m_info;
  refresh(now);
  return now.cursorState != m_info.cursorState || now.viewSize != m_info.viewSize;
}
