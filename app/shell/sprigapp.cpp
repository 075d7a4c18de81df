/*
 * Builds the program's main frame, an MDI client surrounded by a status bar, a docked tool bar and
 * a side panel, and connects it to the application object. Start-up creates the frame, applies the
 * saved placement, shows it and then adds the panel; SavePlacement writes the same values back
 * before the panel goes. Menu and shortcut commands reach the frame as WM_COMMAND and go on to the
 * application, which handles the bar commands itself and leaves the others to its base class.
 * Layout divides the client area again whenever a bar or the frame changes. The rest are small
 * modal dialogs, each with a Run method that copies its results out.
 */
#include "app/commands/commandtable.h"
#include "app/shell/sprigapp.h"

#include <algorithm>

#include "app/assistant/easyview.h"
#include "app/controls/menu.h"
#include "app/shell/accelerator.h"
#include "app/dialogs/opendocdlg.h"
#include "app/shell/appdialogs.h"
#include "app/shell/appmenumap.h"
#include "app/shell/shortcutdlgdata.h"
#include "app/shell/apppreference.h"
#include "app/shell/userenvironment.h"
#include "common/base/ucalert.h"
#include "common/pref/ucregkey.h"
#include "common/window/ucwenv.h"
#include "core/plugins/qvlpimodule.h"
#include "platform/res/qvres.h"

#include <strings.h>

namespace {

// The texts that name the Window menu, the File menu and its recent-files submenu.
constexpr unsigned kFilterMenuText = 30700, kWindowMenuText = 30800, kFileMenuText = 30000, kRecentMenuText = 30080;
// File, Customize, and the shortcut keys' item the edition puts at its end.
constexpr unsigned kCustomizeMenuText = 30073, kShortcutItemText = 31752;
constexpr UINT kShortcutCommand = 40071;
constexpr int kToolPageTemplate = 2414;
// The MDI client numbers its child windows from here. The value lies above the command ids used
// here, such as 40071, so WM_COMMAND can tell a document window from a command by the id alone.
constexpr UINT kClientFirstChild = 61000;

// The page shown inside the tool bar. The frame creates it with new and deletes it in its
// destructor.
class CToolBarPage : public UCWModelessDialogImplT<UCWindow> {
 public:
  CToolBarPage() { SetModule(qvResGetModule()); }
  int GetTemplateID() override { return kToolPageTemplate; }
};

// Writes the value low byte first and moves the pointer past it, whatever the machine's byte
// order. The shifts work on the unsigned form, so negative coordinates are well defined: -2
// becomes FE FF FF FF.
void put32(unsigned char *&p, int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) *p++ = static_cast<unsigned char>(u >> (8 * i));
}
int32_t get32(const unsigned char *&p) {
  uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(*p++) << (8 * i);
  return static_cast<int32_t>(u);
}

const char *placementKey(const char *key) { return MakeRegKeyPath("WindowPlacement", key); }

}  // namespace

// Stores eleven values of four bytes, 44 bytes in all, led by the record size, which the reader
// uses as its check. The order has to match ReadPlacementRecord field by field, because nothing in
// the record names the fields.
void WritePlacementRecord(const WINDOWPLACEMENT &w, unsigned char out[MAINFRM_PLACEMENT_SIZE]) {
  unsigned char *p = out;
  for (int32_t v : {static_cast<int32_t>(MAINFRM_PLACEMENT_SIZE), static_cast<int32_t>(w.flags),
                    static_cast<int32_t>(w.showCmd), static_cast<int32_t>(w.ptMinPosition.x),
                    static_cast<int32_t>(w.ptMinPosition.y), static_cast<int32_t>(w.ptMaxPosition.x),
                    static_cast<int32_t>(w.ptMaxPosition.y), static_cast<int32_t>(w.rcNormalPosition.left),
                    static_cast<int32_t>(w.rcNormalPosition.top), static_cast<int32_t>(w.rcNormalPosition.right),
                    static_cast<int32_t>(w.rcNormalPosition.bottom)})
    put32(p, v);
}

// A wrong size in the first field is refused before w is touched. An empty or reversed normal
// rectangle is refused only at the end, when w has already been filled, so a caller has to go by
// the result and not by the contents of w.
bool ReadPlacementRecord(const unsigned char in[MAINFRM_PLACEMENT_SIZE], WINDOWPLACEMENT &w) {
  const unsigned char *p = in;
  if (get32(p) != MAINFRM_PLACEMENT_SIZE) return false;
  w.length = sizeof(WINDOWPLACEMENT);
  w.flags = static_cast<UINT>(get32(p));
  w.showCmd = static_cast<UINT>(get32(p));
  w.ptMinPosition.x = get32(p);
  w.ptMinPosition.y = get32(p);
  w.ptMaxPosition.x = get32(p);
  w.ptMaxPosition.y = get32(p);
  w.rcNormalPosition.left = get32(p);
  w.rcNormalPosition.top = get32(p);
  w.rcNormalPosition.right = get32(p);
  w.rcNormalPosition.bottom = get32(p);
  return w.rcNormalPosition.right > w.rcNormalPosition.left && w.rcNormalPosition.bottom > w.rcNormalPosition.top;
}

