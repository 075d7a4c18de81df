#include "app/shell/helppopup.h"

#include <algorithm>
#include <type_traits>

#include "app/commands/hiddenmenus.h"
#include "app/controls/menumap.h"
#include "app/palettes/colorctrlview.h"
#include "app/palettes/colorpalette.h"
#include "app/palettes/layerpalette.h"
#include "app/palettes/layerview.h"
#include "app/palettes/tooloptionpalette.h"
#include "app/shell/appmenumap.h"
#include "app/shell/baseapp.h"
#include "app/shell/userenvironment.h"
#include "app/tools/selectobjecttool.h"
#include "common/pref/ucregkey.h"
#include "common/resource/ucstringresource.h"
#include "common/window/ucwenv.h"
#include "common/window/ucwfontlist.h"

namespace {

constexpr int kCaption = 16;

UCString loadText(int id) {
  UCString text;
  if (UCStringResource *table = ucGetStringResource()) table->LoadStringA(text, id);
  return text;
}

// One menu's explanation of the command; the main menu's path leaves out its top-level menu.
template <class Map>
bool explainedBy(int id, UCString &title, UCString &tip, UCString &reason) {
  const Map map;
  if (!map.GetCommandPath(title, id, std::is_same_v<Map, CAppMenuMap>, false)) return false;
  map.GetCommandTexts(&tip, &reason, id);
  return true;
}

// The first of the menus that knows the command explains it.
template <class... Maps>
bool explainedByAny(int id, UCString &title, UCString &tip, UCString &reason) {
  return (explainedBy<Maps>(id, title, tip, reason) || ...);
}

UCString reasonText(const UCString &reason) {
  UCString text = loadText(59998);
  text += "\n\n";
  text += reason;
  return text;
}

int openKey(UCRegKey &key, uint16_t mode) {
  CBaseApp *app = GetApp();
  return app && app->GetUserEnvironment() &&
         key.Open(app->GetUserEnvironment()->GetPreferenceFolder(), MakeRegKeyPath("Data", "HelpPopup"), mode);
}

}  // namespace

int HelpPopupHitTest(const RECT &w, POINT pt) {
  const RECT close{w.right - 1 - kCaption, w.top + 1, w.right - 1, w.top + 1 + kCaption};
  if (PtInRect(&close, pt)) return HTCLOSE;
  const LONG x = pt.x, y = pt.y;
  if (x >= w.left && x <= w.right && y >= w.top && y <= w.top + 6)
    return x <= w.left + 10 ? HTTOPLEFT : x < w.right - 10 ? HTTOP : HTTOPRIGHT;
  if (x >= w.left && x <= w.right && y >= w.bottom - 6 && y <= w.bottom)
    return x <= w.left + 10 ? HTBOTTOMLEFT : x >= w.right - 10 ? HTBOTTOMRIGHT : HTBOTTOM;
  if (y >= w.top && y <= w.bottom && x >= w.left && x <= w.left + 6)
    return y <= w.top + 10 ? HTTOPLEFT : y >= w.bottom - 10 ? HTBOTTOMLEFT : HTLEFT;
  if (y >= w.top && y <= w.bottom && x >= w.right - 6 && x <= w.right)
    return y <= w.top + 10 ? HTTOPRIGHT : y >= w.bottom - 10 ? HTBOTTOMRIGHT : HTRIGHT;
  const RECT band{w.left + 1, w.top + 1, w.right - 1, w.top + 1 + kCaption};
  return PtInRect(&band, pt) ? static_cast<int>(HTCAPTION) : 0;
}

CWHelpPopup::CWHelpPopup() = default;

CWHelpPopup::~CWHelpPopup() {
  if (CBaseApp *app = GetApp()) app->RemoveIdleHandler(this);
  if (IsValid()) ::DestroyWindow(m_hWnd);
  ReleaseFonts();
}

void CWHelpPopup::ReleaseFonts() {
  if (m_ownFonts)
    for (HFONT f : {m_titleFont, m_tipFont, m_reasonFont, m_linkFont})
      if (f) DeleteObject(f);
  m_titleFont = m_tipFont = m_reasonFont = m_linkFont = nullptr;
  m_ownFonts = false;
}

