/*
 * Keeps a list of page windows in step with the control's tabs, so one index serves both. A user's
 * click comes back from the parent as a reflected notification and a program's choice comes
 * through SetCurSel; both end in ShowOnly.
 */
#include "app/controls/ucwtabctrl.h"

UCWTabCtrl::~UCWTabCtrl() { m_pages.SetSize(0); }

BOOL UCWTabCtrl::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                      DWORD mapId) {
  if (mapId != 0) return FALSE;
  if (msg == WM_NOTIFY + UCW_REFLECT_BASE && reinterpret_cast<const NMHDR *>(lParam)->code == TCN_SELCHANGE) {
    OnSelChange();
    result = 0;
    return TRUE;
  }
  return DefaultReflectionHandler(hwnd, msg, wParam, lParam, result);
}

int UCWTabCtrl::InsertPage(HWND page, const char *text, int index) {
  if (!m_hWnd) return 0;
  if (index == -1) index = static_cast<int>(SendMessageA(m_hWnd, TCM_GETITEMCOUNT, 0, 0));
  TCITEMA item{};
  item.mask = TCIF_TEXT;
  item.pszText = const_cast<char *>(text ? text : "");
  // The control may put the tab elsewhere than asked (past the end: last); the page goes where it went.
  const int at = static_cast<int>(
      SendMessageA(m_hWnd, TCM_INSERTITEMA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)));
  // Leaving before the page list is touched keeps tabs and pages paired.
  if (at < 0) return 0;
  RECT area;
  ::GetClientRect(m_hWnd, &area);
  SendMessageA(m_hWnd, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
  if (page) {
    // MoveWindow expects coordinates of the page's parent, which need not be the tab control.
    MapWindowPoints(m_hWnd, ::GetParent(page), reinterpret_cast<POINT *>(&area), 2);
    ::MoveWindow(page, area.left, area.top, area.right - area.left, area.bottom - area.top, FALSE);
  }
  // A null page takes a slot too; otherwise later pages would slip onto the wrong tabs.
  m_pages.InsertAt(std::min(at, m_pages.GetSize()), page);
  return 1;
}

void UCWTabCtrl::ShowOnly(int index) {
  for (int i = 0; i < m_pages.GetSize(); ++i) {
    HWND page = m_pages[i];
    if (!page) continue;
    if (i == index)
      ::SetWindowPos(page, nullptr, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE);
    else
      ::ShowWindow(page, SW_HIDE);
  }
}

// TCM_SETCURSEL sends no TCN_SELCHANGE, so the pages are switched here.
void UCWTabCtrl::SetCurSel(int index) {
  ShowOnly(index);
  SendMessageA(m_hWnd, TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
}

// The control has already changed its selection when it notifies.
void UCWTabCtrl::OnSelChange() { ShowOnly(static_cast<int>(SendMessageA(m_hWnd, TCM_GETCURSEL, 0, 0))); }
