#include "app/dialogs/layerfolderdlg.h"

#include <cstdlib>

#include "app/shell/baseapp.h"
#include "app/shell/userenvironment.h"
#include "common/pref/ucregkey.h"
#include "platform/res/qvres.h"

namespace {

constexpr const char *kKey = "Data\\LayerFolderring";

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
    : m_settingsRoot(GetAppSettingsFolder()), m_view(view), m_width(width), m_height(height), m_frameAllowed(frameAllowed) {
  SetModule(qvResGetModule());
}

int CWLayerFolderringDlg::LoadSettings() { return m_settingsRoot ? LoadFrom(*m_settingsRoot) : 0; }

int CWLayerFolderringDlg::LoadFrom(const UCFilePath &root) {
  UCRegKey reg;
  if (!reg.Open(root, kKey, UCRegKey::kRead)) return 0;
  LAYERFOLDERDLG_VALUES v = m_values;
  // A damaged value is dropped rather than offered.
  double resolution = 0;
  if (reg.GetValue(resolution, "UserResolution") && resolution > 0) v.resolution = resolution;
  reg.GetValue(v.bitCount, "UserBitCount");
  reg.GetValue(v.compress, "UserCompress");
  reg.GetValue(v.frameArea, "UserFrameArea");
  reg.GetValue(v.frame, "UserFrame");
  UCLength space;
  if (reg.GetValue(space, "UserSpace") && space.data >= 0) v.space = space;
  UCString name;
  if (reg.GetValue(name, "UserFolderName") && !name.IsEmpty()) v.name = name;
  m_values = v;
  return 1;
}

void CWLayerFolderringDlg::SaveTo(const UCFilePath &root) const {
  UCRegKey reg;
  if (!reg.Open(root, kKey, UCRegKey::kWrite)) return;
  reg.SetValue(m_values.resolution, "UserResolution");
  reg.SetValue(m_values.bitCount, "UserBitCount");
  reg.SetValue(m_values.compress, "UserCompress");
  reg.SetValue(m_values.frameArea, "UserFrameArea");
  reg.SetValue(m_values.frame, "UserFrame");
  reg.SetValue(m_values.space, "UserSpace");
  reg.SetValue(m_values.name.GetStr(), "UserFolderName");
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

// Only an accepted dialog is remembered.
int CWLayerFolderringDlg::ControlsToData() {
  if (m_settingsRoot) SaveTo(*m_settingsRoot);
  return 1;
}