void CWHelpPopup::GetWndClassInfo(WNDCLASSEXA &wc) {
  UCWWindowImplT<UCWindow>::GetWndClassInfo(wc);
  wc.hIcon = LoadIconA(wc.hInstance, MAKEINTRESOURCEA(126));
  wc.hIconSm = wc.hIcon;
}

int CWHelpPopup::Create(HWND owner) {
  // It shows beside an open menu and what the pointer rests on: it must never take the keys from them.
  return UCWWindowImplT<UCWindow>::Create(owner, WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, WS_EX_NOACTIVATE, 0, "",
                                          CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT);
}

void CWHelpPopup::LoadPlacement() {
  RECT client{};
  HWND mdi = ucwGetClientWnd();
  if (mdi) {
    ::GetClientRect(mdi, &client);
    MapWindowPoints(mdi, nullptr, reinterpret_cast<POINT *>(&client), 2);
  }
  m_placement = RECT{client.right - HELPPOPUP_MIN_SIZE, client.top, client.right, client.top + HELPPOPUP_MIN_SIZE};
  UCRegKey key;
  if (!openKey(key, UCRegKey::kRead)) return;
  key.GetValue(m_placement, "WindowRect");
  if (m_placement.right - m_placement.left < HELPPOPUP_MIN_SIZE) m_placement.right = m_placement.left + HELPPOPUP_MIN_SIZE;
  if (m_placement.bottom - m_placement.top < HELPPOPUP_MIN_SIZE) m_placement.bottom = m_placement.top + HELPPOPUP_MIN_SIZE;
}

void CWHelpPopup::SavePlacement() {
  UCRegKey key;
  if (openKey(key, UCRegKey::kWrite)) key.SetValue(m_placement, "WindowRect");
}

void CWHelpPopup::ShowPopup(bool show) {
  if (!IsValid() || (::IsWindowVisible(m_hWnd) != FALSE) == show) return;
  if (show) {
    LoadPlacement();
    ::SetWindowPos(m_hWnd, nullptr, m_placement.left, m_placement.top, m_placement.right - m_placement.left,
                 m_placement.bottom - m_placement.top, SWP_NOZORDER | SWP_NOACTIVATE);
    ::ShowWindow(m_hWnd, SW_SHOWNA);
    ::UpdateWindow(m_hWnd);
  } else {
    ::GetWindowRect(m_hWnd, &m_placement);
    SavePlacement();
    ::ShowWindow(m_hWnd, SW_HIDE);
  }
}

void CWHelpPopup::ShowCommandHelp(int id) {
  // Filled aside: an item no menu knows keeps the page of the previous command, even when it repaints.
  UCString title, tip, reason;
  CBaseApp *app = GetApp();
  CUserEnvironment *env = app ? app->GetUserEnvironment() : nullptr;
  if (env && id >= 60000 && id < 60000 + env->GetRecentPathCount()) {
    title = loadText(30080);
    StripMenuText(title, false);
    tip = loadText(60000);
  } else if (app && id >= 61000 && id < 61000 + app->CountDocWindows(0)) {
    title = loadText(60003);
    tip = loadText(60001);
  } else {
    // The palettes' and the layer list's menus show with the frame as their owner: their items come
    // here as the main menu's do.
    if (!explainedByAny<CAppMenuMap, CLayerNewBitmapMenuMap, CLayerNewSelectMenuMap, CLayerNewRulerMenuMap,
                        CLayerNewGuideMenuMap, CToolOptionMenuMap, CMaterialMenuMap, CColorViewMenuMap,
                        CColorCtrlMenuMap, CRulerConnectMenuMap, CLayerVisibleMenuMap, CLayerSelectMenuMap,
                        CLayerMenuMap>(id, title, tip, reason))
      return;
  }
  UCString why;
  if (app && (app->QueryCommandState(id) & 1))
    reason.Empty();
  else if (app && app->GetCommandDisabledText(id, why))
    reason = why;  // the command's own word on what is missing now
  m_title = title;
  m_tip = tip;
  m_reason = reason;
  m_link.Empty();
  m_scrollPos = 0;
  Layout();
  UpdateScrollBar();
  if (!IsValid()) return;
  if (::IsWindowVisible(m_hWnd))
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
  else
    ShowPopup(true);
}

