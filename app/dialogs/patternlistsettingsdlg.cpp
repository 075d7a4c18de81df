/*
 * Runs a resizable dialog with two pattern lists side by side: patterns are copied between them,
 * and sets are created, renamed and deleted on the right. The base class builds the frame, lays it
 * out and turns messages into calls of OnButton, OnBoxChanged and DoListCommand; the derived class
 * supplies the lists and does the work. After a change of set, UpdateState, FillBox and Redraw
 * bring the buttons, drop-down boxes and lists into step. The window's place, the left set, the
 * view modes and the sort kinds go into a static record that outlives the dialog.
 */
#include "app/dialogs/patternlistsettingsdlg.h"

#include <algorithm>
#include <cstring>

#include "app/controls/menu.h"
#include "app/controls/menumap.h"
#include "app/dialogs/tooldialogs.h"
#include "common/base/ucexception.h"
#include "platform/res/qvres.h"

namespace {

constexpr int kLeftPlace = 2275, kRightPlace = 2276;
constexpr int kLeftLabel = 2299, kRightLabel = 2300;
constexpr int kStatusSameFolder = 4954, kLabelInstalled = 4955, kLabelSet = 4956;
constexpr int kDefaultSubFolder = 4790, kNewSetTitle = 4970, kRenameSetTitle = 4971, kProposedSetName = 15543;
constexpr int kBoxWidth = 100;
constexpr WPARAM kIconSmall = 0;
constexpr int kMaxProposals = 998, kMaxSuffix = 99999;

UCString programString(int id) {
  UCString s;
  s.LoadStringA(id);
  return s;
}

// In the dialog's client coordinates, which MoveWindow expects for a child window.
RECT childRect(HWND dialog, HWND child) {
  RECT r{};
  ::GetWindowRect(child, &r);
  POINT a{r.left, r.top}, b{r.right, r.bottom};
  ::ScreenToClient(dialog, &a);
  ::ScreenToClient(dialog, &b);
  return RECT{a.x, a.y, b.x, b.y};
}

// Moves without repainting, because Layout redraws everything once at its end. A control that does
// not exist is passed over.
void moveChild(HWND child, int x, int y, int width, int height) {
  if (child) ::MoveWindow(child, x, y, width, height, FALSE);
}

POINT cursor() {
  POINT p{};
  ::GetCursorPos(&p);
  return p;
}

UCFilePath setFolder(const PATTERNSETFILEINFO &set) {
  UCFilePath folder;
  GetPatternSetFolder(set, folder);
  return folder;
}

// Kept while the program runs.
struct Kept {
  // Empty until a dialog has stored its place; DataToControls then falls back to the minimum size.
  RECT rect{};
  // Meaningful only while hasLeftSet is 1.
  PATTERNSETFILEINFO leftSet;
  int32_t hasLeftSet = 0;
  // In both arrays index 0 is the left list and 1 the right.
  int32_t viewMode[2] = {33, 33};
  int32_t sortKind[2] = {2, 0};
};
Kept &kept() {
  static Kept k;
  return k;
}

}  // namespace

// ---- the frame

CWListSettingsDlgBase::CWListSettingsDlgBase() { SetModule(qvResGetModule()); }

CWListSettingsDlgBase::~CWListSettingsDlgBase() {
  Destroy();
  // Each host deletes its box with itself.
  delete m_leftBoxHost;
  delete m_rightBoxHost;
  // The icon was loaded without LR_SHARED, so it belongs to this object and has to be destroyed
  // here.
  if (m_smallIcon) DestroyIcon(m_smallIcon);
}

void CWListSettingsDlgBase::AttachControls() {
  AttachControl(kLeftMenu, m_leftMenu);
  AttachControl(kRightMenu, m_rightMenu);
  AttachControl(kSetMenu, m_setMenu);
  AttachControl(kDeleteItem, m_deleteItem);
}

