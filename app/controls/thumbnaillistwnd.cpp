#include <cstring>
#include <string>

#include "app/controls/thumbnaillist.h"
#include "common/window/ucwenv.h"
#include "platform/win/wintooltip.h"

namespace {
void Relay(HWND tip, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!tip) return;
  MSG m{hwnd, msg, wParam, lParam, 0, {0, 0}};
  SendMessageA(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&m));
}

// False when the list wants a bar and none could be made.
bool MakeScrollBar(CThumbnailListCtrl &list, HWND hwnd) {
  if (!list.m_scrollBarId) return true;
  RECT c;
  GetClientRect(hwnd, &c);
  const int w = GetSystemMetrics(SM_CXVSCROLL), h = GetSystemMetrics(SM_CYHSCROLL);
  const DWORD style = WS_CHILD | WS_VISIBLE | (list.m_horizontal ? SBS_HORZ : SBS_VERT);
  const HMENU id = reinterpret_cast<HMENU>(static_cast<intptr_t>(list.m_scrollBarId));
  const HWND bar =
      list.m_horizontal
          ? CreateWindowExA(0, "SCROLLBAR", "", style, 0, c.bottom - h, c.right, h, hwnd, id, nullptr, nullptr)
          : CreateWindowExA(0, "SCROLLBAR", "", style, c.right - w, 0, w, c.bottom, hwnd, id, nullptr, nullptr);
  return bar != nullptr;
}

// False when the list wants a tip and none could be made.
bool MakeToolTip(CThumbnailListCtrl &list, HWND hwnd, HWND &tip) {
  if (!list.m_toolTipId) return true;
  if (!tip) tip = CreateWindowExA(0, TOOLTIPS_CLASS, "", WS_POPUP, 0, 0, 0, 0, hwnd, nullptr, nullptr, nullptr);
  if (!tip) return false;
  TOOLINFOA ti{};
  ti.cbSize = sizeof ti;
  ti.hwnd = hwnd;
  ti.uId = static_cast<UINT_PTR>(list.m_toolTipId);
  SendMessageA(tip, TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&ti));
  GetClientRect(hwnd, &ti.rect);
  ti.lpszText = LPSTR_TEXTCALLBACK;
  SendMessageA(tip, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti));
  SendMessageA(tip, TTM_ACTIVATE, 1, 0);
  return true;
}

void OnScroll(CThumbnailListCtrl &list, HWND bar, int code) {
  SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
  GetScrollInfo(bar, SB_CTL, &si);
  const int id = GetDlgCtrlID(bar);
  switch (code) {
    case SB_LINEUP: list.ScrollBy(-1, 1, id); break;
    case SB_LINEDOWN: list.ScrollBy(1, 1, id); break;
    case SB_PAGEUP: list.ScrollBy(-static_cast<int>(si.nPage), 0, id); break;
    case SB_PAGEDOWN: list.ScrollBy(static_cast<int>(si.nPage), 0, id); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: list.ScrollBy(si.nTrackPos - si.nPos, 0, id); break;
    case SB_TOP: list.ScrollBy(-si.nMax, 0, id); break;
    case SB_BOTTOM: list.ScrollBy(si.nMax, 0, id); break;
    default: break;
  }
  list.Invalidate();
}

// False for a notice that is not the tip's: the default procedure has it.
bool OnNotify(CThumbnailListCtrl &list, HWND hwnd, NMHDR *hdr) {
  UCString text;
  if (!hdr) return false;
  if (hdr->code == TTN_GETDISPINFO) {
    auto *info = reinterpret_cast<NMTTDISPINFOA *>(hdr);
    info->szText[0] = 0;
    if (list.GetToolTipText(text)) {
      const UCString tip = ThumbnailTipText(text);
      std::memcpy(info->szText, static_cast<const char *>(tip), static_cast<size_t>(tip.GetLength()) + 1);
    }
    info->lpszText = info->szText;
  } else if (hdr->code == TTN_SHOW) {
    if (!list.GetToolTipText(text)) return true;
    const char *s = text;
    if (const char *nl = std::strchr(s, '\n')) {
      const UCString status(std::string(s, static_cast<size_t>(nl - s)).c_str());
      SendMessageA(ucwGetMainWnd(), QV_LIST_HELPTEXT, 0, reinterpret_cast<LPARAM>(static_cast<const char *>(status)));
    }
  } else if (hdr->code == TTN_POP) {
    SendMessageA(ucwGetMainWnd(), QV_LIST_TIPPOPPED, reinterpret_cast<WPARAM>(hwnd), 0);
  } else {
    return false;
  }
  return true;
}
}  // namespace