CWMainFrm::CWMainFrm() = default;

// The window is destroyed while the members it uses still exist, since WM_DESTROY runs through
// this class during the call. The tool page goes last because the tool bar shows it until then.
CWMainFrm::~CWMainFrm() {
  m_helpPopup.ShowPopup(false);
  if (IsValid()) DestroyWindow(m_hWnd);
  delete m_toolPage;
}

// Returns 0 only when the frame or the MDI client cannot be made. The menu bar, status bar and
// tool bar are optional here: the other methods test for each bar before they use it.
int CWMainFrm::CreateFrame() {
  UCString title = CBaseApp::GetAppName();
  if (!Create(nullptr, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, title, CW_USEDEFAULT, CW_USEDEFAULT, 1024, 720))
    return 0;
  // No Window menu is given to the MDI client, so it adds no list of its own; WM_INITMENUPOPUP
  // fills that menu instead.
  CLIENTCREATESTRUCT ccs{nullptr, kClientFirstChild};
  // The size is a placeholder, which Layout at the end of this method replaces.
  m_client = CreateWindowExA(WS_EX_CLIENTEDGE, "MDICLIENT", "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 10, 10,
                             m_hWnd, nullptr, nullptr, &ccs);
  if (!m_client) return 0;
  ucwSetMainWnd(m_hWnd, m_client);
  m_helpPopup.Create(m_hWnd);
  CAppMenuMap menus;
  if (HMENU bar = menus.CreateMenuBar()) {
    // The filter plug-ins follow the Filter menu's three built-in filters.
    CBaseApp *app = GetApp();
    if (app && app->GetFilterPlugIns())
      if (HMENU filter = CMenu::FindSubMenuWithText(bar, kFilterMenuText)) app->GetFilterPlugIns()->InsertMenuA(filter, 3);
    if (HMENU file = CMenu::FindSubMenuWithText(bar, kFileMenuText))
      if (HMENU customize = CMenu::FindSubMenuWithText(file, kCustomizeMenuText)) {
        UCString text;
        text.LoadStringA(kShortcutItemText);
        AppendMenuA(customize, MF_STRING, kShortcutCommand, text);
      }
    SetMenu(m_hWnd, bar);
  }
  m_status.Create(m_hWnd, RECT{}, WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, 0, MAINFRM_STATUSBAR);
  m_toolPage = new CToolBarPage;
  if (AddBar(&m_toolBar, m_toolPage, GetApp(), m_hWnd, MAINFRM_TOOLBAR, 0, UCWDialogBar::STYLE_DOCKED_ONLY, ""))
    ::ShowWindow(m_toolBar, SW_SHOWNOACTIVATE);
  Layout();
  return 1;
}

namespace {
// Shown by its own style: the frame may still be hidden while it is laid out.
bool shown(HWND w) { return w && (GetWindowLongA(w, GWL_STYLE) & WS_VISIBLE); }
}  // namespace

// Gives null for an unknown id and for a bar that does not exist yet, so callers have to test the
// handle.
HWND CWMainFrm::BarWindow(int bar) {
  if (bar == MAINFRM_STATUSBAR) return m_status;
  if (bar == MAINFRM_TOOLBAR) return m_toolBar;
  if (bar == MAINFRM_EASYVIEW) return m_easyView;
  return nullptr;
}

// Makes the side panel once; a second call does nothing. The panel is created even when it is not
// to be shown, so that ShowBar has a window to switch on later.
void CWMainFrm::CreateEasyView(int show) {
  if (!IsValid() || m_easyView) return;
  auto *panel = new CEasyViewObject;
  // Made at the size it is laid out at: a first layout at a smaller one would pull its lists' split
  // to the side for good.
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  // The height is kept at 1 or more, as the client area of a minimised frame can be empty.
  const RECT r{0, 0, m_splitterPos, std::max(client.bottom - client.top, LONG{1})};
  panel->Create(m_hWnd, &r);
  if (!panel->IsValid()) {
    delete panel;
    return;
  }
  ::SetWindowLongPtrA(*panel, GWLP_ID, MAINFRM_EASYVIEW);
  ::ShowWindow(*panel, show ? SW_SHOW : SW_HIDE);
  // Set before Layout, which otherwise would not make room for the panel. Just the handle is kept;
  // DestroyEasyView finds the object again through it.
  m_easyView = *panel;
  Layout();
}