// Returns 0 when a list or a box cannot be made. The order matters: the lists are created where
// the placeholders lie, the margins are measured before the window is resized, and Layout needs
// both.
int CWListSettingsDlgBase::DataToControls() {
  const int small = GetSystemMetrics(SM_CXSMICON);
  m_smallIcon = static_cast<HICON>(LoadImageA(qvResGetModule(), MAKEINTRESOURCEA(126), IMAGE_ICON, small, small, 0));
  if (m_smallIcon) SendMessageA(m_hWnd, WM_SETICON, kIconSmall, reinterpret_cast<LPARAM>(m_smallIcon));
  m_status = CreateWindowExA(0, "msctls_statusbar32", "", WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, 0, 0, 0, 0, m_hWnd,
                             reinterpret_cast<HMENU>(static_cast<intptr_t>(kStatusBar)), nullptr, nullptr);

  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  HWND leftPlace = FindDlgItem(kLeftPlace), rightPlace = FindDlgItem(kRightPlace);
  // The two placeholder items mark where the lists go; they are measured, then hidden.
  const RECT left = childRect(m_hWnd, leftPlace), right = childRect(m_hWnd, rightPlace);
  ::ShowWindow(leftPlace, SW_HIDE);
  ::ShowWindow(rightPlace, SW_HIDE);
  if (!CreateLeftList(left) || !CreateRightList(right)) return 0;
  // Distances from the lists to the window's edges as the template has them. Layout keeps them at
  // any size.
  m_marginLeft = left.left;
  m_marginTop = left.top;
  m_marginBottom = client.bottom - left.bottom;
  m_marginRight = client.right - right.right;

  // The boxes take the top and height of the menu button, so the header row lines up.
  const RECT button = childRect(m_hWnd, m_leftMenu);
  const int height = button.bottom - button.top;
  for (int side = 0; side < 2; ++side) {
    auto *box = new CDropDownBox(0);
    box->SetBoxStyle(DROPDOWN_NO_ARROWS, 0);
    auto *host = new CBaseControlWndObject;
    try {
      host->Create(m_hWnd, side ? kRightBox : kLeftBox, box, RECT{0, button.top, kBoxWidth, button.top + height}, 1);
    } catch (...) {
      delete box;
      delete host;
      return 0;
    }
    (side ? m_rightBox : m_leftBox) = box;
    (side ? m_rightBoxHost : m_leftBoxHost) = host;
  }

  HINSTANCE images = qvResGetModuleHandle("qvwRes");
  for (UCWFlatButton *b : {&m_leftMenu, &m_rightMenu, &m_setMenu}) {
    b->LoadIcon(20060, 0, images);
    b->SetToolTip(programString(4100), 0);
  }
  m_deleteItem.LoadIcon(20012, 0, images);
  ShowStatus(m_statusText);

  RECT place = InitialRect();
  // Nothing kept yet: the window stays where it was opened and gets the minimum size.
  if (IsRectEmpty(&place)) {
    RECT now{};
    ::GetWindowRect(m_hWnd, &now);
    place = RECT{now.left, now.top, now.left + kMinWidth, now.top + kMinHeight};
  }
  ::MoveWindow(m_hWnd, place.left, place.top, place.right - place.left, place.bottom - place.top, TRUE);
  RECT after{};
  ::GetClientRect(m_hWnd, &after);
  // MoveWindow sends no WM_SIZE when the size does not change, so the first layout is asked for
  // directly.
  Layout(after.right, after.bottom);
  return 1;
}

// A null text clears the line; before the status bar exists the call does nothing.
void CWListSettingsDlgBase::ShowStatus(const char *text) {
  if (m_status) SendMessageA(m_status, SB_SETTEXTA, 0, reinterpret_cast<LPARAM>(text ? text : ""));
}

