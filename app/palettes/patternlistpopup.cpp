/*
 * Two pattern popups build their child windows, lay them out and turn button commands into menus,
 * dialogs and a changed list. The shared base keeps a copy of the chosen entry for the owner to
 * read, and runs the polygon settings with closing on deactivation suspended. The brush popup adds
 * a set button, a mode box and a one-row list of the current pattern, and calls UpdateControls
 * whenever the set may have changed. The shape and the current pattern are to be given before the
 * window is created, because CreateChildren reads them.
 */
#include "app/palettes/patternlistpopup.h"

#include <algorithm>

#include "app/dialogs/patternlistsettingsdlg.h"
#include "app/shell/baseapp.h"
#include "app/tools/brushpattern.h"
#include "common/window/ucwenv.h"
#include "platform/res/qvres.h"

// The pointer is shared with the list, so the shape has to outlive the popup's use of it.
void CWPatternListPopup::SetShape(CBrushShapeParam *shape) {
  m_shape = shape;
  m_list.m_polygon = shape;
}

int CWPatternListPopup::GetChosen(PATTERNFILEINFO &out) const {
  if (!m_hasChoice) return 0;
  out = m_chosen;
  return 1;
}

void CWPatternListPopup::EditPolygon() {
  // The dialog takes the activation, which would otherwise close the popup under it. The former
  // value is put back rather than a fixed 1, so nested suspensions keep working.
  const int32_t kept = m_closeOnDeactivate;
  m_closeOnDeactivate = 0;
  const int changed = m_list.EditPolygon(ucwGetMainWnd());
  m_closeOnDeactivate = kept;
  if (changed == 1) SetListEdited(1);
}

