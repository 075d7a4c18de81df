/*
 * Implements the gestures of three view tools and the load, save and correction of the zoom
 * settings. A press stores its start position, drag events work from that stored state, and the
 * release gives back the mouse capture and settles the result. The hand scrolls by steps between
 * successive positions, the rotate tool recomputes the whole angle from the press, and the zoom
 * tool waits for the release before zooming in. Zooming out acts on the press itself. Alt and
 * Shift are read afresh during a gesture, so its meaning can change before the button is released.
 */
#include "app/tools/viewtools.h"

#include <cmath>
#include <cstring>

#include "app/shell/apppreference.h"
#include "app/shell/baseapp.h"
#include "app/tools/navigatorredraw.h"
#include "app/tools/texttool.h"
#include "app/view/pageview.h"
#include "common/pref/ucpreferencefile.h"
#include "common/window/uccursor.h"
#include "common/window/ucgdi.h"
#include "common/window/ucwenv.h"
#include "platform/ulw/ulmath.h"
#include "platform/ulw/ulhooks.h"
#include "platform/win/winuser.h"

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;

int KeyDown(int key) { return ulGetKeyState(key) ? 1 : 0; }

// Angle of p about the centre in whole degrees, from -180 to 180. With window y running downwards
// it grows clockwise: a point straight below the centre gives 90.
int RoundedDegrees(const UCPoint &centre, const UCPoint &p) {
  return static_cast<int>(std::lround(std::atan2(static_cast<double>(p.y - centre.y), static_cast<double>(p.x - centre.x)) *
                                      kDegreesPerRadian));
}

void ResetRotation(CPageView *view) {
  if (view) view->SetViewTransform(1, 0, 0, 0);
}

// Any value other than 0 or 1 becomes 1, so a stored 7 or -1 turns the setting on; the result
// tells whether v was changed.
int CorrectBool(int32_t &v) {
  if (v == 0 || v == 1) return 0;
  v = 1;
  return 1;
}

}  // namespace

void SetToolResourceCursor(UCCursor &cursor, int id) {
  cursor.LoadCursorA(ucwGetInstanceHandle(), id);
  if (cursor.IsValid())
    cursor.SetCursor(nullptr);
  else
    cursor.SetStandardCursor(0);
}

// ---- parameters

int CViewToolParam::GetPaneInfo(PANEINFO &info, int index) {
  if (index != 0) return 0;
  info.kind = ToolFourCC("VIEW");
  info.style = 3;
  info.title[0] = 0;
  return 1;
}

CHandToolParam::CHandToolParam() : CViewToolParam(FindToolKindInfo(ToolFourCC("HAND"))) {}
// The trailing space belongs to the code: it fills ROT up to four characters and must match in
// each lookup.
CRotateToolParam::CRotateToolParam() : CViewToolParam(FindToolKindInfo(ToolFourCC("ROT "))) {}
CZoomToolParam::CZoomToolParam() : CViewToolParam(FindToolKindInfo(ToolFourCC("ZOOM"))) {}

int CZoomToolParam::CorrectWrongValue() {
  int changed = CorrectBool(m_zoomExpand);
  // The |= runs the second correction even when the first already changed something.
  changed |= CorrectBool(m_zoomCenter);
  return changed;
}

// A value that cannot be read gets the same default as the member initialiser. One that is read is
// taken as it stands; its range is the business of CorrectWrongValue.
void CZoomToolParam::ReadValues(UCPreferenceFile &file) {
  if (!file.GetPreferenceFile("ZoomExpand", m_zoomExpand)) m_zoomExpand = 1;
  if (!file.GetPreferenceFile("ZoomCenter", m_zoomCenter)) m_zoomCenter = 0;
}

void CZoomToolParam::WriteValues(UCPreferenceFile &file) {
  file.SetPreferenceFile("ZoomExpand", m_zoomExpand);
  file.SetPreferenceFile("ZoomCenter", m_zoomCenter);
}

// ---- hand

CHandTool::CHandTool() : CTool(*FindToolKindInfo(ToolFourCC("HAND"))) {}

void CHandTool::OnLButtonDown(const TOOL_EVENT &e) {
  if (e.view) e.view->SetCapture(nullptr);
  m_press = m_last = e.window;
  CTool::OnLButtonDown(e);
}

void CHandTool::OnLButtonDrag(const TOOL_EVENT &e) {
  // Window positions are used because page positions under the pointer shift as the view scrolls.
  // Moving 10 pixels right scrolls by -10.
  if (e.view && e.window != m_last) {
    // The page follows the pointer.
    e.view->ScrollBy(m_last.x - e.window.x, m_last.y - e.window.y, 0, 0);
    m_last = e.window;
  }
  CTool::OnLButtonDrag(e);
}