// Deletes the object found through the handle, then destroys the window if that has not happened
// already. The handle is cleared before Layout, so the MDI client takes over the free space.
void CWMainFrm::DestroyEasyView() {
  delete dynamic_cast<CEasyView *>(UCWindow::FromHandle(m_easyView));
  if (m_easyView && ::IsWindow(m_easyView)) ::DestroyWindow(m_easyView);
  m_easyView = nullptr;
  Layout();
}

int CWMainFrm::IsBarVisible(int bar) {
  HWND w = BarWindow(bar);
  return shown(w) ? 1 : 0;
}

void CWMainFrm::ShowBar(int bar, int show) {
  if (HWND w = BarWindow(bar)) {
    ::ShowWindow(w, show ? SW_SHOW : SW_HIDE);
    Layout();
  }
}

void CWMainFrm::ToggleBar(int bar) { ShowBar(bar, !IsBarVisible(bar)); }

void CWMainFrm::ShowReason(const UCString &text) {
  const HWND bar = m_status;
  if (!bar) return;
  // Only the first reason saves the text it covers. Moving from one greyed item to the next would
  // otherwise save the first reason as the text to put back.
  if (!m_showsReason) {
    char covered[512] = {};
    // SB_GETTEXTA takes no buffer size, so the length is checked first. A text of 512 characters
    // or more is not read, and an empty one is put back later.
    if (LOWORD(SendMessageA(bar, SB_GETTEXTLENGTHA, 1, 0)) < sizeof covered)
      SendMessageA(bar, SB_GETTEXTA, 1, reinterpret_cast<LPARAM>(covered));
    m_coveredText = covered;
    m_showsReason = true;
  }
  m_status.SetPartText(text);
}

void CWMainFrm::EndReason() {
  if (!m_showsReason) return;
  m_showsReason = false;
  m_status.SetPartText(m_coveredText);
}

// Takes each visible bar's share off the rectangle in turn and gives the rest to the MDI client,
// so the order decides who owns the corners. With a client area of 1000 by 700, a status bar 20
// high, a splitter at 200 and a tool bar 30 high, the panel gets 200 by 680, the tool bar 800 by
// 30 beside it, and the MDI client 800 by 650 at (200, 30).
void CWMainFrm::Layout() {
  if (!IsValid() || !m_client) return;
  RECT r;
  ::GetClientRect(m_hWnd, &r);
  if (m_status.IsValid() && shown(m_status)) {
    // A status bar places itself along the bottom of its parent when it gets WM_SIZE, whatever the
    // parameters; its height can be measured afterwards.
    SendMessageA(m_status, WM_SIZE, 0, 0);
    RECT s;
    ::GetWindowRect(m_status, &s);
    r.bottom -= s.bottom - s.top;
  }
  if (m_easyView && shown(m_easyView)) {
    ::MoveWindow(m_easyView, r.left, r.top, m_splitterPos, r.bottom - r.top, TRUE);
    r.left += m_splitterPos;
  }
  // A floating tool bar takes no space from the frame.
  if (m_toolBar.IsValid() && shown(m_toolBar) && m_toolBar.IsDocked()) {
    RECT t;
    ::GetWindowRect(m_toolBar, &t);
    ::MoveWindow(m_toolBar, r.left, r.top, r.right - r.left, t.bottom - t.top, TRUE);
    r.top += t.bottom - t.top;
  }
  ::MoveWindow(m_client, r.left, r.top, r.right - r.left, r.bottom > r.top ? r.bottom - r.top : 0, TRUE);
}

// Each step of the search depends on the one before, and any failure, from a missing environment
// to a refused record, leads to the same fallback: a normal window that fills the work area.
void CWMainFrm::LoadWindowPlacement(const char *key) {
  CBaseApp *app = GetApp();
  unsigned char bytes[MAINFRM_PLACEMENT_SIZE];
  WINDOWPLACEMENT w{};
  w.length = sizeof w;
  UCRegKey reg;
  bool found = app && app->GetUserEnvironment() &&
               reg.Open(app->GetUserEnvironment()->GetPreferenceFolder(), placementKey(key), UCRegKey::kRead) &&
               reg.GetValue(bytes, MAINFRM_PLACEMENT_SIZE, "wndpl") && ReadPlacementRecord(bytes, w);
  RECT work;
  if (found) {
    // Kept inside the work area of the nearest monitor, and never shown as an icon.
    HMONITOR monitor = MonitorFromRect(&w.rcNormalPosition, MONITOR_DEFAULTTONEAREST);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    GetMonitorInfoA(monitor, &info);
    work = info.rcWork;
    RECT &n = w.rcNormalPosition;
    // The size is cut down before the position is moved, so the window fits whatever was saved. On
    // a work area from 0 to 1920, a saved span of 1800 to 2600 keeps its width of 800 and moves to
    // 1120 to 1920.
    const LONG width = std::min(n.right - n.left, work.right - work.left);
    const LONG height = std::min(n.bottom - n.top, work.bottom - work.top);
    n.left = std::max(work.left, std::min(n.left, work.right - width));
    n.top = std::max(work.top, std::min(n.top, work.bottom - height));
    n.right = n.left + width;
    n.bottom = n.top + height;
    if (w.showCmd == SW_SHOWMINIMIZED || w.showCmd == SW_MINIMIZE) w.showCmd = SW_SHOWNORMAL;
  } else {
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    w.rcNormalPosition = work;
    w.showCmd = SW_SHOWNORMAL;
  }
  SetWindowPlacement(m_hWnd, &w);
}