void CWPatternListPopup::MakePolygonButton(UCWFlatButton &button, int id, int x, int y, int width, int height,
                                           uint32_t style) {
  MakeButton(button, id, x, y, width, height, style, 0, 0);
  UCString caption, text;
  caption.LoadStringA(15546);
  text.LoadStringA(15547);
  button.SetText(caption, 0);
  ::SetWindowTextA(button, text);
  if (HFONT font = QueryDialogUIFont()) ::SendMessageA(button, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
}

int CWPatternListPopup::TakeChoice(int index) {
  // A copy, so the choice can still be read when the list's contents change afterwards.
  m_chosen = m_list.GetItemInfo(index);
  m_hasChoice = 1;
  return 1;
}

CWBrushPatternListPopup::CWBrushPatternListPopup(const CPatternFilePathArray &folders) {
  for (int i = 0; i < folders.GetSize(); ++i)
    if (const UCFilePath *folder = folders.GetAt(i)) m_list.m_folders.push_back(*folder);
  // The order of the folders matters: the second one is taken as the installed folder.
  if (folders.GetSize() > 1 && folders.GetAt(1)) m_list.m_installedFolder = *folders.GetAt(1);
}

void CWBrushPatternListPopup::SetCurrentPattern(const PATTERNFILEINFO &current) {
  m_currentInfo = current;
  m_hasCurrent = 1;
}

void CWBrushPatternListPopup::CreateChildren() {
  MakeStatusBar();
  HFONT font = QueryDialogUIFont();
  const auto withFont = [font](HWND w) {
    if (w && font) ::SendMessageA(w, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
  };
  MakeButton(m_setButton, kSetButton, 3, 5, 100, 24, 0x82000008u, 0, 4660);
  withFont(m_setButton);
  MakeButton(m_settings, kSettingsButton, 106, 5, 24, 24, UCWFB_TOGGLE, 20321, 4661);
  MakeButton(m_menu, kMenuButton, 130, 5, 24, 24, 0, 20060, 4100);
  // The height of 132 includes the dropped list. The box and the polygon button share one place in
  // the row, and UpdateControls shows one of them at a time.
  m_modeBox = ::CreateWindowExA(0, "COMBOBOX", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST, 178, 7, 100,
                                22 * 6, m_hWnd, reinterpret_cast<HMENU>(static_cast<intptr_t>(kModeBox)), nullptr, nullptr);
  withFont(m_modeBox);
  // Each row carries its mode as item data, which OnPatternMode reads back. The box is unsorted,
  // so row and mode agree and m_patternMode can serve as the row to select.
  for (int mode = 0; mode < 4; ++mode) {
    UCString text;
    text.LoadStringA(static_cast<UINT>(16100 + mode));
    const LRESULT at = ::SendMessageA(m_modeBox, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.GetStr()));
    ::SendMessageA(m_modeBox, CB_SETITEMDATA, static_cast<WPARAM>(at), mode);
  }
  ::SendMessageA(m_modeBox, CB_SETCURSEL, static_cast<WPARAM>(m_patternMode), 0);
  MakePolygonButton(m_polygonButton, kPolygonButton, 178, 7, 100, 22, UCWFB_FRAME);
  UCString label;
  label.LoadStringA(15545);
  m_label = ::CreateWindowExA(0, "STATIC", label, WS_CHILD | WS_VISIBLE, 3, 49, 80, 14, m_hWnd,
                              reinterpret_cast<HMENU>(static_cast<intptr_t>(kCurrentLabel)), nullptr, nullptr);
  withFont(m_label);
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  m_current.m_polygon = m_list.m_polygon;
  // The pattern in use is drawn as the set's patterns are.
  m_current.SetViewMode(m_list.GetViewMode(), 0);
  // The count check keeps the entry from being added twice if the children are made again.
  if (m_hasCurrent && m_current.GetCount() == 0) m_current.AppendItem(m_currentInfo);
  m_current.Create(m_hWnd, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, kCurrentList, "", 83, 32,
                   std::max(0, int(client.right) - 86), 48);
  // The list takes what is left between the top rows and the status bar: a client height of 200
  // with a bar of 20 leaves 200 - 83 - 20 = 97. Too small a window gives 0, never a negative size.
  MakeList(3, kListTop, std::max(0, int(client.right) - 6), std::max(0, int(client.bottom) - kListTop - StatusHeight()));
  UpdateControls();
}

void CWBrushPatternListPopup::LayoutChildren(int width, int height) {
  if (static_cast<HWND>(m_current)) ::MoveWindow(m_current, 83, 32, std::max(0, width - 86), 48, TRUE);
  if (static_cast<HWND>(m_list))
    ::MoveWindow(m_list, 3, kListTop, std::max(0, width - 6), std::max(0, height - kListTop - StatusHeight()), TRUE);
}

void CWBrushPatternListPopup::UpdateControls() {
  // The kind of set decides everything here: a set on disk gets the mode box, any other kind the
  // polygon button, and without a set the set button is disabled.
  const int kind = m_list.GetCurrentSet().kind;
  if (m_modeBox) ::ShowWindow(m_modeBox, kind == PATTERNSET_DISK ? SW_SHOW : SW_HIDE);
  if (HWND polygon = m_polygonButton) ::ShowWindow(polygon, kind == PATTERNSET_DISK ? SW_HIDE : SW_SHOW);
  if (HWND set = m_setButton) {
    ::EnableWindow(set, kind != PATTERNSET_NONE);
    m_setButton.SetText(m_list.GetCurrentSet().name, 0);
    ::InvalidateRect(set, nullptr, TRUE);
  }
}

void CWBrushPatternListPopup::OnPatternMode() {
  const LRESULT at = ::SendMessageA(m_modeBox, CB_GETCURSEL, 0, 0);
  // CB_ERR is negative: no row is selected.
  if (at < 0) return;
  const int mode = static_cast<int>(::SendMessageA(m_modeBox, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
  if (mode == m_patternMode) return;
  m_patternMode = mode;
  // Drawing with a whole set needs a pattern to start from, so an empty selection becomes the
  // first entry. An empty set stays unselected.
  if (mode != 0 && m_list.GetSelected() < 0 && m_list.GetCount() > 0) {
    m_list.SetSelected(0);
    m_list.Invalidate();
  }
}

void CWBrushPatternListPopup::OnCommand(int id) {
  POINT at;
  ::GetCursorPos(&at);
  const int32_t kept = m_closeOnDeactivate;
  switch (id) {
    case kMenuButton:
      m_closeOnDeactivate = 0;
      m_list.OnContextMenu(at.x, at.y, 0);
      m_closeOnDeactivate = kept;
      break;
    case kSetButton:
      m_list.ChooseSet(TPM_LEFTALIGN | TPM_TOPALIGN, at, m_list.m_noDefaultSet, m_patternMode != 0);
      UpdateControls();
      break;
    case kSettingsButton:
      m_settings.SetCheck(0, 1);
      OpenSettings();
      UpdateControls();
      break;
    case kPolygonButton:
      EditPolygon();
      // The one-row list draws the same polygon from images of its own, which still show the old
      // corners.
      m_current.DropPolygonImages();
      m_current.Invalidate();
      break;
    default: return;
  }
  // The menus and dialogs above run message loops in which the popup may be hidden or destroyed,
  // so the window is tested again before it gets the focus.
  if (m_hWnd && IsWindow(m_hWnd) && IsWindowVisible(m_hWnd)) ::SetFocus(m_hWnd);
}

BOOL CWBrushPatternListPopup::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                                   DWORD map) {
  // The mode box is taken as it changes, not through the buttons' commands.
  if (hwnd == m_hWnd && msg == WM_COMMAND && LOWORD(wParam) == kModeBox) {
    if (HIWORD(wParam) == CBN_SELCHANGE) OnPatternMode();
    // The box's other notifications end here too, so OnCommand never sees its id.
    result = 0;
    return TRUE;
  }
  return CWPatternListPopup::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}

// ---- the fixed shapes

void CWFixedPatternListPopup::GetMinSize(SIZE &size) {
  SIZE list{0, 0};
  m_list.CalcSize(list, 1, 0, 0);
  // The inverse of the layout below: 3 pixels on each side of the list, the dialog frame twice,
  // and 24 for the button. A list of 100 by 150 with frames of 3 asks for 112 by 186.
  size = SIZE{list.cx + 6 + 2 * ::GetSystemMetrics(SM_CXDLGFRAME), list.cy + 6 + 2 * ::GetSystemMetrics(SM_CYDLGFRAME) + 24};
}

void CWFixedPatternListPopup::CreateChildren() {
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  // The 30 pixels are the margins of 3 above and below the list plus the button's 24.
  // LayoutChildren repeats these numbers, so both change together.
  MakeList(3, 3, std::max(0, int(client.right) - 6), std::max(0, int(client.bottom) - 30));
  MakePolygonButton(m_polygonButton, kPolygonButton, 0, client.bottom - 24, client.right, 24, UCWFB_TEXTLEFT);
}

void CWFixedPatternListPopup::LayoutChildren(int width, int height) {
  if (static_cast<HWND>(m_list)) ::MoveWindow(m_list, 3, 3, std::max(0, width - 6), std::max(0, height - 30), TRUE);
  if (static_cast<HWND>(m_polygonButton)) ::MoveWindow(m_polygonButton, 0, height - 24, width, 24, TRUE);
}

void CWFixedPatternListPopup::OnCommand(int id) {
  if (id != kPolygonButton) return;
  EditPolygon();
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
  // The dialog starts on the list's set only when that set is on disk; otherwise it keeps its own
  // default.
  if (m_list.GetCurrentSet().kind == PATTERNSET_DISK) {
    dialog.m_currentSet = before;
    dialog.m_currentSetKind = before.installed;
  }
  const int32_t kept = m_closeOnDeactivate;
  m_closeOnDeactivate = 0;
  dialog.DoModal(ucwGetMainWnd());
  m_closeOnDeactivate = kept;
  running = 0;
  // The same folder as before reloads the earlier set, another existing folder is taken over, and
  // a set that is gone falls back to a null set. The test for an empty path keeps two unknown
  // folders from counting as the same one.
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
  // The layout is marked stale before the scroll bar is updated, since the number of entries may
  // have changed.
  m_list.m_layoutValid = 0;
  m_list.UpdateScrollBar();
  m_list.Invalidate();
  if (m_hWnd && IsWindow(m_hWnd) && IsWindowVisible(m_hWnd)) ::SetFocus(m_hWnd);
}