RECT CWHelpPopup::Block(const RECT &previous, const char *text, HFONT font, int width, bool first) {
  if (!text || !*text) return first ? RECT{10, 10, width - 20, 10} : previous;
  RECT r{10, first ? 10 : previous.bottom + 20, width - 20, 0};
  r.bottom = r.top;
  HDC dc = GetDC(m_hWnd);
  HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
  DrawTextA(dc, text, -1, &r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  if (old) SelectObject(dc, old);
  ReleaseDC(m_hWnd, dc);
  r.right = width - 20;
  return r;
}

void CWHelpPopup::Layout() {
  if (!IsValid()) return;
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  const int width = client.right - client.left, height = client.bottom - client.top;
  m_titleRect = Block(RECT{}, m_title, m_titleFont, width, true);
  m_tipRect = Block(m_titleRect, m_tip, m_tipFont, width, false);
  const UCString reason = m_reason.IsEmpty() ? UCString() : reasonText(m_reason);
  m_reasonRect = Block(m_tipRect, reason, m_reasonFont, width, false);
  m_linkRect = Block(m_reasonRect, m_link, m_linkFont, width, false);
  m_pageHeight = m_linkRect.bottom + 20;
  if (m_pageHeight < height)
    m_scrollPos = 0;
  else if (m_pageHeight < height + m_scrollPos)
    m_scrollPos = m_pageHeight - height;
  m_pageRect = RECT{0, 0, width, std::max(height, static_cast<int>(m_pageHeight))};
}

void CWHelpPopup::UpdateScrollBar() {
  if (!m_scrollBar || !IsValid()) return;
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  info.nMin = 0;
  info.nMax = m_pageHeight;
  info.nPage = static_cast<UINT>(client.bottom);
  info.nPos = m_scrollPos;
  ::SetScrollInfo(m_scrollBar, SB_CTL, &info, TRUE);
  const int cx = GetSystemMetrics(SM_CXVSCROLL);
  ::MoveWindow(m_scrollBar, client.right - cx, 0, cx, client.bottom - GetSystemMetrics(SM_CYHSCROLL), TRUE);
  ::ShowWindow(m_scrollBar, client.bottom < m_pageHeight ? SW_SHOWNA : SW_HIDE);
}

void CWHelpPopup::ScrollBy(int delta) {
  RECT client{};
  if (IsValid()) ::GetClientRect(m_hWnd, &client);
  const int most = std::max(0, static_cast<int>(m_pageHeight - client.bottom));
  m_scrollPos = std::clamp(m_scrollPos + delta, 0, most);
  if (m_scrollBar) ::SetScrollPos(m_scrollBar, SB_CTL, m_scrollPos, TRUE);
  if (IsValid()) {
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    ::UpdateWindow(m_hWnd);
  }
}

void CWHelpPopup::Paint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(m_hWnd, &ps);
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
  FillRect(dc, &client, white);
  DeleteObject(white);
  SetBkMode(dc, TRANSPARENT);
  const UCString reason = m_reason.IsEmpty() ? UCString() : reasonText(m_reason);
  struct Part {
    const UCString &text;
    const RECT &rect;
    HFONT font;
    COLORREF color;
  };
  for (const Part &p : {Part{m_title, m_titleRect, m_titleFont, RGB(0, 0, 0)},
                        Part{m_tip, m_tipRect, m_tipFont, RGB(0, 0, 0)},
                        Part{reason, m_reasonRect, m_reasonFont, RGB(255, 0, 0)},
                        Part{m_link, m_linkRect, m_linkFont, RGB(0, 0, 255)}}) {
    if (p.text.IsEmpty()) continue;
    RECT r = p.rect;
    OffsetRect(&r, 0, -m_scrollPos);
    HGDIOBJ old = p.font ? SelectObject(dc, p.font) : nullptr;
    SetTextColor(dc, p.color);
    DrawTextA(dc, p.text, -1, &r, DT_WORDBREAK | DT_NOPREFIX);
    if (old) SelectObject(dc, old);
  }
  EndPaint(m_hWnd, &ps);
}

