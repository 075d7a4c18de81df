/*
 * Ties a popup window to its pane container, passing on size changes, notices and destruction. The
 * container asks back through CPaneHost for the active tab, so m_activeTab must be up to date
 * before a layout. The view mode is kept under the popup's name in the settings. Focus moving out
 * of the popup and its panes destroys the window.
 */
#include "app/palettes/panecontainerpopup.h"

#include <algorithm>

#include "app/palettes/monitorfit.h"
#include "app/shell/baseapp.h"
#include "app/shell/userenvironment.h"
#include "app/windows/palettewindow.h"
#include "common/pref/ucregkey.h"

CPaneContainerPopup::CPaneContainerPopup(uint32_t kind, const char *name) {
  SetKind(kind);
  SetName(name ? name : "");
}

// Virtual calls still reach this class's OnDestroy here; from the base destructor they would not,
// and m_container would be gone.
CPaneContainerPopup::~CPaneContainerPopup() {
  // Destroyed here, so that the panes go while the container is still whole.
  if (m_hWnd && IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
}

void CPaneContainerPopup::ResetControls() {
  m_container.SetCreated(1);
  m_container.AttachHost(this);
  CPopupWindow::ResetControls();
}

void CPaneContainerPopup::Popup(CBaseControl *owner, int show) {
  // Kept hidden until it has been moved, so that it never shows at the place the base gave it.
  CPopupWindow::Popup(owner, SW_HIDE);
  MoveWindowToPoint(m_hWnd, nullptr);
  if (show) {
    ::ShowWindow(m_hWnd, SW_SHOW);
    ::SetFocus(m_hWnd);
  }
}

void CPaneContainerPopup::PopupFor(HWND parent, int show) {
  CPopupWindow::PopupFor(parent, SW_HIDE);
  MoveWindowToPoint(m_hWnd, nullptr);
  if (show) {
    ::ShowWindow(m_hWnd, SW_SHOW);
    ::SetFocus(m_hWnd);
  }
}

BOOL CPaneContainerPopup::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                               DWORD map) {
  if (msg == WM_KILLFOCUS && hwnd == m_hWnd) {
    // The default handling comes first, as the window may be destroyed below.
    result = DefWindowProc(msg, wParam, lParam);
    HWND gaining = reinterpret_cast<HWND>(wParam);
    bool inside = gaining == hwnd;
    for (int i = 0; !inside && i < m_container.GetPaneCount(); ++i)
      if (CWPaneViewDlg *view = m_container.GetPaneView(i))
        inside = gaining == *view || IsDescendantWindow(*view, gaining);
    if (!inside && !m_keepOpen && CloseOnFocusLoss()) ::DestroyWindow(hwnd);
    return TRUE;
  }
  return CPopupWindow::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}

SIZE CPaneContainerPopup::GetFullSize() const {
  RECT r{};
  if (m_hWnd) ::GetWindowRect(m_hWnd, &r);
  return SIZE{r.right - r.left, r.bottom - r.top};
}

// Answers 0 without a settings folder; loading then leaves the mode as it is and saving writes
// nothing.
int CPaneContainerPopup::OpenSettingsKey(UCRegKey &key, int mode) const {
  const UCFilePath *root = GetAppSettingsFolder();
  return root ? key.Open(*root, MakeRegKeyPath("Data", GetName()), static_cast<uint16_t>(mode)) : 0;
}

void CPaneContainerPopup::LoadSettings() {
  UCRegKey key;
  if (OpenSettingsKey(key, UCRegKey::kRead)) m_container.LoadViewMode(key);
}

void CPaneContainerPopup::SaveSettings() {
  UCRegKey key;
  if (OpenSettingsKey(key, UCRegKey::kWrite)) m_container.SaveViewMode(key);
}

void CPaneContainerPopup::OnSizing(SIZE &client, int edge) {
  CPopupWindow::OnSizing(client, edge);
  // Capped after the base, so that its changes to the size are limited too.
  client.cx = std::min<LONG>(client.cx, PANE_HOST_MAX_WIDTH);
  client.cy = std::min<LONG>(client.cy, PANE_HOST_MAX_HEIGHT);
}

void CPaneContainerPopup::OnSize(int width, int height) {
  CPopupWindow::OnSize(width, height);
  m_container.FitPanesToClient(SIZE{width, height});
}

void CPaneContainerPopup::OnDestroy() {
  // The panes go while their host and strip still exist; only then is the strip taken out.
  m_container.DestroyAllPanes();
  m_container.AttachHost(nullptr);
  CPopupWindow::OnDestroy();
}

int CPaneContainerPopup::OnControlNotify(CBaseControl *control, int sent, int code, CONTROLNOTIFY *record) {
  if (!sent) {
    UCTArray<PANEVIEWSTATE> *states = GetPaneViewStates();
    if (states && m_container.OnCaptionNotify(control, code, states)) return 1;
  } else if (m_container.IsTabStrip(control) && m_container.GetViewMode() == 2 && code == 1) {
    // The strip has already moved on while m_activeTab still names the old tab: going from 0 to 1,
    // pane 0 is asked whether it can be left.
    const int previous = m_activeTab;
    CWPaneViewDlg *leaving = nullptr;
    for (int i = 0; i < m_container.GetPaneCount(); ++i)
      if (m_container.GetPane(i).tabIndex == previous) leaving = m_container.GetPaneView(i);
    if (leaving && m_container.GetSelectedTab() != previous && !leaving->CanLeave()) {
      // Selecting the old tab notifies again; the selection then equals previous, so CanLeave is
      // not asked twice.
      m_container.SelectTab(previous);
      return 1;
    }
    // Set before the layout, which selects the host's active tab and would otherwise go back to
    // the old one.
    SetActiveTabIndex(m_container.GetSelectedTab());
    m_container.ExpandTabs();
    ApplyLayout();
    for (int i = 0; i < m_container.GetPaneCount(); ++i)
      if (m_container.GetPane(i).tabIndex == m_activeTab)
        if (CWPaneViewDlg *view = m_container.GetPaneView(i)) view->OnActivated();
    return 1;
  } else if (PaneHostTabNotify(m_container, *this, control, code)) {
    return 1;
  }
  return CPopupWindow::OnControlNotify(control, sent, code, record);
}
