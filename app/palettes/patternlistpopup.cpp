#include "app/palettes/patternlistpopup.h"

#include <algorithm>

#include "app/dialogs/patternlistsettingsdlg.h"
#include "app/tools/brushpattern.h"
#include "common/window/ucwenv.h"
#include "platform/res/qvres.h"

void CWPatternListPopup::SetShape(CBrushShapeParam *shape) {
  m_shape = shape;
  m_list.m_polygon = shape;
}

int CWPatternListPopup::GetChosen(PATTERNFILEINFO &out) const {
  if (!m_hasChoice) return 0;
  out = m_chosen;
  return 1;
}

int CWPatternListPopup::TakeChoice(int index) {
  m_chosen = m_list.GetItemInfo(index);
  m_hasChoice = 1;
  return 1;
}

CWBrushPatternListPopup::CWBrushPatternListPopup(const CPatternFilePathArray &folders) {
  for (int i = 0; i < folders.GetSize(); ++i)
    if (const UCFilePath *folder = folders.GetAt(i)) m_list.m_folders.push_back(*folder);
  if (folders.GetSize() > 1 && folders.GetAt(1)) m_list.m_installedFolder = *folders.GetAt(1);
}

void CWBrushPatternListPopup::ResetControls() {
  CWPatternListPopup::ResetControls();
  if (!m_hWnd || static_cast<HWND>(m_settings)) return;
  HWND button = CreateWindowExA(0, "BUTTON", "", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 106, 5, 24, 24, m_hWnd,
                                reinterpret_cast<HMENU>(static_cast<intptr_t>(kSettingsButton)), nullptr, nullptr);
  if (!button) return;
  m_settings.Attach(button);
  m_settings.LoadIcon(20321, 0, qvResGetModuleHandle("qvwRes"));
  UCString tip;
  tip.LoadStringA(4661);
  m_settings.SetToolTip(tip, 0);
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  OnSize(client.right, client.bottom);
}

void CWBrushPatternListPopup::OnSize(int width, int height) {
  CWPatternListPopup::OnSize(width, height);
  if (static_cast<HWND>(m_list))
    ::MoveWindow(static_cast<HWND>(m_list), 3, kListTop, std::max(0, width - 6), std::max(0, height - kListTop - 3),
                 TRUE);
}

void CWBrushPatternListPopup::OpenSettings() {
  // One at a time in the whole program.
  static int running = 0;
  if (running) return;
  running = 1;
  PATTERNSETFILEINFO before;
  m_list.GetPatternSet(before);
  // Taken now: the dialog may move or delete the folder.
  UCFilePath was;
  GetPatternSetFolder(before, was);
  UCFilePath user, installed;
  GetUserBrushPatternFolder(user);
  GetInstalledBrushPatternFolder(installed);
  CWPatternListSettingsDlg dialog(installed, user);
  if (m_list.GetCurrentSet().kind == PATTERNSET_DISK) {
    dialog.m_currentSet = before;
    dialog.m_currentSetKind = before.installed;
  }
  const int32_t kept = m_keepOpen;
  SetKeepOpen(1);
  dialog.DoModal(ucwGetMainWnd());
  SetKeepOpen(kept);
  running = 0;
  if (m_list.GetCurrentSet().kind == PATTERNSET_DISK) {
    const PATTERNSETFILEINFO &chosen = dialog.m_currentSet;
    UCFilePath now;
    GetPatternSetFolder(chosen, now);
    if (!was.IsEmpty() && was == now)
      m_list.SetPatternSet(&before);
    else if (!chosen.path.IsEmpty() && chosen.path.IsExistence() == 1)
      m_list.SetPatternSet(&chosen);
    else
      m_list.SetPatternSet(nullptr);
    m_list.Sort();
  }
  m_list.m_layoutValid = 0;
  m_list.UpdateScrollBar();
  m_list.Invalidate();
  if (m_hWnd && IsWindow(m_hWnd) && IsWindowVisible(m_hWnd)) ::SetFocus(static_cast<HWND>(m_list));
}

BOOL CWBrushPatternListPopup::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                                   DWORD map) {
  if (hwnd == m_hWnd && msg == WM_DRAWITEM && wParam == kSettingsButton) {
    BOOL handled = FALSE;
    result = ReflectNotifications(hwnd, nullptr, msg, wParam, lParam, handled);
    if (handled) return TRUE;
  }
  if (hwnd == m_hWnd && msg == WM_COMMAND && LOWORD(wParam) == kSettingsButton && HIWORD(wParam) == BN_CLICKED) {
    BOOL handled = FALSE;
    ReflectNotifications(hwnd, nullptr, msg, wParam, lParam, handled);
    m_settings.SetCheck(0, 1);
    OpenSettings();
    result = 0;
    return TRUE;
  }
  return CWPatternListPopup::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}
