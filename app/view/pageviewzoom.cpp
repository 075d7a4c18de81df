/*
 * Changes what part of the page the view shows and how: scale, rotation, mirrors, scrolling,
 * linked views and the side device. Zoom commands end in SetScale and turns in SetViewTransform;
 * both change the state, recalculate the layout, place the scroll bars from centerPagePoint, then
 * queue or invalidate the picture and fire events. Scrolling goes the other way: ScrollBy moves
 * the bars first and then stores the centre from them. Quick scrolls and scale changes draw a
 * cheap picture at first and leave the full redraw to timers. Wheel and side device input is
 * turned into calls of these same methods, and is ignored by the view while it holds the mouse
 * capture.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "app/shell/apppreference.h"
#include "app/shell/baseapp.h"
#include "app/view/padmote.h"
#include "app/view/pageview.h"
#include "app/windows/pagedochandler.h"
#include "app/view/pageeditview.h"
#include "app/windows/pagewindow.h"
#include "common/base/ucalert.h"
#include "core/documents/qvpagedocument.h"
#include "common/image/ucvoffscreencache.h"
#include "core/render/qvbitmap.h"
#include "core/render/qvrender.h"
#include "platform/ulw/ulmath.h"

namespace {

constexpr int kEventViewChanged = 9;
constexpr int kEventZoomChanged = 10;
constexpr int kEventReversed = 11;
constexpr int kCmdFilePreference = 40070;
constexpr int kCmdEditUndo = 40100;
constexpr int kCmdEditRedo = 40101;
constexpr int kCmdZoomIn = 40802;
constexpr int kCmdZoomOut = 40803;
constexpr unsigned kAlertPrintScale = 0xD0800035u;
constexpr int kPrintScalePage = 6;
// Timer periods in milliseconds. The deferred one is much longer than the render one because it is
// restarted by further scrolling and is meant to run out when the scrolling pauses.
constexpr UINT kRenderPeriod = 10;
constexpr UINT kDeferredPeriod = 300;
constexpr UINT kPanPeriod = 20;

CAppPreference *Prefs() {
  CBaseApp *app = GetApp();
  return app ? app->GetPreferences() : nullptr;
}

// Reads an integer preference through a pointer to member, so that callers need no null test; the
// fallback is returned while there is no application or it has no preferences.
int PrefInt(int32_t CAppPreference::*field, int fallback) {
  CAppPreference *p = Prefs();
  return p ? p->*field : fallback;
}

int CommandEnabled(int id) {
  CBaseApp *app = GetApp();
  return app && (app->QueryCommandState(id) & APPCMD_ENABLED);
}

// The enabled test also covers a missing application, which is why GetApp() can be used here
// without a test of its own.
void RunIfEnabled(int id) {
  if (CommandEnabled(id)) GetApp()->DispatchCommand(id);
}

// A mouse move at the cursor to the window under it, so that tools see the buttons' new state.
void MoveToWindowUnderCursor() {
  POINT screen;
  ::GetCursorPos(&screen);
  HWND under = ::WindowFromPoint(screen);
  if (!under) return;
  // The message carries client coordinates of the receiving window, which can be a different
  // window from the view, so the point is converted for that window.
  POINT client = screen;
  ::ScreenToClient(under, &client);
  ::SendMessageA(under, WM_MOUSEMOVE, 0, MAKELPARAM(client.x, client.y));
}

// Angles of 0 to 360; a detent of 360 is 0.
double SnapToDetent(double angle, double below, double above) {
  for (int d = 0; d <= 360; d += 45)
    if (d - below < angle && angle < d + above) return d == 360 ? 0 : d;
  return angle;
}

}  // namespace

// Without a window the result stays in screen coordinates.
POINT CPageView::ClientCursor() {
  POINT p{0, 0};
  ::GetCursorPos(&p);
  if (m_hWnd) ::ScreenToClient(m_hWnd, &p);
  return p;
}

int CPageView::HoldsCapture() { return m_hWnd && ::GetCapture() == m_hWnd; }

void CPageView::FireViewEvent(int type) {
  // Setting a timer that is already running restarts it, so a burst of view changes leads to one
  // timer message about 10 ms after the last of them. The event itself goes to the application at
  // once, every time.
  if (type == kEventViewChanged && m_hWnd && !isNavigator) ::SetTimer(m_hWnd, PAGEVIEW_TIMER_VIEWCHANGED, 10, nullptr);
  if (CBaseApp *app = GetApp()) app->FireEvent(type, 0, this, this);
}

// ---- the scale

void CPageView::SetScale(double s, int keepCursor, const POINT *fixed, int force) {
  // Sets the scale, where s = 1 is stored as 4096 and 0.5 as 2048. A given fixed point is moved to
  // the centre of the view; with keepCursor the page point under the cursor stays where it is.
  // force runs the whole update even when the scale is unchanged, which SyncLinkedViews uses to
  // recentre a view.
  if (!docHandler) return;
  UCRect v;
  GetViewRect(v, 1);
  UCRect before;
  // The visible page area has to be taken before the centre or the scale changes; it is compared
  // with the new area further down to find what has come into view.
  WindowToPageBounds(before, v);

  s = std::clamp(s, isNavigator ? 0.00256 : minScale, maxScale);
  const int n = ulDouble2Int(s * 4096);
  // The comparison is made on the rounded integer, so a change of s too small to alter it returns
  // before the centre is touched.
  if (n == scale && !force) return;
  // Converted with the old scale still in force, since the point was chosen on the picture now on
  // the screen.
  if (fixed) WindowToPagePoint(centerPagePoint, fixed->x, fixed->y);

  int keep = 0;
  POINT cursor{0, 0};
  UCPointD q, overshoot;
  if (keepCursor) {
    cursor = ClientCursor();
    POINT screen;
    ::GetCursorPos(&screen);
    // The cursor counts when the view has the capture, even if it has left the view, or when it is
    // inside the view area and no other window covers it there.
    keep = HoldsCapture() || (v.PtInRect(cursor) && ::WindowFromPoint(screen) == m_hWnd);
  }
  if (keep) {
    WindowToPagePointD(q, cursor.x, cursor.y);
    UCRect page;
    if (Target()) GetPageRectAt(page, BaseResolution(), 0);
    else {
      UCSize size;
      GetPageSizeAt(size, BaseResolution(), 1);
      page.SetRect(0, 0, size.cx, size.cy);
    }
    // A cursor beside the page is tied to the nearest point of the page. The rest is kept as a
    // length in view pixels, so that a cursor 40 pixels right of the page edge is still 40 pixels
    // from it after the zoom.
    const UCPointD clamped(std::clamp<double>(q.x, page.left, page.right),
                           std::clamp<double>(q.y, page.top, page.bottom));
    overshoot = UCPointD(PageToViewLengthD(q.x - clamped.x), PageToViewLengthD(q.y - clamped.y));
    q = clamped;
  }

  scale = n;
  // The render scale stops at 4096: at a scale of 8192 blocks are rendered for 4096 and enlarged
  // on the way to the screen.
  renderScale = std::min(quantiseRenderScale == 1 ? QuantiseRenderScale(n) : n, 4096);
  RecalcLayout();

  if (keep) {
    // The layout is already the new one here. The anchor now falls on w, so moving the centre by w
    // minus the cursor brings it back under the cursor: with the anchor at x = 500 and the cursor
    // at 450, the centre moves 50 pixels right. The overshoot is then added, converted to page
    // length at the new scale.
    UCPointD w;
    PageToWindowPointD(w, q.x, q.y);
    const UCPoint mid = v.CenterPoint();
    UCPointD c;
    WindowToPagePointD(c, mid.x + (w.x - cursor.x), mid.y + (w.y - cursor.y));
    centerPagePoint = UCPoint(ulDouble2Int(c.x + ViewToPageLengthD(overshoot.x)),
                              ulDouble2Int(c.y + ViewToPageLengthD(overshoot.y)));
  }
  // The bars clamp their positions, so the centre is not stored back from them; that would undo
  // the exact point worked out above.
  UpdateScrollBars(0);

  if (ResizeRenderCache(0) || progressiveRender != 1) {
    InvalidateDocRect(nullptr);
  } else {
    // Zooming out uncovers up to four bands around the area seen before, and these are queued
    // ahead of the rest of the view. With before spanning 100 to 300 and after 0 to 400, the left
    // band is 0 to 100 and the right one 300 to 400. Zooming in normally makes the bands empty or
    // inverted, and they are skipped.
    UCRect after;
    WindowToPageBounds(after, v);
    const UCRect bands[4] = {{after.left, after.top, before.left, after.bottom},
                             {before.right, after.top, after.right, after.bottom},
                             {after.left, after.top, after.right, before.top},
                             {after.left, before.bottom, after.right, after.bottom}};
    for (const UCRect &band : bands) {
      if (band.left >= band.right || band.top >= band.bottom) continue;
      UCRect w;
      PageToWindowRect(w, band);
      // A turned or mirrored view can swap the sides of the converted rectangle, so it is
      // normalised before it is cut to the view.
      w.NormalizeRect();
      w.IntersectRect(w, v);
      if (!w.IsRectEmpty()) QueueRedraw(&w, 1);
    }
    QueueRedraw(&v, 0);
    if (m_hWnd) ::SetTimer(m_hWnd, PAGEVIEW_TIMER_RENDER, kRenderPeriod, nullptr);
  }
  rulerRedraw = 3;
  UpdateRulerBars();
  if (!isNavigator) {
    FireViewEvent(kEventViewChanged);
    FireViewEvent(kEventZoomChanged);
  }
}

void CPageView::ZoomStep(int zoomIn, const POINT *fixed) {
  if (!docHandler) return;
  CAppPreference *p = Prefs();
  const int next = p ? NextZoomScale(scale, zoomIn, p->GetScaleSteps()) : NextZoomScale(scale, zoomIn);
  SetScale(next / 4096.0, 0, fixed, 0);
}

// Takes the same step as ZoomStep but keeps the point under the cursor in place instead of
// centring a given one.
void CPageView::ZoomStepAtCursor(int zoomIn) {
  if (!docHandler) return;
  CAppPreference *p = Prefs();
  const int next = p ? NextZoomScale(scale, zoomIn, p->GetScaleSteps()) : NextZoomScale(scale, zoomIn);
  SetScale(next / 4096.0, 1, nullptr, 0);
}

void CPageView::Zoom(int zoomIn) {
  if (!docHandler) return;
  if (PrefInt(&CAppPreference::m_scaleViewScaleOriginCursor, 0)) ZoomStepAtCursor(zoomIn);
  else ZoomStep(zoomIn, nullptr);
}

void CPageView::ZoomPixelSize() {
  UCRect client;
  if (m_hWnd) GetClientRect(client);
  const UCPoint c = client.CenterPoint();
  const POINT p{c.x, c.y};
  SetScale(1.0, 0, &p, 0);
}

void CPageView::ZoomPrintSize() {
  CAppPreference *prefs = Prefs();
  // The preference is a percentage, so 100 gives a scale of 1.
  const double s = (prefs ? prefs->m_scaleAnglePrintScaleView : 100.0) / 100.0;
  // A print scale outside 1/128 to 8 leaves the view unchanged. The user is asked whether to open
  // the preferences, and not even that while the preference command is disabled.
  if (s < 0.0078125 || s > 8) {
    if (!CommandEnabled(kCmdFilePreference)) return;
    UCAlert question;
    question.SetAlertID(kAlertPrintScale, 0);
    if (question.doAlert(ucwGetMainWnd()) == IDYES) GetApp()->ShowPreferenceDialog(kPrintScalePage, 0);
    return;
  }
  UCRect v;
  GetViewRect(v, 1);
  const UCPoint c = v.CenterPoint();
  const POINT p{c.x, c.y};
  SetScale(s, 0, &p, 0);
}

void CPageView::ZoomToRect(const UCRect &windowRect) {
  UCRect page;
  WindowToPageRect(page, windowRect);
  // The corners may come back swapped from a turned or mirrored view, and the ratios below need
  // positive lengths.
  page.NormalizeRect();
  UCRect v;
  GetViewRect(v, 1);
  // A side of no length gives an infinite ratio, which the scale's limits take care of.
  const double sx = static_cast<double>(v.Width()) / page.Width();
  const double sy = static_cast<double>(v.Height()) / page.Height();
  const UCPoint c = windowRect.CenterPoint();
  const POINT p{c.x, c.y};
  // The smaller ratio makes the whole rectangle fit. An 800 by 600 view and a page area of 400 by
  // 100 give 2 and 6, so the scale is 2.
  SetScale(std::min(sx, sy), 0, &p, 0);
}

void CPageView::FitToWindow(int exact) {
  if (!docHandler) return;
  UCSize size;
  if (Target()) GetPageSize(size);
  else if (QVPageInfo *info = PageInfo()) size = info->GetBaseSize();
  UCRect v;
  GetViewRect(v, 1);
  double s = std::min(static_cast<double>(v.Height()) / size.cy, static_cast<double>(v.Width()) / size.cx);
  // The inexact fit takes a power of two that does not exceed s, from 4 down to 0.03125. For s =
  // 0.7 the step goes 4, 2, 1, 0.5 and stops at 0.5. Beyond the ends, the nearer end is taken.
  if (!exact) {
    double step = 4;
    while (step > 0.03125 && s < step) step /= 2;
    s = step;
  }
  SetScale(s, 0, nullptr, 0);
  // SetScale returns early when the scale already fits, so centring, redraw and events are done
  // here as well. The middle position allows for the thumb: a range of 0 to 1000 with a page of
  // 400 gives 300.
  for (int id = 0; id < 2; ++id) {
    HWND bar = m_hWnd ? ::GetDlgItem(m_hWnd, id) : nullptr;
    if (!bar) continue;
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    ::GetScrollInfo(bar, SB_CTL, &info);
    ::SetScrollPos(bar, SB_CTL, (info.nMax + info.nMin - static_cast<int>(info.nPage)) / 2, TRUE);
  }
  // The bars drawn by the scale change count from the scroll positions before the centring.
  if (showRuler) rulerRedraw |= 3;
  // Has to follow the bar changes, because the centre is taken from the positions just set.
  StoreCenterPagePoint();
  InvalidateDocRect(nullptr);
  if (!isNavigator) {
    FireViewEvent(kEventViewChanged);
    FireViewEvent(kEventZoomChanged);
  }
}

// ---- rotation and mirrors

void CPageView::SetViewTransform(int mask, int angle, int reverseHorizontal, int reverseVertical) {
  if (!docHandler) return;
  int rotated = 0, reversed = 0;
  if (mask == -1) {
    rotated = rotation != 0;
    reversed = reverseH || reverseV;
    if (!rotated && !reversed) return;
    rotation = reverseH = reverseV = 0;
  } else {
    if (mask & 1) {
      rotation = angle;
      rotated = 1;
    }
    // Mirroring turns the other way round.
    if (mask & 2) {
      reverseH = reverseHorizontal;
      rotation = -rotation;
      reversed = 1;
    }
    if (mask & 4) {
      reverseV = reverseVertical;
      rotation = -rotation;
      reversed = 1;
    }
    if (!rotated && !reversed) return;
  }
  isTransformed = rotation != 0 || reverseH || reverseV;
  RecalcLayout();
  UpdateScrollBars(0);
  rulerRedraw = 3;
  InvalidateAll();
  if (isNavigator) return;
  FireViewEvent(kEventViewChanged);
  if (reversed) FireViewEvent(kEventReversed);
}

void CPageView::RotateRight() {
  // The sum is wrapped once past the full circle: 350 with a step of 15 gives 5. RotateLeft does
  // the same at the other end, 10 giving 355.
  const int a = rotation + PrefInt(&CAppPreference::m_scaleAngleDegreeStepV2, 15);
  SetViewTransform(1, a >= 360 ? a - 360 : a, 0, 0);
}

void CPageView::RotateLeft() {
  const int a = rotation - PrefInt(&CAppPreference::m_scaleAngleDegreeStepV2, 15);
  SetViewTransform(1, a < 0 ? a + 360 : a, 0, 0);
}

// ---- layout and scroll bars

void CPageView::UpdateScrollBars(int storeCenter) {
  UCRect v;
  GetViewRect(v, 1);
  UCRect r = v;
  // The view area leaves out the rulers, 22 pixels wide, while the bars run along them too.
  if (showRuler) {
    r.left -= 22;
    r.top -= 22;
  }
  const int thickH = GetSystemMetrics(SM_CYHSCROLL), thickV = GetSystemMetrics(SM_CXVSCROLL);
  HWND h = m_hWnd ? ::GetDlgItem(m_hWnd, 0) : nullptr;
  HWND vb = m_hWnd ? ::GetDlgItem(m_hWnd, 1) : nullptr;
  HWND corner = m_hWnd ? ::GetDlgItem(m_hWnd, 2) : nullptr;
  if (h) ::MoveWindow(h, r.left, r.bottom, r.Width(), thickH, TRUE);
  if (vb) ::MoveWindow(vb, r.right, r.top, thickV, r.Height(), TRUE);
  if (corner) ::MoveWindow(corner, r.right, r.bottom, thickV, thickH, TRUE);

  UCPointD c;
  if (docHandler) PageToCanvasD(c, centerPagePoint.x, centerPagePoint.y);
  const struct {
    HWND bar;
    double centre;
    int page, canvas;
  } axes[2] = {{h, c.x, v.Width(), GetCanvasWidth()}, {vb, c.y, v.Height(), GetCanvasHeight()}};
  for (const auto &a : axes) {
    if (!a.bar) continue;
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    if (docHandler) {
      // The position is the near edge of the view on the canvas. A centre of 500 with a view of
      // 400 gives 300; on a canvas of 1000 it is held between 0 and 600. Without a document the
      // zeroed values give an empty range and a disabled bar.
      const int pos = ulDouble2Int(a.centre - a.page / 2.0);
      info.nMin = 0;
      info.nMax = a.canvas;
      info.nPage = static_cast<UINT>(std::max(0, a.page));
      info.nPos = std::clamp(pos, 0, std::max(0, a.canvas - a.page));
    }
    ::SetScrollInfo(a.bar, SB_CTL, &info, TRUE);
    ::EnableWindow(a.bar, docHandler && static_cast<int>(info.nPage) < info.nMax);
  }
  if (storeCenter) StoreCenterPagePoint();
}

void CPageView::ApplyLayout() {
  isTransformed = rotation != 0 || reverseH || reverseV;
  RecalcLayout();
  UpdateScrollBars(1);
  if (render && scaledPageSize.cx > 0 && scaledPageSize.cy > 0) ResizeRenderCache(0);
  if (!isNavigator) FireViewEvent(kEventViewChanged);
}

// ---- scrolling

int CPageView::ScrollBy(int dx, int dy, int immediate, int endDeferred) {
  if (!docHandler || (dx == 0 && dy == 0)) return 0;
  int changed = 0;
  for (int id = 0; id < 2; ++id) {
    const int delta = id == 0 ? dx : dy;
    HWND bar = m_hWnd ? ::GetDlgItem(m_hWnd, id) : nullptr;
    if (!bar || delta == 0) continue;
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    ::GetScrollInfo(bar, SB_CTL, &info);
    // A bar's last position is its range less the page: with nMax 1000 and a page of 400 it is
    // 600, so a move of 100 from 550 ends at 600.
    const int last = std::max(info.nMin, info.nMax - static_cast<int>(info.nPage));
    const int pos = std::clamp(info.nPos + delta, info.nMin, last);
    if (pos == info.nPos) continue;
    if (id == 0) SetHScrollPos(pos);
    else SetVScrollPos(pos);
    if (showRuler) rulerRedraw |= id == 0 ? 1 : 2;
    changed = 1;
  }
  StoreCenterPagePoint();

  // The timer, the count and the full redraw belong together: stopping the timer without
  // invalidating would leave the partial picture of the last scroll on the screen.
  const auto endDeferral = [this] {
    if (m_hWnd) ::KillTimer(m_hWnd, PAGEVIEW_TIMER_DEFERRED);
    pendingRedraws = 0;
    InvalidateAll();
  };
  if (changed) {
    UCRect v;
    GetViewRect(v, 1);
    if (immediate) {
      // Slicing is turned off for this one render so that it finishes within the call. The queue,
      // the cache's drawn marks and the selection mask are dropped first, as they belong to the
      // old position. Both settings are restored afterwards.
      const int savedProgressive = progressiveRender, savedNow = renderNow;
      progressiveRender = renderNow = pendingRedraws = 0;
      pendingBlocks.SetSize(0);
      if (render && render->m_pageCache) render->m_pageCache->SetDrawn(nullptr, 0);
      if (selectionMask) selectionMask->Destroy();
      selectionMaskValid = 0;
      QueueRedraw(nullptr, 1);
      RenderAndPresent();
      progressiveRender = savedProgressive;
      // From 256 pixels on, or without sliced rendering, redrawing strips is not attempted and the
      // whole view is invalidated.
      renderNow = savedNow;
    } else if (progressiveRender != 1 || std::abs(dx) >= 256 || std::abs(dy) >= 256) {
      ++pendingRedraws;
      InvalidateAll();
      if (m_hWnd) ::SetTimer(m_hWnd, PAGEVIEW_TIMER_DEFERRED, kDeferredPeriod, nullptr);
    } else {
      // The strips are a little wider than the distance so that blocks cut by the edge render whole.
      std::vector<UCRect> strips;
      // A scroll of 30 to the right uncovers 30 pixels at the right edge, and the strip queued
      // there is 40 wide. A diagonal scroll queues two strips, which overlap in a corner.
      if (dx > 0) strips.emplace_back(v.right - dx - 10, v.top, v.right, v.bottom);
      if (dx < 0) strips.emplace_back(v.left, v.top, v.left - dx + 10, v.bottom);
      if (dy > 0) strips.emplace_back(v.left, v.bottom - dy - 10, v.right, v.bottom);
      if (dy < 0) strips.emplace_back(v.left, v.top, v.right, v.top - dy + 10);
      int queued = 0;
      for (const UCRect &strip : strips) {
        int count = 0;
        QueueRedraw(&strip, 1, &count);
        queued += count;
      }
      ++pendingRedraws;
      if (queued > 0) {
        // The render timer's handler is called directly, so the new strips begin to appear without
        // waiting for a timer message. With nothing queued, the existing blocks are enough, and
        // the picture is put together and drawn here.
        OnTimer(PAGEVIEW_TIMER_RENDER);
      } else {
        UpdateBaseImage(0);
        if (baseImage) DrawImageRect(nullptr, v.left, v.top, v.Width(), v.Height(), baseImage, 0, 0);
        DrawRulerBars(nullptr);
      }
      if (m_hWnd) ::SetTimer(m_hWnd, PAGEVIEW_TIMER_DEFERRED, kDeferredPeriod, nullptr);
    }
    if (!isNavigator) FireViewEvent(kEventViewChanged);
  } else if (pendingRedraws > 0) {
    endDeferral();
  }
  if (endDeferred && pendingRedraws > 0) endDeferral();
  if (PrefInt(&CAppPreference::m_pagePageViewLink, 0) == 1 && linkSyncEnabled == 1 && !isNavigator)
    SyncLinkedViews();
  return changed;
}

// Turns a scroll bar action into a distance for ScrollBy: 0 and 1 go to the ends, 2 and 3 move 100
// pixels, 4 and 5 one page, and 6 moves by delta. For kind 1, nMax 1000, a page of 400 and
// position 250 give 350.
void CPageView::OnScroll(int id, int delta, int kind) {
  HWND bar = m_hWnd ? ::GetDlgItem(m_hWnd, id) : nullptr;
  if (!bar) return;
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_ALL;
  ::GetScrollInfo(bar, SB_CTL, &info);
  const int page = static_cast<int>(info.nPage);
  int distance = 0;
  switch (kind) {
    case 0: distance = -info.nPos; break;
    case 1: distance = info.nMax - info.nPos - page; break;
    case 2: distance = -100; break;
    case 3: distance = 100; break;
    case 4: distance = -page; break;
    case 5: distance = page; break;
    case 6: distance = delta; break;
    default: return;
  }
  if (distance == 0) return;
  if (id == 1) ScrollBy(0, distance, 0, 0);
  else ScrollBy(distance, 0, 0, 0);
  ::UpdateWindow(m_hWnd);
}

int CPageView::OnMouseWheel(POINT pt, int notches, int control, int shift, int alt, int vertical) {
  // Windows of the program's own inside the view take the turn; the scroll bars leave it to the view.
  HWND child = m_hWnd ? ::ChildWindowFromPoint(m_hWnd, pt) : nullptr;
  if (child && child != m_hWnd && dynamic_cast<CBaseWindow *>(UCWindow::FromHandle(child)))
    return CBaseWindow::OnMouseWheel(pt, notches, control, shift, alt, vertical);
  // While the view holds the capture the wheel is swallowed: it does nothing, but is still
  // reported as handled.
  if (!HoldsCapture()) OnWheel(pt, notches, control, shift, alt, vertical);
  return 1;
}

void CPageView::OnWheel(POINT, int notches, int control, int shift, int alt, int vertical) {
  // The keys are tested in this order, so Shift wins over Control and Control over Alt. Shift and
  // Control leave a horizontal wheel without effect.
  if (shift) {
    if (!vertical) return;
    // The turn is 5 degrees whatever the number of notches, wrapped to stay below 360: 358 becomes
    // 3.
    int a = rotation + (notches < 0 ? -5 : 5);
    if (a < 0) a += 360;
    else if (a >= 360) a -= 360;
    SetViewTransform(1, a, 0, 0);
  } else if (control) {
    if (!vertical) return;
    const double d = GetScale();
    // Each notch adds a tenth of the current scale, not compounded: three notches at 1.0 give 1.3.
    // Many notches backwards can give zero or less, which SetScale raises to the minimum.
    SetScale(d + d * notches * 0.1, PrefInt(&CAppPreference::m_scaleViewScaleOriginCursor, 0) ? 1 : 0, nullptr, 0);
  } else if (alt) {
    ScrollBy(notches <= 0 ? 100 : -100, 0, 0, 1);
  } else if (vertical) {
    ScrollBy(0, notches <= 0 ? 100 : -100, 0, 1);
  } else {
    ScrollBy(notches <= 0 ? -100 : 100, 0, 0, 1);
  }
}

// ---- linked views

void CPageView::SyncLinkedViews() {
  std::vector<CPageView *> linked;
  QVPageDocument *mine = GetPageDocument();
  for (CPageWindow *w = GetActivePageWindow(); w; w = GetNextPageWindow(w)) {
    auto *other = dynamic_cast<CPageView *>(static_cast<CBaseWindow *>(w->GetPageView()));
    if (!other || other == this) continue;
    if (mine && other->GetPageDocument() != mine) continue;
    if (other->Target() != Target()) continue;
    linked.push_back(other);
  }
  if (linked.empty()) return;
  UCPoint c;
  GetViewCenter(c, 0);
  UCPoint p;
  WindowToPagePoint(p, c.x, c.y);
  UCRect r;
  GetViewRect(r, 0);
  // The four corners are converted one by one, since in a turned view the visible area is not an
  // upright rectangle on the page.
  UCPoint corners[4];
  WindowToPagePoint(corners[0], r.left, r.top);
  WindowToPagePoint(corners[1], r.right, r.top);
  WindowToPagePoint(corners[2], r.right, r.bottom);
  WindowToPagePoint(corners[3], r.left, r.bottom);
  for (CPageView *w : linked) {
    UCRect wv, shown;
    w->GetViewRect(wv, 1);
    w->WindowToPageBounds(shown, wv);
    const auto holds = [&shown](const UCPoint &q) {
      return q.x >= shown.left && q.x <= shown.right && q.y >= shown.top && q.y <= shown.bottom;
    };
    const bool allCorners = std::all_of(std::begin(corners), std::end(corners), holds);
    // A view with a smaller scale has to show the centre and all four corners to be left alone;
    // one with an equal or larger scale need show just the centre, as it may be unable to hold the
    // whole area.
    if ((w->scale < scale && holds(p) && allCorners) || (w->scale >= scale && holds(p))) continue;
    UCPointD at;
    w->PageToWindowPointD(at, p.x, p.y);
    const POINT fixed{ulDouble2Int(at.x), ulDouble2Int(at.y)};
    // The flag keeps the other view from synchronising in its turn while it is moved. The scale
    // passed is its own, so force is needed to get past the early return in SetScale.
    w->linkSyncEnabled = 0;
    w->SetScale(w->GetScale(), 0, &fixed, 1);
    w->linkSyncEnabled = 1;
  }
}

// ---- the side device

void CPageView::OnPadmoteStick(UINT msg, WPARAM wParam, LPARAM lParam) {
  // The message's offset holds two values: the low bit is the stick, and the bits above choose the
  // kind. Offset 1 is stick 1 of kind 1, which turns the view; offset 3 is stick 1 of kind 0,
  // which pans it.
  const int i = static_cast<int>(msg - QV_PADMOTE_STICK_FIRST);
  OnPadmoteStick(i & 1, static_cast<int32_t>(wParam), static_cast<int32_t>(lParam), (i >> 1) ? 0 : 1);
}

void CPageView::OnPadmoteButtons(UINT msg, WPARAM wParam, LPARAM lParam) {
  const int kind = static_cast<int>(msg - QV_PADMOTE_BUTTONS_FIRST);
  OnPadmoteButtons(kind, static_cast<int32_t>(wParam), static_cast<int32_t>(lParam));
}

void CPageView::OnPadmoteStick(int stick, int32_t a, int32_t b, int kind) {
  if (isNavigator) return;
  // During a drag the report is dropped and the stored value set to neutral, so no old stick
  // position is kept from before the drag. The buttons do the same with 0.
  if (HoldsCapture()) {
    lastAxisValue = PadmoteNeutralAxes;
    return;
  }
  lastAxisValue = a;
  PadmoteStickAction(kind == 1 ? 0 : 4, stick, a, b);
}

void CPageView::OnPadmoteButtons(int kind, int32_t a, int32_t b) {
  if (isNavigator) return;
  if (HoldsCapture()) {
    lastButtonValue = 0;
    return;
  }
  lastButtonValue = a;
  PadmoteButtonAction(kind, a, b);
}

// Applies a stick report a, compared with b. Mode 0 turns to the stick's direction, 1 turns by
// half its change, 2 zooms by its change, 3 turns or zooms by the stronger axis, and other modes
// pan. The new angle or scale is worked out first and applied at the end, if it differs.
void CPageView::PadmoteStickAction(int mode, int stick, int32_t a, int32_t b) {
  const double r0 = rotation, s0 = GetScale();
  int ax, ay, bx, by;
  PadmoteSplitAxes(a, ax, ay);
  PadmoteSplitAxes(b, bx, by);
  double angle = r0, newScale = s0;
  if (mode <= 2) {
    if (stick == 0) {
      if (mode != 0 || std::fabs(PadmoteDirectionOf(a) - r0) <= 1e-8) return;
    }
    if (bx > ax && by > ay) return;
    if (!PadmoteFirstAxisFull(a) && !PadmoteSecondAxisFull(a)) return;
    // The difference is brought into -180 to 180 so that crossing zero counts as a small turn:
    // from 350 to 10 the raw -340 becomes 20.
    double d = PadmoteDirectionOf(a) - PadmoteDirectionOf(b);
    if (d >= 180) d -= 360;
    else if (d < -180) d += 360;
    if (mode == 0) angle = PadmoteDirectionOf(a);
    else if (mode == 1) angle = r0 + d / 2;
    else if (std::fabs(d) > 1) newScale = (s0 * 100 + (d > 0 ? 1 : -1) * s0 * 100 * 0.1) / 100;
  } else if (mode == 3) {
    // The division is in integers, so ax = 5000 turns by 2 degrees and values under 2000 do not
    // turn. A positive ay shrinks the scale, by about half at 32767.
    if (std::abs(ax) > std::abs(ay)) angle = r0 + ax / 2000;
    else newScale = (s0 * 100 - s0 * 100 * (ay / 65535.0)) / 100;
  } else {
    // Deflections up to 2048 are a dead zone; beyond it the offset is d / 1024 in integers, so
    // 3072 gives 3.
    const auto pan = [](int d) { return std::abs(d) > 2048 ? d / 1024 : 0; };
    const UCPoint offset(pan(ax), pan(ay));
    // A panStartTime of 0 means that no pan is running. The first report starts the timer, and
    // later ones add to panDelta.
    if (panStartTime == 0) {
      panDelta = offset;
      panStartTime = static_cast<int32_t>(::GetTickCount());
      if (m_hWnd) ::SetTimer(m_hWnd, PAGEVIEW_TIMER_PANNING, kPanPeriod, nullptr);
    } else {
      panDelta.x += offset.x;
      panDelta.y += offset.y;
    }
    return;
  }
  if (std::fabs(angle - r0) > 1e-8) {
    while (angle < 0) angle += 360;
    while (angle >= 360) angle -= 360;
    // When turning, the detent reaches further on the side it is approached from: going up, 41 is
    // drawn to 45 and 47 is held, but 48 gets free.
    if (mode == 0) angle = SnapToDetent(angle, 5, 5);
    else if (angle > r0) angle = SnapToDetent(angle, 5, 2.5);
    else angle = SnapToDetent(angle, 2.5, 5);
    // Angles equal to a tenth of a degree are not applied, which spares a full redraw for a
    // trembling stick. The render timer is stopped first, as the layout its blocks were queued for
    // is about to change.
    if (static_cast<int>(angle * 10) != static_cast<int>(r0 * 10)) {
      if (m_hWnd) ::KillTimer(m_hWnd, PAGEVIEW_TIMER_RENDER);
      SetViewTransform(1, static_cast<int>(angle), 0, 0);
    }
  }
  if (std::fabs(newScale - s0) > 1e-8) {
    if (m_hWnd) ::KillTimer(m_hWnd, PAGEVIEW_TIMER_RENDER);
    SetScale(newScale, 0, nullptr, 0);
  }
}

// Acts on newly pressed buttons and returns the held flags, the released ones if nothing was
// pressed, or 0 where a mouse move was sent instead. Kind 0 performs no zoom, undo or redo.
int CPageView::PadmoteButtonAction(int kind, int32_t a, int32_t b) {
  const uint32_t pressed = PadmotePressedFlags(static_cast<uint32_t>(a), static_cast<uint32_t>(b));
  const uint32_t released = PadmoteReleasedFlags(static_cast<uint32_t>(a), static_cast<uint32_t>(b));
  const auto held = static_cast<int>(PadmoteHeldFlags(static_cast<uint32_t>(a)));
  if (pressed == 0) {
    if (released & 0x300) {
      MoveToWindowUnderCursor();
      return 0;
    }
    return static_cast<int>(released);
  }
  POINT screen;
  ::GetCursorPos(&screen);
  const bool overView = m_hWnd && ::WindowFromPoint(screen) == m_hWnd;
  if (pressed & 0x33) {
    if (kind == 0) return held;
    // Bits 0x3 zoom in and 0x30 zoom out; if both are pressed, in wins. Over the view the zoom
    // goes straight to the cursor, whatever the preference says, and elsewhere through the
    // application's command.
    const int in = (pressed & 0x3) != 0;
    if (overView) ZoomStepAtCursor(in);
    else RunIfEnabled(in ? kCmdZoomIn : kCmdZoomOut);
    return held;
  }
  if (pressed & 0x300) {
    MoveToWindowUnderCursor();
    return 0;
  }
  if (pressed & 0x33000) {
    if (kind == 0) return held;
    RunIfEnabled((pressed & 0x3000) ? kCmdEditUndo : kCmdEditRedo);
    return held;
  }
  return held;
}
