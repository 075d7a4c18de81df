#include "app/view/pageeditview.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "app/tools/tool.h"
#include "platform/win/winshell.h"

namespace {
HWND &inlineTextWindow() {
  static HWND window = nullptr;
  return window;
}

std::vector<CPageEditView *> &liveViews() {
  static std::vector<CPageEditView *> views;
  return views;
}

// A page composes only while a text is open on it: otherwise the desktop's input method, whatever its
// state, hands the keys on, and they choose tools.
void followInlineText(HWND view) {
  if (view && ::IsWindow(view)) ImmAssociateContextEx(view, nullptr, inlineTextWindow() ? DWORD{IACE_DEFAULT} : DWORD{0});
}
}  // namespace

CPageEditView::CPageEditView() { liveViews().push_back(this); }

CPageEditView::~CPageEditView() {
  auto &views = liveViews();
  views.erase(std::remove(views.begin(), views.end(), this), views.end());
}

HWND CPageEditView::GetInlineTextWindow() { return inlineTextWindow(); }
void CPageEditView::SetInlineTextWindow(HWND window) {
  if (inlineTextWindow() == window) return;
  inlineTextWindow() = window;
  for (CPageEditView *view : liveViews()) followInlineText(view->m_hWnd);
}

int CPageEditView::DetachDocHandler() {
  // A drag still running ends with its page there: its stroke is kept as one step.
  if (IsGestureLive()) EndGestureAsRelease();
  if (CTool *t = GetTool(nullptr)) {
    UCPoint cursor;
    GetCursorClient(cursor);
    t->UpdateCursor(this, cursor.x, cursor.y, 0);
  }
  return CPageView::DetachDocHandler();
}

void CPageEditView::OnActivate(int active) {
  CPageView::OnActivate(active);
  if (active) return;
  if (CTool *t = GetTool(nullptr)) {
    UCPoint cursor;
    GetCursorClient(cursor);
    t->UpdateCursor(this, cursor.x, cursor.y, 0);
  }
}

void CPageEditView::OnEvent(int type, intptr_t value, void *sender) {
  CPageView::OnEvent(type, value, sender);
  if (type == 2) Update(PAGEVIEW_RENDER, nullptr);
  else if (type == 4) SyncTool();
}

void CPageEditView::OnCreated() {
  DragAcceptFiles(m_hWnd, TRUE);
  followInlineText(m_hWnd);
  CPageView::OnCreated();
}

int CPageEditView::DefProc(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result) {
  switch (msg) {
    case WM_IME_STARTCOMPOSITION:
    case WM_IME_ENDCOMPOSITION:
    case WM_IME_COMPOSITION:
    case WM_IME_SETCONTEXT:
    case WM_IME_NOTIFY:
    case WM_IME_CHAR:
    case WM_IME_REQUEST:
      if (HWND text = GetInlineTextWindow()) {
        result = SendMessageA(text, msg, wParam, lParam);
        return 1;
      }
      break;
    case WM_CAPTURECHANGED:
      if (reinterpret_cast<HWND>(lParam) != m_hWnd) OnGestureCaptureLost();
      break;
    case WM_DROPFILES:
      OnDropFiles(reinterpret_cast<HDROP>(wParam));
      result = 0;
      return 1;
    case WM_QVD_PACKETS:
      // The tablet's samples win over the mouse's from the first that comes.
      mouseStroke = 0;
      DispatchPackets(reinterpret_cast<const QVDPacket *>(wParam), static_cast<unsigned>(lParam));
      result = 0;
      return 1;
    case WM_QVD_PENDOWN: {
      const QVDPacket *p = reinterpret_cast<const QVDPacket *>(wParam);
      penDown = 0;
      result = -1;
      if (!p || p->button == 1) return 1;
      BeginLeftPress(POINT{p->x, p->y}, 0);
      mouseStroke = 0;
      DispatchPackets(p, static_cast<unsigned>(lParam));
      CTool *t = GetTool(nullptr);
      if (gestureState != GESTURE_IDLE && t && t->WantsAllPackets() && controlDrag == 0) {
        penDown = 1;
        result = 0;
      }
      return 1;
    }
    case WM_QVD_PENUP:
      if (penDown) {
        const QVDPacket *p = reinterpret_cast<const QVDPacket *>(wParam);
        penDown = 0;
        if (p) OnLButtonUp(POINT{p->x, p->y});
      }
      result = 0;
      return 1;
    default: break;
  }
  return CPageView::DefProc(msg, wParam, lParam, result);
}

void CPageEditView::Update(int hint, void *param) {
  // A page that changed size is fitted again before it renders; a zoomed or scrolled view keeps its place.
  UCSize page;
  GetPageSize(page);
  if (docHandler && (page.cx != fittedPage.cx || page.cy != fittedPage.cy) && FitPage()) {
    if (ResizeRenderCache(0)) InvalidateDocRect(nullptr);
    else InvalidateAll();
  }
  CPageView::Update(hint, param);
}

void CPageEditView::OnSize(int width, int height) {
  // The page follows the window while nobody zoomed it since it was fitted.
  const int refit = fittedScale == 0 || scale == fittedScale || IsFitOnResize();
  if (refit) FitPage();
  CPageView::OnSize(width, height);
  if (refit) FitPage();
  InvalidateAll();
}

int CPageEditView::FitPage() {
  UCRect v;
  GetViewRect(v, 1);
  UCSize page;
  GetPageSize(page);
  if (!m_hWnd || v.Width() <= 0 || v.Height() <= 0 || page.cx <= 0 || page.cy <= 0) return 0;
  fittedPage = page;
  const int64_t fit = std::min(int64_t{v.Width()} * 4096 / page.cx, int64_t{v.Height()} * 4096 / page.cy);
  const int s = static_cast<int>(std::clamp<int64_t>(fit, 32, 32768));
  int changed = 0;
  if (s != scale) {
    scale = s;
    renderScale = quantiseRenderScale ? QuantiseRenderScale(s) : s;
    RecalcLayout();
    changed = 1;
  }
  fittedScale = scale;
  const int bars[2] = {0, 1};
  for (int bar : bars) {
    HWND h = GetDlgItem(m_hWnd, bar);
    if (!h) continue;
    const int length = bar == 0 ? v.Width() : v.Height();
    const int canvas = bar == 0 ? GetCanvasWidth() : GetCanvasHeight();
    const int centred = (bar == 0 ? pageOffset.x + extentSize.cx / 2 : pageOffset.y + extentSize.cy / 2) - length / 2;
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    info.nMax = std::max(0, canvas - 1);
    info.nPage = static_cast<UINT>(length);
    info.nPos = std::max(0, centred);
    const int before = bar == 0 ? GetHScrollPos() : GetVScrollPos();
    SetScrollInfo(h, SB_CTL, &info, TRUE);
    if ((bar == 0 ? GetHScrollPos() : GetVScrollPos()) != before) changed = 1;
  }
  // A later layout keeps the page's centre in the middle, not the point kept before the fit (nor one
  // read from bars that a small window clamped).
  centerPagePoint = UCPoint(page.cx / 2, page.cy / 2);
  return changed;
}