// Centres the two copy buttons and gives each list the room on its side. With an area from 10 to
// 590, buttons 40 wide and a gap of 8, x is 10 + (580 - 40) / 2 = 280; the left list ends at 272
// and the right one starts at 328, so both are 262 wide.
void CWListSettingsDlgBase::Layout(int width, int height) {
  CThumbnailListCtrl *leftList = GetLeftList(), *rightList = GetRightList();
  HWND leftWnd = leftList ? leftList->GetHandle() : nullptr, rightWnd = rightList ? rightList->GetHandle() : nullptr;
  // WM_SIZE can arrive before the lists are created, when there is nothing to lay out.
  if (!leftWnd || !rightWnd) return;
  // Drawing stays off until all windows have moved. There is no return between here and the
  // matching TRUE, which would leave the dialog frozen.
  SendMessageA(m_hWnd, WM_SETREDRAW, FALSE, 0);
  const RECT area{m_marginLeft, m_marginTop, width - m_marginRight, height - m_marginBottom};
  HWND toRight = FindDlgItem(kCopyRight), toLeft = FindDlgItem(kCopyLeft);
  const RECT a = childRect(m_hWnd, toRight), b = childRect(m_hWnd, toLeft);
  const RECT oldLeft = childRect(m_hWnd, leftWnd);
  const int gap = b.top - a.bottom, buttonWidth = a.right - a.left;
  // Taken from where the windows are now, so it has to be read before the first one moves.
  const int listGap = std::max(0, static_cast<int>(a.left - oldLeft.right));
  const int total = (a.bottom - a.top) + gap + (b.bottom - b.top);
  const int x = area.left + (area.right - area.left - buttonWidth) / 2;
  const int y = (area.top + area.bottom) / 2 - total / 2;
  moveChild(toRight, x, y, buttonWidth, a.bottom - a.top);
  moveChild(toLeft, x, y + (a.bottom - a.top) + gap, b.right - b.left, b.bottom - b.top);
  // In a narrow window the bounds keep the list edges inside the area.
  const int leftRight = std::max(static_cast<int>(area.left), x - listGap);
  const int rightLeft = std::min(static_cast<int>(area.right), x + buttonWidth + listGap);
  moveChild(leftWnd, area.left, area.top, leftRight - area.left, area.bottom - area.top);
  moveChild(rightWnd, rightLeft, area.top, area.right - rightLeft, area.bottom - area.top);

  // The header rows: label, box, then the others one pixel apart, each at its own height.
  auto row = [&](int startX, std::initializer_list<HWND> windows) {
    // Widths are kept: a window 80 wide at 10 puts the next one at 91.
    int at = startX;
    for (HWND w : windows) {
      if (!w) continue;
      const RECT r = childRect(m_hWnd, w);
      moveChild(w, at, r.top, r.right - r.left, r.bottom - r.top);
      at += r.right - r.left + 1;
    }
  };
  row(area.left, {FindDlgItem(kLeftLabel), m_leftBoxHost ? static_cast<HWND>(*m_leftBoxHost) : nullptr,
                  FindDlgItem(2301), FindDlgItem(kLeftMenu)});
  row(rightLeft, {FindDlgItem(kRightLabel), m_rightBoxHost ? static_cast<HWND>(*m_rightBoxHost) : nullptr,
                  FindDlgItem(kSetMenu), FindDlgItem(2302), FindDlgItem(kDeleteItem), FindDlgItem(kRightMenu)});

  if (HWND close = FindDlgItem(IDOK)) {
    const RECT c = childRect(m_hWnd, close);
    const int w = c.right - c.left, h = c.bottom - c.top;
    // Centred in the bottom margin and then raised by 6: with a margin of 60 and a height of 24,
    // the button starts 12 below the lists.
    moveChild(close, area.left + (area.right - area.left - w) / 2, area.bottom + (m_marginBottom - h) / 2 - 6, w, h);
  }
  if (m_status) {
    // The text part stops one scroll bar's width before the right edge, leaving room for the size
    // grip.
    const int parts[1] = {width - GetSystemMetrics(SM_CXVSCROLL)};
    SendMessageA(m_status, SB_SETPARTS, 1, reinterpret_cast<LPARAM>(parts));
    // A status bar places itself at the bottom of its parent when it gets WM_SIZE, so the values
    // sent do not matter.
    SendMessageA(m_status, WM_SIZE, 0, 0);
  }
  SendMessageA(m_hWnd, WM_SETREDRAW, TRUE, 0);
  // Needed because the windows were moved without repainting and with drawing switched off.
  RedrawWindow(m_hWnd, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_FRAME);
}

