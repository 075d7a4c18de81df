#include "app/palettes/patternlistpopup.h"

#include <algorithm>

#include "app/dialogs/patternlistsettingsdlg.h"
#include "app/shell/baseapp.h"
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

void CWBrushPatternListPopup::CreateChildren() {
  MakeStatusBar();
  MakeButton(m_settings, kSettingsButton, 106, 5, 24, 24, UCWFB_TOGGLE, 20321, 4661);
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  MakeList(3, kListTop, std::max(0, int(client.right) - 6), std::max(0, int(client.bottom) - kListTop - StatusHeight()));
}

void CWBrushPatternListPopup::LayoutChildren(int width, int height) {
  if (static_cast<HWND>(m_list))
    ::MoveWindow(static_cast<HWND>(m_list), 3, kListTop, std::max(0, width - 6),
                 std::max(0, height - kListTop - StatusHeight()), TRUE);
}

void CWBrushPatternListPopup::OnCommand(int id) {
  if (id != kSettingsButton) return;
  m_settings.SetCheck(0, 1);
  OpenSettings();
}

// ---- the fixed shapes

void CWFixedPatternListPopup::GetMinSize(SIZE &size) {
  SIZE list{0, 0};
  m_list.CalcSize(list, 1, 0, 0);
  size = SIZE{list.cx + 6 + 2 * ::GetSystemMetrics(SM_CXDLGFRAME), list.cy + 6 + 2 * ::GetSystemMetrics(SM_CYDLGFRAME) + 24};
}

void CWFixedPatternListPopup::CreateChildren() {
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  MakeList(3, 3, std::max(0, int(client.right) - 6), std::max(0, int(client.bottom) - 30));
  MakeButton(m_polygonButton, kPolygonButton, 0, client.bottom - 24, client.right, 24, UCWFB_TEXTLEFT, 0, 0);
  UCString caption;
  caption.LoadStringA(15547);
  ::SetWindowTextA(m_polygonButton, caption);
  if (HFONT font = QueryDialogUIFont()) ::SendMessageA(m_polygonButton, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
}

void CWFixedPatternListPopup::LayoutChildren(int width, int height) {
  if (static_cast<HWND>(m_list)) ::MoveWindow(m_list, 3, 3, std::max(0, width - 6), std::max(0, height - 30), TRUE);
  if (static_cast<HWND>(m_polygonButton)) ::MoveWindow(m_polygonButton, 0, height - 24, width, 24, TRUE);
}

void CWFixedPatternListPopup::OnCommand(int id) {
  if (id != kPolygonButton) return;
  const int32_t kept = m_closeOnDeactivate;
  m_closeOnDeactivate = 0;
  const int changed = m_list.EditPolygon(ucwGetMainWnd());
  m_closeOnDeactivate = kept;
  if (changed == 1) SetListEdited(1);
  if (m_hWnd && IsWindow(m_hWnd)) ::SetFocus(m_hWnd);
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
  const int32_t kept = m_closeOnDeactivate;
  m_closeOnDeactivate = 0;
  dialog.DoModal(ucwGetMainWnd());
  m_closeOnDeactivate = kept;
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
  if (m_hWnd && IsWindow(m_hWnd) && IsWindowVisible(m_hWnd)) ::SetFocus(m_hWnd);
}
