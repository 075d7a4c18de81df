#include "app/dialogs/layerfolderdlg.h"

#include <cstdlib>

#include "platform/res/qvres.h"

namespace {

UCString itemText(HWND dialog, int id) {
  char text[1024] = {};
  GetDlgItemTextA(dialog, id, text, sizeof text);
  return UCString(text);
}

int32_t itemInt(HWND dialog, int id, int32_t fallback) {
  BOOL ok = FALSE;
  const int v = static_cast<int>(GetDlgItemInt(dialog, id, &ok, TRUE));
  return ok ? v : fallback;
}

void setDouble(HWND dialog, int id, double v) {
  UCString text;
  text.Format("%g", v);
  SetDlgItemTextA(dialog, id, text);
}

}  // namespace

CWLayerFolderringDlg::CWLayerFolderringDlg(QVPageView *view, const UCLength &width, const UCLength &height,
                                           int frameAllowed)
    : m_view(view), m_width(width), m_height(height), m_frameAllowed(frameAllowed) {
  SetModule(qvResGetModule());
}

int CWLayerFolderringDlg::DataToControls() {
  if (!m_frameAllowed) m_values.frame = 0;
  SetDlgItemTextA(m_hWnd, 1000, m_values.name);
  setDouble(m_hWnd, 1001, m_values.resolution);
  SetDlgItemInt(m_hWnd, 1002, static_cast<UINT>(m_values.bitCount), TRUE);
  CheckDlgButton(m_hWnd, 1003, m_values.compress ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(m_hWnd, 1004, m_values.frame ? BST_CHECKED : BST_UNCHECKED);
  ::EnableWindow(ucwFindDlgItem(m_hWnd, 1004), m_frameAllowed ? TRUE : FALSE);
  SetDlgItemInt(m_hWnd, 1005, static_cast<UINT>(m_values.frameArea), TRUE);
  setDouble(m_hWnd, 1006, m_values.space.data);
  return 1;
}

int CWLayerFolderringDlg::ValidateControls() {
  LAYERFOLDERDLG_VALUES v = m_values;
  v.name = itemText(m_hWnd, 1000);
  const double resolution = std::atof(itemText(m_hWnd, 1001).GetStr());
  if (resolution > 0) v.resolution = resolution;
  v.bitCount = itemInt(m_hWnd, 1002, v.bitCount);
  v.compress = IsDlgButtonChecked(m_hWnd, 1003) == BST_CHECKED ? 1 : 0;
  v.frame = m_frameAllowed && IsDlgButtonChecked(m_hWnd, 1004) == BST_CHECKED ? 1 : 0;
  v.frameArea = itemInt(m_hWnd, 1005, v.frameArea);
  const double space = std::atof(itemText(m_hWnd, 1006).GetStr());
  // No name or a negative margin keeps the dialog open.
  if (v.name.IsEmpty() || space < 0) return 0;
  v.space = UCLength(space, m_values.space.GetUnit() < 0 ? 2 : m_values.space.GetUnit(), v.resolution);
  m_values = v;
  return 1;
}
