/*
 * Runs a dialog in one of two ways: through the base class's modal call, or modeless under a
 * message loop that the dialog's own end code stops. In the modeless way creation, loop and ending
 * share the running flag, the ended flag and the result, so an OK that comes during creation is
 * kept. An OK or Cancel leaves the window alive; it is destroyed once the loop has returned. The
 * rest stores the window's rectangle in the registry under the dialog's name and moves a stored
 * one inside a monitor's work area.
 */
#include "app/dialogs/modalloopdlg.h"

#include "app/shell/baseapp.h"
#include "common/pref/ucregkey.h"
#include "platform/res/qvres.h"

CWModalLoopDlg::CWModalLoopDlg() { SetModule(qvResGetModule()); }

CWModalLoopDlg::CWModalLoopDlg(const UCString &positionName) : m_positionName(positionName) {
  SetModule(qvResGetModule());
}

CWModalLoopDlg::~CWModalLoopDlg() {
  if (m_loop) m_loop->RemoveMessageFilter(this);
}

INT_PTR CWModalLoopDlg::DoModalLoop(int32_t flag, HWND owner, LPARAM initParam) {
  m_loopFlag = flag;
  if (flag != 1) return DoModal(owner, initParam);
  // OK or Cancel may come while the dialog is being made; they end the loop before it starts.
  m_loopEnded = 0;
  m_loopResult = IDCANCEL;
  // Set before Create, so that a button handled during creation is sent to EndModalLoop and not to
  // the base class's modal ending.
  m_loopRunning = 1;
  if (!Create(owner, initParam)) {
    m_loopRunning = 0;
    return m_loopEnded ? m_loopResult : -1;
  }
  return RunModalLoop();
}

INT_PTR CWModalLoopDlg::RunModalLoop() {
  if (!IsValid()) {
    m_loopRunning = 0;
    return m_loopEnded ? m_loopResult : -1;
  }
  // An end during creation has already stored its code; arming the flag again would leave the loop
  // waiting for a second answer.
  if (!m_loopEnded) {
    m_loopResult = IDCANCEL;
    m_loopRunning = 1;
  }
  // Without the application (tests, early start-up) a loop of its own pumps the same queue.
  UCWMessageLoop local;
  m_loop = GetApp() ? static_cast<UCWMessageLoop *>(GetApp()) : &local;
  m_loop->AddMessageFilter(this);
  if (m_loopRunning) {
    ::ShowWindow(m_hWnd, SW_SHOWNORMAL);
    m_loop->RunWhile(&m_loopRunning);
  }
  // WM_QUIT leaves the loop with the flag still set: the dialog counts as cancelled.
  m_loopRunning = 0;
  m_loop->RemoveMessageFilter(this);
  m_loop = nullptr;
  // The running flag is 0 by now, so the OnFinalMessage that destruction brings cannot replace the
  // result with IDCANCEL.
  if (IsValid()) Destroy();
  return m_loopResult;
}

void CWModalLoopDlg::EndModalLoop(INT_PTR result) {
  // The first code stands; a later one, or one without a loop, changes nothing.
  if (!m_loopRunning || m_loopEnded) return;
  m_loopResult = result;
  m_loopEnded = 1;
  m_loopRunning = 0;
  // Wakes the loop should it be waiting.
  if (IsValid()) ::PostMessageA(m_hWnd, WM_NULL, 0, 0);
}

BOOL CWModalLoopDlg::EndDialog(INT_PTR result) {
  if (m_loopRunning) {
    EndModalLoop(result);
    return TRUE;
  }
  return UCWDialogImplT<UCWindow>::EndDialog(result);
}

void CWModalLoopDlg::EndByCommand(INT_PTR result) {
  if (m_loopRunning)
    EndModalLoop(result);
  else
    UCWDialogImplT<UCWindow>::EndByCommand(result);
}

void CWModalLoopDlg::OnFinalMessage(HWND) {
  // Destroyed from outside while its loop runs: nothing was confirmed.
  EndModalLoop(IDCANCEL);
}

BOOL CWModalLoopDlg::PreTranslateMessage(MSG *msg) {
  // A modeless dialog gets its Tab, Enter and Esc handling from IsDialogMessageA, which its loop
  // has to call; TRUE marks the message as consumed.
  return IsValid() && ::IsDialogMessageA(m_hWnd, msg) ? TRUE : FALSE;
}

const UCFilePath *CWModalLoopDlg::Root() const { return m_settingsRoot ? m_settingsRoot : GetAppSettingsFolder(); }

int CWModalLoopDlg::LoadPosition() {
  const UCFilePath *root = Root();
  if (m_positionName.IsEmpty() || !root) return 0;
  UCString key;
  key.Format("Data\\%s_ModalLoopDlgPos", m_positionName.GetStr());
  UCRegKey reg;
  if (!reg.Open(*root, key, UCRegKey::kRead)) return 0;
  RECT r{};
  int32_t v = 0;
  if (!reg.GetValue(v, "PosLeft")) return 0;
  r.left = v;
  if (!reg.GetValue(v, "PosTop")) return 0;
  r.top = v;
  if (!reg.GetValue(v, "PosRight")) return 0;
  r.right = v;
  if (!reg.GetValue(v, "PosBottom")) return 0;
  r.bottom = v;
  // A damaged rectangle is not a place.
  if (r.right <= r.left || r.bottom <= r.top) return 0;
  m_position = r;
  m_hasPosition = 1;
  return 1;
}

void CWModalLoopDlg::SavePosition() {
  const UCFilePath *root = Root();
  if (m_positionName.IsEmpty() || !root || !IsValid()) return;
  RECT r{};
  ::GetWindowRect(m_hWnd, &r);
  UCString key;
  key.Format("Data\\%s_ModalLoopDlgPos", m_positionName.GetStr());
  UCRegKey reg;
  if (!reg.Open(*root, key, UCRegKey::kWrite)) return;
  reg.SetValue(static_cast<int32_t>(r.left), "PosLeft");
  reg.SetValue(static_cast<int32_t>(r.top), "PosTop");
  reg.SetValue(static_cast<int32_t>(r.right), "PosRight");
  reg.SetValue(static_cast<int32_t>(r.bottom), "PosBottom");
  m_position = r;
  m_hasPosition = 1;
}

void CWModalLoopDlg::InitPosition() {
  if (!m_hasPosition || !IsValid()) return;
  RECT me{};
  ::GetWindowRect(m_hWnd, &me);
  const int width = me.right - me.left, height = me.bottom - me.top;
  MONITORINFO info{};
  info.cbSize = sizeof info;
  int x = m_position.left, y = m_position.top;
  if (GetMonitorInfoA(MonitorFromRect(&m_position, MONITOR_DEFAULTTONEAREST), &info)) {
    const RECT &work = info.rcWork;
    // Right and bottom are pulled in first and left and top last, so a dialog larger than the work
    // area still shows its top left corner. With a work area from 0 to 1920, a width of 300 and a
    // stored left of 1800, x becomes 1620.
    if (x + width > work.right) x = work.right - width;
    if (y + height > work.bottom) y = work.bottom - height;
    if (x < work.left) x = work.left;
    if (y < work.top) y = work.top;
  }
  ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