// Tells whether the id is one of the set commands and does nothing else; the derived class carries
// them out. The test relies on the ids lying in one run from LIST_SET_NEW to LIST_SET_DELETE.
int CWListSettingsDlgBase::DoListCommand(int id) {
  return id >= CListSetMenuMap::LIST_SET_NEW && id <= CListSetMenuMap::LIST_SET_DELETE;
}

// Returns 1 for an id it knows, even when its menu could not be made or was dismissed, and 0 to
// let the message go on.
int CWListSettingsDlgBase::OnButton(int id) {
  const POINT at = cursor();
  switch (id) {
    case kLeftMenu:
    case kRightMenu:
      if (CThumbnailListCtrl *list = id == kLeftMenu ? GetLeftList() : GetRightList()) list->OnContextMenu(at.x, at.y, 0);
      return 1;
    case kSetMenu: {
      CListSetMenuMap map;
      CMenu menu;
      if (!menu.CreateFromMenuMap(map)) return 1;
      // Rename and delete work on the set chosen in the right box, so both items are treated apart
      // when no row is chosen or the box is empty. A new set needs no such choice.
      if (!m_rightBox || m_rightBox->GetCurSel() < 0 || m_rightBox->GetCount() == 0) {
        menu.EnableMenuItem(CListSetMenuMap::LIST_SET_RENAME, 1, 0, 1);
        menu.EnableMenuItem(CListSetMenuMap::LIST_SET_DELETE, 1, 0, 1);
      }
      if (const int chosen = menu.TrackPopupMenu(at, m_hWnd, 0, 1, 0)) DoListCommand(chosen);
      return 1;
    }
    default: return 0;
  }
}

BOOL CWListSettingsDlgBase::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                                 DWORD map) {
  switch (msg) {
    case WM_DRAWITEM: {
      BOOL handled = FALSE;
      result = ReflectNotifications(hwnd, nullptr, msg, wParam, lParam, handled);
      if (handled) return TRUE;
      break;
    }
    case WM_COMMAND:
      // BN_CLICKED is 0, the same as the high word of a menu command, so lParam is tested before
      // it is used as a window. The reflected click lets an owner-drawn button react before
      // OnButton runs; an id OnButton refuses goes on to the dialog base.
      if (HIWORD(wParam) == BN_CLICKED) {
        if (lParam && (GetWindowLongA(reinterpret_cast<HWND>(lParam), GWL_STYLE) & 0xF) == BS_OWNERDRAW) {
          BOOL handled = FALSE;
          ReflectNotifications(hwnd, nullptr, msg, wParam, lParam, handled);
        }
        if (OnButton(LOWORD(wParam))) return TRUE;
      }
      break;
    case QV_CONTROL_POSTNOTIFY: {
      auto *control = reinterpret_cast<CBaseControl *>(lParam);
      // The pointer is compared with the two boxes first; only a match makes the cast to
      // CDropDownBox valid.
      if (wParam == 1 && control && (control == m_leftBox || control == m_rightBox)) {
        OnBoxChanged(static_cast<CDropDownBox *>(control));
        return TRUE;
      }
      break;
    }
    case QV_LIST_HELPTEXT: {
      const auto *text = reinterpret_cast<const char *>(lParam);
      // A null text means the help is over, and the dialog's own status line comes back.
      ShowStatus(text ? text : m_statusText.GetStr());
      return TRUE;
    }
    case WM_SIZE:
      Layout(LOWORD(lParam), HIWORD(lParam));
      return TRUE;
    case WM_SIZING: {
      auto *r = reinterpret_cast<RECT *>(lParam);
      if (!r) break;
      const bool fromLeft = wParam == WMSZ_LEFT || wParam == WMSZ_TOPLEFT || wParam == WMSZ_BOTTOMLEFT;
      const bool fromTop = wParam == WMSZ_TOP || wParam == WMSZ_TOPLEFT || wParam == WMSZ_TOPRIGHT;
      // The edge being dragged is the one corrected. If the right edge were moved while the user
      // drags the left, the window would start to slide across the screen. Corners are covered
      // because width and height are treated separately.
      if (r->right - r->left < kMinWidth) (fromLeft ? r->left = r->right - kMinWidth : r->right = r->left + kMinWidth);
      if (r->bottom - r->top < kMinHeight) (fromTop ? r->top = r->bottom - kMinHeight : r->bottom = r->top + kMinHeight);
      result = TRUE;
      return TRUE;
    }
    default: break;
  }
  return UCWDialogImplT<UCWindow>::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}

