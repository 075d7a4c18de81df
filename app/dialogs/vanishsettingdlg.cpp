#include "app/dialogs/vanishsettingdlg.h"

#include <cstdlib>

CWVanishSettingDlg::CWVanishSettingDlg(int32_t mode, CPageView *view, QVLayer *rulerLayer, QVRulerVanishV3 *ruler,
                                       int32_t newWord, int32_t newRuler)
    : CWModalLoopDlg(UCString("VanishSetting")),
      m_mode(mode),
      m_view(view),
      m_rulerLayer(rulerLayer),
      m_ruler(ruler),
      m_newWord(newWord),
      m_newRuler(newRuler) {
  if (m_ruler) m_atOpening.CopyMembers(*m_ruler);
  LoadPosition();
}

int CWVanishSettingDlg::DataToControls() {
  CheckDlgButton(m_hWnd, 2428, m_subLineVisible ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(m_hWnd, 1484, m_applyAll ? BST_CHECKED : BST_UNCHECKED);
  UCString degree;
  degree.Format("%.2f", m_subLineDegree);
  SetDlgItemTextA(m_hWnd, 2401, degree);
  CheckRadioButton(m_hWnd, 2554, 2555, m_render ? 2555 : 2554);
  CheckDlgButton(m_hWnd, 1274, m_clearFirst ? BST_CHECKED : BST_UNCHECKED);
  InitPosition();
  return 1;
}

int CWVanishSettingDlg::ControlsToData() {
  m_subLineVisible = IsDlgButtonChecked(m_hWnd, 2428) == BST_CHECKED ? 1 : 0;
  m_applyAll = IsDlgButtonChecked(m_hWnd, 1484) == BST_CHECKED ? 1 : 0;
  char text[64] = {};
  GetDlgItemTextA(m_hWnd, 2401, text, sizeof text);
  char *end = nullptr;
  const double degree = std::strtod(text, &end);
  // Out of range takes the nearer bound; what does not read as a number the default step.
  if (end == text)
    m_subLineDegree = 5;
  else
    m_subLineDegree = degree < 0.05 ? 0.05 : degree > 30 ? 30 : degree;
  m_render = IsDlgButtonChecked(m_hWnd, 2555) == BST_CHECKED ? 1 : 0;
  m_clearFirst = IsDlgButtonChecked(m_hWnd, 1274) == BST_CHECKED ? 1 : 0;
  SavePosition();
  return 1;
}

int CWVanishSettingDlg::OnCancel() {
  if (m_ruler) m_ruler->CopyMembers(m_atOpening);
  SavePosition();
  return 1;
}
