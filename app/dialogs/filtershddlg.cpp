#include "app/dialogs/filtershddlg.h"

#include <algorithm>

#include "app/dialogs/dialogitems.h"
#include "platform/res/qvres.h"

CWFilterSHDDlg::CWFilterSHDDlg() { SetModule(qvResGetModule()); }

int CWFilterSHDDlg::DataToControls() {
  SetDlgItemDouble(m_hWnd, 1000, m_data.resolution);
  SetDlgItemInt(m_hWnd, 1001, static_cast<UINT>(m_data.threshold), TRUE);
  SetDlgItemInt(m_hWnd, 1002, static_cast<UINT>(m_data.thresholdSize), TRUE);
  return 1;
}

int CWFilterSHDDlg::ControlsToData() {
  const double resolution = DlgItemDouble(m_hWnd, 1000);
  if (resolution > 0) m_data.resolution = std::clamp(resolution, 1.0, 9600.0);
  m_data.threshold = std::clamp(DlgItemInt(m_hWnd, 1001, m_data.threshold), 0, 255);
  m_data.thresholdSize = std::clamp(DlgItemInt(m_hWnd, 1002, m_data.thresholdSize), 0, 255);
  return 1;
}