// ---- the pattern sets

CWPatternListSettingsDlg::CWPatternListSettingsDlg(const UCFilePath &installedFolder, const UCFilePath &userFolder)
    : m_installedFolder(installedFolder), m_userFolder(userFolder) {
  // The view and sort settings of the last dialog are put into the lists before their windows
  // exist.
  const Kept &k = kept();
  m_left.m_behavior = 0x36;
  m_right.m_behavior = 0x3E;
  m_right.m_editable = 1;
  for (List *list : {&m_left, &m_right}) {
    list->m_saveList = 1;
    list->m_noDefaultSet = 1;
    list->m_installedFolder = installedFolder;
  }
  m_left.SetViewMode(k.viewMode[0], 0);
  m_right.SetViewMode(k.viewMode[1], 0);
  m_left.SetSortMode(k.sortKind[0], 0);
  m_right.SetSortMode(k.sortKind[1], 0);
  // The left list offers both the installed sets and the user's, the right one, which is editable,
  // the user's alone. An empty path is not added.
  if (!installedFolder.IsEmpty()) m_left.m_folders.push_back(installedFolder);
  if (!userFolder.IsEmpty()) {
    m_left.m_folders.push_back(userFolder);
    m_right.m_folders.push_back(userFolder);
  }
}

CWPatternListSettingsDlg::~CWPatternListSettingsDlg() {
  Kept &k = kept();
  // A set on disk is the one kind remembered; after any other, the next dialog opens with no set
  // on the left.
  if (m_left.GetCurrentSet().kind == PATTERNSET_DISK) {
    m_left.GetPatternSet(k.leftSet);
    k.hasLeftSet = 1;
  } else {
    k.hasLeftSet = 0;
  }
  k.viewMode[0] = m_left.GetViewMode();
  k.viewMode[1] = m_right.GetViewMode();
  k.sortKind[0] = m_left.GetSortKind();
  k.sortKind[1] = m_right.GetSortKind();
  // The windows must go while m_left and m_right still exist. The base destructor calls Destroy
  // too, but by then both members are gone.
  Destroy();
}

void CWPatternListSettingsDlg::ResetKeptForTests() { kept() = Kept(); }

RECT CWPatternListSettingsDlg::InitialRect() const { return kept().rect; }

int CWPatternListSettingsDlg::CreateLeftList(const RECT &r) {
  return m_left.Create(m_hWnd, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, kLeftList, "", r.left,
                       r.top, r.right - r.left, r.bottom - r.top);
}

int CWPatternListSettingsDlg::CreateRightList(const RECT &r) {
  return m_right.Create(m_hWnd, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, kRightList, "", r.left,
                        r.top, r.right - r.left, r.bottom - r.top);
}

int CWPatternListSettingsDlg::DataToControls() {
  // The base creates the lists and boxes that the calls below fill.
  if (!CWListSettingsDlgBase::DataToControls()) return 0;
  m_deleteItem.SetToolTip(programString(4664), 0);
  const Kept &k = kept();
  SetLeftSet(k.hasLeftSet ? &k.leftSet : nullptr);
  // The set handed in is shown if m_currentSetKind is 0; otherwise the right list starts without
  // one.
  SetRightSet(m_currentSetKind == 0 ? &m_currentSet : nullptr);
  return 1;
}

// The place is stored here, while the window still exists, and InitialRect gives it to the next
// dialog.
int CWPatternListSettingsDlg::ControlsToData() {
  ::GetWindowRect(m_hWnd, &kept().rect);
  return 1;
}

void CWPatternListSettingsDlg::Redraw(List &list) {
  // Marked first, so that the scroll bar is worked out from the new content and not from the old
  // layout.
  list.m_layoutValid = 0;
  list.UpdateScrollBar();
  list.Invalidate();
}

