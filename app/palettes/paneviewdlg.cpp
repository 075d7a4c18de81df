/*
 * Stacked panes are shown, enabled, measured and moved here through plain window calls, a pane's
 * height being worked out from its children's rectangles mapped into its client area. Messages
 * come in through ProcessWindowMessage, which tries two cases of its own, owner drawing and a
 * finished list pick, and otherwise hands over to the dialog base. Showing, enabling and fitting
 * do nothing while the pane has no window.
 */
#include "app/palettes/paneviewdlg.h"

#include <algorithm>

#include "platform/res/qvres.h"

namespace {

void enableTree(HWND parent, int enable) {
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    ::EnableWindow(child, enable ? TRUE : FALSE);
    // Disabling only the direct children would leave the windows inside them with their own
    // enabled state and look, so the walk goes down each level.
    enableTree(child, enable);
  }
}

}  // namespace

CWPaneViewDlg::CWPaneViewDlg() { SetModule(qvResGetModule()); }

void CWPaneViewDlg::ShowPane(int show) {
  if (m_hWnd) ::ShowWindow(m_hWnd, show ? SW_SHOWNA : SW_HIDE);
}

void CWPaneViewDlg::EnableChildren(int enable) {
  if (m_hWnd) enableTree(m_hWnd, enable);
}

void FitPaneHeight(CWPaneViewDlg &pane) {
  HWND hwnd = pane;
  if (!hwnd) return;
  RECT united{0, 0, 0, 0};
  bool any = false;
  for (HWND child = GetWindow(hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    // The style, not the shown state: a hidden pane still measures what it would show.
    if (!(GetWindowLongA(child, GWL_STYLE) & WS_VISIBLE) || GetParent(child) != hwnd) continue;
    RECT r;
    ::GetWindowRect(child, &r);
    MapWindowPoints(nullptr, hwnd, reinterpret_cast<POINT *>(&r), 2);
    // The first child seeds the union. Starting from the zero rectangle would pull the pane's
    // origin into it.
    if (!any) {
      united = r;
      any = true;
    } else {
      united.left = std::min(united.left, r.left);
      united.top = std::min(united.top, r.top);
      united.right = std::max(united.right, r.right);
      united.bottom = std::max(united.bottom, r.bottom);
    }
  }
  const bool empty = !any || united.right <= united.left || united.bottom <= united.top;
  RECT now;
  ::GetWindowRect(hwnd, &now);
  // Measured from the client top, not from the topmost child: children spanning 10 to 120 with a
  // margin of 7 give 127.
  const int height = empty ? 1 : united.bottom + pane.GetBottomMargin();
  SetWindowPos(hwnd, nullptr, 0, 0, now.right - now.left, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int IsDescendantWindow(HWND window, HWND handle) {
  if (!window || !handle) return 0;
  // The walk starts at the parent, so a window does not count as its own descendant.
  for (HWND up = GetParent(handle); up; up = GetParent(up))
    if (up == window) return 1;
  return 0;
}

void SetPanePosition(HWND window, int x, int y) {
  SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

RECT WindowRectIn(HWND window, HWND host) {
  RECT r;
  GetWindowRect(window, &r);
  MapWindowPoints(nullptr, host, reinterpret_cast<POINT *>(&r), 2);
  return r;
}

int WindowHeight(HWND window) {
  RECT r;
  GetWindowRect(window, &r);
  return r.bottom - r.top;
}

BOOL CWPaneViewDlg::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) {
  if (msg == WM_DRAWITEM && hwnd == m_hWnd && map == 0) {
    BOOL handled = FALSE;
    const LRESULT drawn = ReflectNotifications(hwnd, nullptr, msg, wParam, lParam, handled);
    if (handled) {
      result = drawn;
      return TRUE;
    }
  }
  if (msg == WM_COMMAND && hwnd == m_hWnd && map == 0 && HIWORD(wParam) == CBN_SELENDOK) {
    // A pick from a pane's list gives the keyboard back to the page, so the next key is a tool's again.
    const BOOL handled = UCWDialogImplT<UCWindow>::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
    const HWND list = reinterpret_cast<HWND>(lParam);
    HWND main = ucwGetMainWnd();
    // Checked after the base has run the handlers: if one of them moved the focus elsewhere, it
    // stays there.
    if (main && list && ::GetFocus() == list) ::SetFocus(main);
    return handled;
  }
  return UCWDialogImplT<UCWindow>::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}
