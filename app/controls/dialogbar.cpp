#include "app/controls/dialogbar.h"

#include <algorithm>

#include "common/pref/ucregkey.h"
#include "common/window/ucwenv.h"

namespace {

constexpr LONG kStyleMask = 0x3FBFFFFF;  // without WS_POPUP, WS_CHILD and WS_DLGFRAME

void putInt(unsigned char *p, int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(u >> (8 * i));
}

int32_t getInt(const unsigned char *p) {
  uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(p[i]) << (8 * i);
  return static_cast<int32_t>(u);
}

SIZE windowSize(HWND h) {
  RECT r{};
  if (h) ::GetWindowRect(h, &r);
  return SIZE{r.right - r.left, r.bottom - r.top};
}

}  // namespace

void ucwWriteDialogBarPlacement(UCRegKey &key, const char *label, const UCWDialogBarPlacement &p) {
  unsigned char block[kDialogBarPlacementSize];
  const int32_t fields[7] = {p.rect.left, p.rect.top, p.rect.right, p.rect.bottom, p.visible, p.docked, p.dockAtBottom};
  for (int i = 0; i < 7; ++i) putInt(block + 4 * i, fields[i]);
  key.SetValue(block, kDialogBarPlacementSize, label);
}

int ucwReadDialogBarPlacement(UCRegKey &key, const char *label, UCWDialogBarPlacement &p) {
  unsigned char block[kDialogBarPlacementSize];
  if (!key.GetValue(block, kDialogBarPlacementSize, label)) return 0;
  p.rect = RECT{getInt(block), getInt(block + 4), getInt(block + 8), getInt(block + 12)};
  p.visible = getInt(block + 16);
  p.docked = getInt(block + 20);
  p.dockAtBottom = getInt(block + 24);
  return 1;
}

int UCWDialogBarBase::AddBar(UCWDialogBar *bar, UCWModelessDialogImplT<UCWindow> *dialog, UCWMessageLoop *loop,
                             HWND frame, int id, int dockAtBottom, int style, const char *title) {
  m_bars.Add(bar);
  if (bar->Create(this, dialog, loop, frame, id, dockAtBottom, style, title)) return 1;
  m_bars.RemoveAt(m_bars.GetSize() - 1);
  return 0;
}

UCWDialogBar::~UCWDialogBar() {
  if (m_captionFont) DeleteObject(m_captionFont);
}

int UCWDialogBar::Create(UCWDialogBarBase *manager, UCWModelessDialogImplT<UCWindow> *dialog, UCWMessageLoop *loop,
                         HWND frame, int id, int dockAtBottom, int style, const char *title) {
  m_manager = manager;
  m_dialog = dialog;
  m_loop = loop;
  m_frame = UCWWindowT<UCWindow>(frame);
  m_id = id;
  m_dockAtBottom = dockAtBottom;
  m_style = style;
  return UCWWindowImplT<UCWindow>::Create(frame, WS_POPUP | WS_CLIPCHILDREN | WS_DLGFRAME, 0, 0, title, CW_USEDEFAULT,
                                          CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT);
}

LRESULT UCWDialogBar::Notify(UINT code, RECT &rect) {
  UCWDIALOGBARNOTIFY n{{m_hWnd, static_cast<UINT_PTR>(m_id), code}, rect};
  const LRESULT r = SendMessageA(m_frame, WM_NOTIFY, static_cast<WPARAM>(m_id), reinterpret_cast<LPARAM>(&n));
  rect = n.rect;
  return r;
}

RECT UCWDialogBar::GetDockArea() {
  RECT area{};
  ::GetClientRect(m_frame, &area);
  Notify(UCW_DIALOGBAR_DOCKAREA, area);
  return area;
}