BOOL ThumbnailListMessage(CThumbnailListCtrl &list, HWND hwnd, HWND &tip, UINT msg, WPARAM wParam, LPARAM lParam,
                          LRESULT &result) {
  result = 0;
  const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
  switch (msg) {
    case WM_CREATE:
      // A list without its bar or its tip is not made.
      if (!MakeScrollBar(list, hwnd) || !MakeToolTip(list, hwnd, tip)) {
        result = -1;
        return TRUE;
      }
      list.OnWindowCreated();
      return TRUE;
    case WM_DESTROY:
      if (tip && IsWindow(tip)) DestroyWindow(tip);
      tip = nullptr;
      list.OnWindowDestroyed();
      return TRUE;
    case WM_SIZE: list.UpdateScrollBar(); return TRUE;
    case WM_SIZING: list.UpdateScrollBar(); return FALSE;
    case WM_ERASEBKGND:
      list.OnEraseBkgnd(reinterpret_cast<HDC>(wParam));
      result = 1;
      return TRUE;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return TRUE;
    }
    case WM_TIMER: list.OnTimer(static_cast<unsigned int>(wParam)); return TRUE;
    case WM_HSCROLL:
    case WM_VSCROLL:
      if (lParam) OnScroll(list, reinterpret_cast<HWND>(lParam), LOWORD(wParam));
      return TRUE;
    case WM_MOUSEWHEEL:
      // One cell per message, whatever the delta.
      list.ScrollBy(GET_WHEEL_DELTA_WPARAM(wParam) > 0 ? -1 : 1, 1, list.m_scrollBarId);
      list.Invalidate();
      return TRUE;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      SetFocus(hwnd);
      SetCapture(hwnd);
      list.OnLButtonDown(x, y, msg == WM_LBUTTONDBLCLK);
      return TRUE;
    case WM_LBUTTONUP:
      ReleaseCapture();
      list.OnLButtonUp(x, y);
      return TRUE;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
      SetCapture(hwnd);
      list.OnRButtonDown(x, y, msg == WM_RBUTTONDBLCLK);
      return TRUE;
    case WM_RBUTTONUP:
      ReleaseCapture();
      list.OnRButtonUp(x, y);
      return TRUE;
    case WM_MOUSEMOVE: {
      TRACKMOUSEEVENT tme{sizeof tme, TME_LEAVE, hwnd, 0};
      TrackMouseEvent(&tme);
      Relay(tip, hwnd, msg, wParam, lParam);
      list.OnMouseMove(x, y);
      return TRUE;
    }
    case WM_MOUSELEAVE: {
      POINT p;
      GetCursorPos(&p);
      ScreenToClient(hwnd, &p);
      Relay(tip, hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y));
      list.OnMouseLeave();
      return TRUE;
    }
    case WM_KEYDOWN:
      if (wParam == VK_RETURN) list.m_returnDown = 1;
      return TRUE;
    case WM_KILLFOCUS:
      list.m_returnDown = 0;
      return FALSE;
    case WM_KEYUP:
      if (wParam != VK_RETURN || !list.m_returnDown) return TRUE;
      list.m_returnDown = 0;
      list.NotifySelChange();
      list.NotifyClick();
      return TRUE;
    case WM_NOTIFY: return OnNotify(list, hwnd, reinterpret_cast<NMHDR *>(lParam)) ? TRUE : FALSE;
    default: return FALSE;
  }
}
