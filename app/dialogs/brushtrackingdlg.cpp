#include "app/dialogs/brushtrackingdlg.h"

#include "app/tools/brushtrackingmng.h"

CWBrushTrackingDlg::CWBrushTrackingDlg(CPageView *view, CBrushTrackingMng *manager)
    : CWModalLoopDlg(UCString("BrushTracking")), m_view(view), m_manager(manager) {
  LoadPosition();
}

CWBrushTrackingDlg::~CWBrushTrackingDlg() { Detach(); }

void CWBrushTrackingDlg::Detach() {
  if (m_manager) m_manager->GetTracking().AttachCurveView(nullptr);
}

void CWBrushTrackingDlg::ShowSampling() {
  const int on = m_manager && m_manager->m_sampling;
  ::EnableWindow(::GetDlgItem(m_hWnd, BRUSHTRACKING_START), on ? FALSE : TRUE);
  ::EnableWindow(::GetDlgItem(m_hWnd, BRUSHTRACKING_STOP), on ? TRUE : FALSE);
}

int CWBrushTrackingDlg::DataToControls() {
  if (!m_manager) return 0;
  CheckRadioButton(m_hWnd, BRUSHTRACKING_MODE_REPLACE, BRUSHTRACKING_MODE_ACCUMULATE,
                   m_manager->m_mode ? BRUSHTRACKING_MODE_ACCUMULATE : BRUSHTRACKING_MODE_REPLACE);
  ShowSampling();
  // The graph takes the place of its frame in the template.
  RECT frame{};
  if (HWND place = ::GetDlgItem(m_hWnd, BRUSHTRACKING_GRAPH)) {
    ::GetWindowRect(place, &frame);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT *>(&frame), 2);
    ::ShowWindow(place, SW_HIDE);
  }
  if (m_graph.Create(m_hWnd, BRUSHTRACKING_GRAPH + 100, frame)) {
    m_manager->GetTracking().AttachCurveView(m_graph.GetGraph());
    m_manager->GetTracking().RefreshCurveView();
  }
  InitPosition();
  return 1;
}

int CWBrushTrackingDlg::ControlsToData() {
  if (m_manager)
    m_manager->m_mode = IsDlgButtonChecked(m_hWnd, BRUSHTRACKING_MODE_ACCUMULATE) == BST_CHECKED ? 1 : 0;
  Detach();
  SavePosition();
  return 1;
}

int CWBrushTrackingDlg::OnCancel() {
  Detach();
  SavePosition();
  return 1;
}

BOOL CWBrushTrackingDlg::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                              DWORD map) {
  if (msg == WM_COMMAND && HIWORD(wParam) == BN_CLICKED && m_manager) {
    switch (LOWORD(wParam)) {
      case BRUSHTRACKING_MODE_REPLACE:
      case BRUSHTRACKING_MODE_ACCUMULATE:
        m_manager->m_mode = LOWORD(wParam) == BRUSHTRACKING_MODE_ACCUMULATE ? 1 : 0;
        return TRUE;
      case BRUSHTRACKING_START:
      case BRUSHTRACKING_STOP:
        m_manager->m_sampling = LOWORD(wParam) == BRUSHTRACKING_START ? 1 : 0;
        ShowSampling();
        return TRUE;
      case BRUSHTRACKING_RESET:
        m_manager->ResetCorrectionCurve(0);
        m_manager->GetTracking().RefreshCurveView();
        return TRUE;
      case BRUSHTRACKING_REVERT:
        m_manager->RevertCurve();
        m_manager->GetTracking().RefreshCurveView();
        return TRUE;
      default:
        break;
    }
  }
  return CWModalLoopDlg::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}