void CHandTool::OnLButtonUp(const TOOL_EVENT &e) {
  if (e.view) {
    e.view->ReleaseCapture();
    // Only a release at the press point, with the last drag position there too, counts as a click.
    if (e.window != m_last || e.window != m_press)
      e.view->FinishScroll();
    else
      // The hand the text tab holds: a click beside the edited text ends its editing, as the text tool's does.
      CTextTool::EndEditingOutside(e.view, e.window);
  }
  CTool::OnLButtonUp(e);
}

void CHandTool::OnDoubleClick(const TOOL_EVENT &e) {
  CBaseApp *app = GetApp();
  const CAppPreference *p = app ? app->GetPreferences() : nullptr;
  // The double click obeys the preference, while the double key press below fits the page
  // unconditionally.
  if (e.view && p && p->m_pageHandToolWholeSizeView) e.view->FitToWindow(1);
}

void CHandTool::OnKeyDoublePress(CPageView *view) {
  if (view) view->FitToWindow(1);
}

void CHandTool::SetCursor(CPageView *, int, int, UCCursor &cursor) { SetToolResourceCursor(cursor, 136); }

// ---- rotate

CRotateTool::CRotateTool() : CTool(*FindToolKindInfo(ToolFourCC("ROT "))) {}

int CRotateTool::GetHintText(UCString &text) {
  AppendKeyHint2(text, 2, 6410);
  return 1;
}

int CRotateTool::DragAngle(int start, const UCPoint &centre, const UCPoint &press, const UCPoint &now, int snap) {
  const int a = RoundedDegrees(centre, press), b = RoundedDegrees(centre, now);
  // The double modulo brings the sum into 0 to 359 even when it is negative. With start 350, press
  // at 0 and pointer at 30 degrees, 740 becomes 20.
  int d = ((start + b - a + 360) % 360 + 360) % 360;
  // Rounds to the nearest eighth of a turn in integers: 22 gives 0, 23 gives 45, and 338 gives
  // 360, which the last modulo turns into 0.
  if (snap) d = (d + 22) / 45 * 45 % 360;
  return d;
}

void CRotateTool::OnLButtonDown(const TOOL_EVENT &e) {
  if (e.view) {
    e.view->SetCapture(nullptr);
    // Centre and rotation are fixed here for the whole drag; DragAngle adds the pointer's turn to
    // this start value, so rounding errors do not build up.
    e.view->GetViewCenter(m_centre, 1);
    m_startRotation = e.view->GetRotation();
  }
  m_press = e.window;
  CTool::OnLButtonDown(e);
}

void CRotateTool::OnLButtonDrag(const TOOL_EVENT &e) {
  if (e.view) {
    // Snapping applies to the result only, so letting go of Shift returns to the free angle at the
    // next drag event. Holding Space as well switches snapping off.
    const int d = DragAngle(m_startRotation, m_centre, m_press, e.window, KeyDown(VK_SHIFT) && !KeyDown(VK_SPACE));
    if (d != e.view->GetRotation()) e.view->SetViewTransform(1, d, 0, 0);
  }
  CTool::OnLButtonDrag(e);
}

void CRotateTool::OnLButtonUp(const TOOL_EVENT &e) {
  if (e.view) e.view->ReleaseCapture();
  CTool::OnLButtonUp(e);
}

void CRotateTool::OnDoubleClick(const TOOL_EVENT &e) { ResetRotation(e.view); }

void CRotateTool::OnKeyDoublePress(CPageView *view) { ResetRotation(view); }

void CRotateTool::SetCursor(CPageView *view, int x, int y, UCCursor &cursor) {
  UCPoint c(0, 0);
  if (view) view->GetViewCenter(c, 1);
  const int deg = static_cast<int>(std::lround(ulRotCalc(c.x, c.y, x, y) * kDegreesPerRadian));
  // Ordered by direction in steps of 45 degrees, not by resource number. Sector 0 spans 338 to 22
  // degrees, hence the modulo 8; an angle rounded up to 360 skips the table and keeps 148, the
  // same cursor.
  static const int kCursors[8] = {148, 150, 149, 151, 155, 154, 152, 153};
  int id = 148;
  if (deg >= 0 && deg <= 359) id = kCursors[((deg + 22) / 45) % 8];
  SetToolResourceCursor(cursor, id);
}

// ---- zoom

CZoomTool::CZoomTool() : CTool(*FindToolKindInfo(ToolFourCC("ZOOM"))) {}

int CZoomTool::GetHintText(UCString &text) {
  AppendKeyHint1(text, 4, 6413);
  return 1;
}

// Without zoom parameters a plain press zooms in. The drag and release handlers ask again, so
// pressing Alt midway changes the answer.
int CZoomTool::IsZoomIn() const {
  const auto *p = dynamic_cast<const CZoomToolParam *>(m_param);
  const int expand = p ? p->m_zoomExpand : 1;
  return KeyDown(VK_MENU) ? !expand : expand;
}