void CWPatternListSettingsDlg::SetLeftSet(const PATTERNSETFILEINFO *set) {
  m_left.SetPatternSet(set);
  if (set && m_left.IsInstalledSet()) {
    // The first pattern is selected before UpdateState runs, because that is where the copy button
    // is enabled from the selection. A null set skips this.
    m_left.Sort();
    if (m_left.GetCount() > 0) m_left.SetSelected(0);
  }
  UpdateState();
  FillBox(0);
  Redraw(m_left);
}

void CWPatternListSettingsDlg::SetRightSet(const PATTERNSETFILEINFO *set) {
  m_right.SetPatternSet(set);
  UpdateState();
  FillBox(1);
  Redraw(m_right);
}

// The rows are kept beside the box in the same order, so the index of a box row leads back to its
// set in OnBoxChanged. They are rebuilt even when there is no box yet.
void CWPatternListSettingsDlg::FillBox(int right) {
  List &list = right ? m_right : m_left;
  std::vector<CPatternSetItem> &rows = right ? m_rightSets : m_leftSets;
  CDropDownBox *box = right ? m_rightBox : m_leftBox;
  int checked = -1;
  list.BuildSetList(rows, checked, m_listAll[right ? 1 : 0]);
  // A list that shows no set on disk leaves the box without a chosen row.
  if (list.GetCurrentSet().kind != PATTERNSET_DISK) checked = -1;
  if (!box) return;
  box->ResetContent();
  for (const CPatternSetItem &row : rows) box->AddString(row.name);
  box->SetCurSel(checked, 1);
}

// Works out everything that depends on the current sets and selections: which boxes and buttons
// are enabled, the status line and the left label. Other methods read m_sameFolder, so this has to
// run after every change of set.
void CWPatternListSettingsDlg::UpdateState() {
  if (m_leftBox) m_leftBox->Enable(m_left.GetCurrentSet().kind != PATTERNSET_NONE, 1);
  if (m_rightBox) m_rightBox->Enable(m_right.GetCurrentSet().kind != PATTERNSET_NONE, 1);
  UCFilePath leftFolder, rightFolder;
  m_left.GetSetFolder(leftFolder);
  m_right.GetSetFolder(rightFolder);
  // Two lists without a folder do not count as showing the same one. With the same folder on both
  // sides copying has no purpose, and both copy buttons are disabled.
  m_sameFolder = !leftFolder.IsEmpty() && leftFolder == rightFolder ? 1 : 0;
  m_statusText = m_sameFolder ? programString(kStatusSameFolder) : UCString();
  ShowStatus(m_statusText);
  // The index is also held against the count, since a selection may be left over from a longer
  // list.
  const auto selected = [](List &list) { return list.GetSelected() >= 0 && list.GetSelected() < list.GetCount(); };
  ::EnableWindow(FindDlgItem(kCopyLeft), selected(m_right) && !m_sameFolder && !m_left.IsInstalledSet());
  ::EnableWindow(FindDlgItem(kCopyRight), selected(m_left) && !m_sameFolder);
  ::EnableWindow(FindDlgItem(kDeleteItem), m_right.GetCurrentSet().kind != PATTERNSET_NONE);
  UCString label = programString(m_left.IsInstalledSet() ? kLabelInstalled : kLabelSet);
  label += ":";
  ::SetWindowTextA(FindDlgItem(kLeftLabel), label);
}

void CWPatternListSettingsDlg::OnBoxChanged(CDropDownBox *box) {
  const int right = box == m_rightBox;
  const int row = box->GetCurSel();
  std::vector<CPatternSetItem> &rows = right ? m_rightSets : m_leftSets;
  // The box may have no row chosen, which gives -1.
  if (row < 0 || row >= static_cast<int>(rows.size())) return;
  List &list = right ? m_right : m_left;
  // A copy, so what SetPatternSet is given does not depend on the row vector. The rows stay as
  // they are, and FillBox is not needed.
  const CPatternSetItem chosen = rows[static_cast<size_t>(row)];
  if (chosen.kind == PATTERNSET_DEFAULT)
    list.ResetPatternSet();
  else
    list.SetPatternSet(&chosen);
  UpdateState();
  Redraw(list);
}

