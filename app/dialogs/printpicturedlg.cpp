#include "app/dialogs/printpicturedlg.h"

#include "app/canvas/printcontrol.h"
#include "app/view/pageview.h"

namespace {

CPrintControl *PrintControl(CPageView *view) {
  return view ? static_cast<CPrintControl *>(view->GetControlLayer(PAGEVIEW_CONTROL_PRINT)) : nullptr;
}

}  // namespace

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

INT_PTR CWPrintPictureDlg::DoModalLoop(int32_t flag, HWND owner, LPARAM initParam) {
  BeginPreview();
  INT_PTR answer;
  try {
    answer = CWModalLoopDlg::DoModalLoop(flag, owner, initParam);
  } catch (...) {
    EndPreview();
    throw;
  }
  EndPreview();
  return answer;
}

void CWPrintPictureDlg::BeginPreview() {
  CPrintControl *control = PrintControl(m_view);
  if (!control) return;
  m_view->SetOutputPreviewMode(1);
  m_view->SetViewFlag(1, 1, 0);
  control->ApplyStoredLayout(&m_settings, m_view);
  m_view->Update(PAGEVIEW_OVERLAY, nullptr);
}

void CWPrintPictureDlg::EndPreview() {
  CPrintControl *control = PrintControl(m_view);
  if (!control) return;
  m_view->SetOutputPreviewMode(0);
  control->EndLayout();
  m_view->SetViewFlag(1, 0, 0);
  m_view->Update(PAGEVIEW_OVERLAY | PAGEVIEW_RENDER, nullptr);
}