RECT CWHelpPopup::CloseButton() const {
  RECT w{};
  ::GetWindowRect(m_hWnd, &w);
  return RECT{w.right - 1 - kCaption, w.top + 1, w.right - 1, w.top + 1 + kCaption};
}

void CWHelpPopup::SetCloseState(int state) {
  if (state == m_closeState) return;
  m_closeState = state;
  PaintFrame();
}

void CWHelpPopup::PaintFrame() {
  if (!IsValid()) return;
  HDC dc = GetWindowDC(m_hWnd);
  if (!dc) return;
  RECT w{};
  ::GetWindowRect(m_hWnd, &w);
  OffsetRect(&w, -w.left, -w.top);
  HBRUSH caption = CreateSolidBrush(GetSysColor(COLOR_ACTIVECAPTION));
  RECT band{1, 1, w.right - 1, 1 + kCaption};
  FillRect(dc, &band, caption);
  DeleteObject(caption);
  if (m_closeState) {
    const COLORREF h = GetSysColor(COLOR_HIGHLIGHT), c = GetSysColor(COLOR_ACTIVECAPTION);
    const int weight = m_closeState == 1 ? 140 : 70;
    auto mix = [&](int shift) {
      return static_cast<BYTE>(((((h >> shift) & 255) * weight) + (((c >> shift) & 255) * (255 - weight))) >> 8);
    };
    HBRUSH hot = CreateSolidBrush(RGB(mix(0), mix(8), mix(16)));
    RECT b{w.right - 1 - kCaption, 2, w.right - 2, 1 + kCaption};
    FillRect(dc, &b, hot);
    DeleteObject(hot);
  }
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_CAPTIONTEXT));
  RECT text{band.left + 4, band.top, band.right - kCaption, band.bottom};
  DrawTextA(dc, m_caption, -1, &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
  FrameRect(dc, &w, black);
  DeleteObject(black);
  ReleaseDC(m_hWnd, dc);
}

BOOL CWHelpPopup::OnIdle() {
  if (!IsValid() || m_closeState == 1) return FALSE;
  if (!::IsWindowVisible(m_hWnd) && m_closeState == 0) return FALSE;
  POINT pt{};
  ::GetCursorPos(&pt);
  const RECT b = CloseButton();
  SetCloseState(PtInRect(&b, pt) ? 2 : 0);
  return FALSE;
}