void CWPatternListSettingsDlg::Copy(int toRight) {
  List &from = toRight ? m_left : m_right, &to = toRight ? m_right : m_left;
  UCFilePath folder;
  to.GetSetFolder(folder);
  // A target without a folder works to the right alone: the pattern then goes into a default
  // subfolder of the user's folder. To the left, or with no user folder, nothing is copied.
  if (folder.IsEmpty()) {
    if (!toRight || m_userFolder.IsEmpty()) return;
    folder = m_userFolder;
    folder.CatSubPath(programString(kDefaultSubFolder));
  }
  try {
    to.CopyPattern(from, folder);
  } catch (UCException &error) {
    // The error is shown and goes no further; the list is still redrawn below, as the copy may
    // have got part of the way.
    error.doAlert(m_hWnd);
  }
  Redraw(to);
}

void CWPatternListSettingsDlg::DeleteItem() {
  try {
    if (m_right.DeletePattern()) Redraw(m_right);
  } catch (UCException &error) {
    error.doAlert(m_hWnd);
  }
  // Puts the dialog's own status text back over any help text.
  ShowStatus(m_statusText);
}

int CWPatternListSettingsDlg::OnButton(int id) {
  switch (id) {
    case kCopyRight: Copy(1); return 1;
    case kCopyLeft: Copy(0); return 1;
    case kDeleteItem: DeleteItem(); return 1;
    // The menu buttons are left to the base class.
    default: return CWListSettingsDlgBase::OnButton(id);
  }
}

// Adds to names without clearing it. The set to leave out is recognised by its folder and not by
// its name, so a set being renamed does not block its own name. Without a user folder nothing is
// added.
void CWPatternListSettingsDlg::UserSetNames(std::vector<UCString> &names, const UCFilePath *leaveOut) const {
  std::vector<PATTERNSETFILEINFO> sets;
  if (!m_userFolder.IsEmpty()) EnumPatternSetFolder(m_userFolder, sets, &m_installedFolder);
  for (const PATTERNSETFILEINFO &set : sets)
    if (!leaveOut || setFolder(set) != *leaveOut) names.push_back(set.name);
}

// Proposes a name in two steps, first against the rows of the right box, ignoring case, then
// against the exact names of the sets in the user's folder. It then asks the user and creates the
// set. Cancelling changes nothing.
void CWPatternListSettingsDlg::NewSet() {
  const UCString base = programString(kProposedSetName);
  const auto inBox = [this](const char *name) {
    for (int i = 0; m_rightBox && i < m_rightBox->GetCount(); ++i)
      if (CompareNamesNoCase(m_rightBox->GetString(i), name) == 0) return true;
    return false;
  };
  UCString proposed = base;
  // With "Set" and "Set 1" in the box, n = 1 gives "Set 1" and n = 2 gives "Set 2", which is free
  // and ends the loop. If even "Set 998" is taken, the bare name is proposed again and left to the
  // second step.
  for (int n = 1; inBox(proposed) && n <= kMaxProposals + 1; ++n) {
    if (n > kMaxProposals) {
      proposed = base;
      break;
    }
    proposed.Format("%s %d", base.GetStr(), n);
  }
  std::vector<UCString> taken;
  UserSetNames(taken, nullptr);
  const auto isTaken = [&taken](const char *name) {
    return std::any_of(taken.begin(), taken.end(), [name](const UCString &t) { return std::strcmp(t, name) == 0; });
  };
  if (isTaken(proposed)) {
    // The stem is held apart so that a number replaces the last one: "Set 2" is followed by "Set 2
    // 1" and "Set 2 2", not by "Set 2 1 2".
    const UCString stem = proposed;
    for (int n = 1; n <= kMaxSuffix && isTaken(proposed); ++n) proposed.Format("%s %d", stem.GetStr(), n);
  }
  CWGetVariantDlg ask;
  ask.m_title = programString(kNewSetTitle);
  ask.m_name = proposed;
  // The dialog gets the same names the proposal was checked against.
  for (const UCString &t : taken) ask.AddTakenName(t);
  if (ask.DoModal(m_hWnd) != IDOK) return;
  CBrushPatternListCtrl::CREATESETREQUEST request;
  request.name = ask.m_name;
  request.select = 1;
  if (!m_right.CreateSet(request)) return;
  UpdateState();
  // Both boxes are filled again because the left list also searches the user's folder.
  FillBox(0);
  FillBox(1);
  Redraw(m_right);
}