void UCWDialogBar::Dock(const int *x) {
  const LONG style = GetWindowLongA(m_hWnd, GWL_STYLE);
  if (style & WS_CHILD) return;
  m_floating = 0;
  SetWindowLongA(m_hWnd, GWL_STYLE, (style & kStyleMask) | LONG{WS_CHILD});
  ::SetParent(m_hWnd, m_frame);
  SetWindowLongPtrA(m_hWnd, GWLP_ID, m_id);
  const SIZE dlg = windowSize(m_dialog ? static_cast<HWND>(*m_dialog) : nullptr);
  const int width = dlg.cx + (DockedOnly() ? 0 : kGripper), height = dlg.cy;
  const RECT area = GetDockArea();
  const int top = m_dockAtBottom ? area.bottom - height : area.top;
  ::SetWindowPos(m_hWnd, nullptr, x ? *x : 0, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  if (m_dialog && IsWindow(*m_dialog))
    ::SetWindowPos(*m_dialog, nullptr, DockedOnly() ? 0 : kGripper, 0, 0, 0, SWP_NOZORDER | SWP_NOSIZE | SWP_NOACTIVATE);
  // A new parent shows the bar and its dialog afresh.
  ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  RECT none{};
  Notify(UCW_DIALOGBAR_LAYOUT, none);
}

void UCWDialogBar::Float(const POINT *screen) {
  const LONG style = GetWindowLongA(m_hWnd, GWL_STYLE);
  if (!(style & WS_CHILD) || DockedOnly()) return;
  m_floating = 1;
  SetWindowLongA(m_hWnd, GWL_STYLE, (style & kStyleMask) | static_cast<LONG>(WS_POPUP | WS_DLGFRAME));
  ::SetParent(m_hWnd, nullptr);
  const SIZE dlg = windowSize(m_dialog ? static_cast<HWND>(*m_dialog) : nullptr);
  const int width = dlg.cx + 2 * GetSystemMetrics(SM_CXDLGFRAME);
  const int height = dlg.cy + 2 * GetSystemMetrics(SM_CYDLGFRAME) + kCaption;
  UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED;
  if (!screen) flags |= SWP_NOMOVE;
  ::SetWindowPos(m_hWnd, nullptr, screen ? screen->x : 0, screen ? screen->y : 0, width, height, flags);
  if (m_dialog && IsWindow(*m_dialog))
    ::SetWindowPos(*m_dialog, nullptr, 0, kCaption, 0, 0, SWP_NOZORDER | SWP_NOSIZE | SWP_NOACTIVATE);
  // A new parent shows the bar and its dialog afresh.
  ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  RECT none{};
  Notify(UCW_DIALOGBAR_LAYOUT, none);
}

void UCWDialogBar::GetPlacement(UCWDialogBarPlacement &p) const {
  RECT r{};
  ::GetWindowRect(m_hWnd, &r);
  const bool docked = IsDocked();
  if (docked) MapWindowPoints(nullptr, m_frame, reinterpret_cast<POINT *>(&r), 2);
  p = UCWDialogBarPlacement{r, ::IsWindowVisible(m_hWnd) ? 1 : 0, docked ? 1 : 0, m_dockAtBottom};
}

void UCWDialogBar::SetPlacement(const UCWDialogBarPlacement &p) {
  m_dockAtBottom = p.dockAtBottom;
  if (p.docked || DockedOnly()) Dock(nullptr);
  else Float(nullptr);
  if (!IsRectEmpty(&p.rect))
    ::SetWindowPos(m_hWnd, nullptr, p.rect.left, p.rect.top, 0, 0, SWP_NOZORDER | SWP_NOSIZE | SWP_NOACTIVATE);
  ::ShowWindow(m_hWnd, p.visible ? SW_SHOWNA : SW_HIDE);
}

void UCWDialogBar::RecalcDockPosition() {
  if (!IsDocked()) return;
  const RECT area = GetDockArea();
  RECT r{};
  ::GetWindowRect(m_hWnd, &r);
  MapWindowPoints(nullptr, m_frame, reinterpret_cast<POINT *>(&r), 2);
  const int top = m_dockAtBottom ? area.bottom - (r.bottom - r.top) : area.top;
  ::SetWindowPos(m_hWnd, nullptr, r.left, top, 0, 0, SWP_NOZORDER | SWP_NOSIZE | SWP_NOACTIVATE);
}

RECT UCWDialogBar::CloseBox() const {
  RECT c{};
  ::GetClientRect(m_hWnd, &c);
  return RECT{c.right - kCaption, 0, c.right, kCaption};
}

void UCWDialogBar::SetCloseState(int hot, int pressed) {
  if (hot == m_closeHot && pressed == m_closePressed) return;
  m_closeHot = hot;
  m_closePressed = pressed;
  ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void UCWDialogBar::DragStep(POINT p) {
  if (p.x == m_last.x && p.y == m_last.y) return;
  RECT area = GetDockArea();
  const bool noArea = IsRectEmpty(&area);
  MapWindowPoints(m_frame, nullptr, reinterpret_cast<POINT *>(&area), 2);
  RECT bar{};
  ::GetWindowRect(m_hWnd, &bar);
  const int h = bar.bottom - bar.top, w = bar.right - bar.left;
  const int edge = m_dockAtBottom ? area.bottom : area.top;
  const int dx = p.x - m_last.x, dy = p.y - m_last.y;
  const bool inX = p.x >= area.left - kDockSlack && p.x <= area.right + kDockSlack;
  if (m_floating) {
    if (!noArea && inX && bar.top >= edge - h / 2 && bar.top <= edge) {
      POINT at = p;
      ::ScreenToClient(m_frame, &at);
      const int x = at.x;
      Dock(&x);
      ::SetCapture(m_hWnd);
      return;  // the last pointer stays that of the step before
    }
    ::SetWindowPos(m_hWnd, nullptr, bar.left + dx, bar.top + dy, 0, 0, SWP_NOZORDER | SWP_NOSIZE | SWP_NOACTIVATE);
  } else if (noArea || (inX && p.y >= edge - h && p.y <= edge + h)) {
    POINT corner{bar.left + dx, bar.top};
    ::ScreenToClient(m_frame, &corner);
    RECT client = bar;
    MapWindowPoints(nullptr, m_frame, reinterpret_cast<POINT *>(&client), 2);
    const int x = std::max<int>(0, std::min<int>(corner.x, (area.right - area.left) - w));
    RECT to{x, client.top, x + w, client.bottom};
    if (!Notify(UCW_DIALOGBAR_SLIDING, to))
      ::SetWindowPos(m_hWnd, nullptr, to.left, to.top, 0, 0, SWP_NOZORDER | SWP_NOSIZE | SWP_NOACTIVATE);
  } else {
    Float(&p);
    ::SetCapture(m_hWnd);
  }
  m_last = p;
}

void UCWDialogBar::Paint(HDC dc) {
  RECT c{};
  ::GetClientRect(m_hWnd, &c);
  HDC mem = CreateCompatibleDC(dc);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, std::max<LONG>(c.right, 1), std::max<LONG>(c.bottom, 1));
  HGDIOBJ oldBitmap = SelectObject(mem, bitmap);
  FillRect(mem, &c, GetSysColorBrush(COLOR_BTNFACE));
  const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW), light = GetSysColor(COLOR_BTNHIGHLIGHT);
  if (m_floating) {
    RECT strip{0, 0, c.right, kCaption};
    HBRUSH s = CreateSolidBrush(shadow);
    FillRect(mem, &strip, s);
    DeleteObject(s);
    RECT box = CloseBox();
    if (m_closeHot || m_closePressed) {
      const COLORREF hi = GetSysColor(COLOR_HIGHLIGHT);
      const int a = m_closePressed ? 140 : 70;
      auto mix = [&](int shift) { return (((hi >> shift) & 0xFF) * a + ((shadow >> shift) & 0xFF) * (255 - a)) / 256; };
      HBRUSH fill = CreateSolidBrush(RGB(mix(0), mix(8), mix(16)));
      FillRect(mem, &box, fill);
      DeleteObject(fill);
      HBRUSH frame = CreateSolidBrush(hi);
      FrameRect(mem, &box, frame);
      DeleteObject(frame);
    }
    HPEN pen = CreatePen(PS_SOLID, 2, (m_closeHot || m_closePressed) ? RGB(230, 230, 230) : RGB(32, 32, 32));
    HGDIOBJ oldPen = SelectObject(mem, pen);
    MoveToEx(mem, box.right - 10, box.top + 3, nullptr);
    LineTo(mem, box.right - 4, box.bottom - 5);
    MoveToEx(mem, box.right - 10, box.bottom - 5, nullptr);
    LineTo(mem, box.right - 4, box.top + 3);
    SelectObject(mem, oldPen);
    DeleteObject(pen);
    char title[256] = "";
    const int n = GetWindowTextA(m_hWnd, title, sizeof title);
    HGDIOBJ oldFont = m_captionFont ? SelectObject(mem, m_captionFont) : nullptr;
    SetBkMode(mem, TRANSPARENT);
    ::SetTextColor(mem, RGB(32, 32, 32));
    RECT text{2, 0, box.left - 2, kCaption};
    DrawTextA(mem, title, n, &text, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
    if (oldFont) SelectObject(mem, oldFont);
  } else if (!DockedOnly()) {
    RECT g{3, 3, kGripper - 2, c.bottom - 2};
    HPEN hiPen = CreatePen(PS_SOLID, 1, light), loPen = CreatePen(PS_SOLID, 1, shadow);
    HGDIOBJ oldPen = SelectObject(mem, hiPen);
    MoveToEx(mem, g.left, g.bottom - 1, nullptr);
    LineTo(mem, g.left, g.top);
    LineTo(mem, g.right - 1, g.top);
    SelectObject(mem, loPen);
    LineTo(mem, g.right - 1, g.bottom - 1);
    LineTo(mem, g.left, g.bottom - 1);
    SelectObject(mem, oldPen);
    DeleteObject(hiPen);
    DeleteObject(loPen);
  }
  BitBlt(dc, 0, 0, c.right, c.bottom, mem, 0, 0, SRCCOPY);
  SelectObject(mem, oldBitmap);
  DeleteObject(bitmap);
  DeleteDC(mem);
}

BOOL UCWDialogBar::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                        DWORD mapId) {
  if (mapId != 0) return FALSE;
  const POINT client{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  POINT screen = client;
  ::ClientToScreen(hwnd, &screen);
  const RECT box = CloseBox();
  result = 0;
  switch (msg) {
    case WM_CREATE: {
      // Without its dialog the bar stays hidden and empty, neither docked nor floating.
      if (!m_dialog || !m_dialog->Create(m_loop, hwnd)) return TRUE;
      LOGFONTA lf{};
      NONCLIENTMETRICSA ncm{};
      ncm.cbSize = sizeof ncm;
      if (SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0)) lf = ncm.lfSmCaptionFont;
      lf.lfHeight = -12;
      m_captionFont = CreateFontIndirectA(&lf);
      if (DockedOnly()) Dock(nullptr);
      else Float(nullptr);
      ::ShowWindow(*m_dialog, SW_SHOWNA);
      return TRUE;
    }
    case WM_ERASEBKGND:
      Paint(reinterpret_cast<HDC>(wParam));
      result = 1;
      return TRUE;
    case WM_SETCURSOR:
      if (LOWORD(lParam) != HTCLIENT) return FALSE;
      result = TRUE;
      return TRUE;
    case WM_LBUTTONDOWN:
      if (m_floating && PtInRect(&box, client)) {
        m_closing = 1;
        SetCloseState(1, 1);
        ::SetCapture(hwnd);
      } else if ((m_floating && client.y < kCaption) || (!m_floating && !DockedOnly() && client.x < kGripper)) {
        m_dragging = 1;
        m_last = screen;
        ::SetCapture(hwnd);
      }
      return TRUE;
    case WM_MOUSEMOVE: {
      TRACKMOUSEEVENT tme{sizeof tme, TME_LEAVE, hwnd, 0};
      TrackMouseEvent(&tme);
      if (m_closing) {
        const int inside = PtInRect(&box, client) ? 1 : 0;
        SetCloseState(inside, inside);
      } else if (m_dragging) {
        DragStep(screen);
      } else {
        const bool grip = !m_floating && !DockedOnly() && client.x < kGripper;
        SetCursor(LoadCursorA(nullptr, grip ? IDC_SIZEALL : IDC_ARROW));
        if (m_floating) SetCloseState(PtInRect(&box, client) ? 1 : 0, 0);
      }
      return TRUE;
    }
    case WM_LBUTTONUP:
      if (m_closing) {
        m_closing = 0;
        ::ReleaseCapture();
        const bool inside = PtInRect(&box, client) != 0;
        SetCloseState(inside ? 1 : 0, 0);
        if (inside) ::ShowWindow(hwnd, SW_HIDE);
      } else if (m_dragging) {
        m_dragging = 0;
        m_last = POINT{};
        ::ReleaseCapture();
      }
      return TRUE;
    case WM_LBUTTONDBLCLK:
      if (m_floating && client.y < kCaption && !PtInRect(&box, client)) {
        const int x = 0;
        Dock(&x);
      }
      return TRUE;
    case WM_MOUSELEAVE:
      if (!m_closing) SetCloseState(0, m_closePressed);
      return TRUE;
    case WM_WINDOWPOSCHANGING: {
      const auto *pos = reinterpret_cast<const WINDOWPOS *>(lParam);
      HWND main = ucwGetMainWnd();
      // The main frame keeps its active caption while a floating bar is activated.
      if (!(pos->flags & (SWP_NOZORDER | SWP_NOACTIVATE)) && main && main != hwnd)
        SendMessageA(main, WM_NCACTIVATE, ucwIsModalDlgVisible() ? FALSE : TRUE, 0);
      return FALSE;
    }
    case WM_DESTROY:
      if (m_dialog && IsWindow(*m_dialog)) ::DestroyWindow(*m_dialog);
      if (m_captionFont) DeleteObject(m_captionFont);
      m_captionFont = nullptr;
      return FALSE;
  }
  return FALSE;
}