void CWMainFrm::SaveWindowPlacement(const char *key) {
  CBaseApp *app = GetApp();
  if (!IsValid() || !app || !app->GetUserEnvironment()) return;
  WINDOWPLACEMENT w{};
  w.length = sizeof w;
  // GetWindowPlacement gives the restored rectangle even while the frame is maximised, so both the
  // state and the size to return to are saved.
  if (!GetWindowPlacement(m_hWnd, &w)) return;
  unsigned char bytes[MAINFRM_PLACEMENT_SIZE];
  WritePlacementRecord(w, bytes);
  UCRegKey reg;
  if (reg.Open(app->GetUserEnvironment()->GetPreferenceFolder(), placementKey(key), UCRegKey::kWrite))
    reg.SetValue(bytes, MAINFRM_PLACEMENT_SIZE, "wndpl");
}

void CWMainFrm::LoadDialogBarPlacement(const char *key) {
  CBaseApp *app = GetApp();
  UCRegKey reg;
  UCWDialogBarPlacement placement{};
  if (app && app->GetUserEnvironment() && m_toolBar.IsValid() &&
      reg.Open(app->GetUserEnvironment()->GetPreferenceFolder(), placementKey(key), UCRegKey::kRead) &&
      ucwReadDialogBarPlacement(reg, "dlgpl", placement))
    m_toolBar.SetPlacement(placement);
}

void CWMainFrm::SaveDialogBarPlacement(const char *key) {
  CBaseApp *app = GetApp();
  UCRegKey reg;
  if (!app || !app->GetUserEnvironment() || !m_toolBar.IsValid()) return;
  UCWDialogBarPlacement placement{};
  m_toolBar.GetPlacement(placement);
  if (reg.Open(app->GetUserEnvironment()->GetPreferenceFolder(), placementKey(key), UCRegKey::kWrite))
    ucwWriteDialogBarPlacement(reg, "dlgpl", placement);
}

// An MDI frame needs DefFrameProcA in place of the ordinary default: it also handles the commands
// and keys meant for the MDI client and its children.
LRESULT CWMainFrm::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefFrameProcA(m_hWnd, m_client, msg, wParam, lParam);
}

