#include "app/dialogs/printpicturedlg.h"

CWPrintPictureDlg::CWPrintPictureDlg() : CWModalLoopDlg(UCString("PrintPicture")) {}

void CWPrintPictureDlg::Prepare(const QVPrintSettings &settings, CPageView *view) {
  m_settings = settings;
  m_initial = settings;
  m_view = view;
  m_result = 1;
}

int CWPrintPictureDlg::ControlsToData() {
  if (m_result != 2) m_result = 0;
  return 1;
}

BOOL CWPrintPictureDlg::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                             DWORD map) {
  if (msg == WM_COMMAND && LOWORD(wParam) == QV_PRINTPICTURE_PRINT && HIWORD(wParam) == 0) {
    m_result = 2;
    if (ValidateControls() && ControlsToData()) EndByCommand(IDOK);
    return TRUE;
  }
  return CWModalLoopDlg::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}
