/*
 * Shows the active window's page scaled to fit, with a frame over the part that window displays.
 * FitPage sets scale and scroll. Points then pass between the two views through page coordinates,
 * the one system both share: the frame, the line and the drag convert from one view to the page
 * and on to the other. Presses and drags scroll the active view, not this one. Repaint composes
 * pending cache blocks into baseImage and draws the frame last, or waits on a timer while export
 * workers run. dragPoint and lineBounds carry state between calls.
 */
#include "app/view/pagenavigateview.h"

#include <algorithm>
#include <cmath>

#include "app/fileio/exportworkers.h"
#include "app/windows/pagedochandler.h"
#include "app/windows/pagewindow.h"
#include "app/view/pageeditview.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreencache.h"
#include "common/window/ucgdi.h"
#include "core/render/qvbitmap.h"
#include "core/render/qvrender.h"
#include "core/documents/qvpagedocument.h"

namespace {
// Milliseconds between two looks at the export worker count.
constexpr UINT kRetryPeriod = 1000;
}  // namespace

CPageNavigateView::CPageNavigateView() {
  // 1/64, far below what a page needs to be fitted into a small window.
  minScale = 0.015625;
  maxScale = 4.0;
  progressiveRender = 0;
  showRuler = 0;
  isNavigator = 1;
  // Drawn at its own scale: a cache at the next power of two, sampled down, skips whole rows and columns,
  // and with them the thin lines of panel edges.
  quantiseRenderScale = 0;
}

CPageView *CPageNavigateView::ActiveView() {
  CPageWindow *w = GetActivePageWindow();
  if (!w || !w->IsValid() || ::IsIconic(static_cast<HWND>(*w))) return nullptr;
  // Gives null as well when the window's view is not a CPageView, so callers need just the one
  // null test.
  return dynamic_cast<CPageView *>(static_cast<CBaseWindow *>(w->GetPageView()));
}

int CPageNavigateView::IsActiveViewShown() {
  CPageWindow *w = GetActivePageWindow();
  return w && w->IsPageViewShown();
}

void CPageNavigateView::Update(int hint, void *param) {
  // The branches exclude each other: a hint with the overlay bit loses that bit and does not refit
  // the page, even if it also asks for a render.
  if (hint == 0) hint = PAGEVIEW_NAVIGATOR_HOOK;
  else if (hint & PAGEVIEW_OVERLAY) hint &= ~PAGEVIEW_OVERLAY;
  else if (hint & PAGEVIEW_RENDER) FitPage();
  CPageView::Update(hint, param);
}

void CPageNavigateView::OnSize(int width, int height) {
  FitPage();
  CPageView::OnSize(width, height);
}

void CPageNavigateView::FitPage() {
  QVPageInfo *info = PageInfo();
  if (!docHandler || !info) return;
  const UCSize page = info->GetBaseSize();
  UCRect v;
  GetViewRect(v, 1);
  // Three quarters of each side leaves a desk margin around the page. A 200 x 160 view gives 150
  // and 120; a 300 x 400 page has 400 as its longer side, so the scale is 120 / 400 = 0.3. Using
  // the longer side makes the page fit whichever way it is turned.
  const int a = static_cast<int>(0.75 * v.Width()), b = static_cast<int>(0.75 * v.Height());
  const int side = page.cy >= page.cx ? page.cy : page.cx;
  if (side <= 0) return;
  SetScaleAt(static_cast<double>(std::min(a, b)) / side, nullptr, 0);
  // The scroll position that puts the canvas centre in the middle of the view. ScrollBy takes a
  // distance, hence the current position is subtracted.
  const int x = GetCanvasWidth() / 2 - v.Width() / 2, y = GetCanvasHeight() / 2 - v.Height() / 2;
  ScrollBy(x - GetHScrollPos(), y - GetVScrollPos(), 0, 0);
}