// TRUE means that the message is finished and result is the answer; FALSE lets the default
// handling follow. Some cases do their work and still return FALSE so that the default sees the
// message too.
BOOL CWMainFrm::ProcessWindowMessage(HWND, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD) {
  CBaseApp *app = GetApp();
  switch (msg) {
    case WM_SIZE:
      // Finished here, because DefFrameProcA would answer WM_SIZE by stretching the MDI client
      // over the whole client area, bars included.
      Layout();
      result = 0;
      return TRUE;
    case WM_CLOSE:
      m_helpPopup.ShowPopup(false);
      // Closing is left to Quit. Passing the message on would destroy the frame by default.
      if (app) app->Quit();
      result = 0;
      return TRUE;
    case WM_MENUSELECT: {
      const UINT flags = HIWORD(wParam);
      // For an item that opens a submenu the low word is a position and not a command id, so such
      // items are left out. The message sent when a menu closes has all flags set and is left out
      // as well, which ends any reason on show.
      const bool command = !(flags & MF_POPUP) && !(flags & MF_SEPARATOR) && LOWORD(wParam) != 0;
      if (command && app && app->GetPreferences() && app->GetPreferences()->m_otherShowDynamicHelp)
        m_helpPopup.ShowCommandHelp(LOWORD(wParam));
      UCString why;
      if (command && (flags & MF_GRAYED) && app && app->GetCommandDisabledText(LOWORD(wParam), why))
        ShowReason(why);
      else
        EndReason();
      return FALSE;
    }
    case WM_EXITMENULOOP:
      EndReason();
      return FALSE;
    case WM_INITMENUPOPUP: {
      const auto popup = reinterpret_cast<HMENU>(wParam);
      const HMENU bar = ::GetMenu(m_hWnd);
      // The recent files are listed before the File menu takes its states: an empty submenu is greyed.
      if (const HMENU file = CMenu::FindSubMenuWithText(bar, kFileMenuText); popup == file)
        if (const HMENU recent = CMenu::FindSubMenuWithText(file, kRecentMenuText)) CMenu(recent).FillRecentFileMenu();
      CMenu(popup).UpdateItemStates();
      if (popup == CMenu::FindSubMenuWithText(bar, kWindowMenuText)) CMenu(popup).FillWindowMenu();
      // The recent files submenu sends a message of its own when it opens, and its list is filled
      // again then.
      if (popup == CMenu::FindSubMenuWithText(CMenu::FindSubMenuWithText(bar, kFileMenuText), kRecentMenuText))
        CMenu(popup).FillRecentFileMenu();
      result = 0;
      return TRUE;
    }
    case WM_DESTROY:
      // The registered handles and m_client are cleared while the window goes down, so a late
      // Layout returns at once instead of moving windows that are gone.
      ucwSetMainWnd(nullptr, nullptr);
      m_client = nullptr;
      PostQuitMessage(0);
      result = 0;
      return TRUE;
    case WM_COMMAND:
      // The Window menu's own list runs through the commands too: its ids follow the z-order.
      if (lParam == 0 && app &&
          (LOWORD(wParam) < kClientFirstChild ||
           LOWORD(wParam) < kClientFirstChild + static_cast<UINT>(app->CountDocWindows(0)))) {
        m_helpPopup.ShowPopup(false);
        app->DispatchCommand(LOWORD(wParam));
        result = 0;
        return TRUE;
      }
      return FALSE;
    case WM_NOTIFY: {
      auto *n = reinterpret_cast<UCWDIALOGBARNOTIFY *>(lParam);
      // Only the tool bar's notifications are answered. For the dock area the answer is written
      // into the sender's own structure.
      if (!n || n->hdr.hwndFrom != m_toolBar.operator HWND()) return FALSE;
      if (n->hdr.code == UCW_DIALOGBAR_DOCKAREA) {
        ::GetClientRect(m_hWnd, &n->rect);
      } else if (n->hdr.code == UCW_DIALOGBAR_LAYOUT) {
        Layout();
      }
      result = 0;
      return TRUE;
    }
    case QV_MSG_STATUS_TEXT:
      m_status.SetPartText(reinterpret_cast<const char *>(lParam));
      result = 0;
      return TRUE;
    case QV_MSG_CLEAR_STATUS:
      m_status.SetPartText(nullptr);
      result = 0;
      return TRUE;
    case QV_MSG_OPEN_PATHS: {
      // The receiver owns the array and the paths in it, so both are freed here even when there is
      // no application to open them. A null array just brings the frame to the front.
      auto *paths = reinterpret_cast<UCTArray<UCFilePath *, 0> *>(lParam);
      if (paths) {
        for (int i = 0; i < paths->GetSize(); ++i)
          if (app) app->OpenDocument(*(*paths)[i]);
        paths->AllDelete();
        delete paths;
      }
      if (::IsIconic(m_hWnd)) ::ShowWindow(m_hWnd, SW_RESTORE);
      SetForegroundWindow(m_hWnd);
      result = 0;
      return TRUE;
    }
  }
  return FALSE;
}

void CWSplashWindow::DrawOver(HDC dc) {
  const UCString name = CBaseApp::GetAppName();
  BITMAP bm{};
  GetObjectA(static_cast<HBITMAP>(m_pict), sizeof bm, &bm);
  // The name goes into the bottom 30 rows of the picture: at a height of 300 it is centred between
  // 270 and 300. A picture 40 rows high or less uses its whole height.
  RECT r{0, bm.bmHeight > 40 ? bm.bmHeight - 30 : 0, bm.bmWidth, bm.bmHeight};
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(255, 255, 255));
  DrawTextA(dc, name, -1, &r, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
}

CWInitStartDlg::CWInitStartDlg(CUserEnvironment &environment) : m_environment(environment) {
  SetModule(qvResGetModule());
}

// The four check boxes have consecutive ids, 1001 to 1004, in the order of the reset choices.
// ControlsToData relies on the same mapping.
int CWInitStartDlg::DataToControls() {
  for (int i = 0; i < 4; ++i) {
    UCString text;
    text.LoadStringA(static_cast<unsigned>(ResetChoiceTextId(i)));
    SetDlgItemTextA(m_hWnd, 1001 + i, text);
    CheckDlgButton(m_hWnd, 1001 + i, m_environment.GetResetChoice(i) ? BST_CHECKED : BST_UNCHECKED);
  }
  return 1;
}

int CWInitStartDlg::ControlsToData() {
  for (int i = 0; i < 4; ++i) {
    resetChoices[i] = IsDlgButtonChecked(m_hWnd, 1001 + i) == BST_CHECKED ? 1 : 0;
    // Each choice is stored in the environment as well as in the dialog, so the caller has nothing
    // to copy back.
    m_environment.SetResetChoice(i, resetChoices[i]);
  }
  return 1;
}

CWInitUIModeDlg::CWInitUIModeDlg() { SetModule(qvResGetModule()); }