BOOL CWHelpPopup::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD) {
  switch (msg) {
    case WM_CREATE: {
      if (CBaseApp *app = GetApp()) app->AddIdleHandler(this);
      m_scrollBar = CreateWindowExA(0, "SCROLLBAR", "", static_cast<DWORD>(WS_CHILD) | static_cast<DWORD>(SBS_VERT), 0, 0, GetSystemMetrics(SM_CXVSCROLL), 10,
                                    hwnd, reinterpret_cast<HMENU>(static_cast<intptr_t>(HELPPOPUP_SCROLLBAR)),
                                    ResolveModule(), nullptr);
      const UCString face = loadText(4050);
      UCWFontList fonts;
      m_titleFont = fonts.CreateFont(face, 14, 1, 0, 0, 0, 0, 96);
      if (m_titleFont) {
        m_tipFont = fonts.CreateFont(face, 11, 0, 0, 0, 0, 0, 96);
        m_reasonFont = fonts.CreateFont(face, 11, 1, 0, 0, 0, 0, 96);
        m_linkFont = fonts.CreateFont(face, 11, 1, 0, 1, 0, 0, 96);
        m_ownFonts = true;
      } else {
        // No font in the catalogue: the first UI font serves every block.
        m_titleFont = m_tipFont = m_reasonFont = m_linkFont = QueryDialogUIFont();
      }
      m_caption = loadText(30903);
      StripMenuText(m_caption, false);
      result = 1;
      return TRUE;
    }
    case WM_DESTROY:
      if (CBaseApp *app = GetApp()) app->RemoveIdleHandler(this);
      return FALSE;
    case WM_SIZE:
      Layout();
      UpdateScrollBar();
      result = 0;
      return TRUE;
    case WM_PAINT:
      Paint();
      result = 0;
      return TRUE;
    case WM_ERASEBKGND:
      result = 1;
      return TRUE;
    case WM_GETMINMAXINFO: {
      auto *info = reinterpret_cast<MINMAXINFO *>(lParam);
      info->ptMinTrackSize = POINT{HELPPOPUP_MIN_SIZE, HELPPOPUP_MIN_SIZE};
      result = 0;
      return TRUE;
    }
    case WM_NCCALCSIZE: {
      auto *r = reinterpret_cast<RECT *>(lParam);
      if (wParam) r = &reinterpret_cast<NCCALCSIZE_PARAMS *>(lParam)->rgrc[0];
      r->left += 1;
      r->right -= 1;
      r->bottom -= 1;
      r->top += 1 + kCaption;
      result = 0;
      return TRUE;
    }
    case WM_NCHITTEST: {
      RECT w{};
      ::GetWindowRect(hwnd, &w);
      const int hit = HelpPopupHitTest(w, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      if (!hit) return FALSE;
      result = hit;
      return TRUE;
    }
    case WM_NCPAINT:
      PaintFrame();
      result = 0;
      return TRUE;
    case WM_NCLBUTTONDOWN:
      if (wParam == HTCLOSE) {
        m_closeTracking = true;
        ::SetCapture(hwnd);
        SetCloseState(1);
        result = 0;
        return TRUE;
      }
      if (wParam == HTCAPTION) {
        ::GetWindowRect(hwnd, &m_dragStartRect);
        m_dragStart = m_dragLast = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        m_dragging = true;
        ::SetCapture(hwnd);
        result = 0;
        return TRUE;
      }
      return FALSE;
    case WM_MOUSEMOVE: {
      if (GetCapture() != hwnd) return FALSE;
      POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      ::ClientToScreen(hwnd, &pt);
      if (m_closeTracking) {
        const RECT b = CloseButton();
        SetCloseState(PtInRect(&b, pt) ? 1 : 0);
      } else if (m_dragging && (pt.x != m_dragLast.x || pt.y != m_dragLast.y)) {
        m_dragLast = pt;
        const RECT &s = m_dragStartRect;
        ::MoveWindow(hwnd, s.left + pt.x - m_dragStart.x, s.top + pt.y - m_dragStart.y, s.right - s.left,
                     s.bottom - s.top, TRUE);
      }
      result = 0;
      return TRUE;
    }
    case WM_LBUTTONUP: {
      POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      ::ClientToScreen(hwnd, &pt);
      const bool closing = m_closeTracking;
      m_closeTracking = m_dragging = false;
      if (GetCapture() == hwnd) ::ReleaseCapture();
      if (closing) {
        const RECT b = CloseButton();
        const bool over = PtInRect(&b, pt) != FALSE;
        SetCloseState(0);
        if (over)
          if (CBaseApp *app = GetApp()) app->DispatchCommand(40902);
      }
      result = 0;
      return TRUE;
    }
    case WM_VSCROLL: {
      if (reinterpret_cast<HWND>(lParam) != m_scrollBar) return FALSE;
      SCROLLINFO info{};
      info.cbSize = sizeof info;
      info.fMask = SIF_ALL;
      ::GetScrollInfo(m_scrollBar, SB_CTL, &info);
      switch (LOWORD(wParam)) {
        case SB_LINEUP: ScrollBy(-1); break;
        case SB_LINEDOWN: ScrollBy(1); break;
        case SB_PAGEUP: ScrollBy(-static_cast<int>(info.nPage)); break;
        case SB_PAGEDOWN: ScrollBy(static_cast<int>(info.nPage)); break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: ScrollBy(info.nTrackPos - info.nPos); break;
        case SB_TOP: ScrollBy(-info.nMax); break;
        case SB_BOTTOM: ScrollBy(info.nMax); break;
        default: break;
      }
      result = 0;
      return TRUE;
    }
    case WM_MOUSEWHEEL:
      ScrollBy(GET_WHEEL_DELTA_WPARAM(wParam) < 0 ? 10 : -10);
      result = 0;
      return TRUE;
    default:
      return FALSE;
  }
}
