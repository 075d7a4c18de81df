/*
 * Shows a font name on a button, coloured by whether the program's font list holds it, and lets a
 * popup change it. CreatePopup builds a popup from that list and the shared settings. When the
 * popup reports that its window is gone, ProcessWindowMessage calls OnPopupClosed, which saves
 * view, sort and size, takes over the selected font and tells the parent. The popup object
 * outlives its window, until the next CreatePopup or the button's end, so its list can still be
 * asked for the selection.
 */
#include "app/dialogs/fontlistbutton.h"

#include <cstring>
#include <new>
#include <vector>

#include "app/shell/baseapp.h"
#include "common/base/ucexception.h"
#include "common/window/ucwenv.h"
#include "common/window/ucwfontlist.h"
#include "platform/ulw/ulerror.h"

// The comparison is exact, case included. A null name, no application or no font list all answer
// 0.
int IsFontInstalled(const char *name) {
  CBaseApp *app = GetApp();
  UCWFontList *fonts = app ? app->GetFontList() : nullptr;
  if (!fonts || !name) return 0;
  for (int i = 0; i < fonts->GetSize(); ++i)
    if (std::strcmp(fonts->GetAt(i).faceName, name) == 0) return 1;
  return 0;
}

FONTLISTPOPUP_SETTINGS &FontListPopupSettings() {
  static FONTLISTPOPUP_SETTINGS settings;
  return settings;
}

CWFontListPopup::CWFontListPopup() {
  SetViewButtons({{45120, 20175, 31033, 1}, {45121, 20176, 31034, 2}, {45122, 20177, 31035, 3}}, 103);
}

CWFontListButton::~CWFontListButton() { delete m_popup; }

int CWFontListButton::IsFontInstalled() const { return ::IsFontInstalled(m_fontName); }

// Null counts as an empty name. The member is set first because IsFontInstalled reads it to pick
// the colour. Without a window nothing is repainted, so the name may be set before one is
// attached.
void CWFontListButton::SetFontName(const char *name) {
  m_fontName = name ? name : "";
  const COLORREF colour = IsFontInstalled() ? ::GetSysColor(COLOR_BTNTEXT) : RGB(255, 0, 0);
  SetTextColor(colour, 0);
  SetHotTextColor(colour, 0);
  SetText(m_fontName, 0);
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CWFontListButton::CreatePopup(const std::u16string &sample) {
  if (!m_hWnd) return;
  UCWideString text(sample.c_str());
  if (sample.empty()) {
    UCString fallback;
    fallback.LoadStringA(4952);
    text = UCWideString(fallback.IsEmpty() ? "Aa" : static_cast<const char *>(fallback));
  }
  // Cleared between delete and new: if building the popup throws, the destructor must not delete
  // the old one again.
  delete m_popup;
  m_popup = nullptr;
  m_popup = new CWFontListPopup;
  const FONTLISTPOPUP_SETTINGS &s = FontListPopupSettings();
  m_popup->GetList().SetViewMode(s.viewMode, 0);
  m_popup->GetList().SetSortMode(s.sortMode, 0);
  m_popup->SetSize(s.size.cx, s.size.cy);
  std::vector<CFontListCtrl::FONTINFO> faces;
  CBaseApp *app = GetApp();
  if (UCWFontList *fonts = app ? app->GetFontList() : nullptr)
    for (int i = 0; i < fonts->GetSize(); ++i) faces.push_back({fonts->GetAt(i).faceName, text});
  m_popup->GetList().SetFonts(faces);
  if (!m_fontName.IsEmpty()) m_popup->GetList().SelectFont(m_fontName);
  RECT r;
  ::GetWindowRect(m_hWnd, &r);
  // The x passed is the button's middle: edges at 110 and 230 give 170, and a popup 300 wide then
  // starts at 20.
  m_popup->Popup(m_hWnd, 0, (r.left + r.right) / 2, r.bottom, 2, 0);
}

void CWFontListButton::OnPopupClosed() {
  FONTLISTPOPUP_SETTINGS &s = FontListPopupSettings();
  CWThumbnailListCtrl<CFontListCtrl> &list = m_popup->GetList();
  // Saved ahead of the selection test, so a popup closed with nothing selected is remembered too.
  s.viewMode = list.GetViewMode();
  s.sortMode = list.GetSortKind();
  s.size = SIZE{m_popup->m_width, m_popup->m_height};
  CFontListCtrl::FONTINFO chosen;
  if (!list.GetSelectedFont(chosen)) return;
  SetFontName(chosen.name);
  HWND self = m_hWnd;
  if (HWND parent = self ? ::GetParent(self) : nullptr)
    ::SendMessageA(parent, WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(self), kNotifyChosen), reinterpret_cast<LPARAM>(self));
}

BOOL CWFontListButton::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                            DWORD map) {
  if (hwnd == m_hWnd && msg == WM_COMMAND && LOWORD(wParam) == 0 && HIWORD(wParam) == LISTPOPUP_DESTROYED &&
      m_popup && reinterpret_cast<HWND>(lParam) == static_cast<HWND>(*m_popup)) {
    // Kept for the handlers below, which put the old name back when taking over the choice fails.
    // The message counts as handled either way.
    const UCString before = m_fontName;
    try {
      OnPopupClosed();
    } catch (UCException &e) {
      m_fontName = before;
      if (e.GetErrorCode()) e.doAlert(ucwGetMainWnd());
    } catch (std::bad_alloc &) {
      m_fontName = before;
      UCException(8, UC_ALERT_SYSTEM_ERROR).doAlert(ucwGetMainWnd());
    } catch (...) {
      m_fontName = before;
      if (const DWORD last = ulGetLastError())
        UCException(static_cast<int>(last), UC_ALERT_SYSTEM_ERROR).doAlert(ucwGetMainWnd());
    }
    result = 0;
    return TRUE;
  }
  return UCWFlatButton::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}