int CWInitUIModeDlg::DataToControls() {
  // Any mode other than 1 selects the second button, and reading the buttons back gives just 1 or
  // 0.
  CheckRadioButton(m_hWnd, 1001, 1002, uiMode == 1 ? 1001 : 1002);
  CheckDlgButton(m_hWnd, 1003, movieGuide ? BST_CHECKED : BST_UNCHECKED);
  return 1;
}

int CWInitUIModeDlg::ControlsToData() {
  uiMode = IsDlgButtonChecked(m_hWnd, 1001) == BST_CHECKED ? 1 : 0;
  movieGuide = IsDlgButtonChecked(m_hWnd, 1003) == BST_CHECKED ? 1 : 0;
  return 1;
}

CWRequirementsDlg::CWRequirementsDlg(uint16_t flags) : m_flags(flags) { SetModule(qvResGetModule()); }

int CWRequirementsDlg::DataToControls() {
  SetDlgItemTextA(m_hWnd, 1000, "This system falls short of what the program needs:");
  // The "low" flag wins when both flags are set. With neither, the empty text blanks the line.
  const char *memory = (m_flags & SYSCHECK_MEMORY_LOW)    ? "The memory is below the minimum."
                       : (m_flags & SYSCHECK_MEMORY_FAIR) ? "The memory is below the recommended size."
                                                          : "";
  const char *disk = (m_flags & SYSCHECK_DISK_LOW)    ? "The free disk space is below the minimum."
                     : (m_flags & SYSCHECK_DISK_FAIR) ? "The free disk space is below the recommended size."
                                                      : "";
  SetDlgItemTextA(m_hWnd, 1001, memory);
  SetDlgItemTextA(m_hWnd, 1002, disk);
  return 1;
}

int CWRequirementsDlg::ControlsToData() {
  doNotShowAgain = IsDlgButtonChecked(m_hWnd, 1003) == BST_CHECKED ? 1 : 0;
  return 1;
}

CWMIPromotionDlg::CWMIPromotionDlg() { SetModule(qvResGetModule()); }

int CWMIPromotionDlg::ControlsToData() {
  doNotShowAgain = IsDlgButtonChecked(m_hWnd, 1001) == BST_CHECKED ? 1 : 0;
  return 1;
}

int CWMIPromotionDlg::OnCancel() {
  // The choice not to be asked again holds whatever the answer.
  doNotShowAgain = IsDlgButtonChecked(m_hWnd, 1001) == BST_CHECKED ? 1 : 0;
  return 1;
}

int CWTwain::Acquire(HWND target, int, int, int) {
  UCAlert none;
  none.SetAlertID(0x8080015Du, 0);
  none.doAlert(target);
  return 0;
}

CWSprigApp::CWSprigApp() = default;

CWSprigApp::~CWSprigApp() = default;

void CWSprigApp::ShowSplash() {
  HMODULE module = qvResGetModuleHandle("QV_Sprig");
  if (!module) return;
  m_splash.SetModule(module);
  m_splash.Create();
  // Painted at once, without waiting for a message loop to deliver WM_PAINT.
  if (m_splash.IsValid()) UpdateWindow(m_splash);
}