// Takes the four corners of the active view through page coordinates one by one, because a turned
// view gives a tilted frame that a rectangle could not hold. DrawFrame relies on the corner order.
// On a 0 return out is left unwritten.
int CPageNavigateView::GetViewFrame(UCPoint out[4]) {
  CPageView *active = docHandler ? ActiveView() : nullptr;
  if (!active) return 0;
  UCRect r;
  active->GetViewRect(r, 1);
  if (r.IsRectEmpty()) return 0;
  const UCPoint corners[4] = {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}};
  for (int i = 0; i < 4; ++i) {
    UCPoint p;
    active->WindowToPagePoint(p, corners[i].x, corners[i].y);
    PageToWindowPoint(out[i], p.x, p.y);
  }
  return 1;
}

// Works like GetViewFrame, but starts from the corners of the active view's whole canvas, so the
// result does not depend on how far that view is scrolled.
int CPageNavigateView::GetCanvasOutline(UCPoint out[4]) {
  CPageView *active = docHandler ? ActiveView() : nullptr;
  if (!active) return 0;
  UCRect r;
  active->GetViewRect(r, 1);
  if (r.IsRectEmpty()) return 0;
  const int w = active->GetCanvasWidth(), h = active->GetCanvasHeight();
  const UCPoint corners[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
  for (int i = 0; i < 4; ++i) {
    UCPoint p;
    active->CanvasToPage(p, corners[i].x, corners[i].y);
    PageToWindowPoint(out[i], p.x, p.y);
  }
  return 1;
}

int CPageNavigateView::IsInViewFrame(int x, int y) {
  UCPoint frame[4];
  if (!GetViewFrame(frame)) return 0;
  POINT points[4];
  for (int i = 0; i < 4; ++i) points[i] = POINT{frame[i].x, frame[i].y};
  // A polygon region, since the frame may be tilted. The region is a GDI object and has to be
  // deleted on every call.
  HRGN region = ::CreatePolygonRgn(points, 4, ALTERNATE);
  const int in = region && ::PtInRegion(region, x, y);
  if (region) ::DeleteObject(region);
  return in;
}

void CPageNavigateView::DrawFrame(UCGdi *given) {
  UCPoint frame[4], outline[4];
  if (!docHandler || !m_hWnd || !GetViewFrame(frame)) return;
  const int hasOutline = GetCanvasOutline(outline);
  // Without a given gdi the window's own DC is borrowed, and it must be detached from the wrapper
  // and released at the end.
  HDC dc = given ? nullptr : ::GetDC(m_hWnd);
  UCGdi own;
  if (dc) own.Attach(dc);
  UCGdi *gdi = given ? given : &own;
  gdi->LockPort();
  const auto polygon = [gdi](const UCPoint p[4], COLORREF colour) {
    // The first corner is repeated as the fifth point to close the outline.
    const POINT closed[5] = {{p[0].x, p[0].y}, {p[1].x, p[1].y}, {p[2].x, p[2].y}, {p[3].x, p[3].y}, {p[0].x, p[0].y}};
    gdi->DrawLine(closed, 5, 1, colour);
  };
  // A COLORREF holds blue, green, red from the high byte down, so 0x0000FF is red and 0xFF0000,
  // used for the canvas outline, is blue.
  polygon(frame, 0x0000FF);
  // The thick edge shows where the active window's top lies when that view is turned.
  gdi->DrawLine(frame[0].x, frame[0].y, frame[1].x, frame[1].y, 2, 0x0000FF);
  if (hasOutline) polygon(outline, 0xFF0000);
  gdi->UnlockPort();
  if (dc) {
    own.Detach();
    ::ReleaseDC(m_hWnd, dc);
  }
}

void CPageNavigateView::ShowLine(const UCPoint &from, const UCPoint &to) {
  CPageView *active = docHandler ? ActiveView() : nullptr;
  if (!active || !m_hWnd) return;
  if (!lineBounds.IsRectEmpty()) {
    // The old line is wiped by redrawing its rectangle. lineBounds is emptied first, so the copy
    // is what Update gets a pointer to.
    UCRect old = lineBounds;
    lineBounds = UCRect();
    Update(PAGEVIEW_IMMEDIATE, &old);
  }
  UCPoint ends[2];
  const UCPoint given[2] = {from, to};
  for (int i = 0; i < 2; ++i) {
    UCPointD p;
    active->WindowToPagePointD(p, given[i].x, given[i].y);
    UCPointD w;
    PageToWindowPointD(w, p.x, p.y);
    ends[i] = UCPoint(static_cast<int>(std::lround(w.x)), static_cast<int>(std::lround(w.y)));
  }
  // Two pixels of margin on each side, with right and bottom exclusive: a line from (10, 20) to
  // (40, 20) gives 8, 18, 43, 23.
  lineBounds = UCRect(std::min(ends[0].x, ends[1].x) - 2, std::min(ends[0].y, ends[1].y) - 2,
                      std::max(ends[0].x, ends[1].x) + 3, std::max(ends[0].y, ends[1].y) + 3);
  HDC dc = ::GetDC(m_hWnd);
  if (!dc) return;
  UCGdi gdi;
  gdi.Attach(dc);
  gdi.LockPort();
  gdi.DrawLine(ends[0].x, ends[0].y, ends[1].x, ends[1].y, 1, 0x0000FF);
  gdi.UnlockPort();
  gdi.Detach();
  ::ReleaseDC(m_hWnd, dc);
}

void CPageNavigateView::UpdateCursor(int x, int y) {
  // The hand stays during a drag even when the pointer leaves the frame.
  const bool hand = HoldsCapture() || IsInViewFrame(x, y);
  ::SetCursor(::LoadCursorA(nullptr, hand ? IDC_HAND : IDC_ARROW));
}

int CPageNavigateView::OnLButtonDown(POINT pt, int doubleClick) {
  if (CPageView::OnLButtonDown(pt, doubleClick)) return 1;
  CPageView *active = docHandler ? ActiveView() : nullptr;
  if (!active || !IsActiveViewShown()) return 0;
  // A press outside the frame first centres the active view on that point, then goes on as a drag.
  if (!IsInViewFrame(pt.x, pt.y)) {
    UCPoint page, canvas;
    WindowToPagePoint(page, pt.x, pt.y);
    active->PageToCanvas(canvas, page.x, page.y);
    UCRect r, c;
    active->GetViewRect(r, 1);
    active->WindowToCanvasRect(c, r);
    // Half the visible size is taken off to get the top left corner: a point at canvas x 1000 in a
    // view 400 wide scrolls to 800.
    const int x = canvas.x - c.Width() / 2, y = canvas.y - c.Height() / 2;
    active->ScrollBy(x - active->GetHScrollPos(), y - active->GetVScrollPos(), 0, 0);
    UpdateCursor(pt.x, pt.y);
  }
  dragPoint = UCPoint(pt.x, pt.y);
  ::SetCapture(m_hWnd);
  return 1;
}

void CPageNavigateView::OnMouseMove(POINT pt) {
  CPageView::OnMouseMove(pt);
  UpdateCursor(pt.x, pt.y);
  // Without capture no drag is under way, and an unchanged position would scroll by nothing.
  if (!HoldsCapture() || (pt.x == dragPoint.x && pt.y == dragPoint.y)) return;
  CPageView *active = ActiveView();
  if (!active) return;
  UCPoint page, here;
  // The active view's scroll corner is carried into navigator pixels, moved by the mouse distance
  // there and carried back, so scale and rotation of both views are taken into account.
  active->CanvasToPage(page, active->GetHScrollPos(), active->GetVScrollPos());
  PageToWindowPoint(here, page.x, page.y);
  here.x += pt.x - dragPoint.x;
  here.y += pt.y - dragPoint.y;
  UCPoint back, canvas;
  WindowToPagePoint(back, here.x, here.y);
  active->PageToCanvas(canvas, back.x, back.y);
  active->ScrollBy(canvas.x - active->GetHScrollPos(), canvas.y - active->GetVScrollPos(), 0, 0);
  // The next move is measured from here, not from the press.
  dragPoint = UCPoint(pt.x, pt.y);
}

int CPageNavigateView::OnLButtonUp(POINT pt) {
  if (CBaseWindow::OnLButtonUp(pt)) return 1;
  if (HoldsCapture()) ::ReleaseCapture();
  return 1;
}

int CPageNavigateView::OnRButtonUp(POINT pt) { return CBaseWindow::OnRButtonUp(pt); }

void CPageNavigateView::OnShowWindow(int show) {
  CBaseWindow::OnShowWindow(show);
  if (show) Update(PAGEVIEW_RENDER, nullptr);
}

int CPageNavigateView::RenderAndPresent(UCGdi *gdi, const UCRect *windowRect) {
  const int done = CPageView::RenderAndPresent(gdi, windowRect);
  // The frame goes over the finished picture, so it has to come after the base class has presented
  // it.
  if (done) DrawFrame(gdi);
  return done;
}

void CPageNavigateView::Repaint(UCGdi *gdi) {
  if (!m_hWnd) return;
  // Leaves before anything is queued, so the old picture stays. Setting a timer again under the
  // same id replaces it, so repeated calls do not pile up timers.
  if (GetExportWorkerCount() > 0) {
    ::SetTimer(m_hWnd, PAGEVIEW_TIMER_NAVIGATOR, kRetryPeriod, nullptr);
    return;
  }
  UCRect v;
  GetViewRect(v, 1);
  QueueRedraw(&v, 0);
  UCVOffscreen *cache = render && render->m_pageCache ? render->m_pageCache->GetThisOffscreen() : nullptr;
  if (pendingBlocks.GetSize() > 0 && cache && !v.IsRectEmpty()) {
    if (!baseImage) baseImage = new QVBitmap;
    if (baseImage->GetWidth() != v.Width() || baseImage->GetHeight() != v.Height() || baseImage->GetBitCount() != 32)
      baseImage->Create(v.Width(), v.Height(), 32);
    // Whatever no block covers keeps the desk colour.
    baseImage->RectFill(UCRect(0, 0, v.Width(), v.Height()), PAGEVIEW_DESK_COLOR, 0);
    const int hs = GetHScrollPos(), vs = GetVScrollPos();
    const UCRect covered(hs, vs, hs + v.Width(), vs + v.Height());
    UCPoint origin;
    GetPageOriginAt(origin, BaseResolution(), 0);
    const int64_t rs = renderScale;
    for (int i = 0; i < pendingBlocks.GetSize(); ++i) {
      const UCRect r(pendingBlocks[i]);
      UCRect canvas;
      // At equal scales and without a transform a block is copied pixel for pixel; otherwise it is
      // resampled into its canvas bounds.
      if (scale == renderScale && !isTransformed) {
        UCPoint p;
        PageToCanvas(p, static_cast<int>(r.left * 4096 / rs) + origin.x,
                     static_cast<int>(r.top * 4096 / rs) + origin.y);
        canvas.SetRect(p.x, p.y, p.x + r.Width(), p.y + r.Height());
        TransferBlock(*baseImage, cache, r, canvas, covered);
      } else {
        // Scales are in units of 1/4096. With rs 1228 a block from 256 to 512 spans page pixels
        // 853 to 1707; the division cuts off fractions, so one is added at the right and bottom to
        // keep the last partial pixel.
        const UCRect page(static_cast<int32_t>(r.left * 4096 / rs) + origin.x,
                          static_cast<int32_t>(r.top * 4096 / rs) + origin.y,
                          static_cast<int32_t>(r.right * 4096 / rs) + origin.x + 1,
                          static_cast<int32_t>(r.bottom * 4096 / rs) + origin.y + 1);
        PageToCanvasBounds(canvas, page);
        TransferBlockScaled(*baseImage, cache, r, cache->GetBlockIndex(r.left, r.top), canvas, covered, 0);
      }
    }
    pendingBlocks.SetSize(0);
    DrawImageRect(gdi, v.left, v.top, v.Width(), v.Height(), baseImage, 0, 0);
  }
  // Drawn even when no block was pending.
  DrawFrame(gdi);
}

int CPageNavigateView::DefProc(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result) {
  // Windows timers repeat, so this one is stopped first and set again only while an export still
  // runs; otherwise the delayed repaint happens now.
  if (msg == WM_TIMER && wParam == PAGEVIEW_TIMER_NAVIGATOR) {
    ::KillTimer(m_hWnd, PAGEVIEW_TIMER_NAVIGATOR);
    if (GetExportWorkerCount() > 0) ::SetTimer(m_hWnd, PAGEVIEW_TIMER_NAVIGATOR, kRetryPeriod, nullptr);
    else Repaint(nullptr);
    result = 0;
    return 1;
  }
  return CPageView::DefProc(msg, wParam, lParam, result);
}
