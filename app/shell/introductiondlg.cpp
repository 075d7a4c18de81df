/*
 * Shows the wait text and a moving bar while polling CIntroduction with a timer. DataToControls()
 * starts the timer; a tick that finds the work finished stops it and ends the dialog with IDOK,
 * while a cancel stops the timer and passes the request on to the CIntroduction.
 */
#include "app/shell/introductiondlg.h"

#include "app/shell/introduction.h"
#include "common/string/ucstring.h"
#include "platform/res/qvres.h"
#include "platform/win/wincommctl.h"

CWIntroductionDlg::CWIntroductionDlg(CIntroduction &introduction) : m_introduction(introduction) {
  SetModule(qvResGetModule());
}

int CWIntroductionDlg::GetTemplateID() { return INTRODUCTION_DIALOG_ID; }

int CWIntroductionDlg::DataToControls() {
  UCString text;
  text.LoadStringA(static_cast<unsigned>(INTRODUCTION_WAIT_TEXT));
  SetDlgItemTextA(m_hWnd, IDC_TEXT, text);
  SendDlgItemMessageA(m_hWnd, IDC_PROGRESS, PBM_SETMARQUEE, TRUE, 30);
  ::SetTimer(m_hWnd, kPollTimer, kPollMs, nullptr);
  return 1;
}

int CWIntroductionDlg::OnCancel() {
  ::KillTimer(m_hWnd, kPollTimer);
  m_introduction.Cancel();
  return 1;
}

BOOL CWIntroductionDlg::ProcessWindowMessage(HWND, UINT msg, WPARAM wParam, LPARAM, LRESULT &result, DWORD) {
  // Other messages and other timers are left to the base by answering FALSE.
  if (msg != WM_TIMER || wParam != kPollTimer) return FALSE;
  if (m_introduction.IsFinished()) {
    ::KillTimer(m_hWnd, kPollTimer);
    EndDialog(IDOK);
  }
  result = 0;
  return TRUE;
}