void CWSprigApp::CreateMainWindows() {
  if (!m_mainFrm.CreateFrame()) ucThrowError(GetLastError() ? static_cast<int>(GetLastError()) : 8);
  // No input reaches the frame until its palettes and panel exist.
  EnableWindow(m_mainFrm, FALSE);
  // The start choice is just the default; a saved EasyViewVisible value replaces it below.
  int easyView = firstStartChoice == 1 ? 1 : 0;
  m_mainFrm.LoadWindowPlacement("MainFrm");
  UCRegKey reg;
  if (userEnvironment && reg.Open(userEnvironment->GetPreferenceFolder(), placementKey("MainFrm"), UCRegKey::kRead)) {
    m_mainFrm.LoadDialogBarPlacement("MainFrm");
    // A value that is not found leaves its bar as CreateFrame made it.
    int32_t value = 0;
    if (reg.GetValue(value, "ToolBarVisible")) m_mainFrm.ShowBar(MAINFRM_TOOLBAR, value);
    if (reg.GetValue(value, "StatusBarVisible")) m_mainFrm.ShowBar(MAINFRM_STATUSBAR, value);
    if (reg.GetValue(value, "EasyViewVisible")) easyView = value ? 1 : 0;
    // Has to come before CreateEasyView, which takes the panel's width from the splitter position.
    if (reg.GetValue(value, "SepVertPos")) m_mainFrm.SetSplitterPos(value);
  }
  ::ShowWindow(m_mainFrm, SW_SHOW);
  UpdateWindow(m_mainFrm);
  // Takes only painting messages from the queue, so the frame is drawn before the slower creation
  // below while all other messages wait their turn.
  MSG msg;
  while (PeekMessageA(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) DispatchMessageA(&msg);
  while (PeekMessageA(&msg, nullptr, WM_ERASEBKGND, WM_ERASEBKGND, PM_REMOVE)) DispatchMessageA(&msg);
  CSprigApp::CreateMainWindows();
  m_mainFrm.CreateEasyView(easyView);
  EnableWindow(m_mainFrm, TRUE);
}

// The bar states have to be read before DestroyEasyView, since a missing panel counts as hidden
// and would be saved that way. A start that did not complete saves nothing, but the panel and the
// base class part are dealt with in every case.
void CWSprigApp::SavePlacement() {
  UCRegKey reg;
  if (initialised == 1 && m_mainFrm.IsValid() && userEnvironment &&
      reg.Open(userEnvironment->GetPreferenceFolder(), placementKey("MainFrm"), UCRegKey::kWrite)) {
    // The first opening only tests that the key can be written. It is closed because the two calls
    // below open the same key themselves, and it is opened again for the values that follow.
    reg.Close();
    m_mainFrm.SaveWindowPlacement("MainFrm");
    m_mainFrm.SaveDialogBarPlacement("MainFrm");
    if (reg.Open(userEnvironment->GetPreferenceFolder(), placementKey("MainFrm"), UCRegKey::kWrite)) {
      reg.SetValue(static_cast<int32_t>(m_mainFrm.IsBarVisible(MAINFRM_TOOLBAR)), "ToolBarVisible");
      reg.SetValue(static_cast<int32_t>(m_mainFrm.IsBarVisible(MAINFRM_STATUSBAR)), "StatusBarVisible");
      reg.SetValue(static_cast<int32_t>(m_mainFrm.IsBarVisible(MAINFRM_EASYVIEW)), "EasyViewVisible");
      reg.SetValue(static_cast<int32_t>(m_mainFrm.GetSplitterPos()), "SepVertPos");
    }
  }
  m_mainFrm.DestroyEasyView();
  CSprigApp::SavePlacement();
}

namespace {
// Gives 0 for a command that is not about a bar, which the callers take as the sign to pass it to
// the base class.
int barOf(int id) {
  return id == 40822 ? MAINFRM_EASYVIEW : id == 40823 ? MAINFRM_TOOLBAR : id == 40824 ? MAINFRM_STATUSBAR : 0;
}
}  // namespace

int CWSprigApp::GetCommandState(int id) {
  // While the command table is busy, the bar commands count as ordinary ones, so the base class
  // decides on them. DoCommand applies the same test, which keeps the menu state and the action in
  // step.
  const int bar = commandTable && commandTable->IsBusy() ? 0 : barOf(id);
  if (!bar) return CSprigApp::GetCommandState(id);
  return m_mainFrm.IsBarVisible(bar) ? APPCMD_CHECKED : APPCMD_ENABLED;
}

int CWSprigApp::DoCommand(int id) {
  const int bar = commandTable && commandTable->IsBusy() ? 0 : barOf(id);
  if (!bar) return CSprigApp::DoCommand(id);
  m_mainFrm.ToggleBar(bar);
  // The side panel's command also goes on to the base class after the toggle, and that result is
  // returned; the other two bars are done at this point.
  return bar == MAINFRM_EASYVIEW ? CSprigApp::DoCommand(id) : 1;
}

namespace {

// Compares without regard to case and gives false for a null window. A class name too long for the
// buffer arrives cut off and does not match the short names asked for here.
bool classIs(HWND w, const char *name) {
  char cls[32];
  return w && GetClassNameA(w, cls, sizeof cls) > 0 && strcasecmp(cls, name) == 0;
}

// Looks at the direct children only. A combo box with an edit part has it there, while a drop-down
// list has none.
bool hasEditPart(HWND combo) {
  for (HWND c = GetWindow(combo, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if (classIs(c, "Edit")) return true;
  return false;
}

// A field a person types into: any edit (the edit part of a combo box and every spin field are edits
// too), and any combo box, also a drop-down list, whose items a typed letter moves through.
bool isTextField(HWND w) { return (classIs(w, "Edit") || classIs(w, "ComboBox")) && IsWindowEnabled(w); }

// Keys that stay in a focused field: everything but Alt chords and the function keys, which no field
// takes and which reach the menus and the user's shortcuts as anywhere else; a drop-down list, which
// has no text to edit, lets Ctrl chords go on to them too.
bool fieldKey(const MSG &m) {
  if (m.message == WM_SYSKEYDOWN || m.message == WM_SYSKEYUP || m.message == WM_SYSCHAR) return false;
  if ((m.message == WM_KEYDOWN || m.message == WM_KEYUP) && m.wParam >= VK_F1 && m.wParam <= VK_F24) return false;
  const HWND focus = GetFocus();
  if (!isTextField(focus)) return false;
  // With the focus on a drop-down list, a plain letter stays with the list but Ctrl+Z goes on to
  // the shortcuts. In an edit, both stay.
  return !(classIs(focus, "ComboBox") && !hasEditPart(focus) && GetKeyState(VK_CONTROL) < 0);
}

}  // namespace

BOOL CWSprigApp::PreTranslateMessage(MSG *msg) {
  if (CSprigApp::PreTranslateMessage(msg)) return TRUE;
  // The keys of a text field are its own; every other message may be a shortcut of the user's set.
  const bool key = msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST;
  // FALSE sends the key on to the focused field in the normal way. This has to come before the
  // shortcut test, or a plain letter assigned to a command could not be typed.
  if (key && (focusedEdit || fieldKey(*msg))) return FALSE;
  if (shortcuts && shortcuts->TranslateShortcut(msg)) return TRUE;
  return key && PreTranslateKey(msg);
}

int CWSprigApp::BeginProgress(int maximum, const char *title) {
  // The range is packed as two 16-bit halves, minimum 0 in the low word and the maximum in the
  // high one. A maximum therefore has to stay within 65535: 70000 would arrive as 4464.
  return m_mainFrm.IsValid() && m_mainFrm.GetStatusBar().BeginProgress(MAKELONG(0, maximum), title) ? 1 : 0;
}

void CWSprigApp::SetProgressPos(int position) {
  if (m_mainFrm.IsValid()) m_mainFrm.GetStatusBar().GetProgressBar().SetPos(position);
}

void CWSprigApp::StepProgress() {
  if (m_mainFrm.IsValid()) m_mainFrm.GetStatusBar().GetProgressBar().StepIt();
}

void CWSprigApp::EndProgress() {
  if (m_mainFrm.IsValid()) m_mainFrm.GetStatusBar().EndProgress();
}

int CWSprigApp::RunInitStartDialog() {
  // The environment is dereferenced without a test, so it has to exist before this is called. The
  // dialog stores the choices in it, and the result tells just how the dialog was closed.
  CWInitStartDlg dialog(*userEnvironment);
  return static_cast<int>(dialog.DoModal(GetOwnerWindow()));
}

int CWSprigApp::RunInitUIModeDialog(int &movieGuide) {
  CWInitUIModeDlg dialog;
  dialog.DoModal(GetOwnerWindow());
  movieGuide = dialog.movieGuide;
  return dialog.uiMode;
}

void CWSprigApp::RunRequirementsDialog(uint16_t flags, int &hide) {
  CWRequirementsDlg dialog(flags);
  dialog.DoModal(GetMainWindow());
  hide = dialog.doNotShowAgain;
}

int CWSprigApp::RunPromotionDialog(int &hide) {
  CWMIPromotionDlg dialog;
  // Owned by the splash window while that is up, otherwise by the main window.
  const INT_PTR answer = dialog.DoModal(IsSplashValid() ? GetSplashWindow() : GetMainWindow());
  // Valid for either button, because the dialog's OnCancel reads the check box too.
  hide = dialog.doNotShowAgain;
  return answer == IDOK ? 1 : 0;
}

int CWSprigApp::RunOpenDialog(UCFilePath &folder, int32_t &filterIndex, UCFilePath &chosen) {
  CWOpenDocDlg dialog(folder, filterIndex, 1000, GetMainWindow());
  const INT_PTR result = dialog.DoModal();
  // On any answer but IDOK this returns before it writes the folder, the filter or the chosen
  // path. On IDOK the folder and filter are updated, ready to be passed in for the next call.
  if (result != IDOK) return static_cast<int>(result);
  dialog.GetFilePath(chosen, 0);
  dialog.GetFolderPath(folder);
  filterIndex = dialog.GetChosenType();
  return IDOK;
}

void CWSprigApp::CreateTwain() {
  twain = new CWTwain;
  twain->InitIdentity(GetMainWindow());
}

void CWSprigApp::DeleteTwain() {
  delete twain;
  twain = nullptr;
}

int CWSprigApp::RunPreferenceDialog(int page, int fixedPage, int &shownPage) {
  // Set first so that the caller has a valid page even when there are no preferences. Afterwards
  // it is the page the dialog was left on, also after Cancel.
  shownPage = page;
  if (!preferences) return IDCANCEL;
  CWPrefDlg dialog(*preferences, page, fixedPage);
  const int result = static_cast<int>(dialog.DoModal(GetOwnerWindow()));
  shownPage = dialog.GetPage();
  return result;
}

int CWSprigApp::RunShortcutDialog() {
  if (!shortcuts) return IDCANCEL;
  // The dialog works on the live set and not on a copy, so its edits are in the set while it is
  // still open; leaving it with Cancel puts the old keys back.
  CWShortcutDlg dialog(shortcuts);
  return static_cast<int>(dialog.DoModal(GetOwnerWindow()));
}

void CWSprigApp::RunVersionDialog() {
  CWVersionDlg dialog;
  dialog.DoModal(GetMainWindow());
}
