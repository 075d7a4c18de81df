#include "app/controls/hyperlink.h"

#include "common/window/ucwenv.h"

namespace {

constexpr COLORREF kHotColour = 0x000000FF;
constexpr COLORREF kLinkColour = 0x00FF0000;

}  // namespace

UCWHyperLink::~UCWHyperLink() {
  if (m_font) DeleteObject(m_font);
}

void UCWHyperLink::OnAttach() {
  // The owner-drawn kind replaces any other kind, which an added bit would only turn into a third.
  const DWORD style = static_cast<DWORD>(GetWindowLongA(m_hWnd, GWL_STYLE));
  if ((style & SS_TYPEMASK) != SS_OWNERDRAW || !(style & SS_NOTIFY))
    SetWindowLongA(m_hWnd, GWL_STYLE, static_cast<LONG>((style & ~DWORD{SS_TYPEMASK}) | SS_OWNERDRAW | SS_NOTIFY));
}

void UCWHyperLink::GetURL(UCString &url) const {
  if (!m_target.IsEmpty()) {
    url = m_target;
    return;
  }
  char text[1024] = "";
  GetWindowTextA(m_hWnd, text, sizeof text);
  url = text;
}

void UCWHyperLink::RelayToTip(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!static_cast<HWND>(m_toolTip) || !IsWindow(m_toolTip)) return;
  MSG m{m_hWnd, msg, wParam, lParam, static_cast<DWORD>(GetMessageTime()), {}};
  ::GetCursorPos(&m.pt);
  m_toolTip.RelayEvent(&m);
}

void UCWHyperLink::Draw(const DRAWITEMSTRUCT &item) {
  if (!m_font) {
    HFONT base = reinterpret_cast<HFONT>(SendMessageA(m_hWnd, WM_GETFONT, 0, 0));
    if (!base) base = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    LOGFONTA lf{};
    GetObjectA(base, sizeof lf, &lf);
    lf.lfUnderline = TRUE;
    m_font = CreateFontIndirectA(&lf);
  }
  char text[1024] = "";
  const int n = GetWindowTextA(m_hWnd, text, sizeof text);
  HDC dc = item.hDC;
  HGDIOBJ old = SelectObject(dc, m_font);
  SIZE size{};
  GetTextExtentPoint32A(dc, text, n, &size);
  POINT cursor{};
  ::GetCursorPos(&cursor);
  SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, WindowFromPoint(cursor) == m_hWnd ? kHotColour : kLinkColour);
  const RECT &r = item.rcItem;
  TextOutA(dc, (r.left + r.right) / 2 - size.cx / 2, (r.top + r.bottom) / 2 - size.cy / 2, text, n);
  SelectObject(dc, old);
}

BOOL UCWHyperLink::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                        DWORD mapId) {
  if (mapId != 0) return FALSE;
  switch (msg) {
    case WM_DRAWITEM + UCW_REFLECT_BASE:
      Draw(*reinterpret_cast<const DRAWITEMSTRUCT *>(lParam));
      result = TRUE;
      return TRUE;
    case WM_SETCURSOR:
      SetCursor(LoadCursorA(nullptr, IDC_HAND));
      result = TRUE;
      return TRUE;
    case WM_MOUSEMOVE:
      result = CallPreviousProc(msg, wParam, lParam);
      if (IsWindowEnabled(hwnd) && !m_hover) {
        TRACKMOUSEEVENT tme{sizeof tme, TME_LEAVE, hwnd, 0};
        TrackMouseEvent(&tme);
        ::InvalidateRect(hwnd, nullptr, TRUE);
      }
      RelayToTip(msg, wParam, lParam);
      m_hover = 1;
      return TRUE;
    case WM_MOUSELEAVE: {
      m_hover = 0;
      POINT pt{};
      ::GetCursorPos(&pt);
      ::ScreenToClient(hwnd, &pt);
      RelayToTip(WM_MOUSEMOVE, 0, MAKELPARAM(static_cast<WORD>(pt.x), static_cast<WORD>(pt.y)));
      if (IsWindowEnabled(hwnd)) ::InvalidateRect(hwnd, nullptr, TRUE);
      result = 0;
      return TRUE;
    }
    case WM_LBUTTONDOWN: {
      result = CallPreviousProc(msg, wParam, lParam);
      UCString url;
      GetURL(url);
      ShellExecuteA(ucwGetMainWnd(), "open", url, nullptr, nullptr, SW_SHOWNORMAL);
      return TRUE;
    }
    case WM_DESTROY:
      if (static_cast<HWND>(m_toolTip) && IsWindow(m_toolTip)) DestroyWindow(m_toolTip);
      return FALSE;
    default:
      return DefaultReflectionHandler(hwnd, msg, wParam, lParam, result);
  }
}