void CZoomTool::Step(CPageView *view, int in, const UCPoint &at) {
  const auto *p = dynamic_cast<const CZoomToolParam *>(m_param);
  if (p && p->m_zoomCenter) {
    const POINT fixed{at.x, at.y};
    view->ZoomStep(in, &fixed);
  } else {
    view->ZoomStepAtCursor(in);
  }
}

// Drawing the same frame twice in XOR mode removes it, so the old band is drawn again before the
// new one. This needs m_press and m_bandEnd unchanged since the band was drawn. A negative x in
// to, as in (-1, -1), only erases.
void CZoomTool::DrawBand(CPageView *view, const UCPoint &to) {
  if (!view || !static_cast<HWND>(*view)) return;
  UCGdi *gdi = view->GetGDI();
  if (!gdi) return;
  gdi->LockPort();
  view->BeginXorDraw(gdi);
  auto frame = [&](const UCPoint &a, const UCPoint &b) {
    gdi->FrameRect(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x) + 1, std::max(a.y, b.y) + 1, 1, 0);
  };
  if (m_bandShown) frame(m_press, m_bandEnd);
  m_bandShown = 0;
  if (to.x >= 0) {
    frame(m_press, to);
    m_bandEnd = to;
    m_bandShown = 1;
  }
  view->EndXorDraw(gdi);
  gdi->UnlockPort();
  view->ReleaseGDI(gdi);
}

void CZoomTool::OnLButtonDown(const TOOL_EVENT &e) {
  if (!e.view) return;
  if (!IsZoomIn()) {
    // Zooming out needs no release.
    Step(e.view, 0, e.window);
    return;
  }
  e.view->SetCapture(nullptr);
  m_press = m_last = e.window;
  m_dragging = 0;
  m_bandShown = 0;
  m_pressPage = e.page;
  CTool::OnLButtonDown(e);
}

void CZoomTool::OnLButtonDrag(const TOOL_EVENT &e) {
  if (!e.view || !IsZoomIn() || !m_pressed) return;
  UCPoint p = e.window;
  if (!m_dragging) {
    // Up to 4 pixels on both axes is still a click; 5 on either starts a drag. The event that
    // crosses the limit draws no band, the next one may.
    if (std::abs(p.x - m_press.x) > 4 || std::abs(p.y - m_press.y) > 4) m_dragging = 1;
  } else {
    UCPoint moved;
    if (AutoScroll(moved, e.view, nullptr)) {
      // Moves the band's fixed corner along with the scrolled page; m_pressPage needs no such
      // change.
      m_press = UCPoint(m_press.x - moved.x, m_press.y - moved.y);
      p = UCPoint(p.x - moved.x, p.y - moved.y);
      // The scroll repainted the view, band and all.
      m_bandShown = 0;
      DrawBand(e.view, p);
    } else if (p != m_last) {
      DrawBand(e.view, p);
    }
  }
  m_last = p;
  UpdateNavigatorInfo(&m_press, &p);
  CTool::OnLButtonDrag(e);
}

void CZoomTool::OnLButtonUp(const TOOL_EVENT &e) {
  if (!e.view || !m_pressed) return;
  e.view->ReleaseCapture();
  if (!IsZoomIn()) {
    // Alt changed during the drag: the gesture is dropped.
    if (m_bandShown) DrawBand(e.view, UCPoint(-1, -1));
    m_dragging = 0;
    CTool::OnLButtonUp(e);
    return;
  }
  if (m_dragging) {
    // The band goes before the zoom, while the view still shows the pixels it was drawn over.
    if (m_bandShown) DrawBand(e.view, UCPoint(-1, -1));
    UCPoint start;
    // The start corner is derived again from the page point, since scrolling may have moved it in
    // the window since the press.
    e.view->PageToWindowPoint(start, m_pressPage.x, m_pressPage.y);
    const UCRect r(std::min(start.x, e.window.x), std::min(start.y, e.window.y), std::max(start.x, e.window.x),
                   std::max(start.y, e.window.y));
    // Both sides must exceed 16 pixels: 17 by 17 zooms to the rectangle, 40 by 16 makes a single
    // step like a click.
    if (r.Width() > 16 && r.Height() > 16)
      e.view->ZoomToRect(r);
    else
      Step(e.view, 1, e.window);
  } else {
    Step(e.view, 1, e.window);
  }
  m_dragging = 0;
  CTool::OnLButtonUp(e);
}

void CZoomTool::OnKeyDoublePress(CPageView *view) {
  if (view) view->ZoomPixelSize();
}

void CZoomTool::SetCursor(CPageView *view, int, int, UCCursor &cursor) {
  const double scale = view ? view->GetScale() : 1.0;
  // 143 remains when the view has reached its largest scale for zooming in, or its smallest for
  // zooming out.
  int id = 143;
  if (IsZoomIn()) {
    if (!view || scale < view->GetMaxScale()) id = 131;
  } else if (!view || view->GetMinScale() < scale) {
    id = 147;
  }
  SetToolResourceCursor(cursor, id);
}
