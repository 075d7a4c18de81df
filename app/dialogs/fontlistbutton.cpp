#include "app/dialogs/fontlistbutton.h"

#include <cstring>
#include <vector>

#include "app/shell/baseapp.h"
#include "common/window/ucwfontlist.h"

int IsFontInstalled(const char *name) {
  CBaseApp *app = GetApp();
  UCWFontList *fonts = app ? app->GetFontList() : nullptr;
  if (!fonts || !name) return 0;
  for (int i = 0; i < fonts->GetSize(); ++i)
    if (std::strcmp(fonts->GetAt(i).faceName, name) == 0) return 1;
  return 0;
}

void CWFontListButton::SetFontName(const char *name) {
  m_fontName = name ? name : "";
  SetTextColor(IsFontInstalled(m_fontName) ? ::GetSysColor(COLOR_BTNTEXT) : RGB(255, 0, 0), 0);
  SetText(m_fontName, 0);
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CWFontListButton::CreatePopup() {
  if (!m_hWnd) return;
  m_popup.PopupFor(m_hWnd, SW_SHOW);
}

void CFontListPopup::ResetControls() {
  HWND button = m_button;
  RECT below{0, 0, 240, 20};
  if (button) ::GetWindowRect(button, &below);
  const int width = std::max<int>(below.right - below.left, 200), height = 260;
  ::MoveWindow(m_hWnd, below.left, below.bottom, width, height, FALSE);
  std::vector<CFontListCtrl::FONTINFO> faces;
  CBaseApp *app = GetApp();
  if (UCWFontList *fonts = app ? app->GetFontList() : nullptr)
    for (int i = 0; i < fonts->GetSize(); ++i) faces.push_back({fonts->GetAt(i).faceName, UCWideString(u"Aa")});
  m_list.SetFonts(faces);
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  if (!m_list.IsValid()) m_list.Create(m_hWnd, WS_CHILD | WS_VISIBLE, 0, 1, "", 0, 0, client.right, client.bottom);
  m_list.SelectFont(m_button.GetFontName());
  CPopupWindow::ResetControls();
}

void CFontListPopup::Choose() {
  CFontListCtrl::FONTINFO chosen;
  if (!m_list.GetSelectedFont(chosen)) return;
  m_button.SetFontName(chosen.name);
  HWND button = m_button;
  if (HWND parent = button ? ::GetParent(button) : nullptr)
    ::SendMessageA(parent, WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(button), CWFontListButton::kNotifyChosen),
                   reinterpret_cast<LPARAM>(button));
  if (m_hWnd) ::DestroyWindow(m_hWnd);
}

int CFontListPopup::DefProc(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result) {
  if (msg == WM_COMMAND && LOWORD(wParam) == 1 && HIWORD(wParam) == TLN_CLICK) {
    Choose();
    result = 0;
    return 1;
  }
  return CPopupWindow::DefProc(msg, wParam, lParam, result);
}