void CWPatternListSettingsDlg::RenameSet() {
  // Other kinds of set have no folder of their own to rename.
  if (m_right.GetCurrentSet().kind != PATTERNSET_DISK) return;
  UCFilePath before;
  m_right.GetSetFolder(before);
  std::vector<UCString> taken;
  // The set's present folder is left out, so its own name is not among the taken ones.
  UserSetNames(taken, &before);
  CWGetVariantDlg ask;
  ask.m_title = programString(kRenameSetTitle);
  ask.m_name = m_right.GetCurrentSet().name;
  for (const UCString &t : taken) ask.AddTakenName(t);
  if (ask.DoModal(m_hWnd) != IDOK) return;
  // Compared before the folder moves: afterwards the old path names nothing.
  const bool current = !m_currentSet.path.IsEmpty() && setFolder(m_currentSet) == before;
  if (!m_right.RenameSet(ask.m_name)) return;
  UpdateState();
  FillBox(0);
  FillBox(1);
  Redraw(m_right);
  // The record handed back by the dialog follows the rename; otherwise it would still hold the old
  // path.
  if (current) m_right.GetPatternSet(m_currentSet);
}

void CWPatternListSettingsDlg::DeleteSet() {
  if (m_right.GetCurrentSet().kind != PATTERNSET_DISK) return;
  UCFilePath before;
  m_right.GetSetFolder(before);
  // Both answers are taken before the deletion: UpdateState will set m_sameFolder anew, and the
  // right list will no longer name the deleted folder.
  const int wasSame = m_sameFolder;
  const bool current = !m_currentSet.path.IsEmpty() && setFolder(m_currentSet) == before;
  // If the set was not deleted, lists, boxes and m_currentSet stay as they are.
  if (!m_right.DeleteSet(1)) return;
  Redraw(m_right);
  // The left list showed the deleted folder as well, so it is emptied before UpdateState compares
  // the two again.
  if (wasSame) {
    m_left.SetPatternSet(nullptr);
    Redraw(m_left);
  }
  UpdateState();
  FillBox(0);
  FillBox(1);
  // Cleared so that m_currentSet does not name a folder that is gone.
  if (current) {
    m_currentSet.name.Empty();
    m_currentSet.path = UCFilePath();
  }
}

// The 1 says that the command is known, not that a set was changed; the user may have cancelled.
int CWPatternListSettingsDlg::DoListCommand(int id) {
  switch (id) {
    case CListSetMenuMap::LIST_SET_NEW: NewSet(); return 1;
    case CListSetMenuMap::LIST_SET_RENAME: RenameSet(); return 1;
    case CListSetMenuMap::LIST_SET_DELETE: DeleteSet(); return 1;
    default: return CWListSettingsDlgBase::DoListCommand(id);
  }
}

void CWPatternListSettingsDlg::OnListChanged(int id) {
  // Both lists show one folder, so a change made through one is read again by the other. The list
  // that sent the notification already has it.
  if (m_sameFolder) {
    List &other = id == kLeftList ? m_right : m_left;
    other.Reload();
    Redraw(other);
    return;
  }
  UpdateState();
  FillBox(0);
  FillBox(1);
}

BOOL CWPatternListSettingsDlg::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam,
                                                    LRESULT &result, DWORD map) {
  // Notifications of the two lists end here whatever their code, so one whose code equals
  // BN_CLICKED is not taken for a button by the base class.
  if (msg == WM_COMMAND && (LOWORD(wParam) == kLeftList || LOWORD(wParam) == kRightList)) {
    const int code = HIWORD(wParam);
    if (code == TLN_POSTED) OnListChanged(LOWORD(wParam));
    // A new selection changes which copy buttons are enabled, while the boxes can stay as they
    // are.
    if (code == TLN_CLICK || code == TLN_SELCHANGE) UpdateState();
    result = 0;
    return TRUE;
  }
  return CWListSettingsDlgBase::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}
