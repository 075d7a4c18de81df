/*
 * Places a guide with the mouse: pointer events move an XOR line across one page view, and the
 * button release fixes the page point. Follow adopts the first event's view as m_view, has
 * CheckView compare later ones with it, and passes the window point to DrawLine, which takes the
 * ends from CalcGuideLine. m_shown and m_line record what is on screen, and Stop tells the owner
 * that the placement is over.
 */
#include "app/tools/createguidetool.h"

#include <cmath>

#include "app/tools/toolmanager.h"
#include "app/view/pageeditview.h"
#include "app/view/pageview.h"
#include "app/windows/pagewindow.h"
#include "common/window/uccursor.h"
#include "common/window/ucgdi.h"
#include "common/window/ucwenv.h"
#include "platform/win/winuser.h"

namespace {
constexpr double kPi = 3.14159265358979323846;
int Whole(double v) { return static_cast<int>(v + 0.5); }
}  // namespace

void CalcGuideLine(UCPoint out[2], int vertical, int rotation, const UCRect &c, const UCPoint &p) {
  // A half turn gives the same line, so the angle is folded into 0 to 179: 200 becomes 20, and -30
  // becomes 150 because % keeps the sign. 0 and 90 return early, since the division by d below
  // needs a finite slope other than zero.
  int a = (vertical ? 90 : 0) + rotation;
  a %= 180;
  if (a < 0) a += 180;
  if (a == 0) {
    out[0] = UCPoint(c.left, p.y);
    out[1] = UCPoint(c.right, p.y);
    return;
  }
  if (a == 90) {
    out[0] = UCPoint(p.x, c.top);
    out[1] = UCPoint(p.x, c.bottom);
    return;
  }
  const double d = std::tan(a * kPi / 180.0);
  // The line meets the top edge at x1 and the bottom edge at x2; an end beyond a side moves to
  // that side. At 30 degrees through (150, 120) in a 400 by 300 client, x1 is about -58 and x2
  // about 462, giving (0, 33) and (400, 264).
  const double x1 = p.x - (p.y - c.top) / d, x2 = p.x + (c.bottom - p.y) / d;
  const double u = std::min(x1, x2), v = std::max(x1, x2);
  if (u > c.left)
    out[0] = UCPoint(Whole(u), x1 < x2 ? c.top : c.bottom);
  else
    out[0] = UCPoint(c.left, Whole(p.y - d * (p.x - c.left)));
  if (v < c.right)
    out[1] = UCPoint(Whole(v), x1 < x2 ? c.bottom : c.top);
  else
    out[1] = UCPoint(c.right, Whole(p.y + d * (c.right - p.x)));
}

CCreateGuideTool::CCreateGuideTool() : CTool(*FindToolKindInfo(ToolFourCC("GUID"))) {}

int CCreateGuideTool::GetResult(UCPoint &out) const {
  if (m_done) out = m_result;
  return m_done;
}

int CCreateGuideTool::GetHintText(UCString &text) {
  // The placement's instruction stands alone in the bar.
  text.LoadStringA(6429);
  return 1;
}

void CCreateGuideTool::SetCursor(CPageView *, int, int, UCCursor &cursor) {
  cursor.LoadCursorA(ucwGetInstanceHandle(), 1104);
  cursor.SetCursor(nullptr);
}

void CCreateGuideTool::DrawLine(CPageView *view, const UCPoint &p, int eraseOnly) {
  if (!view || !static_cast<HWND>(*view)) return;
  UCGdi *gdi = view->GetGDI();
  if (!gdi) return;
  gdi->LockPort();
  view->BeginXorDraw(gdi);
  // Drawing the same line again in XOR removes it, so this must run before CalcGuideLine
  // overwrites m_line.
  if (m_shown) gdi->DrawLine2(m_line[0].x, m_line[0].y, m_line[1].x, m_line[1].y, 1, 0);
  if (eraseOnly) {
    m_shown = 0;
  } else {
    UCRect client;
    view->GetViewRect(client, 1);
    CalcGuideLine(m_line, direction, view->GetRotation(), client, p);
    gdi->DrawLine2(m_line[0].x, m_line[0].y, m_line[1].x, m_line[1].y, 1, 0);
    m_shown = 1;
  }
  view->EndXorDraw(gdi);
  gdi->UnlockPort();
  view->ReleaseGDI(gdi);
}

int CCreateGuideTool::CheckView(CPageView *view) {
  if (view == m_view) {
    if (view && GetCapture() != static_cast<HWND>(*view)) view->SetCapture(nullptr);
    return 1;
  }
  // Methods of m_view are called only after an open page window is found that still holds it.
  for (CPageWindow *w = GetActivePageWindow(); w; w = GetNextPageWindow(w))
    if (static_cast<CPageView *>(w->GetPageView()) == m_view) {
      m_shown = 0;
      m_view->Update(0x10000, nullptr);
      m_view->ReleaseCapture();
      break;
    }
  return 0;
}

void CCreateGuideTool::Stop() {
  if (owner) owner->StopGuideTool();
}

int CCreateGuideTool::Follow(const TOOL_EVENT &e) {
  if (!m_view) m_view = e.view;
  if (!CheckView(e.view)) return 0;
  DrawLine(e.view, e.window, 0);
  return 1;
}

void CCreateGuideTool::OnPointerMove(const TOOL_EVENT &e) {
  const int same = Follow(e);
  CTool::OnPointerMove(e);
  if (!same) Stop();
}

void CCreateGuideTool::OnLButtonDrag(const TOOL_EVENT &e) {
  const int same = Follow(e);
  CTool::OnLButtonDrag(e);
  if (!same) Stop();
}

void CCreateGuideTool::OnLButtonDown(const TOOL_EVENT &e) {
  if (!m_view) m_view = e.view;
  DrawLine(e.view, e.window, 0);
  CTool::OnLButtonDown(e);
}

void CCreateGuideTool::OnLButtonUp(const TOOL_EVENT &e) {
  // Stored before Stop, so GetResult already returns 1 when the owner is called.
  m_result = e.page;
  m_done = 1;
  DrawLine(e.view, e.window, 1);
  CTool::OnLButtonUp(e);
  Stop();
}

void CCreateGuideTool::OnKeyDown(const TOOL_EVENT &e) {
  CTool::OnKeyDown(e);
  if (e.key == VK_ESCAPE || e.key == VK_BACK) {
    // A key event without a view falls back to m_view. m_done stays 0, so GetResult reports no
    // guide.
    DrawLine(e.view ? e.view : m_view, e.window, 1);
    Stop();
  }
}

void CCreateGuideTool::OnPointerLeave(const TOOL_EVENT &e) {
  DrawLine(e.view, e.window, 1);
  CTool::OnPointerLeave(e);
}
