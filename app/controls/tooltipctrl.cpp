/*
 * Turns each call into a message to the system's tool-tip window. The methods that concern a
 * single tool have ToolOf build the record that names it, and the control finds a tool by its
 * window and id, so adding, moving and deleting must be given the same pair. Mouse moves reach the
 * tip through RelayEvent, either as the message being handled or made up from the pointer's
 * present position.
 */
#include "app/controls/tooltipctrl.h"

#include <cstring>

int UCWToolTipCtrl::Create(HWND owner, DWORD style) {
  return UCWControl::Create(owner, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, WS_POPUP | style, 0, 0);
}

void UCWToolTipCtrl::DestroyTip() {
  HWND h = m_hWnd;
  // An owned popup is destroyed together with its owner, so the handle may already be dead here.
  if (h && IsWindow(h)) ::DestroyWindow(h);
  m_hWnd = nullptr;
}

TOOLINFOA UCWToolTipCtrl::ToolOf(HWND window, UINT id) const {
  TOOLINFOA ti{};
  ti.cbSize = sizeof ti;
  if (id) {
    ti.hwnd = window;
    ti.uId = id;
  } else {
    // TTF_IDISHWND says that uId holds a window handle. Since id 0 selects this form, an area of a
    // window needs an id other than 0.
    ti.uFlags = TTF_IDISHWND;
    ti.hwnd = GetParent(window);
    ti.uId = reinterpret_cast<UINT_PTR>(window);
  }
  ti.hinst = ResolveModule();
  return ti;
}

BOOL UCWToolTipCtrl::AddTool(HWND window, const char *text, const RECT *rect, UINT id) {
  TOOLINFOA ti = ToolOf(window, id);
  if (rect) ti.rect = *rect;
  ti.lpszText = const_cast<char *>(text);
  return static_cast<BOOL>(SendMessageA(m_hWnd, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti)));
}

void UCWToolTipCtrl::DelTool(HWND window, UINT id) {
  TOOLINFOA ti = ToolOf(window, id);
  SendMessageA(m_hWnd, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&ti));
}

void UCWToolTipCtrl::NewToolRect(HWND window, UINT id, const RECT &rect) {
  TOOLINFOA ti = ToolOf(window, id);
  ti.rect = rect;
  SendMessageA(m_hWnd, TTM_NEWTOOLRECTA, 0, reinterpret_cast<LPARAM>(&ti));
}

void UCWToolTipCtrl::Activate(BOOL active) { SendMessageA(m_hWnd, TTM_ACTIVATE, active, 0); }
void UCWToolTipCtrl::RelayEvent(MSG *msg) { SendMessageA(m_hWnd, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(msg)); }
void UCWToolTipCtrl::RelayMouseMove(HWND window, WPARAM wParam, LPARAM lParam) {
  const DWORD pos = GetMessagePos();
  // The position packs two signed 16-bit values. The casts to short keep the sign on monitors left
  // of or above the primary one: 0xFFF6 becomes -10, not 65526.
  MSG m{window, WM_MOUSEMOVE, wParam, lParam, static_cast<DWORD>(GetMessageTime()),
        POINT{static_cast<short>(LOWORD(pos)), static_cast<short>(HIWORD(pos))}};
  RelayEvent(&m);
}

void UCWToolTipCtrl::RelayPointer(HWND window) {
  POINT screen, client;
  ::GetCursorPos(&screen);
  // ScreenToClient converts in place, and the message needs both forms: client coordinates in
  // lParam, screen coordinates in its point.
  client = screen;
  ::ScreenToClient(window, &client);
  MSG m{window, WM_MOUSEMOVE, 0, MAKELPARAM(client.x, client.y), static_cast<DWORD>(GetTickCount()), screen};
  RelayEvent(&m);
}

int UCWToolTipCtrl::SetMaxTipWidth(int width) {
  return static_cast<int>(SendMessageA(m_hWnd, TTM_SETMAXTIPWIDTH, 0, width));
}
void UCWToolTipCtrl::UpdateTip() { SendMessageA(m_hWnd, TTM_UPDATE, 0, 0); }
int UCWToolTipCtrl::GetToolCount() const {
  return m_hWnd ? static_cast<int>(SendMessageA(m_hWnd, TTM_GETTOOLCOUNT, 0, 0)) : 0;
}

int UCWToolTipCtrl::GetTextWidth(const char *text) const {
  HDC dc = GetDC(m_hWnd);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(m_hWnd, WM_GETFONT, 0, 0)));
  SIZE size{};
  GetTextExtentPoint32A(dc, text, static_cast<int>(std::strlen(text)), &size);
  // The font belongs to the tip, so the old one is selected again before the context is released.
  SelectObject(dc, old);
  ReleaseDC(m_hWnd, dc);
  return size.cx;
}
